// Helpers for the engine tests: a temporary folder, raw access to file
// bytes (to check layouts and to damage files on purpose), and an
// independent checker of a database file's heap and free list.
#ifndef ORDOVIS_TESTS_ENGINE_ENGINE_FIXTURE_H_
#define ORDOVIS_TESTS_ENGINE_ENGINE_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<unsigned char> Bytes;

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
std::uint32_t U32At(const Bytes& bytes, std::size_t offset);
std::int32_t I32At(const Bytes& bytes, std::size_t offset);
// The bytes of a little-endian 32-bit value.
Bytes LE32(std::uint32_t value);
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t length);

// Damage helpers: overwrite bytes in place, or cut the file short.
void PatchBytes(const std::string& path, long offset, const Bytes& bytes);
void PatchU32(const std::string& path, long offset, std::uint32_t value);
void ShrinkFile(const std::string& path, long size);

// Walks the heap and the free list of the file at path without the engine
// and returns what is wrong ("" for a sound file): blocks must follow one
// another from heap_start to end_of_file, the statistics (revisions D and E)
// must match the blocks, and the free list must link exactly the D and R
// blocks, without loops.
std::string CheckHeap(const std::string& path);

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

#endif  // ORDOVIS_TESTS_ENGINE_ENGINE_FIXTURE_H_
