/*
 * Checks how a key is laid out in memory, how it turns into the entry bytes of a node and back,
 * and which of its parts decide a comparison. An entry is a 4-byte branch followed by the key's 16
 * raw bytes.
 */
#include "btree/dbasekey.h"

#include <gtest/gtest.h>

#include "test_key.h"

TEST(DatabaseKeyB, NewKeyHasNoBranchAndEntrySizeIsKeySizePlusFour) {
  TestKey key(7);
  EXPECT_EQ(0, key.branch);
  EXPECT_EQ(key.KeySize() + 4, key.SizeOfDatabaseKey());
  EXPECT_EQ(20u, key.SizeOfDatabaseKey());
  EXPECT_EQ(static_cast<void*>(key.name), key.key_data);
  // The key bytes are the name followed by the two integers.
  EXPECT_EQ(key.name + 8, reinterpret_cast<char*>(&key.object_address));
  EXPECT_EQ(key.name + 12, reinterpret_cast<char*>(&key.class_id));
}

TEST(DatabaseKeyB, EntryImageIsBranchThenRawKeyBytes) {
  TestKey key(42, 0x01020304, -2);
  key.branch = 0x00000298;
  unsigned char entry[20];
  key.StoreEntry(entry);
  // Integers are stored low byte first, so 0x298 begins with 98 02; the name is seven digits and a
  // terminating zero.
  const unsigned char expected[20] = {0x98, 0x02, 0, 0, '0', '0', '0', '0',
                                      '0',  '4',  '2', 0, 4, 3,   2,   1,
                                      0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(0, memcmp(expected, entry, 20));

  TestKey loaded;
  loaded.LoadEntry(entry);
  EXPECT_TRUE(loaded == key);
  EXPECT_EQ(0x298, loaded.branch);
  EXPECT_EQ(0x01020304, loaded.object_address);
  EXPECT_EQ(-2, loaded.class_id);
}

// Only the name takes part in comparisons; address and class are payload.
TEST(DatabaseKeyB, SameNameOtherPayloadCompareEqual) {
  TestKey a(5, 100, 1);
  TestKey b(5, 200, 2);
  TestKey c(6, 100, 1);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a > b);
  EXPECT_TRUE(c > a);
  EXPECT_FALSE(a > c);
}
