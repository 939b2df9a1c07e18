// What the fuzz harnesses share: a private scratch folder for the files a
// harness works on, small file helpers, and a reader of the harness's input
// that hands out parameters taken from its bytes.
#ifndef ORDOVIS_FUZZ_FUZZ_SUPPORT_H_
#define ORDOVIS_FUZZ_FUZZ_SUPPORT_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace fuzz {

// The process's scratch folder under /tmp, with a trailing "/"; made on
// first use with mkdtemp and removed with its files when the process exits.
const std::string& ScratchDir();
// ScratchDir() + name.
std::string ScratchPath(const std::string& name);
// An empty folder called name in the scratch folder (emptied when it
// exists), with a trailing "/".
std::string EmptyScratchFolder(const std::string& name);

// Replaces the file at path with size bytes; false on failure.
bool WriteFile(const std::string& path, const void* data, size_t size);
bool WriteFile(const std::string& path, const std::string& bytes);
// The whole file at path; false when it cannot be read.
bool ReadFile(const std::string& path, std::string* bytes);
bool CopyFile(const std::string& from, const std::string& to);

// Stops the process with a message when a reader broke one of its promises
// in a way no sanitizer sees (a walk that goes backwards and would never
// end, for instance). libFuzzer then records the input as a crash.
[[noreturn]] void Fail(const char* what);

// Parameters drawn from the last bytes of an input, so that the leading
// bytes keep their meaning as a file: each call consumes bytes from the end
// and returns 0 once the input is used up.
class TailParameters {
 public:
  TailParameters(const uint8_t* data, size_t size) : data_(data), left_(size) {}

  uint8_t Byte();
  uint32_t Word();
  // Up to 7 characters for a key name, stopping at a zero byte.
  std::string Name();

 private:
  const uint8_t* data_;
  size_t left_;
};

}  // namespace fuzz

#endif  // ORDOVIS_FUZZ_FUZZ_SUPPORT_H_
