// ICD10Group: one group of the classification (a range of codes within a
// chapter: code and title), stored in the group database ("data1.dat" with
// "data1.ndx").  ICD10GroupKey: its key in the group index.
//
// Stored object: byte for byte the layout of a chapter (ICD10Kapitel).
#ifndef ORDOVIS_RECORDS_ICD10GROUP_H_
#define ORDOVIS_RECORDS_ICD10GROUP_H_

#include <memory>

#include "records/icd10namekey.h"
#include "records/icd10record.h"

const int ClassICD10GroupID = 1024;

class ICD10GroupKey : public ICD10NameKey {
 public:
  using ICD10NameKey::ICD10NameKey;
};

class ICD10Group : public ICD10Record {
 public:
  explicit ICD10Group(POD* pod);

  FAU ObjectLength() override;
  void clear() override;

 protected:
  gxDatabaseError ReadFields(ObjectBytes&) override { return gxErrNone; }
  void WriteFields(std::string*) override {}
  std::unique_ptr<ICD10Record> NewRecord() const override;
};

#endif  // ORDOVIS_RECORDS_ICD10GROUP_H_
