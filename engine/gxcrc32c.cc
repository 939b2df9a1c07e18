#include "engine/gxcrc32c.h"

#include <cstring>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace {

const std::uint32_t kPolynomial = 0x82F63B78u;

// table[k][b]: the register after byte b followed by k zero bytes.
struct SliceTables {
  SliceTables() {
    for (std::uint32_t b = 0; b < 256; ++b) {
      std::uint32_t c = b;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
      table[0][b] = c;
    }
    for (int k = 1; k < 8; ++k) {
      for (int b = 0; b < 256; ++b) {
        table[k][b] = (table[k - 1][b] >> 8) ^ table[0][table[k - 1][b] & 0xFF];
      }
    }
  }
  std::uint32_t table[8][256];
};

const SliceTables& Tables() {
  static const SliceTables tables;
  return tables;
}

std::uint64_t Load64(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof(w));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap64(w);
#endif
  return w;
}

// Register in, register out (no preset, no inversion).
std::uint32_t SliceBy8(std::uint32_t c, const unsigned char* p, std::size_t n) {
  const std::uint32_t (*t)[256] = Tables().table;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w = Load64(p) ^ c;
    c = t[7][w & 0xFF] ^ t[6][(w >> 8) & 0xFF] ^ t[5][(w >> 16) & 0xFF] ^ t[4][(w >> 24) & 0xFF] ^
        t[3][(w >> 32) & 0xFF] ^ t[2][(w >> 40) & 0xFF] ^ t[1][(w >> 48) & 0xFF] ^ t[0][w >> 56];
  }
  for (; n > 0; ++p, --n) c = (c >> 8) ^ t[0][(c ^ *p) & 0xFF];
  return c;
}

#if defined(__x86_64__)
__attribute__((target("sse4.2"))) std::uint32_t Hardware(std::uint32_t c32, const unsigned char* p,
                                                         std::size_t n) {
  std::uint64_t c = c32;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof(w));
    c = _mm_crc32_u64(c, w);
  }
  c32 = static_cast<std::uint32_t>(c);
  for (; n > 0; ++p, --n) c32 = _mm_crc32_u8(c32, *p);
  return c32;
}

bool HasHardware() {
  static const bool has = __builtin_cpu_supports("sse4.2");
  return has;
}
#endif

}  // namespace

std::uint32_t calcCRC32C(const void* buf, std::size_t len, std::uint32_t crc) {
#if defined(__x86_64__)
  if (HasHardware()) return ~Hardware(~crc, static_cast<const unsigned char*>(buf), len);
#endif
  return calcCRC32CPortable(buf, len, crc);
}

std::uint32_t calcCRC32CPortable(const void* buf, std::size_t len, std::uint32_t crc) {
  return ~SliceBy8(~crc, static_cast<const unsigned char*>(buf), len);
}
