/*
 * Turns the letters and age limits of a CodeDetails into German words. Functions such as
 * UsageText, SexText and AgeRangeText word one value and return an empty string where it is
 * unknown or restricts nothing; their callers test for that empty string to decide whether a
 * phrase appears. DetailPhrases gathers the restrictions, which DetailsStatusText joins into one
 * line, while DetailsInfoLines walks kCodeDetailFields and gives a value for each row.
 */
#include "core/codedetailstext.h"

namespace {

const int kOldestYears = 124;  // the last age the publisher counts

struct UnitWords {
  char unit;
  const char* one;    // "1 Jahr"
  const char* many;   // "12 Jahre"
  const char* after;  // "ab 15 Jahren"
};

const UnitWords kUnits[] = {
    {'d', "Tag", "Tage", "Tagen"},
    {'w', "Woche", "Wochen", "Wochen"},
    {'m', "Monat", "Monate", "Monaten"},
    {'y', "Jahr", "Jahre", "Jahren"},
};

const UnitWords* WordsOf(char unit) {
  for (const UnitWords& w : kUnits) {
    if (w.unit == unit) return &w;
  }
  return nullptr;
}

// "12 Jahre" (many), "ab 15 Jahren" (after); the singular for 1.
std::string Count(const AgeLimit& age, bool after) {
  const UnitWords* w = WordsOf(age.unit);
  // A unit that is not in kUnits leaves the bare number.
  if (w == nullptr) return std::to_string(age.value);
  // The value 1 takes the singular even after "ab": 1 year gives "ab 1 Jahr", 15 years give "ab 15
  // Jahren".
  const char* word = age.value == 1 ? w->one : after ? w->after : w->many;
  return std::to_string(age.value) + " " + word;
}

// A lowest limit of 0 admits every age, whatever its unit, so it bounds nothing.
bool BoundsLow(const AgeLimit& age) { return age.present() && age.value > 0; }

// Unlike a lowest limit, a highest limit of 0 does bound; only one in years, from kOldestYears up,
// counts as open.
bool BoundsHigh(const AgeLimit& age) {
  return age.present() && !(age.unit == 'y' && age.value >= kOldestYears);
}

std::string YesNo(char letter) {
  if (letter == 'J') return "ja";
  if (letter == 'N') return "nein";
  return "nicht angegeben";
}

std::string WithKind(const std::string& text, char kind) {
  std::string k = ErrorKindText(kind);
  return k.empty() ? text : text + " (" + k + ")";
}

// The use under a section in the fewest words, for the status line where
// the two sections differ.
std::string ShortUsageText(char usage) {
  if (usage == 'P') return "zugelassen";
  if (usage == 'V') return "nicht zugelassen";
  return UsageText(usage);
}

}  // namespace

std::string SexText(char sex) {
  if (sex == 'M') return "nur m\xE4nnlich";
  if (sex == 'W') return "nur weiblich";
  return "";
}

namespace {

// The detail's value as ordovis-query --info says it; an error kind is
// "-" where the detail it goes with restricts nothing.
std::string InfoValue(const CodeDetails& d, const CodeDetailField& f) {
  // Age limits must leave here: their rows have a null letter pointer, which the line after this
  // block goes through.
  if (f.kind == kAgeLimit) {
    const AgeLimit& age = d.*f.age;
    return age.present() ? AgeLimitText(age) : "keine";
  }
  const char letter = d.*f.letter;
  switch (f.kind) {
    case kEndPointLetter: return letter == 'N' ? "nein" : letter == 'T' ? "ja" : "nicht angegeben";
    case kUsageLetter: return UsageText(letter);
    case kSexLetter: return SexText(letter).empty() ? "kein Bezug" : SexText(letter);
    case kSexErrorLetter: return SexText(d.sex).empty() ? "-" : ErrorKindText(letter);
    // Limits of 0 and 124 years give an empty range, so the error kind shows "-" although both
    // limits are still listed on their own lines.
    case kAgeErrorLetter: return AgeRangeText(d).empty() ? "-" : ErrorKindText(letter);
    case kYesNoLetter: return YesNo(letter);
    case kAgeLimit: break;
  }
  return "";
}

}  // namespace

std::string AgeLimitText(const AgeLimit& age) {
  return age.present() ? Count(age, false) : std::string();
}

std::string AgeRangeText(const CodeDetails& d) {
  const bool low = BoundsLow(d.lowest_age), high = BoundsHigh(d.highest_age);
  if (!low && !high) return "";
  if (!low) {
    // Limits count completed days, so a highest limit of 0 days means younger than one day.
    if (d.highest_age.value == 0 && d.highest_age.unit == 'd') return "Alter unter 1 Tag";
    return "Alter bis " + Count(d.highest_age, false);
  }
  if (!high) return "Alter ab " + Count(d.lowest_age, true);
  if (d.lowest_age.unit == d.highest_age.unit) {
    // Count is called for its unit word alone: of "55 Jahre" the part from the space on is kept,
    // giving "Alter 12-55 Jahre". A highest limit of 1 would yield "Jahr", so the copy is raised
    // to 2 while the printed number stays.
    AgeLimit many = d.highest_age;
    if (many.value == 1) many.value = 2;  // the plural word for a range
    std::string words = Count(many, false);
    return "Alter " + std::to_string(d.lowest_age.value) + "-" +
           std::to_string(d.highest_age.value) + words.substr(words.find(' '));
  }
  return "Alter " + Count(d.lowest_age, false) + " bis " + Count(d.highest_age, false);
}

std::string ErrorKindText(char kind) {
  if (kind == 'M') return "Muss-Fehler";
  if (kind == 'K') return "Kann-Fehler";
  return "";
}

std::string UsageText(char usage) {
  switch (usage) {
    case 'P': return "zur Prim\xE4rverschl\xFCsselung zugelassen";
    case 'O': return "nur als Sternschl\xFCsselnummer";
    case 'Z': return "nur als Ausrufezeichenschl\xFCsselnummer";
    case 'V': return "nicht zur Verschl\xFCsselung zugelassen";
    default: return "";
  }
}

std::vector<std::string> DetailPhrases(const CodeDetails& d) {
  std::vector<std::string> phrases;
  const bool known_295 = !UsageText(d.usage_295).empty();
  // Differing letters name both sections in the short wording, or only the second where the first
  // is unknown. Equal letters, or an unknown second one, leave the full wording of the first, and
  // P is left out because it restricts nothing.
  if (d.usage_301 != d.usage_295 && !UsageText(d.usage_301).empty()) {
    if (known_295) phrases.push_back("nach \xA7 295 " + ShortUsageText(d.usage_295));
    phrases.push_back("nach \xA7 301 " + ShortUsageText(d.usage_301));
  } else if (d.usage_295 != 'P' && known_295) {
    phrases.push_back(UsageText(d.usage_295));
  }
  if (d.terminal == 'N') phrases.push_back("kein kodierbarer Endpunkt");
  if (!SexText(d.sex).empty()) phrases.push_back(WithKind(SexText(d.sex), d.sex_error));
  if (!AgeRangeText(d).empty()) phrases.push_back(WithKind(AgeRangeText(d), d.age_error));
  if (d.rare == 'J') phrases.push_back("in Mitteleuropa sehr selten");
  if (d.has_content == 'N') phrases.push_back("ohne Inhalt (Kann-Fehler)");
  if (d.notifiable == 'J') phrases.push_back("meldepflichtig nach IfSG");
  if (d.laboratory_exclusion == 'J') phrases.push_back("Laborausschlussziffer nach IfSG");
  return phrases;
}

std::string DetailsStatusText(const CodeDetails& d) {
  std::string text;
  for (const std::string& phrase : DetailPhrases(d)) {
    if (!text.empty()) text += ", ";
    text += phrase;
  }
  return text.empty() ? "zur Verschl\xFCsselung zugelassen" : text;
}

std::vector<std::pair<std::string, std::string>> DetailsInfoLines(const CodeDetails& d) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (const CodeDetailField& f : kCodeDetailFields) lines.push_back({f.label, InfoValue(d, f)});
  return lines;
}
