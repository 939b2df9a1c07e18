// gxBtree::Load against Insert: the same script of changes applied to two
// files, keys added through Insert in one and through Load in the other,
// must leave the two files equal byte for byte, whatever order the keys come
// in and whatever the tree held before.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "btree/gxbtree.h"
#include "test_key.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"
#include "tree_check.h"

namespace {

// A kReopen step closes and opens the tree and takes no numbers, so the range in its Step is
// ignored.
enum Op { kAdd, kDelete, kFastDelete, kReopen };

struct Step {
  Op op;
  int first, last, step;  // the numbers first, first + step, ... up to last
};

// The order also fixes how many keys a node holds: order 5 gives room for 4, so keys 1 to 4 fill
// the root and key 5 splits it.
struct Script {
  const char* name;
  long order;
  std::vector<Step> steps;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the script's name in
// messages instead of the bytes of the struct.
void PrintTo(const Script& script, std::ostream* os) { *os << script.name; }

// The sign of step picks the end test, so {kAdd, 199, 1, -2} yields 199, 197, ... 1. The last
// number is included if the steps land on it, and a range already past its end yields nothing. The
// step must not be 0, since n would then never move.
std::vector<int> Numbers(const Step& s) {
  std::vector<int> numbers;
  for (int n = s.first; s.step > 0 ? n <= s.last : n >= s.last; n += s.step) {
    numbers.push_back(n);
  }
  return numbers;
}

// Names must stay non-empty and distinct once everything but letters and digits is dropped,
// because the test names are made from them.
const Script kScripts[] = {
    {"empty", 5, {}},
    {"one key", 5, {{kAdd, 1, 1, 1}}},
    {"a full root", 5, {{kAdd, 1, 4, 1}}},
    {"the first split", 5, {{kAdd, 1, 5, 1}}},
    {"five levels", 5, {{kAdd, 1, 700, 1}}},
    {"order 29, three levels", 29, {{kAdd, 1, 3000, 1}}},
    {"ascending, descending, ascending", 5,
     {{kAdd, 2, 200, 2}, {kAdd, 199, 1, -2}, {kAdd, 201, 400, 1}}},
    {"duplicates in between", 5,
     {{kAdd, 1, 30, 1}, {kAdd, 10, 10, 1}, {kAdd, 30, 30, 1}, {kAdd, 31, 60, 1}}},
    {"after deleting the right-hand keys", 5,
     {{kAdd, 1, 200, 1}, {kDelete, 200, 150, -1}, {kAdd, 201, 400, 1}}},
    {"after emptying right-hand leaves", 5,
     {{kAdd, 1, 100, 1}, {kFastDelete, 60, 100, 1}, {kAdd, 101, 200, 1}}},
    {"below a key above an emptied leaf", 5,
     {{kAdd, 10, 50, 10}, {kFastDelete, 40, 50, 10}, {kAdd, 25, 25, 1}, {kAdd, 35, 60, 5}}},
    {"on a tree read from the file", 7,
     {{kAdd, 1, 100, 1}, {kReopen, 0, 0, 1}, {kAdd, 101, 300, 1}}},
};

class LoadTest : public ::testing::TestWithParam<Script> {
 protected:
  // Runs the script on a new tree in path, adding keys by Load or Insert;
  // returns what each call answered and the error it left.
  std::vector<int> Run(const std::string& path, bool load) {
    const Script& script = GetParam();
    gxBtree tree(proto_, script.order);
    // EXPECT is used in this method because ASSERT returns without a value and so compiles only in
    // void functions.
    EXPECT_EQ(gxErrNone, tree.Create(path.c_str(), 1, 'E'));
    std::vector<int> answers;
    for (const Step& s : script.steps) {
      if (s.op == kReopen) {
        EXPECT_EQ(gxErrNone, tree.Close());
        EXPECT_EQ(gxErrNone, tree.Open(path.c_str()));
        continue;
      }
      for (int n : Numbers(s)) {
        TestKey key(n, n * 10 + 1, 7), compare;
        int ok = s.op == kAdd ? (load ? tree.Load(key, compare) : tree.Insert(key, compare, 0))
                 : s.op == kDelete ? tree.Delete(key, compare, 0)
                                   : tree.FastDelete(key, compare, 0);
        // Each call adds a pair, its answer and then the error, read before the next call can
        // change it. Comparing two runs therefore also compares how duplicates were refused.
        answers.push_back(ok);
        answers.push_back(tree.GetDatabaseError());
      }
    }
    // The caller reads the file's bytes next, so the tree has to be closed by then.
    EXPECT_EQ(gxErrNone, tree.Close());
    return answers;
  }

  ScratchDir dir_;
  TestKey proto_;
};

TEST_P(LoadTest, LeavesTheFileInsertLeaves) {
  std::string inserted = dir_.File("insert.ndx");
  std::string loaded = dir_.File("load.ndx");
  // The two runs may be evaluated in either order; each has its own file, so the result is the
  // same.
  EXPECT_EQ(Run(inserted, false), Run(loaded, true));
  Bytes expected = ReadFileBytes(inserted);
  Bytes bytes = ReadFileBytes(loaded);
  // Equal sizes are required first, as the loop indexes both arrays by the length of one.
  ASSERT_EQ(expected.size(), bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(expected[i], bytes[i]) << "first difference at byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, LoadTest, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<Script>& info) {
                           std::string name;
                           // GoogleTest allows no spaces or commas in a parameter's name: "order
                           // 29, three levels" becomes "order29threelevels".
                           for (const char* c = info.param.name; *c != 0; ++c) {
                             if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

class LoadedTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(gxErrNone, tree_.Create(path_.c_str(), 1, 'E'));
  }

  // Loads first to last inclusive. A failed ASSERT leaves only this helper, not the test that
  // called it.
  void Load(int first, int last) {
    for (int n = first; n <= last; ++n) {
      TestKey key(n, n * 10 + 1, 7), compare;
      ASSERT_EQ(1, tree_.Load(key, compare)) << n;
    }
  }

  std::vector<int> Expected(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    return numbers;
  }

  // Declaration order matters: path_ is built from dir_ and tree_ from proto_, and destruction in
  // reverse ends tree_ before the folder.
  ScratchDir dir_;
  std::string path_ = dir_.File("index.ndx");
  TestKey proto_;
  gxBtree tree_{proto_, 5};
};

// A search between two loads finds the keys loaded so far.
TEST_F(LoadedTreeTest, SearchesBetweenLoadsSeeEveryKeyLoaded) {
  for (int n = 1; n <= 300; ++n) {
    Load(n, n);
    // The key starts with address 0, so the address checked below, 11 for n = 1, must have been
    // filled in by Find.
    TestKey key(n), compare;
    ASSERT_EQ(1, tree_.Find(key, compare)) << n;
    EXPECT_EQ(n * 10 + 1, key.object_address);
    TestKey last;
    ASSERT_EQ(1, tree_.FindLast(last));
    EXPECT_EQ(n, last.Number());
  }
  TreeReport report = CheckTree(tree_, true);
  EXPECT_EQ("", report.problems);
  EXPECT_EQ(Expected(1, 300), report.keys);
}

TEST_F(LoadedTreeTest, FlushPutsTheLoadedKeysIntoTheFile) {
  Load(1, 500);
  ASSERT_EQ(gxErrNone, tree_.Flush(1));
  // A second tree on the same file, opened while tree_ is still open, shows what Flush has put
  // there.
  gxBtree reader(proto_, 5);
  ASSERT_EQ(gxErrNone, reader.Open(path_.c_str(), gxOpenReadOnly));
  TreeReport report = CheckTree(reader, true);
  EXPECT_EQ("", report.problems);
  EXPECT_EQ(Expected(1, 500), report.keys);
}

TEST_F(LoadedTreeTest, ALoadedTreeTakesInsertAndDeleteAfterwards) {
  Load(1, 400);
  // Reopening makes the deletes and inserts below work on a tree read back from the file.
  ASSERT_EQ(gxErrNone, tree_.Close());
  ASSERT_EQ(gxErrNone, tree_.Open(path_.c_str()));
  std::vector<int> expected;
  for (int n = 1; n <= 400; ++n) {
    TestKey key(n), compare;
    // Multiples of 3 go, 133 of the 400 keys, which leaves 267 spread over the whole range.
    if (n % 3 == 0) {
      ASSERT_EQ(1, tree_.Delete(key, compare, 0)) << n;
    } else {
      expected.push_back(n);
    }
  }
  // Descending from 1000 by 7, the last number inserted is 405, as 398 fails the test.
  for (int n = 1000; n > 400; n -= 7) {
    TestKey key(n, n, 7), compare;
    ASSERT_EQ(1, tree_.Insert(key, compare, 0)) << n;
  }
  // The same 86 numbers are appended upwards from 405, because the report lists keys in ascending
  // order.
  for (int n = 405; n <= 1000; n += 7) expected.push_back(n);
  TreeReport report = CheckTree(tree_, true);
  EXPECT_EQ("", report.problems);
  EXPECT_EQ(expected, report.keys);
}

}  // namespace
