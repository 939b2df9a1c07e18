// Damaged index files: every operation must end with an error code, never
// read past a node buffer and never descend without end.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "btree/gxbtree.h"
#include "test_key.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"
#include "tree_check.h"

namespace {

const FAU kHeader = 52;  // the tree header of a one-tree revision E file

class DamageTest : public ::testing::Test {
 protected:
  // An order-29 tree of height 2: keys 1..60, root over four leaves.
  void SetUp() override {
    gxBtree tree(proto_, 29);
    ASSERT_EQ(gxErrNone, tree.Create(path_.c_str()));
    for (int n = 1; n <= 60; ++n) {
      TestKey key(n, n), compare;
      ASSERT_EQ(1, tree.Insert(key, compare, 0));
    }
    ASSERT_EQ(2, tree.BtreeHeight());
    root_ = tree.Root();
    BtreeNode node(20, 29);
    ASSERT_EQ(gxErrNone, tree.ReadNode(node, root_));
    leaf_ = node.left_child;
    ASSERT_EQ(gxErrNone, tree.Close());
  }

  // Runs every kind of operation on the damaged file with the key 0, which
  // sorts before every stored key, so each one walks the leftmost path;
  // each must fail with expected, and nothing may hang or overflow.
  void ExpectEveryOperationFails(gxDatabaseError expected) {
    gxBtree tree(proto_, 29);
    ASSERT_EQ(gxErrNone, tree.Open(path_.c_str()));
    TestKey key(0), compare;
    EXPECT_EQ(0, tree.Find(key, compare));
    EXPECT_EQ(expected, tree.GetDatabaseError());
    EXPECT_EQ(0, tree.FindFirst(key));
    EXPECT_EQ(expected, tree.GetDatabaseError());
    key.SetNumber(0);
    EXPECT_EQ(0, tree.PartialFind(key, compare));
    EXPECT_EQ(expected, tree.GetDatabaseError());
    key.SetNumber(0);
    EXPECT_EQ(0, tree.Insert(key, compare, 0));
    EXPECT_EQ(expected, tree.GetDatabaseError());
    key.SetNumber(0);
    EXPECT_EQ(0, tree.Delete(key, compare, 0));
    EXPECT_EQ(expected, tree.GetDatabaseError());
    key.SetNumber(0);
    EXPECT_EQ(0, tree.FastDelete(key, compare, 0));
    EXPECT_EQ(expected, tree.GetDatabaseError());
    // The searches that start from a stored key end as well.
    for (int n : {1, 30, 60}) {
      key.SetNumber(n);
      tree.FindNext(key, compare);
      key.SetNumber(n);
      tree.FindPrev(key, compare);
      tree.FindLast(key);
    }
  }

  ScratchDir dir_;
  std::string path_ = dir_.File("damaged.ndx");
  TestKey proto_;
  FAU root_ = 0;
  FAU leaf_ = 0;
};

TEST_F(DamageTest, KeyCountOutsideTheNodeIsCorrupt) {
  for (int count : {-1, 29, 1 << 30}) {
    SCOPED_TRACE(count);
    SetUp();
    PatchU32(path_, root_, count);
    ExpectEveryOperationFails(gxErrFileCorrupt);
  }
}

TEST_F(DamageTest, ChildAddressOutsideTheFileIsABadAddress) {
  for (int address : {20, -8, 0x7FFFFF00, 100000}) {
    SCOPED_TRACE(address);
    SetUp();
    PatchU32(path_, root_ + 4, address);  // the root's left child
    ExpectEveryOperationFails(gxErrBadObjectAddress);
  }
}

TEST_F(DamageTest, RootAddressOutsideTheFileIsABadAddress) {
  PatchU32(path_, kHeader + 20, 1 << 28);
  ExpectEveryOperationFails(gxErrBadObjectAddress);
}

TEST_F(DamageTest, ChildLinksFormingACycleEndTheDescent) {
  // The root's left child leads back to the root, and a leaf that points to
  // the root; with the real height and with the greatest accepted one.
  struct Case { FAU at; FAU target; int height; };
  for (Case c : {Case{root_ + 4, root_, 2}, Case{root_ + 4, root_, 64},
                 Case{leaf_ + 4, root_, 2}, Case{leaf_ + 4, root_, 64}}) {
    SCOPED_TRACE(c.height);
    SetUp();
    PatchU32(path_, c.at, c.target);
    PatchU32(path_, kHeader + 16, c.height);
    ExpectEveryOperationFails(gxErrFileCorrupt);
  }
}

TEST_F(DamageTest, UnsoundHeadersRefuseTheTree) {
  struct Case { FAU offset; int value; gxDatabaseError expected; };
  for (Case c : {Case{kHeader + 4, 24, gxErrWrongObjectType},
                 Case{kHeader + 4, 0, gxErrWrongObjectType},
                 Case{kHeader + 16, 0, gxErrFileCorrupt},
                 Case{kHeader + 16, 65, gxErrFileCorrupt},
                 Case{kHeader + 0, 0x7FFFFFFF, gxErrFileCorrupt}}) {
    SCOPED_TRACE(c.offset);
    SetUp();
    PatchU32(path_, c.offset, c.value);
    std::vector<unsigned char> before = ReadFileBytes(path_);
    gxBtree tree(proto_, 29);
    EXPECT_EQ(c.expected, tree.Open(path_.c_str()));
    TestKey key(1), compare;
    EXPECT_EQ(0, tree.Find(key, compare));
    EXPECT_EQ(c.expected, tree.GetDatabaseError());
    EXPECT_EQ(0, tree.Insert(key, compare, 1));
    EXPECT_EQ(gxErrNone, tree.Close());
    // The unsound header is never written back.
    std::vector<unsigned char> after = ReadFileBytes(path_);
    EXPECT_TRUE(std::equal(before.begin() + kHeader,
                           before.begin() + kHeader + 28,
                           after.begin() + kHeader));
  }
}

TEST_F(DamageTest, AHeapAtTheEndOfTheAddressRangeHoldsNoNode) {
  // The file's own header says the heap and the file both end at the
  // greatest address: no node address can then be sound.
  PatchU32(path_, 0, 0);            // free list
  PatchU32(path_, 4, 0x7FFFFFFF);   // end of file
  PatchU32(path_, 8, 0x7FFFFFFF);   // heap start
  PatchU32(path_, 12, 0);           // highest block
  gxBtree tree(proto_, 29);
  tree.Open(path_.c_str());
  TestKey key(1), compare;
  EXPECT_EQ(0, tree.Find(key, compare));
  EXPECT_NE(gxErrNone, tree.GetDatabaseError());
  EXPECT_EQ(0, tree.FindFirst(key));
  EXPECT_EQ(0, tree.Insert(key, compare, 1));
}

TEST_F(DamageTest, ExtremeCountsInTheHeaderAreOnlyStatistics) {
  PatchU32(path_, kHeader + 8, 0x7FFFFFFF);   // key_count
  PatchU32(path_, kHeader + 12, -0x7FFFFFFF - 1);  // node_count
  gxBtree tree(proto_, 29);
  ASSERT_EQ(gxErrNone, tree.Open(path_.c_str()));
  TestKey key, compare;
  for (int n = 61; n <= 120; ++n) {
    key.SetNumber(n);
    ASSERT_EQ(1, tree.Insert(key, compare, 0));
  }
  for (int n = 1; n <= 120; n += 2) {
    key.SetNumber(n);
    ASSERT_EQ(1, tree.Delete(key, compare, 0));
  }
  key.SetNumber(0);
  ASSERT_EQ(1, tree.FindFirst(key));
  EXPECT_EQ(2, key.Number());
}

TEST_F(DamageTest, UnsortedEntriesCannotMakeAWalkGoRound) {
  // Swap the first and last keys of the first leaf.
  std::vector<unsigned char> bytes = ReadFileBytes(path_);
  int count = I32At(bytes, leaf_);
  long first = leaf_ + 8 + 4, last = leaf_ + 8 + 20 * (count - 1) + 4;
  std::vector<unsigned char> a(bytes.begin() + first, bytes.begin() + first + 16);
  std::vector<unsigned char> b(bytes.begin() + last, bytes.begin() + last + 16);
  PatchBytes(path_, first, b);
  PatchBytes(path_, last, a);
  gxBtree tree(proto_, 29);
  ASSERT_EQ(gxErrNone, tree.Open(path_.c_str()));
  for (int node_form = 0; node_form < 2; ++node_form) {
    BtreeNode node(20, 29);
    TestKey key, compare, previous;
    int steps = 0;
    int ok = node_form ? tree.FindFirst(key, node) : tree.FindFirst(key);
    while (ok && steps < 1000) {
      EXPECT_TRUE(steps == 0 || key > previous);
      previous = key;
      ++steps;
      ok = node_form ? tree.FindNext(key, compare, node)
                     : tree.FindNext(key, compare);
    }
    EXPECT_LT(steps, 61);
  }
}

// Random damage to the node area: whatever the bytes, every operation ends.
TEST_F(DamageTest, RandomNodeDamageNeverHangsOrOverflows) {
  std::mt19937 random(77);
  std::vector<unsigned char> pristine = ReadFileBytes(path_);
  for (int round = 0; round < 150; ++round) {
    std::vector<unsigned char> bytes = pristine;
    for (int i = 0; i < 1 + round % 6; ++i) {
      size_t at = 80 + random() % (bytes.size() - 80);
      bytes[at] = static_cast<unsigned char>(random());
    }
    PatchBytes(path_, 0, bytes);
    gxBtree tree(proto_, 29);
    if (tree.Open(path_.c_str()) != gxErrNone) continue;
    TestKey key, compare;
    int steps = 0;
    for (int ok = tree.FindFirst(key); ok && steps < 200;
         ok = tree.FindNext(key, compare)) {
      ++steps;
    }
    EXPECT_LT(steps, 200);
    for (int n = 0; n < 70; n += 7) {
      TestKey k(n, n), c;
      tree.Find(k, c);
      k.SetNumber(n);
      tree.FindPrev(k, c);
      k.SetNumber(n + 1);
      tree.Insert(k, c, 0);
      k.SetNumber(n + 2);
      tree.Delete(k, c, 0);
      k.SetNumber(n + 3);
      tree.FastDelete(k, c, 0);
    }
    tree.Close();
  }
}

}  // namespace
