// Helpers for the engine tests: a fixture with a scratch folder, and an
// independent checker of a database file's heap and free list. Byte-level
// file access comes from the tests' support library.
#ifndef ORDOVIS_TESTS_ENGINE_ENGINE_FIXTURE_H_
#define ORDOVIS_TESTS_ENGINE_ENGINE_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>

#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"

// Walks the heap and the free list of the file at path without the engine
// and returns what is wrong ("" for a sound file): blocks must follow one
// another from heap_start to end_of_file, the statistics (revisions D and E)
// must match the blocks, and the free list must link exactly the D and R
// blocks, without loops.
std::string CheckHeap(const std::string& path);

class EngineTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }

 private:
  ScratchDir dir_;
};

#endif  // ORDOVIS_TESTS_ENGINE_ENGINE_FIXTURE_H_
