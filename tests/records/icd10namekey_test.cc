/*
 * Fixes the byte layout, the ordering and the copying of the index keys for codes, groups and
 * chapters. A key holds an eight-byte name, an object address and a class id in one run of 16
 * bytes that key_data points to. Only the name, up to its first zero, decides how two keys
 * compare; the other two fields travel along with it.
 */
#include "records/icd10namekey.h"

#include <gtest/gtest.h>
#include <string.h>

#include "records/icd10code.h"
#include "records/icd10group.h"
#include "records/icd10kapitel.h"

namespace {

TEST(ICD10NameKeyTest, KeyBytesAreSixteenContiguousBytes) {
  ICD10CodeKey key("A00.1", 0x01020304, 1024);
  const unsigned char* bytes = static_cast<const unsigned char*>(key.key_data);
  EXPECT_EQ(static_cast<const void*>(key.name), key.key_data);
  EXPECT_EQ(16u, key.KeySize());
  EXPECT_EQ(20u, key.SizeOfDatabaseKey());
  // The name is padded with zeros to eight bytes; the address 0x01020304 and the class id 1024
  // follow, low byte first.
  const unsigned char expected[16] = {'A', '0', '0', '.', '1', 0, 0, 0,
                                      4,   3,   2,   1,   0,   4, 0, 0};
  EXPECT_EQ(0, memcmp(expected, bytes, 16));
  EXPECT_EQ(0, static_cast<int32_t>(key.branch));
}

TEST(ICD10NameKeyTest, DefaultKeyIsAllZero) {
  ICD10KapitelKey key;
  const unsigned char zero[16] = {0};
  EXPECT_EQ(0, memcmp(zero, key.key_data, 16));
}

TEST(ICD10NameKeyTest, NameKeepsAtMostSevenCharacters) {
  ICD10GroupKey key("ABCDEFGHI", 5, 6);
  EXPECT_STREQ("ABCDEFG", key.name);
  EXPECT_EQ(0, key.name[7]);
  key.SetObjectName("IV");
  EXPECT_STREQ("IV", key.name);
  // All eight bytes are compared, so "CDEFG" from the longer name before must have been wiped.
  EXPECT_EQ(0, memcmp("IV\0\0\0\0\0\0", key.name, 8));
  EXPECT_EQ(5, key.object_address);
  EXPECT_EQ(6, key.class_id);
  key.SetObjectName(nullptr);
  EXPECT_STREQ("", key.name);
}

TEST(ICD10NameKeyTest, NamesCompareAsUnsignedBytes) {
  struct Case {
    const char* greater;
    const char* smaller;
  };
  // Order goes by bytes, not by Roman value: "IX" sorts before "V" because 'I' is below 'V'. As an
  // unsigned byte 0xE4 is above 'z'; as a signed one it would be negative.
  const Case cases[] = {{"IX", "IV"}, {"V", "IX"}, {"a", "B"}, {"II", "I"},
                        {"\xe4", "z"}, {"A00.1", "A00"}, {"B", ""}};
  for (const Case& c : cases) {
    ICD10KapitelKey greater(c.greater, 0, 0);
    ICD10KapitelKey smaller(c.smaller, 0, 0);
    EXPECT_TRUE(greater > smaller) << c.greater << " > " << c.smaller;
    EXPECT_FALSE(smaller > greater) << c.smaller << " > " << c.greater;
    EXPECT_FALSE(greater == smaller) << c.greater << " == " << c.smaller;
  }
}

TEST(ICD10NameKeyTest, EqualityIgnoresAddressAndClass) {
  ICD10CodeKey a("A00", 68, 1024);
  ICD10CodeKey b("A00", 999, 7);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a > b);
  // Only the first 7 characters take part.
  EXPECT_TRUE(ICD10CodeKey("ABCDEFGX", 0, 0) == ICD10CodeKey("ABCDEFGY", 0, 0));
}

TEST(ICD10NameKeyTest, NameWithoutZeroIsComparedWithinItsEightBytes) {
  ICD10CodeKey damaged;
  memset(damaged.name, 'Z', 8);
  ICD10CodeKey other("ZZZZZZZ", 0, 0);
  // The first seven bytes agree, and in the eighth 'Z' is greater than the closing zero. The
  // comparison must stop there, since the damaged name has no zero to end it.
  EXPECT_TRUE(damaged > other);
  ICD10CodeKey twin;
  memset(twin.name, 'Z', 8);
  EXPECT_TRUE(damaged == twin);
}

TEST(ICD10NameKeyTest, BytesAfterTheZeroDoNotCount) {
  // Stored names may carry anything after their zero; the difference in the
  // last byte must not count either, nor one that lies right after the zero.
  ICD10CodeKey a("A0", 0, 0), b("A0", 0, 0);
  // The bytes are copied in directly to place something after the zero.
  memcpy(a.name, "A0\0XYZ\0\x01", 8);
  memcpy(b.name, "A0\0xyz\0\xff", 8);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a > b);
  EXPECT_FALSE(b > a);
  ICD10CodeKey longer("A0\x01", 0, 0);
  EXPECT_TRUE(longer > a);
  EXPECT_FALSE(a > longer);
}

TEST(ICD10NameKeyTest, CopiesKeepTheirOwnKeyBytes) {
  ICD10CodeKey original("K35", 100, 1024);
  ICD10CodeKey copy(original);
  // The copy's key_data must point at its own name; a pointer taken over from the original would
  // follow the change made next.
  EXPECT_EQ(static_cast<const void*>(copy.name), copy.key_data);
  original.SetObjectName("X");
  EXPECT_STREQ("K35", copy.name);
  ICD10CodeKey assigned;
  // Assigning to an existing key runs the assignment operator, which must keep key_data on its own
  // name just as the copy constructor does.
  assigned = copy;
  EXPECT_EQ(static_cast<const void*>(assigned.name), assigned.key_data);
  EXPECT_STREQ("K35", assigned.name);
  EXPECT_EQ(100, assigned.object_address);
}

}  // namespace
