/*
 * Reads, writes and patches whole files for tests and converts little-endian 32-bit values. The
 * writing helpers report trouble through googletest and return nothing, so a caller goes on after
 * a failure unless it checks for one. Patching an integer goes through LE32 and PatchBytes, and
 * reading one back goes through U32At.
 */
#include "tests/support/filebytes.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

Bytes ReadFileBytes(const std::string& path) {
  // A stream that failed to open yields no characters, so the result is empty.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileString(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

void PatchBytes(const std::string& path, long offset, const Bytes& bytes) {
  // The mode r+b needs an existing file and leaves the bytes outside the patch as they are.
  std::FILE* fp = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(fp, nullptr) << path;
  EXPECT_EQ(std::fseek(fp, offset, SEEK_SET), 0) << path;
  EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), fp), bytes.size()) << path;
  // Buffered bytes may be written only on closing, so a full disk can first show up here.
  EXPECT_EQ(std::fclose(fp), 0) << path;
}

void PatchU32(const std::string& path, long offset, std::uint32_t value) { PatchBytes(path, offset, LE32(value)); }

void ShrinkFile(const std::string& path, long size) { ASSERT_EQ(truncate(path.c_str(), size), 0) << path; }

std::uint32_t U32At(const Bytes& bytes, std::size_t offset) {
  // With 9 bytes, offset 5 is the last one accepted, since 5 + 4 = 9.
  if (offset + 4 > bytes.size()) {
    ADD_FAILURE() << "offset " << offset << " past " << bytes.size() << " bytes";
    return 0;
  }
  // Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of an int.
  return static_cast<std::uint32_t>(bytes[offset]) | (static_cast<std::uint32_t>(bytes[offset + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[offset + 2]) << 16) | (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
}

std::int32_t I32At(const Bytes& bytes, std::size_t offset) { return static_cast<std::int32_t>(U32At(bytes, offset)); }

Bytes LE32(std::uint32_t value) {
  return Bytes{static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
               static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t length) {
  if (offset + length > bytes.size()) {
    ADD_FAILURE() << "slice " << offset << "+" << length << " past " << bytes.size() << " bytes";
    return Bytes();
  }
  return Bytes(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + length));
}
