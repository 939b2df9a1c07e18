// Where the tests find the published files (the 2015 edition, the 2010
// edition and its alphabetical index), and what they do when one is
// missing: skip on a developer's machine, fail in CI (CI=true).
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

inline std::string SharedEdition2010Archive() {
  return std::string(ORDOVIS_SHARED_DIR) + "/data/icd10gm2010/x1gma2010.zip";
}

inline std::string SharedIndex2010File() {
  return std::string(ORDOVIS_SHARED_DIR) +
         "/data/icd10gm2010/icd10gm2010alpha_edv_ascii_20091030.txt";
}

inline bool SharedFilePresent(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline bool SharedEditionPresent() {
  return SharedFilePresent(SharedEditionDir() + "/icd10gm2015syst_kodes.txt");
}

inline bool RunningInCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

// Skips the test (fails it in CI) unless `present`: the messages say that
// `what` is missing at `path`.
#define REQUIRE_SHARED_FILE(present, what, path)               \
  do {                                                         \
    if (!(present)) {                                          \
      if (RunningInCi()) {                                     \
        FAIL() << what << " is missing: " << (path);           \
      }                                                        \
      GTEST_SKIP() << what << " is missing: " << (path);       \
    }                                                          \
  } while (0)

#define REQUIRE_SHARED_EDITION() \
  REQUIRE_SHARED_FILE(SharedEditionPresent(), "the 2015 edition", SharedEditionDir())

#define REQUIRE_SHARED_INDEX_2010()                                                   \
  REQUIRE_SHARED_FILE(SharedFilePresent(SharedIndex2010File()), "the 2010 index", \
                      SharedIndex2010File())

#define REQUIRE_SHARED_EDITION_2010()                                                  \
  REQUIRE_SHARED_FILE(SharedFilePresent(SharedEdition2010Archive()), "the 2010 edition", \
                      SharedEdition2010Archive())

#endif  // ORDOVIS_TESTS_CORE_SHAREDDATA_H_
