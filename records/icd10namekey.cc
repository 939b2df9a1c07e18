#include "records/icd10namekey.h"

#include <stdint.h>
#include <string.h>

namespace {

// The key bytes begin with the name; a name is read no further than its 8
// bytes even when its zero is missing.
const unsigned char* NameOf(const DatabaseKeyB& key) {
  return static_cast<const unsigned char*>(key.key_data);
}

// The 8 name bytes with the first one lowest, whatever the machine's order.
uint64_t LoadName(const unsigned char* name) {
  uint64_t word;
  memcpy(&word, name, sizeof(word));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

// C-string order of two names, byte by byte as unsigned characters. All 8
// bytes are compared at once: the first differing byte decides, unless a
// name has ended before it (then both ended at the same place).
int CompareNames(const unsigned char* a, const unsigned char* b) {
  static_assert(ICD10_KEY_NAME_SIZE == 8, "a name is one 8-byte word");
  uint64_t x = LoadName(a), y = LoadName(b);
  uint64_t differ = x ^ y;
  if (differ == 0) return 0;
  int first = __builtin_ctzll(differ) / 8;
  const uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  uint64_t zeros = (x - kOnes) & ~x & kHighs;  // exact up to the first zero byte
  if (zeros != 0 && __builtin_ctzll(zeros) / 8 < first) return 0;
  return a[first] < b[first] ? -1 : 1;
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
