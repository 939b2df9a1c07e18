// TestKey: a key of the system's 16-byte shape (8-byte name, object address,
// class id), compared by the name bytes alone, for the B-tree tests.
#ifndef ORDOVIS_TESTS_BTREE_TEST_KEY_H_
#define ORDOVIS_TESTS_BTREE_TEST_KEY_H_

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "btree/btnode.h"
#include "btree/dbasekey.h"
#include "engine/gxint32.h"

class TestKey : public DatabaseKeyB {
 public:
  TestKey() : DatabaseKeyB(name), object_address(0), class_id(0) {
    memset(name, 0, sizeof(name));
  }
  // The name is the number with 7 digits, so names sort as the numbers do.
  explicit TestKey(int number, int address = 0, int id = 0)
      : DatabaseKeyB(name), object_address(address), class_id(id) {
    SetNumber(number);
  }
  TestKey(const TestKey& other)
      : DatabaseKeyB(name), object_address(other.object_address),
        class_id(other.class_id) {
    memcpy(name, other.name, sizeof(name));
    branch = other.branch;
  }
  TestKey& operator=(const TestKey& other) {
    CopyFrom(other);
    return *this;
  }

  void SetNumber(int number) {
    char digits[16];
    snprintf(digits, sizeof(digits), "%07d", number);
    memset(name, 0, sizeof(name));
    memcpy(name, digits, 7);
  }
  int Number() const { return atoi(std::string(name, 7).c_str()); }

  size_t KeySize() const override { return 16; }
  int operator==(const DatabaseKeyB& key) const override {
    return memcmp(name, static_cast<const TestKey&>(key).name, 8) == 0;
  }
  int operator>(const DatabaseKeyB& key) const override {
    return memcmp(name, static_cast<const TestKey&>(key).name, 8) > 0;
  }

  char name[8];
  gxINT32 object_address;
  gxINT32 class_id;
};

static_assert(sizeof(TestKey::name) + 2 * sizeof(gxINT32) == 16,
              "the key bytes are 16 contiguous bytes");

// The numbers of the keys in a node, in their order.
inline std::vector<int> KeyNumbers(const BtreeNode& node) {
  std::vector<int> numbers;
  for (long i = 0; i < node.key_count; ++i) {
    TestKey key;
    node.LoadKey(key, i);
    numbers.push_back(key.Number());
  }
  return numbers;
}

#endif  // ORDOVIS_TESTS_BTREE_TEST_KEY_H_
