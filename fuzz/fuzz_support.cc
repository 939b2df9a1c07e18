/*
 * Gives the harnesses files on disk and parameters from their input. Paths are built on one
 * process-wide scratch folder, made on first request and removed by an exit handler; the file
 * helpers report failure through their result, while a folder that cannot be made ends the
 * process.
 */
#include "fuzz/fuzz_support.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzz {

namespace {

std::string* scratch_dir = nullptr;

// Removes a folder with its files and subfolders.
void RemoveTree(const std::string& path) {
  if (DIR* dir = opendir(path.c_str())) {
    while (struct dirent* entry = readdir(dir)) {
      if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
      std::string child = path + "/" + entry->d_name;
      // unlink refuses a directory, so a failure here is taken to mean a subfolder and leads to
      // the recursion.
      if (unlink(child.c_str()) != 0) RemoveTree(child);
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

void RemoveScratchDir() {
  if (scratch_dir != nullptr) RemoveTree(*scratch_dir);
}

}  // namespace

const std::string& ScratchDir() {
  if (scratch_dir == nullptr) {
    char name[] = "/tmp/ordovis-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) Fail("cannot make the scratch folder under /tmp");
    scratch_dir = new std::string(std::string(name) + "/");
    // Registered only once the folder exists; the string is never freed, so the handler can still
    // read the path.
    atexit(RemoveScratchDir);
  }
  return *scratch_dir;
}

std::string ScratchPath(const std::string& name) { return ScratchDir() + name; }

bool WriteFile(const std::string& path, const void* data, size_t size) {
  // A new file instead of a truncated one: truncating a file with data
  // costs milliseconds on ext4, a hundred times the harness's own work.
  unlink(path.c_str());
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = size == 0 || fwrite(data, 1, size, f) == size;
  // fclose comes first so that the file is closed even after a short write, and a failed final
  // flush counts as failure.
  return fclose(f) == 0 && ok;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  return WriteFile(path, bytes.data(), bytes.size());
}

bool ReadFile(const std::string& path, std::string* bytes) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  bytes->clear();
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) bytes->append(buf, n);
  bool ok = ferror(f) == 0;
  fclose(f);
  return ok;
}

std::string EmptyScratchFolder(const std::string& name) {
  std::string path = ScratchPath(name);
  // On first use there is nothing to remove; the ignored errors make that harmless.
  RemoveTree(path);
  if (mkdir(path.c_str(), 0700) != 0) Fail("cannot make a folder in the scratch folder");
  return path + "/";
}

bool CopyFile(const std::string& from, const std::string& to) {
  std::string bytes;
  return ReadFile(from, &bytes) && WriteFile(to, bytes);
}

void Fail(const char* what) {
  fprintf(stderr, "==ordovis-fuzz== %s\n", what);
  // abort skips the atexit handlers, so the scratch folder stays behind.
  abort();
}

uint8_t TailParameters::Byte() {
  if (left_ == 0) return 0;
  return data_[--left_];
}

uint32_t TailParameters::Word() {
  uint32_t w = 0;
  // The last byte becomes the highest: input ending in 11 22 33 44 (hex) gives 0x44332211.
  for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
  return w;
}

std::string TailParameters::Name() {
  std::string name;
  for (int i = 0; i < 7; ++i) {
    uint8_t c = Byte();
    // Used-up input also reads as 0 and ends the name. Characters come out reversed: input ending
    // in "00A" starts the name "A00".
    if (c == 0) break;
    name.push_back(static_cast<char>(c));
  }
  return name;
}

}  // namespace fuzz
