// A code's details as the details database stores them: each field of
// kCodeDetailFields (codedetails.h) at its stored place among the record's
// letters or age limits (records/icd10details.h). For the core's lookups
// and the importer's writer; the window sees only CodeDetails.
#ifndef ORDOVIS_CORE_CODEDETAILSRECORD_H_
#define ORDOVIS_CORE_CODEDETAILSRECORD_H_

#include "core/codedetails.h"
#include "records/icd10details.h"

// The details a record read holds; a stored age limit below 0 is none.
CodeDetails DetailsFromRecord(const ICD10Details& record);

// Puts the details into the record's letters and age limits; code and
// title stay as they are.
void DetailsToRecord(const CodeDetails& details, ICD10Details* record);

#endif  // ORDOVIS_CORE_CODEDETAILSRECORD_H_
