/*
 * Packs the flags and age limits of a code into one fixed run of bytes behind its two strings, and
 * unpacks them again. ReadFields and WriteFields each list the flags, and both lists must keep the
 * same order. The base's Write sizes the block by ObjectLength, so kFixedLength has to match that
 * run.
 */
#include "records/icd10details.h"

#include <string.h>

#include <new>

#include "engine/gxdbase.h"

namespace {

const int kFlagCount = 10;
const int kAgeLength = 5;  // value and unit

// Copied bytewise in the machine's byte order: the second age starts at offset 10 + 5 = 15, which
// is not aligned for a 4-byte integer.
void PutAge(gxINT32 value, char unit, char* out) {
  memcpy(out, &value, 4);
  out[4] = unit;
}

void GetAge(const char* in, gxINT32* value, char* unit) {
  memcpy(value, in, 4);
  *unit = in[4];
}

}  // namespace

ICD10Details::ICD10Details(POD* p)
    : ICD10Record(p, ClassICD10DetailsID), terminal(0), usage_295(0), usage_301(0), sex(0),
      sex_error(0), age_error(0), rare(0), has_content(0), notifiable(0),
      laboratory_exclusion(0), lowest_age(-1), highest_age(-1), lowest_age_unit(0),
      highest_age_unit(0) {}

FAU ICD10Details::ObjectLength() {
  return StringFileLength(code) + StringFileLength(title) + kFixedLength;
}

void ICD10Details::clear() { ClearCodeAndTitle(); }

gxDatabaseError ICD10Details::ReadFields(ObjectBytes& bytes) {
  char fixed[kFixedLength];
  // All 20 bytes are taken before a member is set, so an object that is too short leaves the flags
  // and ages unchanged.
  gxDatabaseError err = bytes.Take(fixed, sizeof(fixed));
  if (err != gxErrNone) return err;
  char* flags[kFlagCount] = {&terminal, &usage_295, &usage_301,   &sex,        &sex_error,
                             &age_error, &rare,     &has_content, &notifiable, &laboratory_exclusion};
  for (int i = 0; i < kFlagCount; ++i) *flags[i] = fixed[i];
  GetAge(fixed + kFlagCount, &lowest_age, &lowest_age_unit);
  GetAge(fixed + kFlagCount + kAgeLength, &highest_age, &highest_age_unit);
  return gxErrNone;
}

void ICD10Details::WriteFields(std::string* object) {
  char fixed[kFixedLength] = {terminal,  usage_295, usage_301,   sex,        sex_error,
                              age_error, rare,      has_content, notifiable, laboratory_exclusion};
  PutAge(lowest_age, lowest_age_unit, fixed + kFlagCount);
  PutAge(highest_age, highest_age_unit, fixed + kFlagCount + kAgeLength);
  object->append(fixed, sizeof(fixed));
}

std::unique_ptr<ICD10Record> ICD10Details::NewRecord() const {
  // Null when memory runs out; the base's FindByScan then reports gxErrMemory.
  return std::unique_ptr<ICD10Record>(new (std::nothrow) ICD10Details(pod));
}
