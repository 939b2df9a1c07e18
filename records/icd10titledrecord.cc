/*
 * Sizes, empties and creates records that store two strings; NewRecord yields an empty pointer
 * when memory runs out, so callers must check.
 */
#include "records/icd10titledrecord.h"

#include <new>

ICD10TitledRecord::ICD10TitledRecord(POD* p, gxINT32 class_id) : ICD10Record(p, class_id) {}

FAU ICD10TitledRecord::ObjectLength() { return StringFileLength(title) + StringFileLength(code); }

void ICD10TitledRecord::clear() { ClearCodeAndTitle(); }

std::unique_ptr<ICD10Record> ICD10TitledRecord::NewRecord() const {
  return std::unique_ptr<ICD10Record>(new (std::nothrow) ICD10TitledRecord(pod, class_id()));
}
