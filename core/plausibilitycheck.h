// The check practice software makes before it accepts a code for a
// patient: the code's details (codedetails.h) against the patient's sex and
// age, under one section of the social code. Whether a code may be used at
// all is what the use field of that section says (P, O, Z or V); a code that
// is no codable end point is then only worth a note. Ages are compared in
// days, each limit taken from the first day of its unit: a week is 7 days, a
// month 365.25 / 12 days (the first month ends at day 28, as the publisher
// counts it), a year 365.25 days. The highest limit allows every age before
// the first day of the next unit: "11 months" allows every age under one
// year.
#ifndef ORDOVIS_CORE_PLAUSIBILITYCHECK_H_
#define ORDOVIS_CORE_PLAUSIBILITYCHECK_H_

#include <string>
#include <vector>

#include "core/codedetails.h"

// The section of the fifth book of the social code a code is used under:
// § 295 for practices (what practice software checks), § 301 for hospitals.
// Each has a use field of its own.
enum CodingSection { kSection295 = 295, kSection301 = 301 };

// Reads "295" or "301"; false for anything else.
bool ParseCodingSection(const std::string& text, CodingSection* section);

// A patient's age: a number of completed days, weeks, months or years.
struct PatientAge {
  int value = 0;
  char unit = 'y';  // d, w, m or y
};

// Reads "34y", "12d", "3w", "5m" (a number, then the unit); false for
// anything else, or a number above 200 years' worth.
bool ParsePatientAge(const std::string& text, PatientAge* age);

// The first day of life at which an age of value units is reached.
long AgeInDays(int value, char unit);

// Reads a patient's sex as practice software records it: "M" male, "W"
// female, and since 2019 "D" divers and "X" unbestimmt; false for anything
// else.
bool ParsePatientSex(const std::string& text, char* sex);

struct CheckFinding {
  enum Kind {
    kMustError,  // the code may not be coded so
    kMayError,   // coded only after a second look
    kNote,       // no error: what the coder should know
  };
  Kind kind;
  std::string reason;  // German, ISO-8859-1: "nur weiblich", "Alter 12-55 Jahre", ...
};

// Every finding of the code's details for a patient of the sex (as
// ParsePatientSex reads it) and age under the section, in the order use,
// end point, sex, age, rarity, content. A use field of V is a must-error, O
// and Z a note; a code that is no end point is a note where the use field
// has a letter, and a must-error where it has none. A sex limit cannot be
// checked for D and X: a note says so. Empty: nothing to tell.
std::vector<CheckFinding> CheckCode(const CodeDetails& d, CodingSection section, char sex,
                                    const PatientAge& age);

// "Muss-Fehler: nur weiblich", "Kann-Fehler: Alter 12-55 Jahre", "Hinweis:
// nach \xA7 295 nur als Sternschl\xFCsselnummer".
std::string CheckFindingText(const CheckFinding& f);

// The check's answer, a line each: "zul\xE4ssig" first when no finding is
// an error, then each finding as CheckFindingText.
std::string CheckReport(const std::vector<CheckFinding>& findings);

// Whether a code with these findings may be coded: no must-error.
bool Codable(const std::vector<CheckFinding>& findings);

#endif  // ORDOVIS_CORE_PLAUSIBILITYCHECK_H_
