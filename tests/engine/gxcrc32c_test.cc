/*
 * Checks calcCRC32C and calcCRC32CPortable against known values and against each other, on whole
 * buffers and on pieces, where the result of one call is the third argument of the next.
 */
#include "engine/gxcrc32c.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// The values of the iSCSI standard (RFC 3720, B.4) and the usual check.
TEST(CRC32CTest, KnownValuesByBothMethods) {
  std::vector<unsigned char> zeros(32, 0), ones(32, 0xFF), ascending(32);
  for (int i = 0; i < 32; ++i) ascending[i] = static_cast<unsigned char>(i);
  struct Case {
    const void* data;
    std::size_t size;
    std::uint32_t crc;
  } const kCases[] = {
      {"", 0, 0},
      {"123456789", 9, 0xE3069283u},
      {zeros.data(), 32, 0x8A9136AAu},
      {ones.data(), 32, 0x62A8AB43u},
      {ascending.data(), 32, 0x46DD794Eu},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.crc, calcCRC32C(c.data, c.size)) << c.size;
    EXPECT_EQ(c.crc, calcCRC32CPortable(c.data, c.size)) << c.size;
  }
}

// Pieces of any length and alignment, chained, give the CRC of the whole,
// whichever method computes them.
TEST(CRC32CTest, PiecesChainToTheWhole) {
  std::mt19937 random(7);
  std::vector<unsigned char> data(100000);
  for (unsigned char& b : data) b = static_cast<unsigned char>(random());
  const std::uint32_t whole = calcCRC32CPortable(data.data(), data.size());
  EXPECT_EQ(whole, calcCRC32C(data.data(), data.size()));
  std::uint32_t chained = 0, portable = 0;
  for (std::size_t at = 0; at < data.size();) {
    // Pieces are 0 to 36 bytes long, so starts fall on odd addresses too, and an empty piece must
    // hand the running CRC on unchanged. The minimum cuts the last piece to what is left.
    std::size_t n = std::min<std::size_t>(random() % 37, data.size() - at);
    chained = calcCRC32C(data.data() + at, n, chained);
    portable = calcCRC32CPortable(data.data() + at, n, portable);
    at += n;
  }
  EXPECT_EQ(whole, chained);
  EXPECT_EQ(whole, portable);
  // A single flipped bit always changes a CRC, so equality here would mean that the byte was not
  // read.
  data[54321] ^= 0x10;
  EXPECT_NE(whole, calcCRC32C(data.data(), data.size()));
}

}  // namespace
