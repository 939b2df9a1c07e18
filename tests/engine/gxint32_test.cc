/*
 * Pins down how the 32-bit wrappers gxINT32 and gxUINT32 lie in memory and how they behave at the
 * edges of their range. Values go in through a constructor, an assignment or memcpy, and come out
 * through PackBits, a conversion to the native type or their raw bytes. The tests share no state,
 * so each can be read and changed alone.
 */
#include "engine/gxint32.h"
#include "engine/gxuint32.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// Copies sizeof(T) bytes, so an extra member or padding in a wrapper would make the result longer
// than the four-byte lists it is compared with.
template <class T>
std::vector<unsigned char> BytesOf(const T& value) {
  std::vector<unsigned char> b(sizeof(T));
  std::memcpy(b.data(), &value, sizeof(T));
  return b;
}

typedef std::vector<unsigned char> B;

TEST(gxINT32Test, StoresLeastSignificantByteFirst) {
  // 4200 is 0x1068, so 0x68 comes first and 0x10 second.
  EXPECT_EQ(BytesOf(gxINT32(4200)), (B{0x68, 0x10, 0x00, 0x00}));
  EXPECT_EQ(BytesOf(gxINT32(-1)), (B{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(BytesOf(gxINT32(INT32_MIN)), (B{0x00, 0x00, 0x00, 0x80}));
  EXPECT_EQ(BytesOf(gxUINT32(0xFEFEu)), (B{0xFE, 0xFE, 0x00, 0x00}));
  EXPECT_EQ(BytesOf(gxUINT32(0x12345678u)), (B{0x78, 0x56, 0x34, 0x12}));
}

TEST(gxINT32Test, ReadsBackFromBytesAtAnyOffset) {
  // Stored integers sit at odd offsets inside records.
  unsigned char record[9] = {0, 0x68, 0x10, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  gxINT32 a, b;
  // Offsets 1 and 5 need not suit a 32-bit load, so the bytes are copied instead of being read
  // through a cast pointer.
  std::memcpy(&a, record + 1, 4);
  std::memcpy(&b, record + 5, 4);
  EXPECT_EQ(a.PackBits(), 4200);
  EXPECT_EQ(b.PackBits(), -1);
  gxUINT32 c;
  std::memcpy(&c, record + 5, 4);
  EXPECT_EQ(c.PackBits(), 0xFFFFFFFFu);
}

TEST(gxINT32Test, PostfixStepsWrapAndReturnTheOldValue) {
  gxUINT32 u(0xFFFFFFFFu);
  gxUINT32 old = u++;
  EXPECT_EQ(old.PackBits(), 0xFFFFFFFFu);
  EXPECT_EQ(u.PackBits(), 0u);
  old = u--;
  EXPECT_EQ(old.PackBits(), 0u);
  EXPECT_EQ(u.PackBits(), 0xFFFFFFFFu);

  gxINT32 i(INT32_MAX);
  gxINT32 iold = i++;
  EXPECT_EQ(iold.PackBits(), INT32_MAX);
  EXPECT_EQ(i.PackBits(), INT32_MIN);
  i--;
  EXPECT_EQ(i.PackBits(), INT32_MAX);
}

TEST(gxINT32Test, AddAssignWraps) {
  gxINT32 i(INT32_MAX);
  i += 1ul;
  EXPECT_EQ(i.PackBits(), INT32_MIN);
  i += gxINT32(-1);
  EXPECT_EQ(i.PackBits(), INT32_MAX);
  gxINT32 j(10);
  // With a 64-bit unsigned long this is 0xFFFFFFFFFFFFFFFD; its low 32 bits are -3, and 10 - 3
  // gives 7.
  j += static_cast<unsigned long>(-3L);  // a negative step given as unsigned long
  EXPECT_EQ(j.PackBits(), 7);
}

TEST(gxINT32Test, DivisionByZeroLeavesTheValue) {
  gxINT32 i(-77);
  // The zero comes as int, unsigned long, gxINT32 and char, because each divisor type must leave
  // -77 alone; a native integer division by zero is undefined.
  i /= 0;
  i /= 0ul;
  i /= gxINT32(0);
  i /= static_cast<char>(0);
  EXPECT_EQ(i.PackBits(), -77);
  gxUINT32 u(77u);
  u /= 0u;
  u /= gxUINT32(0u);
  EXPECT_EQ(u.PackBits(), 77u);
}

TEST(gxINT32Test, DivisionTruncatesTowardZeroWithTheTypesSignedness) {
  gxINT32 i(-7);
  // -3.5 is cut to -3; an arithmetic shift would give -4.
  i /= 2;
  EXPECT_EQ(i.PackBits(), -3);
  gxINT32 j(100);
  j /= 0xFFFFFFFFul;  // the divisor is taken as a signed 32-bit value: -1
  EXPECT_EQ(j.PackBits(), -100);
  gxINT32 k(INT32_MIN);
  k /= -1;  // does not fit; wraps instead of trapping
  EXPECT_EQ(k.PackBits(), INT32_MIN);
  gxUINT32 u(0xFFFFFFFEu);
  u /= 2;
  EXPECT_EQ(u.PackBits(), 0x7FFFFFFFu);
  gxUINT32 v(100u);
  v /= static_cast<short>(-1);  // unsigned: 0xFFFFFFFF
  // 100 / 4294967295 is 0, where a signed division by -1 would give -100.
  EXPECT_EQ(v.PackBits(), 0u);
  gxUINT32 w(10u);
  w /= static_cast<unsigned char>(3);
  EXPECT_EQ(w.PackBits(), 3u);
}

TEST(gxINT32Test, ComparesWithNativeTypesAsSigned32Bit) {
  gxINT32 minus_one(-1);
  EXPECT_TRUE(minus_one < 1ul);
  EXPECT_TRUE(1ul > minus_one);
  EXPECT_TRUE(minus_one == 0xFFFFFFFFu);
  EXPECT_TRUE(minus_one == static_cast<char>(-1));
  // An unsigned char 0xFF widens to 255, so it differs from -1, unlike the 32-bit 0xFFFFFFFFu
  // above.
  EXPECT_TRUE(minus_one != static_cast<unsigned char>(0xFF));
  EXPECT_TRUE(minus_one <= static_cast<short>(-1));
  EXPECT_TRUE(static_cast<unsigned short>(1) >= minus_one);
  EXPECT_TRUE(minus_one < gxINT32(0));
  EXPECT_FALSE(minus_one > 0);
  EXPECT_TRUE(gxINT32(5) == 5L);
  EXPECT_TRUE(gxINT32(5) != gxINT32(6));
  EXPECT_TRUE(gxINT32(6) >= gxINT32(6));
}

TEST(gxUINT32Test, ComparesWithNativeTypesAsUnsigned32Bit) {
  gxUINT32 top(0xFFFFFFFFu);
  EXPECT_TRUE(top == -1L);
  EXPECT_TRUE(-1 == top);
  EXPECT_TRUE(top > 1);
  // -2 becomes 0xFFFFFFFE, one below top.
  EXPECT_TRUE(static_cast<short>(-2) < top);
  EXPECT_TRUE(top >= static_cast<char>(-1));
  EXPECT_TRUE(gxUINT32(1u) <= 1ul);
  EXPECT_TRUE(gxUINT32(0u) < top);
  EXPECT_TRUE(gxUINT32(7u) != static_cast<unsigned short>(8));
}

TEST(gxUINT32Test, AssignmentAndConversion) {
  gxUINT32 u;
  EXPECT_EQ(u.PackBits(), 0u);
  u = 0xFEFEu;
  gxUINT32 copy(u);
  EXPECT_EQ(BytesOf(copy), (B{0xFE, 0xFE, 0x00, 0x00}));
  std::uint32_t native = copy;
  EXPECT_EQ(native, 0xFEFEu);
  gxINT32 i;
  i = -5;
  std::int32_t n = i;
  EXPECT_EQ(n, -5);
}

}  // namespace
