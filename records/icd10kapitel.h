// ICD10Kapitel: one chapter of the classification (code and title), stored
// in the chapter database ("data2.dat" with "data2.ndx").
// ICD10KapitelKey: its key in the chapter index.
//
// Stored object: class id 1024, object address, `code`, `title` (each a
// 4-byte length and the characters); ObjectLength() + 8 bytes.
#ifndef ORDOVIS_RECORDS_ICD10KAPITEL_H_
#define ORDOVIS_RECORDS_ICD10KAPITEL_H_

#include <memory>

#include "records/icd10namekey.h"
#include "records/icd10record.h"

// Chapters, groups and codes share the class id: the database they live in
// tells them apart.
const int ClassICD10KapitelID = 1024;

class ICD10KapitelKey : public ICD10NameKey {
 public:
  using ICD10NameKey::ICD10NameKey;
};

class ICD10Kapitel : public ICD10Record {
 public:
  explicit ICD10Kapitel(POD* pod);

  FAU ObjectLength() override;
  void clear() override;

 protected:
  gxDatabaseError ReadFields(ObjectBytes&) override { return gxErrNone; }
  void WriteFields(std::string*) override {}
  std::unique_ptr<ICD10Record> NewRecord() const override;
};

#endif  // ORDOVIS_RECORDS_ICD10KAPITEL_H_
