/*
 * Exercises a tree node purely in memory: its capacity, fill thresholds, edits by position, key
 * search, and the movement of entries between nodes. Fill gives each key a branch of 100 times its
 * number, so a test can tell from a branch which key it travelled with. Edits answer 1 when done
 * and 0 when refused.
 */
#include "btree/btnode.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_key.h"

namespace {

// A node of order 7 (6 keys) holding the given numbers in this order.
void Fill(BtreeNode& node, const std::vector<int>& numbers) {
  for (int n : numbers) {
    TestKey key(n, n * 10);
    key.branch = n * 100;
    // A fatal assertion returns from this helper only, so the calling test would go on with a
    // partly filled node.
    ASSERT_EQ(1, node.AppendDatabaseKey(key));
  }
}

}  // namespace

TEST(BtreeNode, ShapeFollowsOrderWithFiveAsTheLeast) {
  BtreeNode node(20, 29);
  EXPECT_EQ(28, node.max_keys);
  // Order 29 allows 28 keys; 8 bytes plus 28 entries of 20 bytes make 568.
  EXPECT_EQ(568, node.SizeOfBtreeNode());
  EXPECT_EQ(-1, node.address);
  EXPECT_TRUE(node.IsEmpty());
  EXPECT_EQ(-1, node.HighestKey());
  // Orders below 5, negative ones included, are raised to 5, which leaves room for 4 keys.
  for (long order : {-3L, 0L, 3L, 4L, 5L}) {
    BtreeNode small(20, order);
    EXPECT_EQ(4, small.max_keys) << order;
  }
  // A default node reports room for 4 keys but has no entry buffer, so appending must fail even
  // though its count is 0.
  BtreeNode plain;
  EXPECT_EQ(4, plain.max_keys);
  EXPECT_EQ(0, plain.key_size);
  EXPECT_EQ(nullptr, plain.EntryBuffer());
  TestKey key(1);
  EXPECT_EQ(0, plain.AppendDatabaseKey(key));
}

TEST(BtreeNode, ThresholdsFollowHalfTheCapacity) {
  BtreeNode node(20, 29);
  struct Case { int count; int full, few, many; };
  // Half of 28 is 14: 13 keys are few, 15 are many, and exactly 14 are neither. A full node also
  // counts as having many.
  for (Case c : {Case{13, 0, 1, 0}, Case{14, 0, 0, 0}, Case{15, 0, 0, 1},
                 Case{28, 1, 0, 1}}) {
    node.key_count = c.count;
    EXPECT_EQ(c.full, node.IsFull()) << c.count;
    EXPECT_EQ(c.few, node.HasFew()) << c.count;
    EXPECT_EQ(c.many, node.HasMany()) << c.count;
  }
}

TEST(BtreeNode, InsertOverwriteAndDeleteKeepEntriesInPlace) {
  BtreeNode node(20, 7);
  Fill(node, {10, 30});
  TestKey key(20);
  key.branch = 2000;
  ASSERT_EQ(1, node.InsertDatabaseKey(key, 1));
  EXPECT_EQ((std::vector<int>{10, 20, 30}), KeyNumbers(node));
  EXPECT_EQ(2000, node.GetBranch(1));
  // Position -1 stands for the child left of the first entry, which is kept outside the entry
  // array.
  node.left_child = 7;
  EXPECT_EQ(7, node.GetBranch(-1));

  TestKey other(25);
  ASSERT_EQ(1, node.OverWriteDatabaseKey(other, 1));
  EXPECT_EQ((std::vector<int>{10, 25, 30}), KeyNumbers(node));
  // Overwriting replaces the whole entry, branch included: the new key's branch of 0 takes the
  // place of 2000.
  EXPECT_EQ(0, node.GetBranch(1));

  ASSERT_EQ(1, node.DeleteDatabaseKey(0));
  EXPECT_EQ((std::vector<int>{25, 30}), KeyNumbers(node));
  // Key 30 moved from position 2 to 1 and brought its branch of 3000 along.
  EXPECT_EQ(3000, node.GetBranch(1));
  // Positions outside the node are refused.
  EXPECT_EQ(0, node.DeleteDatabaseKey(2));
  EXPECT_EQ(0, node.InsertDatabaseKey(key, 3));
  EXPECT_EQ(0, node.OverWriteDatabaseKey(key, -1));
  EXPECT_EQ(2, node.key_count);
}

TEST(BtreeNode, InsertIntoAFullNodeIsRefused) {
  BtreeNode node(20, 5);
  Fill(node, {1, 2, 3, 4});
  TestKey key(5);
  EXPECT_EQ(0, node.AppendDatabaseKey(key));
  EXPECT_EQ(4, node.key_count);
}

TEST(BtreeNode, FindKeyLocationReportsEqualBelowOrBeforeAll) {
  BtreeNode node(20, 7);
  Fill(node, {10, 20, 30, 40, 50});
  TestKey compare;
  long position = 99;
  struct Case { int number; int result; long position; int compare_holds; };
  // A miss reports the last entry below the key: 35 gives result 1 and position 2, where 30 is. A
  // key below all entries gives -1 for both, and compare then holds the first key, 10.
  for (Case c : {Case{30, 0, 2, 30}, Case{10, 0, 0, 10}, Case{50, 0, 4, 50},
                 Case{35, 1, 2, 30}, Case{55, 1, 4, 50}, Case{11, 1, 0, 10},
                 Case{5, -1, -1, 10}}) {
    TestKey key(c.number);
    EXPECT_EQ(c.result, node.FindKeyLocation(key, compare, position)) << c.number;
    EXPECT_EQ(c.position, position) << c.number;
    EXPECT_EQ(c.compare_holds, compare.Number()) << c.number;
  }
  BtreeNode empty(20, 7);
  TestKey key(1);
  EXPECT_EQ(-1, empty.FindKeyLocation(key, compare, position));
  EXPECT_EQ(-1, position);
}

TEST(BtreeNode, SplitAndMergeMoveEntriesButNotLeftChildren) {
  BtreeNode node(20, 7);
  BtreeNode sibling(20, 7);
  Fill(node, {1, 2, 3, 4, 5, 6});
  sibling.left_child = 77;
  // The first 2 entries stay and the other 4 move with their branches. The sibling's left child
  // stays 77, so setting it is up to the caller.
  ASSERT_EQ(1, node.SplitNode(sibling, 2));
  EXPECT_EQ((std::vector<int>{1, 2}), KeyNumbers(node));
  EXPECT_EQ((std::vector<int>{3, 4, 5, 6}), KeyNumbers(sibling));
  EXPECT_EQ(77, sibling.left_child);
  EXPECT_EQ(300, sibling.GetBranch(0));

  node.left_child = 5;
  // The 2 entries left here and the sibling's 4 exactly fill the 6 places.
  ASSERT_EQ(1, node.MergeNode(sibling));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), KeyNumbers(node));
  EXPECT_EQ(5, node.left_child);
  // A merge that would overflow the node is refused.
  EXPECT_EQ(0, node.MergeNode(sibling));
  EXPECT_EQ(6, node.key_count);
}

TEST(BtreeNode, CopyHandsTheBufferOverAndTheSourceReleasesIt) {
  BtreeNode source(20, 7);
  Fill(source, {3, 4});
  source.address = 680;
  source.left_child = 96;
  unsigned char* buffer = source.EntryBuffer();

  // The target starts with another order, so its capacity of 6 afterwards shows that the shape is
  // taken over along with the buffer.
  BtreeNode target(20, 29);
  target = source;
  EXPECT_EQ(buffer, target.EntryBuffer());
  EXPECT_EQ(nullptr, source.EntryBuffer());
  EXPECT_EQ(6, target.max_keys);
  EXPECT_EQ(680, target.address);
  EXPECT_EQ(96, target.left_child);
  EXPECT_EQ((std::vector<int>{3, 4}), KeyNumbers(target));

  target = target;  // self-assignment keeps everything
  EXPECT_EQ(buffer, target.EntryBuffer());

  // The released source holds nothing and refuses entries.
  TestKey key(1);
  EXPECT_EQ(0, source.key_count);
  EXPECT_EQ(0, source.AppendDatabaseKey(key));
}
