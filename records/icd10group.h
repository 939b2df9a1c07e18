// ICD10Group: one group of the classification (a range of codes within a
// chapter: code and title), stored in the group database ("data1.dat" with
// "data1.ndx").  ICD10GroupKey: its key in the group index.
//
// Stored object: byte for byte the layout of a chapter (ICD10Kapitel).
#ifndef ORDOVIS_RECORDS_ICD10GROUP_H_
#define ORDOVIS_RECORDS_ICD10GROUP_H_

#include "records/icd10namekey.h"
#include "records/icd10titledrecord.h"

const int ClassICD10GroupID = 1024;

class ICD10GroupKey : public ICD10NameKey {
 public:
  using ICD10NameKey::ICD10NameKey;
};

class ICD10Group : public ICD10TitledRecord {
 public:
  explicit ICD10Group(POD* pod) : ICD10TitledRecord(pod, ClassICD10GroupID) {}
};

#endif  // ORDOVIS_RECORDS_ICD10GROUP_H_
