/*
 * Supplies the length, clearing and scratch copy of a record that stores nothing beyond its code
 * and title.
 */
#include "records/icd10group.h"

#include <new>

ICD10Group::ICD10Group(POD* p) : ICD10Record(p, ClassICD10GroupID) {}

FAU ICD10Group::ObjectLength() { return StringFileLength(title) + StringFileLength(code); }

void ICD10Group::clear() { ClearCodeAndTitle(); }

std::unique_ptr<ICD10Record> ICD10Group::NewRecord() const {
  return std::unique_ptr<ICD10Record>(new (std::nothrow) ICD10Group(pod));
}
