// makeCRC32, in a file of its own: it writes to a stream, and a program
// that only computes CRCs should not link the streams library with it.
#include "engine/gxcrc32.h"

#include <cstdio>
#include <ostream>

namespace {

// Exponents of the polynomial x^32 + x^26 + ... + 1, without x^32.
const int kPolynomialExponents[] = {0, 1, 2, 4, 5, 7, 8, 10, 11, 12, 16, 22, 23, 26};

std::uint32_t ReflectedPolynomial() {
  std::uint32_t poly = 0;
  for (int e : kPolynomialExponents) poly |= 1u << (31 - e);
  return poly;  // 0xEDB88320
}

// The register after shifting byte value i through the polynomial bit by bit.
std::uint32_t TableEntry(std::uint32_t poly, std::uint32_t i) {
  std::uint32_t c = i;
  for (int k = 0; k < 8; k++) c = (c & 1) ? poly ^ (c >> 1) : c >> 1;
  return c;
}

struct Table {
  std::uint32_t entry[256];
  Table() {
    std::uint32_t poly = ReflectedPolynomial();
    for (std::uint32_t i = 0; i < 256; i++) entry[i] = TableEntry(poly, i);
  }
};

const Table& TheTable() {
  static const Table table;
  return table;
}

}  // namespace

int makeCRC32(std::ostream& stream) {
  const Table& table = TheTable();
  char hex[16];
  stream << "\n  0x00000000U";
  for (int i = 1; i < 256; i++) {
    stream << ((i % 5 != 0) ? ", 0x" : ",\n  0x");
    std::snprintf(hex, sizeof(hex), "%08x", static_cast<unsigned>(table.entry[i]));
    stream << hex << "U";
  }
  stream << "\n";
  return 1;
}
