// ICD10Kapitel: one chapter of the classification (code and title), stored
// in the chapter database ("data2.dat" with "data2.ndx").
// ICD10KapitelKey: its key in the chapter index.
//
// Stored object: class id 1024, object address, `code`, `title` (each a
// 4-byte length and the characters); ObjectLength() + 8 bytes.
#ifndef ORDOVIS_RECORDS_ICD10KAPITEL_H_
#define ORDOVIS_RECORDS_ICD10KAPITEL_H_

#include "records/icd10namekey.h"
#include "records/icd10titledrecord.h"

// Chapters, groups and codes share the class id: the database they live in
// tells them apart.
const int ClassICD10KapitelID = 1024;

class ICD10KapitelKey : public ICD10NameKey {
 public:
  using ICD10NameKey::ICD10NameKey;
};

class ICD10Kapitel : public ICD10TitledRecord {
 public:
  explicit ICD10Kapitel(POD* pod) : ICD10TitledRecord(pod, ClassICD10KapitelID) {}
};

#endif  // ORDOVIS_RECORDS_ICD10KAPITEL_H_
