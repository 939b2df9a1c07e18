/*
 * Implements a record of just code and title, whose scratch copies let the base scan objects
 * without touching this one.
 */
#include "records/icd10kapitel.h"

#include <new>

ICD10Kapitel::ICD10Kapitel(POD* p) : ICD10Record(p, ClassICD10KapitelID) {}

FAU ICD10Kapitel::ObjectLength() { return StringFileLength(title) + StringFileLength(code); }

void ICD10Kapitel::clear() { ClearCodeAndTitle(); }

std::unique_ptr<ICD10Record> ICD10Kapitel::NewRecord() const {
  return std::unique_ptr<ICD10Record>(new (std::nothrow) ICD10Kapitel(pod));
}
