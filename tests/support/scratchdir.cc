/*
 * Makes the folder from a pattern that mkdtemp completes in place, and later removes the whole
 * tree; the error codes keep both filesystem calls from throwing, which matters most in the
 * destructor.
 */
#include "tests/support/scratchdir.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

ScratchDir::ScratchDir() {
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  std::string pattern = (temp / "ordovis-test-XXXXXX").string();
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
