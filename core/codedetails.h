// CodeDetails: what the publisher says of one code beyond its place in the
// tree, in a form that is the same for every edition: whether it may be
// used for coding, and for whom. Letters are the publisher's.
#ifndef ORDOVIS_CORE_CODEDETAILS_H_
#define ORDOVIS_CORE_CODEDETAILS_H_

#include <string>

// An age limit as a number of completed days (d), weeks (w), months (m) or
// years (y). The lowest limit is the first age allowed, the highest the last
// one: a highest limit of 11 months allows every age under one year.
struct AgeLimit {
  int value = -1;  // -1: no limit
  char unit = 0;

  bool present() const { return value >= 0; }
  bool operator==(const AgeLimit& o) const { return value == o.value && unit == o.unit; }
};

struct CodeDetails {
  char terminal = 0;   // T a codable end point, N not
  char usage_295 = 0;  // P primary, O only as star code, Z only as exclamation code, V not for coding
  char usage_301 = 0;
  char sex = 0;        // M, W, 9 none
  char sex_error = 0;  // M must-error, K may-error, 9 irrelevant
  AgeLimit lowest_age, highest_age;
  char age_error = 0;
  char rare = 0;         // J very rare in Central Europe, N not
  char has_content = 0;  // J, N (a may-error)
  char notifiable = 0;   // J, N: infection-protection act
  char laboratory_exclusion = 0;  // J, N: infection-protection act
  // Each letter is 0 where the edition has no such field.

  bool operator==(const CodeDetails& o) const;
  bool operator!=(const CodeDetails& o) const { return !(*this == o); }
};

// What a detail holds: one of the publisher's letters of a kind, or an age
// limit.
enum CodeDetailKind {
  kEndPointLetter,  // T, N
  kUsageLetter,     // P, O, Z, V
  kSexLetter,       // M, W, 9
  kSexErrorLetter,  // M, K, 9: the kind of error a patient of the other sex makes
  kAgeErrorLetter,  // M, K, 9: the kind of error an age outside the limits makes
  kYesNoLetter,     // J, N
  kAgeLimit
};

// One of the twelve details of CodeDetails.
struct CodeDetailField {
  const char* label;  // in German, as ordovis-query --info names it
  CodeDetailKind kind;
  char CodeDetails::*letter;   // the letter; null for an age limit
  AgeLimit CodeDetails::*age;  // the age limit; null for a letter
  // Its place among the letters (the age limits) the details database
  // stores: fixed by the files already written.
  int stored;
};

// The twelve details, each once, in the order ordovis-query --info lists
// them. Comparing details, storing them (codedetailsrecord.h) and listing
// them (DetailsInfoLines) walk this table.
const int kCodeDetailFieldCount = 12;
extern const CodeDetailField kCodeDetailFields[kCodeDetailFieldCount];

#endif  // ORDOVIS_CORE_CODEDETAILS_H_
