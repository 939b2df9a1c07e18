/*
 * Checks a code's details against a patient's sex and age under one section and puts the findings
 * into words. The parse functions make the values CheckCode takes and leave their output untouched
 * when they return false. CheckCode runs through all its tests without stopping at an error, so
 * one code can gather several findings. CheckReport and Codable read that list by different
 * measures: a lone may-error keeps the report from opening with the line for a permitted code, yet
 * Codable still returns true.
 */
#include "core/plausibilitycheck.h"

#include <cstdlib>

#include "core/codedetailstext.h"

namespace {

const long kMostDays = 200L * 366;

bool AgeAllowed(const CodeDetails& d, long days) {
  // For limits of 12 to 55 years the allowed days run from 4383 (12 * 365.25) to 20453, one short
  // of 56 * 365.25 = 20454. A limit that is not present does not restrict the age.
  if (d.lowest_age.present() && days < AgeInDays(d.lowest_age.value, d.lowest_age.unit)) {
    return false;
  }
  return !d.highest_age.present() ||
         days < AgeInDays(d.highest_age.value + 1, d.highest_age.unit);
}

// A letter for the kind of error: only M is a must-error.
CheckFinding::Kind ErrorKind(char kind) {
  // Any letter but M, a blank included, gives the milder kind.
  return kind == 'M' ? CheckFinding::kMustError : CheckFinding::kMayError;
}

// "nach \xA7 295 "
std::string Under(CodingSection section) { return "nach \xA7 " + std::to_string(section) + " "; }

// A code that is no codable end point: where the section's use field has a
// letter, that letter decides and this is only a note; without one, the end
// point decides.
CheckFinding NoEndPoint(char use, CodingSection section) {
  const std::string text = "kein kodierbarer Endpunkt";
  if (use == 'P' || use == 'O' || use == 'Z') {
    return {CheckFinding::kNote, text + ", " + Under(section) + "aber zugelassen"};
  }
  // CheckCode has already entered the must-error for V, so the missing end point adds only a note.
  if (use == 'V') return {CheckFinding::kNote, text};
  return {CheckFinding::kMustError, text};
}

// A code for one sex: a patient of the other is an error of the code's
// kind; for D and X the limit cannot be checked.
void CheckSex(const CodeDetails& d, char sex, std::vector<CheckFinding>* findings) {
  const std::string limit = SexText(d.sex);
  if (limit.empty() || sex == d.sex) return;
  if (sex == 'D' || sex == 'X') {
    const char* name = sex == 'D' ? "divers" : "unbestimmt";
    // The literal is split after \xFC because a hex escape would otherwise take the f, b and a
    // that follow as further digits.
    findings->push_back({CheckFinding::kNote, limit + ", bei Geschlecht " + sex + " (" + name +
                                                  ") nicht pr\xFC" "fbar"});
    return;
  }
  findings->push_back({ErrorKind(d.sex_error), limit});
}

}  // namespace

long AgeInDays(int value, char unit) {
  switch (unit) {
    case 'd': return value;
    case 'w': return 7L * value;
    // The cast drops the fraction: 2 months are 60.875 days and count as 60. One month would give
    // 30 by this formula, hence its own case.
    case 'm': return value == 1 ? 28 : static_cast<long>(value * 365.25 / 12);
    default: return static_cast<long>(value * 365.25);
  }
}

bool ParseCodingSection(const std::string& text, CodingSection* section) {
  if (text != "295" && text != "301") return false;
  *section = text == "295" ? kSection295 : kSection301;
  return true;
}

bool ParsePatientSex(const std::string& text, char* sex) {
  if (text != "M" && text != "W" && text != "D" && text != "X") return false;
  *sex = text[0];
  return true;
}

bool ParsePatientAge(const std::string& text, PatientAge* age) {
  // At most six digits stand before the unit, so atoi and the day count below cannot overflow; at
  // least one digit is required.
  if (text.size() < 2 || text.size() > 7) return false;
  char unit = text.back();
  std::string number = text.substr(0, text.size() - 1);
  if (number.find_first_not_of("0123456789") != std::string::npos) return false;
  if (unit != 'd' && unit != 'w' && unit != 'm' && unit != 'y') return false;
  int value = std::atoi(number.c_str());
  // With 366 days to the year, 200y (73050 days) stays under the limit of 73200 and 201y (73415)
  // does not.
  if (AgeInDays(value, unit) > kMostDays) return false;
  age->value = value;
  age->unit = unit;
  return true;
}

std::vector<CheckFinding> CheckCode(const CodeDetails& d, CodingSection section, char sex,
                                    const PatientAge& age) {
  std::vector<CheckFinding> findings;
  const char use = section == kSection301 ? d.usage_301 : d.usage_295;
  if (use == 'V') findings.push_back({CheckFinding::kMustError, Under(section) + UsageText(use)});
  if (use == 'O' || use == 'Z') {
    findings.push_back({CheckFinding::kNote, Under(section) + UsageText(use)});
  }
  if (d.terminal == 'N') findings.push_back(NoEndPoint(use, section));
  CheckSex(d, sex, &findings);
  if (!AgeAllowed(d, AgeInDays(age.value, age.unit))) {
    std::string range = AgeRangeText(d);
    findings.push_back({ErrorKind(d.age_error), range.empty() ? "Alter" : range});
  }
  if (d.rare == 'J') findings.push_back({CheckFinding::kMayError, "in Mitteleuropa sehr selten"});
  if (d.has_content == 'N') {
    findings.push_back({CheckFinding::kMayError, "Schl\xFCsselnummer ohne Inhalt"});
  }
  return findings;
}

std::string CheckFindingText(const CheckFinding& f) {
  switch (f.kind) {
    case CheckFinding::kMustError: return "Muss-Fehler: " + f.reason;
    case CheckFinding::kMayError: return "Kann-Fehler: " + f.reason;
    default: return "Hinweis: " + f.reason;
  }
}

std::string CheckReport(const std::vector<CheckFinding>& findings) {
  bool error = false;
  for (const CheckFinding& f : findings) error = error || f.kind != CheckFinding::kNote;
  std::string text = error ? "" : "zul\xE4ssig\n";
  for (const CheckFinding& f : findings) text += CheckFindingText(f) + "\n";
  return text;
}

bool Codable(const std::vector<CheckFinding>& findings) {
  for (const CheckFinding& f : findings) {
    if (f.kind == CheckFinding::kMustError) return false;
  }
  return true;
}
