// CRC-32 of the ISO-HDLC / IEEE 802.3 / zlib kind: reflected polynomial
// 0xEDB88320, register preset to 0xFFFFFFFF, result inverted.  Used for the
// object checksums of the file revisions that carry them and for verifying
// writes by reading them back.
#ifndef ORDOVIS_ENGINE_GXCRC32_H_
#define ORDOVIS_ENGINE_GXCRC32_H_

#include <cstdint>
#include <iosfwd>

// Entry i is the register after shifting the byte value i through the
// polynomial.
extern const std::uint32_t crc32tab[256];

// The CRC of len bytes at buf; 0 for zero bytes.
std::uint32_t calcCRC32(const void* buf, unsigned len);

// One table step without preset or final inversion:
// (crc >> 8) ^ crc32tab[(crc ^ c) & 0xFF].  Presetting 0xFFFFFFFF, stepping
// every byte and inverting gives the same value as the buffer form.
std::uint32_t calcCRC32(unsigned char c, unsigned long crc);

// Writes the 256 table values as source text, five to a line, computed
// bitwise from the polynomial's exponent list.  Returns 1.
int makeCRC32(std::ostream& stream);

#endif  // ORDOVIS_ENGINE_GXCRC32_H_
