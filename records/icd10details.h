// ICD10Details: what the publisher says of one code beyond its place in the
// tree, stored in the details database ("data4.dat" with "data4.ndx") under
// the code's key: whether it may be used for coding, and for whom.
//
// Stored object: class id 1025, object address, `code`, `title` (kept
// empty: the title lives in the code database), then ten one-byte letters
// and two age limits, each a 4-byte value and a one-byte unit;
// ObjectLength() + 8 bytes. The letters are the publisher's, 0 where the
// edition has no such field; in stored order they say: terminal, use under
// sections 295 and 301, sex, sex error, age error, rare, content,
// notifiable, laboratory exclusion. The age limits are the lowest and the
// highest. The core puts each detail in its place (core/codedetailsrecord.h).
#ifndef ORDOVIS_RECORDS_ICD10DETAILS_H_
#define ORDOVIS_RECORDS_ICD10DETAILS_H_

#include <memory>

#include "engine/gxint32.h"
#include "records/icd10namekey.h"
#include "records/icd10record.h"

// Not the class id of the classification's records: a details object read
// from another database fails with gxErrWrongObjectType.
const int ClassICD10DetailsID = 1025;

class ICD10DetailsKey : public ICD10NameKey {
 public:
  using ICD10NameKey::ICD10NameKey;
};

class ICD10Details : public ICD10Record {
 public:
  static const int kLetterCount = 10;
  static const int kAgeCount = 2;
  // Bytes after the two strings.
  static const int kFixedLength = kLetterCount + kAgeCount * 5;

  struct Age {
    gxINT32 value = -1;  // -1: no limit
    char unit = 0;       // d, w, m or y
  };

  explicit ICD10Details(POD* pod);

  FAU ObjectLength() override;
  // Releases code and title; the other fields keep their values.
  void clear() override;

  char letters[kLetterCount] = {};
  Age ages[kAgeCount];

 protected:
  gxDatabaseError ReadFields(ObjectBytes& bytes) override;
  void WriteFields(std::string* object) override;
  std::unique_ptr<ICD10Record> NewRecord() const override;
};

#endif  // ORDOVIS_RECORDS_ICD10DETAILS_H_
