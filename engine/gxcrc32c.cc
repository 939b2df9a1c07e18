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
// Three streams at once hide the instruction's latency: the buffer is taken
// in runs of three blocks, each block's CRC computed side by side, then the
// three joined by shifting the earlier ones over the later blocks' length
// (a multiplication by x^(8 * length) modulo the polynomial, in tables).
const std::size_t kLongBlock = 8192;
const std::size_t kShortBlock = 256;

// Over GF(2): the 32x32 matrix mat (a column a word) times the vector vec.
constexpr std::uint32_t MatrixTimes(const std::uint32_t* mat, std::uint32_t vec) {
  std::uint32_t sum = 0;
  for (; vec != 0; vec >>= 1, ++mat) {
    if (vec & 1) sum ^= *mat;
  }
  return sum;
}

struct Matrix {
  std::uint32_t column[32] = {};
};

constexpr Matrix Square(const Matrix& mat) {
  Matrix square;
  for (int n = 0; n < 32; ++n) square.column[n] = MatrixTimes(mat.column, mat.column[n]);
  return square;
}

// The operator that runs a register over len zero bytes (len a power of 2).
constexpr Matrix ZerosOperator(std::size_t len) {
  Matrix op;
  op.column[0] = kPolynomial;  // one zero bit
  for (int n = 1; n < 32; ++n) op.column[n] = 1u << (n - 1);
  for (int bits = 0; bits < 3; ++bits) op = Square(op);  // a zero byte
  for (; len > 1; len >>= 1) op = Square(op);
  return op;
}

// Shifts a register over `len` zero bytes, a byte of it a table.
struct ShiftTable {
  std::uint32_t table[4][256] = {};

  std::uint32_t Shift(std::uint32_t crc) const {
    return table[0][crc & 0xFF] ^ table[1][(crc >> 8) & 0xFF] ^ table[2][(crc >> 16) & 0xFF] ^
           table[3][crc >> 24];
  }
};

constexpr ShiftTable MakeShiftTable(std::size_t len) {
  ShiftTable t;
  Matrix op = ZerosOperator(len);
  for (std::uint32_t n = 0; n < 256; ++n) {
    for (int k = 0; k < 4; ++k) t.table[k][n] = MatrixTimes(op.column, n << (8 * k));
  }
  return t;
}

// Made when compiling: a table computed at start-up would cost a short
// process more than it saves.
constexpr ShiftTable kLongShift = MakeShiftTable(kLongBlock);
constexpr ShiftTable kShortShift = MakeShiftTable(kShortBlock);

__attribute__((target("sse4.2"))) std::uint64_t Word(std::uint64_t crc, const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof(w));
  return _mm_crc32_u64(crc, w);
}

// Runs of three blocks of `block` bytes from *p on, while they last.
__attribute__((target("sse4.2"))) std::uint32_t ThreeStreams(std::uint32_t c32, const unsigned char** p,
                                                             std::size_t* n, std::size_t block,
                                                             const ShiftTable& shift) {
  std::uint64_t c0 = c32;
  for (; *n >= 3 * block; *p += 3 * block, *n -= 3 * block) {
    std::uint64_t c1 = 0, c2 = 0;
    for (const unsigned char* q = *p; q < *p + block; q += 8) {
      c0 = Word(c0, q);
      c1 = Word(c1, q + block);
      c2 = Word(c2, q + 2 * block);
    }
    c0 = shift.Shift(static_cast<std::uint32_t>(c0)) ^ c1;
    c0 = shift.Shift(static_cast<std::uint32_t>(c0)) ^ c2;
  }
  return static_cast<std::uint32_t>(c0);
}

__attribute__((target("sse4.2"))) std::uint32_t Hardware(std::uint32_t c32, const unsigned char* p,
                                                         std::size_t n) {
  c32 = ThreeStreams(c32, &p, &n, kLongBlock, kLongShift);
  c32 = ThreeStreams(c32, &p, &n, kShortBlock, kShortShift);
  std::uint64_t c = c32;
  for (; n >= 8; p += 8, n -= 8) c = Word(c, p);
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
