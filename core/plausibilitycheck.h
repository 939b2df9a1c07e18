// The check practice software makes before it accepts a code for a
// patient: the code's details (codedetails.h) against the patient's sex and
// age. Ages are compared in days, each limit taken from the first day of
// its unit: a week is 7 days, a month 365.25 / 12 days (the first month
// ends at day 28, as the publisher counts it), a year 365.25 days. The
// highest limit allows every age before the first day of the next unit:
// "11 months" allows every age under one year.
#ifndef ORDOVIS_CORE_PLAUSIBILITYCHECK_H_
#define ORDOVIS_CORE_PLAUSIBILITYCHECK_H_

#include <string>
#include <vector>

#include "core/codedetails.h"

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

struct CheckFinding {
  bool must;           // a must-error (else a may-error)
  std::string reason;  // German, ISO-8859-1: "nur weiblich", "Alter 12-55 Jahre", ...
};

// Every violation of the code's details for a patient of sex 'M' or 'W' and
// the given age, in the order usage, end point, sex, age, rarity, content.
// Empty: the code may be used.
std::vector<CheckFinding> CheckCode(const CodeDetails& d, char sex, const PatientAge& age);

// "Muss-Fehler: nur weiblich", "Kann-Fehler: Alter 12-55 Jahre".
std::string CheckFindingText(const CheckFinding& f);

// Whether a code with these findings may be coded: no must-error.
bool Codable(const std::vector<CheckFinding>& findings);

#endif  // ORDOVIS_CORE_PLAUSIBILITYCHECK_H_
