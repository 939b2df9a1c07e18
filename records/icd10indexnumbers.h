// ICD10IndexNumbers: the publisher's numbers and print flags of the entries
// of one run of the index database (ICD10IndexRun, which describes the
// layout), stored after every run, so that a search, which reads the runs
// only, reads only the front of the file.
//
// Stored object: class id 1028, object address, `code` (the run's name
// after an "n": "n000001"; RunName), `title` (kept empty), `numbers` (each
// a 4-byte length and the characters); ObjectLength() + 8 bytes.
#ifndef ORDOVIS_RECORDS_ICD10INDEXNUMBERS_H_
#define ORDOVIS_RECORDS_ICD10INDEXNUMBERS_H_

#include <memory>
#include <string>

#include "records/icd10record.h"

const int ClassICD10IndexNumbersID = 1028;

class ICD10IndexNumbers : public ICD10Record {
 public:
  // Where ReadInPlace puts the string (StringView).
  enum Field { kNumbersField, kFieldCount };

  explicit ICD10IndexNumbers(POD* pod);

  // The code of the numbers of run n (from 1): "n000001"; after every run's
  // in the index.
  static std::string RunName(long n);

  FAU ObjectLength() override;
  // Releases the three strings.
  void clear() override;

  char* numbers;

 protected:
  gxDatabaseError ReadFields(ObjectBytes& bytes) override;
  void WriteFields(std::string* object) override;
  std::unique_ptr<ICD10Record> NewRecord() const override;
};

#endif  // ORDOVIS_RECORDS_ICD10INDEXNUMBERS_H_
