/*
 * Checks the CRC-32 functions against known values, the table against its bitwise definition, the
 * byte step against the buffer form, and the table printed as source text against the table in
 * memory.
 */
#include "engine/gxcrc32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(CRC32Test, KnownValues) {
  EXPECT_EQ(calcCRC32("", 0), 0u);
  EXPECT_EQ(calcCRC32("abc", 3), 0x352441C2u);
  EXPECT_EQ(calcCRC32("123456789", 9), 0xCBF43926u);
  char buf[] = "123456789";  // the non-const form
  EXPECT_EQ(calcCRC32(buf, 9), 0xCBF43926u);
}

TEST(CRC32Test, TableIsTheReflectedStandardTable) {
  EXPECT_EQ(crc32tab[0], 0u);
  EXPECT_EQ(crc32tab[1], 0x77073096u);
  EXPECT_EQ(crc32tab[255], 0x2D02EF8Du);
  for (std::uint32_t i = 0; i < 256; i++) {
    std::uint32_t c = i;
    // Eight shifts to the right, with the reflected polynomial mixed in whenever a 1 bit drops
    // out. Entry 128 drops its only bit at the eighth shift and is therefore the polynomial
    // itself, 0xEDB88320.
    for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    EXPECT_EQ(crc32tab[i], c) << "entry " << i;
  }
}

TEST(CRC32Test, ByteStepsMatchTheBufferForm) {
  const char* text = "The quick brown fox jumps over the lazy dog";
  unsigned long reg = 0xFFFFFFFFul;
  // The byte step works on the bare register, so the caller supplies the preset of all ones and
  // the final inversion that the buffer form includes.
  for (std::size_t i = 0; i < std::strlen(text); i++) reg = calcCRC32(static_cast<unsigned char>(text[i]), reg);
  EXPECT_EQ(reg ^ 0xFFFFFFFFul, calcCRC32(text, static_cast<unsigned>(std::strlen(text))));
  EXPECT_EQ(calcCRC32(text, static_cast<unsigned>(std::strlen(text))), 0x414FA339u);
  // One step has no preset and no inversion.
  EXPECT_EQ(calcCRC32(static_cast<unsigned char>(1), 0ul), crc32tab[1]);
}

TEST(CRC32Test, MakeCRC32WritesTheTableAsSourceText) {
  std::ostringstream out;
  EXPECT_EQ(makeCRC32(out), 1);
  std::string text = out.str();
  const std::string head = "\n  0x00000000U, 0x77073096U, 0xee0e612cU, 0x990951baU, 0x076dc419U,\n  0x706af48fU,";
  const std::string tail = "0x5a05df1bU,\n  0x2d02ef8dU\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

  // 51 lines of five values and one of one, every value the table's.
  std::istringstream lines(text.substr(1));
  std::string line;
  std::vector<std::uint32_t> values;
  int line_count = 0;
  while (std::getline(lines, line)) {
    line_count++;
    ASSERT_EQ(line.substr(0, 4), "  0x") << line;
    unsigned v[5];
    // Scanning stops at the first value that is absent, so n is the number of values on the line
    // and only v[0] to v[n-1] are set. 51 lines of 5 and one of 1 make 256.
    int n = std::sscanf(line.c_str(), " 0x%8xU, 0x%8xU, 0x%8xU, 0x%8xU, 0x%8xU", &v[0], &v[1], &v[2], &v[3], &v[4]);
    EXPECT_EQ(n, line_count <= 51 ? 5 : 1) << line;
    for (int i = 0; i < n; i++) values.push_back(v[i]);
  }
  EXPECT_EQ(line_count, 52);
  ASSERT_EQ(values.size(), 256u);
  for (int i = 0; i < 256; i++) EXPECT_EQ(values[i], crc32tab[i]) << "entry " << i;
}

}  // namespace
