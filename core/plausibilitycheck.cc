/*
 * Compares a code's details with a patient's sex and age and collects the findings, must-errors
 * and milder ones alike. Ages and limits are turned into days by AgeInDays, so that different
 * units can be compared. Codable then turns the findings into a yes or no.
 */
#include "core/plausibilitycheck.h"

#include <cstdlib>

#include "core/codedetailstext.h"

namespace {

// 73200 days: "200y" (73050) passes, "201y" (73415) does not.
const long kMostDays = 200L * 366;

bool AgeAllowed(const CodeDetails& d, long days) {
  if (d.lowest_age.present() && days < AgeInDays(d.lowest_age.value, d.lowest_age.unit)) {
    return false;
  }
  // The highest age includes its whole last unit: a limit of 17 years allows every day before the
  // 18th birthday, days < 6574.
  return !d.highest_age.present() ||
         days < AgeInDays(d.highest_age.value + 1, d.highest_age.unit);
}

// A letter for the kind of error: only M is a must-error.
bool Must(char kind) { return kind == 'M'; }

}  // namespace

long AgeInDays(int value, char unit) {
  switch (unit) {
    case 'd': return value;
    case 'w': return 7L * value;
    // One month counts as 28 days, more as average months cut to whole days: 2 give 60.
    case 'm': return value == 1 ? 28 : static_cast<long>(value * 365.25 / 12);
    default: return static_cast<long>(value * 365.25);
  }
}

bool ParsePatientAge(const std::string& text, PatientAge* age) {
  // At least one digit and the unit; at most six digits, which keeps atoi within int.
  if (text.size() < 2 || text.size() > 7) return false;
  char unit = text.back();
  std::string number = text.substr(0, text.size() - 1);
  if (number.find_first_not_of("0123456789") != std::string::npos) return false;
  if (unit != 'd' && unit != 'w' && unit != 'm' && unit != 'y') return false;
  int value = std::atoi(number.c_str());
  if (AgeInDays(value, unit) > kMostDays) return false;
  age->value = value;
  age->unit = unit;
  return true;
}

std::vector<CheckFinding> CheckCode(const CodeDetails& d, char sex, const PatientAge& age) {
  std::vector<CheckFinding> findings;
  if (d.usage_295 == 'V') findings.push_back({true, UsageText('V')});
  if (d.terminal == 'N') findings.push_back({true, "kein kodierbarer Endpunkt"});
  // Only M and W restrict; a patient's sex given as any other letter conflicts with both.
  if ((d.sex == 'M' || d.sex == 'W') && sex != d.sex) {
    findings.push_back({Must(d.sex_error), d.sex == 'M' ? "nur m\xE4nnlich" : "nur weiblich"});
  }
  if (!AgeAllowed(d, AgeInDays(age.value, age.unit))) {
    std::string range = AgeRangeText(d);
    findings.push_back({Must(d.age_error), range.empty() ? "Alter" : range});
  }
  if (d.rare == 'J') findings.push_back({false, "in Mitteleuropa sehr selten"});
  if (d.has_content == 'N') findings.push_back({false, "Schl\xFCsselnummer ohne Inhalt"});
  return findings;
}

std::string CheckFindingText(const CheckFinding& f) {
  return (f.must ? "Muss-Fehler: " : "Kann-Fehler: ") + f.reason;
}

bool Codable(const std::vector<CheckFinding>& findings) {
  // A single must-error decides; an empty list is codable.
  for (const CheckFinding& f : findings) {
    if (f.must) return false;
  }
  return true;
}
