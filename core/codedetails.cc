/*
 * Builds the one table that names each detail of CodeDetails with its label, kind, member pointer
 * and stored place, and compares two CodeDetails by walking it, so a detail added to the struct
 * takes part in comparing only once it has a row here.
 */
#include "core/codedetails.h"

namespace {

constexpr CodeDetailField Letter(const char* label, CodeDetailKind kind,
                                 char CodeDetails::*letter, int stored) {
  return {label, kind, letter, nullptr, stored};
}

constexpr CodeDetailField Age(const char* label, AgeLimit CodeDetails::*age, int stored) {
  return {label, kAgeLimit, nullptr, age, stored};
}

}  // namespace

// The last argument counts letters and age limits apart: the letters take 0 to 9, the two ages 0
// and 1, so rows can change order without moving a stored value.
const CodeDetailField kCodeDetailFields[kCodeDetailFieldCount] = {
    Letter("Kodierbarer Endpunkt", kEndPointLetter, &CodeDetails::terminal, 0),
    Letter("Verwendung nach \xA7 295", kUsageLetter, &CodeDetails::usage_295, 1),
    Letter("Verwendung nach \xA7 301", kUsageLetter, &CodeDetails::usage_301, 2),
    Letter("Geschlecht", kSexLetter, &CodeDetails::sex, 3),
    Letter("Fehlerart Geschlecht", kSexErrorLetter, &CodeDetails::sex_error, 4),
    Age("Untere Altersgrenze", &CodeDetails::lowest_age, 0),
    Age("Obere Altersgrenze", &CodeDetails::highest_age, 1),
    Letter("Fehlerart Alter", kAgeErrorLetter, &CodeDetails::age_error, 5),
    Letter("In Mitteleuropa sehr selten", kYesNoLetter, &CodeDetails::rare, 6),
    Letter("Mit Inhalt belegt", kYesNoLetter, &CodeDetails::has_content, 7),
    Letter("IfSG-Meldung", kYesNoLetter, &CodeDetails::notifiable, 8),
    Letter("IfSG-Labor", kYesNoLetter, &CodeDetails::laboratory_exclusion, 9),
};

bool CodeDetails::operator==(const CodeDetails& o) const {
  for (const CodeDetailField& f : kCodeDetailFields) {
    const bool same =
        f.letter != nullptr ? this->*f.letter == o.*f.letter : this->*f.age == o.*f.age;
    if (!same) return false;
  }
  return true;
}
