// ICD10Code: one code of the classification at any level, stored in the
// code database ("data3.dat" with "data3.ndx").  ICD10CodeKey: its key in
// the code index, which knows a code by its first 7 characters.
//
// Stored object: class id 1024, object address, then `code`, `title`,
// `level`, `chapter_code`, `group_code` (each a 4-byte length and the
// characters), then `node_flag` and `extra_flag` as one byte each.
#ifndef ORDOVIS_RECORDS_ICD10CODE_H_
#define ORDOVIS_RECORDS_ICD10CODE_H_

#include <memory>

#include "records/icd10namekey.h"
#include "records/icd10record.h"

const int ClassICD10CodeID = 1024;

class ICD10CodeKey : public ICD10NameKey {
 public:
  using ICD10NameKey::ICD10NameKey;
};

class ICD10Code : public ICD10Record {
 public:
  explicit ICD10Code(POD* pod);

  FAU ObjectLength() override;
  // Releases the five strings; the two flags keep their values.
  void clear() override;

  // Where ReadInPlace puts the code's own strings (StringView).
  enum Field { kLevelField, kChapterField, kGroupField, kFieldCount };

  char* level;         // "3", "4" or "5"
  char* chapter_code;  // code of the chapter the code belongs to
  char* group_code;    // code of the group the code belongs to
  char node_flag;      // 'N' for a code with subordinate codes
  char extra_flag;     // stored and read, not interpreted

 protected:
  gxDatabaseError ReadFields(ObjectBytes& bytes) override;
  void WriteFields(std::string* object) override;
  std::unique_ptr<ICD10Record> NewRecord() const override;
};

#endif  // ORDOVIS_RECORDS_ICD10CODE_H_
