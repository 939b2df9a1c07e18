/*
 * Adds one string, the attribution, to the base record's code and title; ObjectLength must count
 * the same three strings that the base's Write and WriteFields append, because the block is
 * allocated from it beforehand.
 */
#include "records/icd10edition.h"

#include <new>

const char kEditionRecordCode[] = "!";

ICD10Edition::ICD10Edition(POD* p) : ICD10Record(p, ClassICD10EditionID), attribution(nullptr) {}

FAU ICD10Edition::ObjectLength() {
  return StringFileLength(code) + StringFileLength(title) + StringFileLength(attribution);
}

void ICD10Edition::clear() {
  ClearCodeAndTitle();
  delete[] attribution;
  attribution = nullptr;
}

gxDatabaseError ICD10Edition::ReadFields(ObjectBytes& bytes) {
  return bytes.TakeString(&attribution);
}

void ICD10Edition::WriteFields(std::string* object) { AppendString(attribution, object); }

std::unique_ptr<ICD10Record> ICD10Edition::NewRecord() const {
  return std::unique_ptr<ICD10Record>(new (std::nothrow) ICD10Edition(pod));
}
