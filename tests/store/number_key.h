// NumberKey: a test key ordered by a number, carrying an object address.
#ifndef ORDOVIS_TESTS_STORE_NUMBER_KEY_H_
#define ORDOVIS_TESTS_STORE_NUMBER_KEY_H_

#include <stdint.h>

#include "btree/dbasekey.h"
#include "engine/gxdtypes.h"
#include "engine/gxint32.h"

// Keys are ordered by number alone; address travels with the key but takes no part in either
// comparison.
class NumberKey : public DatabaseKeyB {
 public:
  explicit NumberKey(int32_t n = 0, FAU object_address = 0)
      : DatabaseKeyB(&number), number(n), address(object_address) {}
  // The base was given a pointer to this object's own number, and a copied base could still point
  // into the source object.
  NumberKey(const NumberKey&) = delete;
  NumberKey& operator=(const NumberKey&) = delete;

  size_t KeySize() const override { return 8; }
  // NumberKey(1, 68) equals NumberKey(1, 0). The cast is unchecked, so the other key must be a
  // NumberKey too.
  int operator==(const DatabaseKeyB& key) const override {
    return number == static_cast<const NumberKey&>(key).number;
  }
  int operator>(const DatabaseKeyB& key) const override {
    return number > static_cast<const NumberKey&>(key).number;
  }

  gxINT32 number;
  gxINT32 address;
};

#endif  // ORDOVIS_TESTS_STORE_NUMBER_KEY_H_
