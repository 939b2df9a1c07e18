// Where the tests find the published 2015 edition, and what they do when it
// is missing: skip on a developer's machine, fail in CI (CI=true).
#ifndef ORDOVIS_TESTS_CORE_SHAREDDATA_H_
#define ORDOVIS_TESTS_CORE_SHAREDDATA_H_

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

inline std::string SharedEditionDir() {
  return std::string(ORDOVIS_SHARED_DIR) + "/data/icd10gm2015";
}

inline bool SharedEditionPresent() {
  struct stat st;
  std::string codes = SharedEditionDir() + "/icd10gm2015syst_kodes.txt";
  return stat(codes.c_str(), &st) == 0;
}

inline bool RunningInCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// Skips the test (fails it in CI) when the edition is not there.
#define REQUIRE_SHARED_EDITION()                                        \
  do {                                                                  \
    if (!SharedEditionPresent()) {                                      \
      if (RunningInCi()) {                                              \
        FAIL() << "the 2015 edition is missing: " << SharedEditionDir(); \
      }                                                                 \
      GTEST_SKIP() << "the 2015 edition is missing: "                   \
                   << SharedEditionDir();                               \
    }                                                                   \
  } while (0)

#endif  // ORDOVIS_TESTS_CORE_SHAREDDATA_H_
