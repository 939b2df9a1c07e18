/*
 * Makes a uniquely named folder for the files of one test, deletes it with its contents at the
 * end, and lists a folder's entries in sorted order.
 */
#include "tests/support/scratchdir.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <system_error>

ScratchDir::ScratchDir() {
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  std::string pattern = (temp / "ordovis-test-XXXXXX").string();
  // mkdtemp writes the unique name over the X's, so it gets the string's own buffer and path_ is
  // set afterwards.
  if (mkdtemp(&pattern[0]) == nullptr) {
    std::perror(("cannot make a scratch folder " + pattern).c_str());
    std::abort();
  }
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> FolderEntries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}
