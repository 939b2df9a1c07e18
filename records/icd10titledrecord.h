// ICD10TitledRecord: a record that holds a code and a title and nothing
// else; the chapters (ICD10Kapitel) and the groups (ICD10Group) are such
// records, each in a database of its own.
//
// Stored object: class id, object address, `code`, `title` (each a 4-byte
// length and the characters); ObjectLength() + 8 bytes.
#ifndef ORDOVIS_RECORDS_ICD10TITLEDRECORD_H_
#define ORDOVIS_RECORDS_ICD10TITLEDRECORD_H_

#include <memory>

#include "records/icd10record.h"

class ICD10TitledRecord : public ICD10Record {
 public:
  FAU ObjectLength() override;
  void clear() override;

 protected:
  ICD10TitledRecord(POD* pod, gxINT32 class_id);

  gxDatabaseError ReadFields(ObjectBytes&) override { return gxErrNone; }
  void WriteFields(std::string*) override {}
  // A record of the same class id: the stored objects do not tell the
  // kinds apart.
  std::unique_ptr<ICD10Record> NewRecord() const override;
};

#endif  // ORDOVIS_RECORDS_ICD10TITLEDRECORD_H_
