// Replays inputs through a fuzz harness (fuzz/fuzz_<harness>.cc, compiled
// into this test): every input a harness once found a fault with
// (fixtures/<harness>/), and the committed seed corpus
// (fuzz/corpus/<harness>/). The harness aborts on a broken promise; the
// sanitizer build reports any bad memory access, undefined behaviour or
// leak. FUZZ_HARNESS names the harness.
#include <dirent.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "gtest/gtest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* entry = readdir(d)) {
      if (entry->d_name[0] != '.') files.push_back(dir + "/" + entry->d_name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> Inputs() {
  std::vector<std::string> inputs =
      FilesIn(ORDOVIS_SOURCE_DIR "/tests/regressions/fixtures/" FUZZ_HARNESS);
  std::vector<std::string> seeds = FilesIn(ORDOVIS_SOURCE_DIR "/fuzz/corpus/" FUZZ_HARNESS);
  inputs.insert(inputs.end(), seeds.begin(), seeds.end());
  return inputs;
}

// "fixtures/database/engine-stats-overflow.gxd" -> "engine_stats_overflow_gxd".
std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string path = info.param;
  std::string name = path.substr(path.find_last_of('/') + 1);
  std::string kind = path.find("/fixtures/") != std::string::npos ? "finding_" : "seed_";
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return kind + name;
}

class Replay : public testing::TestWithParam<std::string> {};

TEST_P(Replay, HarnessKeepsItsPromises) {
  std::string bytes;
  ASSERT_TRUE(fuzz::ReadFile(GetParam(), &bytes)) << GetParam();
  EXPECT_EQ(0, LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()),
                                      bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Inputs, Replay, testing::ValuesIn(Inputs()), TestName);

TEST(ReplayInputs, AreThere) { EXPECT_FALSE(Inputs().empty()); }

}  // namespace
