// Byte-level access to the files the tests write: the whole file, a patch in
// place (to check layouts and to damage files on purpose), and the
// little-endian 32-bit integers of the on-disk formats. A write, patch or
// read past the end that cannot be done is reported as a test failure.
#ifndef ORDOVIS_TESTS_SUPPORT_FILEBYTES_H_
#define ORDOVIS_TESTS_SUPPORT_FILEBYTES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// The whole file; empty when it cannot be read.
Bytes ReadFileBytes(const std::string& path);
std::string ReadFileString(const std::string& path);
// Creates or replaces the file.
void WriteFileBytes(const std::string& path, const Bytes& bytes);

// Overwrites bytes of an existing file at offset, or cuts it short.
void PatchBytes(const std::string& path, long offset, const Bytes& bytes);
void PatchU32(const std::string& path, long offset, std::uint32_t value);
void ShrinkFile(const std::string& path, long size);

// The little-endian 32-bit value at offset (0, and a failure, past the end).
std::uint32_t U32At(const Bytes& bytes, std::size_t offset);
std::int32_t I32At(const Bytes& bytes, std::size_t offset);
// The bytes of a little-endian 32-bit value.
Bytes LE32(std::uint32_t value);
// length bytes from offset (empty, and a failure, past the end).
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t length);

#endif  // ORDOVIS_TESTS_SUPPORT_FILEBYTES_H_
