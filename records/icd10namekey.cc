#include "records/icd10namekey.h"

#include <string.h>

namespace {

// The key bytes begin with the name; a name is read no further than its 8
// bytes even when its zero is missing.
const unsigned char* NameOf(const DatabaseKeyB& key) {
  return static_cast<const unsigned char*>(key.key_data);
}

// C-string order of two names, byte by byte as unsigned characters.
int CompareNames(const unsigned char* a, const unsigned char* b) {
  for (size_t i = 0; i < ICD10_KEY_NAME_SIZE; i++) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (a[i] == 0) return 0;
  }
  return 0;
}

}  // namespace

ICD10NameKey::ICD10NameKey() : DatabaseKeyB(name), object_address(0), class_id(0) {
  memset(name, 0, sizeof(name));
}

ICD10NameKey::ICD10NameKey(const char* s, gxINT32 address, gxINT32 id)
    : DatabaseKeyB(name), object_address(address), class_id(id) {
  SetObjectName(s);
}

ICD10NameKey::ICD10NameKey(const ICD10NameKey& other)
    : DatabaseKeyB(name), object_address(other.object_address), class_id(other.class_id) {
  memcpy(name, other.name, sizeof(name));
  branch = other.branch;
}

ICD10NameKey& ICD10NameKey::operator=(const ICD10NameKey& other) {
  memcpy(name, other.name, sizeof(name));
  object_address = other.object_address;
  class_id = other.class_id;
  branch = other.branch;
  return *this;
}

ICD10NameKey::~ICD10NameKey() {}

void ICD10NameKey::SetObjectName(const char* s) {
  memset(name, 0, sizeof(name));
  if (s == nullptr) return;
  for (size_t i = 0; i < ICD10_KEY_NAME_SIZE - 1 && s[i] != 0; i++) name[i] = s[i];
}

int ICD10NameKey::operator==(const DatabaseKeyB& key) const {
  return CompareNames(NameOf(*this), NameOf(key)) == 0;
}

int ICD10NameKey::operator>(const DatabaseKeyB& key) const {
  return CompareNames(NameOf(*this), NameOf(key)) > 0;
}
