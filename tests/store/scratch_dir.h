// Test helpers: a temporary folder removed with its files, and byte-level
// access to the files the tests write.
#ifndef ORDOVIS_TESTS_STORE_SCRATCH_DIR_H_
#define ORDOVIS_TESTS_STORE_SCRATCH_DIR_H_

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

// Owns one temporary folder from construction to destruction. Copying is deleted, since two owners
// would both remove the same folder.
class ScratchDir {
 public:
  ScratchDir() {
    char tmpl[] = "/tmp/ordovis-store-XXXXXX";
    // mkdtemp writes the chosen letters over the X's, so the template has to be a writable array
    // and not a string literal.
    char* made = mkdtemp(tmpl);
    path_ = made == nullptr ? std::string() : std::string(made);
  }
  ~ScratchDir() {
    // An empty path means no folder was made, and there is nothing to remove.
    if (!path_.empty()) system(("rm -rf '" + path_ + "'").c_str());
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// True for a folder as well, since stat succeeds on whatever the path names.
inline bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened gives the same empty result as an empty file.
inline std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  // An int, not a char, so that a stored byte 0xFF stays distinct from EOF.
  int c;
  while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
  fclose(f);
  return bytes;
}

inline void WriteBytes(const std::string& path, long offset,
                       const std::vector<unsigned char>& bytes) {
  // The mode r+b keeps the bytes around the patch and does not create a missing file; WriteFile,
  // with wb, starts the file anew.
  FILE* f = fopen(path.c_str(), "r+b");
  if (f == nullptr) return;
  fseek(f, offset, SEEK_SET);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

inline void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// The little-endian 4 bytes of a stored integer.
inline std::vector<unsigned char> Le32(uint32_t v) {
  return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

// The caller must make sure that at + 3 lies inside bytes. The bytes 01 02 03 04 give 0x04030201.
// The top byte is widened to unsigned first, because a value from 0x80 up would otherwise be
// shifted into the sign bit of an int.
inline uint32_t GetLe32(const std::vector<unsigned char>& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
         (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

#endif  // ORDOVIS_TESTS_STORE_SCRATCH_DIR_H_
