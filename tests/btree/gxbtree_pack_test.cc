// gxBtree::Load with PackLoads on: keys loaded into an empty tree in
// ascending order fill its nodes as full as the order allows, parent before
// children in the file, and the tree is a sound B-tree for every search and
// change afterwards; keys that cannot be packed go on as without packing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "btree/gxbtree.h"
#include "engine/gxdfault.h"
#include "test_key.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"
#include "tree_check.h"

namespace {

// Keys 2, 4, 6, ...: the odd numbers between them are missing.
std::vector<int> EvenNumbers(int count) {
  std::vector<int> numbers;
  for (int i = 1; i <= count; ++i) numbers.push_back(2 * i);
  return numbers;
}

class PackTest : public ::testing::Test {
 protected:
  // Creates a tree of the order in path, loads the numbers (packing as
  // asked), closes it and opens it again for reading.
  void Build(const std::string& path, long order, const std::vector<int>& numbers, bool pack) {
    gxBtree tree(proto_, order);
    ASSERT_EQ(gxErrNone, tree.Create(path.c_str(), 1, 'E'));
    tree.PackLoads(pack);
    for (int n : numbers) {
      TestKey key(n, n * 10 + 1, 7), compare;
      ASSERT_EQ(1, tree.Load(key, compare)) << n;
    }
    ASSERT_EQ(gxErrNone, tree.Close());
  }

  ScratchDir dir_;
  TestKey proto_;
};

// Orders 5 to 7 reach four and five levels with few keys; 29 is the
// classification's order (the 2015 edition has 15,761 codes). Counts at and
// just past a height's capacity (order 5: 4, 24, 124, 624 keys) share their
// keys out over the fewest nodes that keep the B-tree's minimum fill.
TEST_F(PackTest, EveryCountMakesASoundTreeFilledFullParentsFirst) {
  struct Case {
    long order;
    int count;
    bool fill_checked;  // at least 80 % of the key room used
  } const cases[] = {
      {5, 0, false},    {5, 1, false},     {5, 4, true},      {5, 5, false},
      {5, 24, true},    {5, 25, false},    {5, 124, true},    {5, 125, false},
      {5, 700, true},   {5, 3000, true},   {6, 1000, true},   {7, 2000, true},
      {29, 28, true},   {29, 29, false},   {29, 3000, true},  {29, 15761, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order) + ", " + std::to_string(c.count) + " keys");
    const std::string path = dir_.File("packed" + std::to_string(c.order) + "-" +
                                       std::to_string(c.count) + ".ndx");
    const std::vector<int> numbers = EvenNumbers(c.count);
    Build(path, c.order, numbers, true);
    gxBtree tree(proto_, c.order);
    ASSERT_EQ(gxErrNone, tree.Open(path.c_str(), gxOpenReadOnly));
    TreeReport report = CheckTree(tree, true);
    EXPECT_EQ("", report.problems);
    EXPECT_EQ(numbers, report.keys);
    EXPECT_EQ(c.count, tree.NumKeys());
    // The least height that holds the keys.
    const long most = BtreeNode::MaxKeysForOrder(c.order);
    long height = 1, room = most;
    while (room < c.count) room = most + (most + 1) * room, ++height;
    EXPECT_EQ(height, tree.BtreeHeight());
    if (c.fill_checked) {
      EXPECT_GE(c.count * 5, report.nodes * most * 4) << report.nodes << " nodes";
    }
    // Parent first, then each child's subtree in key order: a walk reads
    // the file from front to back.
    EXPECT_TRUE(std::is_sorted(report.node_addresses.begin(), report.node_addresses.end()));
    for (int n : {1, 2, c.count, 2 * c.count, 2 * c.count + 1}) {
      TestKey key(n), compare;
      const bool stored = n % 2 == 0 && n >= 2 && n <= 2 * c.count;
      EXPECT_EQ(stored ? 1 : 0, tree.Find(key, compare)) << n;
      if (stored) {
        EXPECT_EQ(n * 10 + 1, key.object_address) << n;
      }
    }
  }
}

// Every order from 5 to 29, at one key below, at and above the capacity of
// one, two and three levels: sound, of the least height, parent first.
TEST_F(PackTest, EveryOrderAtEachHeightsCapacity) {
  for (long order = 5; order <= 29; ++order) {
    const long most = BtreeNode::MaxKeysForOrder(order);
    long room = most;
    for (long height = 1; height <= 3; ++height, room = most + (most + 1) * room) {
      for (long count : {room - 1, room, room + 1}) {
        SCOPED_TRACE("order " + std::to_string(order) + ", " + std::to_string(count) + " keys");
        const std::string path = dir_.File("o" + std::to_string(order) + "-" +
                                           std::to_string(count) + ".ndx");
        const std::vector<int> numbers = EvenNumbers(static_cast<int>(count));
        Build(path, order, numbers, true);
        gxBtree tree(proto_, order);
        ASSERT_EQ(gxErrNone, tree.Open(path.c_str(), gxOpenReadOnly));
        TreeReport report = CheckTree(tree, true);
        ASSERT_EQ("", report.problems);
        EXPECT_EQ(numbers, report.keys);
        EXPECT_EQ(count <= room ? height : height + 1, tree.BtreeHeight());
        EXPECT_TRUE(std::is_sorted(report.node_addresses.begin(), report.node_addresses.end()));
      }
    }
  }
}

// Before anything else is asked of the tree, its header already tells the
// packed tree's height and nodes; the header in the file says so as soon as
// the tree is built, not only at Close.
TEST_F(PackTest, TheHeaderTellsThePackedTreeAtOnce) {
  const std::string path = dir_.File("header.ndx");
  gxBtree tree(proto_, 5);
  ASSERT_EQ(gxErrNone, tree.Create(path.c_str(), 1, 'E'));
  tree.PackLoads(true);
  for (int n : EvenNumbers(700)) {
    TestKey key(n, n, 7), compare;
    ASSERT_EQ(1, tree.Load(key, compare)) << n;
  }
  EXPECT_EQ(700, tree.NumKeys());
  EXPECT_EQ(5, tree.BtreeHeight());
  const long nodes = tree.NumNodes();
  EXPECT_LT(nodes, 700 / 4 * 5 / 4);
  ASSERT_EQ(gxErrNone, tree.gxDatabasePtr()->Flush());
  gxBtree reader(proto_, 5);
  ASSERT_EQ(gxErrNone, reader.Open(path.c_str(), gxOpenReadOnly));
  EXPECT_EQ(700, reader.NumKeys());
  EXPECT_EQ(5, reader.BtreeHeight());
  EXPECT_EQ(nodes, reader.NumNodes());
  EXPECT_EQ("", CheckTree(reader, true).problems);
  EXPECT_EQ(gxErrNone, tree.Close());
}

TEST_F(PackTest, APackedTreeTakesInsertAndDeleteAfterwards) {
  const std::string path = dir_.File("changed.ndx");
  Build(path, 5, EvenNumbers(1500), true);
  gxBtree tree(proto_, 5);
  ASSERT_EQ(gxErrNone, tree.Open(path.c_str()));
  std::vector<int> expected;
  for (int n = 1; n <= 3000; ++n) {
    TestKey key(n, n, 7), compare;
    if (n % 2 == 1) {
      ASSERT_EQ(1, tree.Insert(key, compare, 0)) << n;  // into full leaves
      expected.push_back(n);
    } else if (n % 6 == 0) {
      ASSERT_EQ(1, tree.Delete(key, compare, 0)) << n;
    } else {
      expected.push_back(n);
    }
  }
  TreeReport report = CheckTree(tree, true);
  EXPECT_EQ("", report.problems);
  EXPECT_EQ(expected, report.keys);
}

// Packing leaves the tree as it would be without it when the tree held
// keys before, also when a damaged header counts none of them (the root
// leaf, or a tree of two levels, holds them all the same): byte for byte
// what Load alone leaves, no stored key written over.
TEST_F(PackTest, ATreeThatHeldKeysIsNotPacked) {
  struct Case {
    const char* name;
    int held;               // keys 1, 3, 5, ... inserted first
    bool header_says_none;  // then the header's key count set to 0 on disk
  } const cases[] = {
      {"held one key", 1, false},
      {"a root leaf the header calls empty", 3, true},
      {"two levels the header calls empty", 20, true},
  };
  const std::vector<int> numbers = EvenNumbers(300);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool pack : {false, true}) {
      const std::string path = dir_.File(std::string(c.name) + (pack ? " on" : " off"));
      FAU header_address = 0;
      {
        gxBtree tree(proto_, 5);
        ASSERT_EQ(gxErrNone, tree.Create(path.c_str(), 1, 'E'));
        header_address = tree.HeaderAddress();
        for (int i = 0; i < c.held; ++i) {
          TestKey key(2 * i + 1, 1, 7), compare;
          ASSERT_EQ(1, tree.Insert(key, compare, 0));
        }
        ASSERT_EQ(gxErrNone, tree.Close());
      }
      if (c.header_says_none) {
        Bytes bytes = ReadFileBytes(path);
        const size_t key_count = static_cast<size_t>(header_address) + 8;  // third field
        std::fill(bytes.begin() + key_count, bytes.begin() + key_count + 4, 0);
        WriteFileBytes(path, bytes);
      }
      gxBtree tree(proto_, 5);
      ASSERT_EQ(gxErrNone, tree.Open(path.c_str()));
      tree.PackLoads(pack);
      for (int n : numbers) {
        TestKey key(1000 + n, n, 7), compare;
        ASSERT_EQ(1, tree.Load(key, compare)) << n;
      }
      TestKey first(1), compare;
      EXPECT_EQ(1, tree.Find(first, compare));
      ASSERT_EQ(gxErrNone, tree.Close());
    }
    EXPECT_EQ(ReadFileBytes(dir_.File(std::string(c.name) + " off")),
              ReadFileBytes(dir_.File(std::string(c.name) + " on")));
  }
}

// A disk that fails at any write while the packed tree reaches the file
// makes Close report it, also when the tree was built earlier by a call that
// returns no error (the node count); where no write failed, the tree is
// whole. Enough keys that the build itself writes to the file.
TEST_F(PackTest, AFailedWriteOfThePackedTreeIsReported) {
  const std::vector<int> numbers = EvenNumbers(5000);
  for (bool counted_first : {false, true}) {
    for (long n = 1;; ++n) {
      SCOPED_TRACE(std::string(counted_first ? "counted first, " : "") + "write " +
                   std::to_string(n));
      const std::string path =
          dir_.File("fault" + std::to_string(counted_first) + "-" + std::to_string(n) + ".ndx");
      gxBtree tree(proto_, 5);
      ASSERT_EQ(gxErrNone, tree.Create(path.c_str(), 1, 'E'));
      ASSERT_EQ(gxErrNone, tree.Flush(1));
      tree.PackLoads(true);
      for (int k : numbers) {
        TestKey key(k, k, 7), compare;
        ASSERT_EQ(1, tree.Load(key, compare)) << k;
      }
      gxdFaultArm(n, gxdFaultIOError, 1u << gxdOpWrite);
      if (counted_first) tree.NumNodes();
      const gxDatabaseError closed = tree.Close();
      const bool struck = gxdFaultStruck();
      gxdFaultArm(0, gxdFaultIOError);
      if (struck) {
        EXPECT_NE(gxErrNone, closed);
        continue;
      }
      ASSERT_EQ(gxErrNone, closed);
      gxBtree reader(proto_, 5);
      ASSERT_EQ(gxErrNone, reader.Open(path.c_str(), gxOpenReadOnly));
      TreeReport report = CheckTree(reader, true);
      EXPECT_EQ("", report.problems);
      EXPECT_EQ(numbers, report.keys);
      EXPECT_GT(n, 1);  // at least one write was failed on the way
      break;
    }
  }
}

// What interrupts the packing (a key out of order, a duplicate, a search)
// builds what was taken; the keys after it go on without packing, and the
// tree holds every key once, sound.
TEST_F(PackTest, InterruptedPackingKeepsEveryKey) {
  enum Interruption { kOutOfOrder, kDuplicate, kSearch };
  for (Interruption what : {kOutOfOrder, kDuplicate, kSearch}) {
    SCOPED_TRACE(what);
    gxBtree tree(proto_, 5);
    ASSERT_EQ(gxErrNone, tree.Create(dir_.File("cut" + std::to_string(what) + ".ndx").c_str(), 1, 'E'));
    tree.PackLoads(true);
    std::vector<int> expected;
    for (int n = 2; n <= 200; n += 2) {
      TestKey key(n, n, 7), compare;
      ASSERT_EQ(1, tree.Load(key, compare)) << n;
      expected.push_back(n);
    }
    TestKey compare;
    if (what == kOutOfOrder) {
      TestKey key(101, 101, 7);
      EXPECT_EQ(1, tree.Load(key, compare));
      expected.push_back(101);
    } else if (what == kDuplicate) {
      TestKey key(200, 1, 7);
      EXPECT_EQ(0, tree.Load(key, compare));
      EXPECT_EQ(gxErrDuplicateEntry, tree.GetDatabaseError());
    } else {
      TestKey key(100);
      EXPECT_EQ(1, tree.Find(key, compare));
      EXPECT_EQ(100, key.object_address);
    }
    for (int n = 202; n <= 400; n += 2) {
      TestKey key(n, n, 7);
      ASSERT_EQ(1, tree.Load(key, compare)) << n;
      expected.push_back(n);
    }
    std::sort(expected.begin(), expected.end());
    TreeReport report = CheckTree(tree, true);
    EXPECT_EQ("", report.problems);
    EXPECT_EQ(expected, report.keys);
    EXPECT_EQ(gxErrNone, tree.Close());
  }
}

}  // namespace
