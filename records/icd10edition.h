// ICD10Edition: the one record of the details database that names the
// edition imported ("ICD-10-GM 2015", in `title`) and the publisher's
// attribution sentence that applies to it. Its code is kEditionRecordCode,
// which sorts before every code of the classification.
//
// Stored object: class id 1026, object address, `code`, `title`,
// `attribution` (each a 4-byte length and the characters); ObjectLength() + 8
// bytes.
#ifndef ORDOVIS_RECORDS_ICD10EDITION_H_
#define ORDOVIS_RECORDS_ICD10EDITION_H_

#include <memory>

#include "records/icd10record.h"

const int ClassICD10EditionID = 1026;

// No code of the classification begins with "!".
extern const char kEditionRecordCode[];

class ICD10Edition : public ICD10Record {
 public:
  explicit ICD10Edition(POD* pod);

  FAU ObjectLength() override;
  // Releases the three strings.
  void clear() override;

  char* attribution;

 protected:
  gxDatabaseError ReadFields(ObjectBytes& bytes) override;
  void WriteFields(std::string* object) override;
  std::unique_ptr<ICD10Record> NewRecord() const override;
};

#endif  // ORDOVIS_RECORDS_ICD10EDITION_H_
