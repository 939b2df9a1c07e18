/*
 * Reads and writes the fixed part of a details object, the 20 bytes after its two strings: ten
 * letters, then two ages. ReadFields and WriteFields use the same offsets, and ObjectLength counts
 * the same bytes, so a change to one must be made in all three.
 */
#include "records/icd10details.h"

#include <string.h>

#include <new>

#include "engine/gxdbase.h"

namespace {

const int kAgeLength = 5;  // value and unit

}  // namespace

ICD10Details::ICD10Details(POD* p) : ICD10Record(p, ClassICD10DetailsID) {}

FAU ICD10Details::ObjectLength() {
  return StringFileLength(code) + StringFileLength(title) + kFixedLength;
}

void ICD10Details::clear() { ClearCodeAndTitle(); }

gxDatabaseError ICD10Details::ReadFields(ObjectBytes& bytes) {
  char fixed[kFixedLength];
  gxDatabaseError err = bytes.Take(fixed, sizeof(fixed));
  // Returning before the first copy leaves letters and ages as they were.
  if (err != gxErrNone) return err;
  memcpy(letters, fixed, kLetterCount);
  for (int i = 0; i < kAgeCount; ++i) {
    // Age 0 takes bytes 10 to 14, age 1 bytes 15 to 19; the unit is the last byte of each.
    const char* age = fixed + kLetterCount + i * kAgeLength;
    memcpy(&ages[i].value, age, 4);
    ages[i].unit = age[4];
  }
  return gxErrNone;
}

void ICD10Details::WriteFields(std::string* object) {
  char fixed[kFixedLength];
  memcpy(fixed, letters, kLetterCount);
  for (int i = 0; i < kAgeCount; ++i) {
    char* age = fixed + kLetterCount + i * kAgeLength;
    // Copied member by member, since a whole Age may hold padding that the stored form lacks.
    memcpy(age, &ages[i].value, 4);
    age[4] = ages[i].unit;
  }
  object->append(fixed, sizeof(fixed));
}

std::unique_ptr<ICD10Record> ICD10Details::NewRecord() const {
  return std::unique_ptr<ICD10Record>(new (std::nothrow) ICD10Details(pod));
}
