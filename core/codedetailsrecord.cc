/*
 * Copies details between the two forms row by row along kCodeDetailFields, so neither direction
 * names a member itself.
 */
#include "core/codedetailsrecord.h"

CodeDetails DetailsFromRecord(const ICD10Details& record) {
  CodeDetails d;
  for (const CodeDetailField& f : kCodeDetailFields) {
    if (f.letter != nullptr) {
      d.*f.letter = record.letters[f.stored];
    } else if (record.ages[f.stored].value >= 0) {
      // Only a limit of 0 or more gets here; otherwise the default with unit 0 stays, so absent
      // limits compare equal.
      d.*f.age = AgeLimit{record.ages[f.stored].value, record.ages[f.stored].unit};
    }
  }
  return d;
}

void DetailsToRecord(const CodeDetails& details, ICD10Details* record) {
  for (const CodeDetailField& f : kCodeDetailFields) {
    if (f.letter != nullptr) {
      record->letters[f.stored] = details.*f.letter;
    } else {
      record->ages[f.stored] = {(details.*f.age).value, (details.*f.age).unit};
    }
  }
}
