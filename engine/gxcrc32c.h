// CRC-32C (Castagnoli): reflected polynomial 0x82F63B78, register preset to
// 0xFFFFFFFF, result inverted; the CRC of "123456789" is 0xE3069283.  Used
// to vouch for whole files: where the processor has the SSE 4.2 CRC
// instruction it checksums several gigabytes a second, so checking a file
// costs less than reading it; elsewhere eight table lookups a step.
#ifndef ORDOVIS_ENGINE_GXCRC32C_H_
#define ORDOVIS_ENGINE_GXCRC32C_H_

#include <cstddef>
#include <cstdint>

// The CRC of the bytes that gave crc (0 for none) followed by len bytes at
// buf: calcCRC32C(b, calcCRC32C(a)) is the CRC of a then b.
std::uint32_t calcCRC32C(const void* buf, std::size_t len, std::uint32_t crc = 0);

// The same by tables alone, whatever the processor (for tests).
std::uint32_t calcCRC32CPortable(const void* buf, std::size_t len, std::uint32_t crc = 0);

#endif  // ORDOVIS_ENGINE_GXCRC32C_H_
