/*
 * Stores the numbers text of one run as a single string, which clear() frees and sets to null.
 */
#include "records/icd10indexnumbers.h"

#include <new>

#include "records/icd10indexrun.h"

ICD10IndexNumbers::ICD10IndexNumbers(POD* p)
    : ICD10Record(p, ClassICD10IndexNumbersID), numbers(nullptr) {}

// The index run's own name supplies the digits, so both records of a run carry the same number. As
// 'n' sorts after the digits, "n000001" follows even "999999".
std::string ICD10IndexNumbers::RunName(long n) { return "n" + ICD10IndexRun::RunName(n); }

FAU ICD10IndexNumbers::ObjectLength() {
  return StringFileLength(code) + StringFileLength(title) + StringFileLength(numbers);
}

void ICD10IndexNumbers::clear() {
  ClearCodeAndTitle();
  delete[] numbers;
  numbers = nullptr;
}

gxDatabaseError ICD10IndexNumbers::ReadFields(ObjectBytes& bytes) {
  return bytes.TakeString(&numbers);
}

void ICD10IndexNumbers::WriteFields(std::string* object) { AppendString(numbers, object); }

std::unique_ptr<ICD10Record> ICD10IndexNumbers::NewRecord() const {
  return std::unique_ptr<ICD10Record>(new (std::nothrow) ICD10IndexNumbers(pod));
}
