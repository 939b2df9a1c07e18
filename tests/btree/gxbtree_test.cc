/*
 * Exercises gxBtree through its calls and through the raw bytes of the index files it writes. The
 * fixture owns a scratch path and one tree; a test builds the tree with CreateTree, fills it with
 * numbered keys, then compares walks, node contents, header counters and error codes with values
 * worked out by hand. The tree's header (key count, height, root) lives in memory until a flush or
 * a close, so tests that read the file flush or close first. CheckTree gives a structural verdict
 * after changes, and patched bytes stand in for other writers and older files.
 */
#include "btree/gxbtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "engine/gxdfault.h"
#include "test_key.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"
#include "tree_check.h"

namespace {

// GoogleTest builds a new fixture object for each test, so no tree or path carries over from one
// test to the next. The helpers that use ASSERT_ return void because that macro leaves the
// function with a bare return; the ones that return data use EXPECT_ or hand the tree's result on.
class BtreeTest : public ::testing::Test {
 protected:
  // An order of 29 gives nodes of at most 28 keys, an order of 5 nodes of at most 4, so small
  // orders reach deep trees with few keys. Loops that call this again on the same path close the
  // previous tree first.
  void CreateTree(long order = 29, int trees = 1) {
    tree_.reset(new gxBtree(proto_, order));
    ASSERT_EQ(gxErrNone, tree_->Create(path_.c_str(), trees, 'E'));
  }

  // The close writes out the header held in memory, so what a test reads after this comes from the
  // file and not from the old state.
  void Reopen(gxDatabaseAccessMode mode = gxOpenReadWrite) {
    ASSERT_EQ(gxErrNone, tree_->Close());
    ASSERT_EQ(gxErrNone, tree_->Open(path_.c_str(), mode));
  }

  void Insert(const std::vector<int>& numbers) {
    for (int n : numbers) {
      // The payload is derived from the number so that a later search can prove which entry it
      // read: key 42 is stored with address 421 and class 7. The final 0 passed to Insert leaves
      // the tree's header unflushed.
      TestKey key(n, n * 10 + 1, 7), compare;
      ASSERT_EQ(1, tree_->Insert(key, compare, 0)) << n;
    }
  }

  void InsertRange(int first, int last, int step) {
    std::vector<int> numbers;
    for (int n = first; n <= last; n += step) numbers.push_back(n);
    Insert(numbers);
  }

  // Returns the tree's own result, 1 for a removed key and 0 for a missing one. The key is a local
  // because the tree may overwrite it during the delete, as
  // DeleteLeavesTheSuccessorInTheCallersKey shows.
  int Delete(int n) {
    TestKey key(n), compare;
    return tree_->Delete(key, compare, 0);
  }

  std::vector<int> NodeNumbers(FAU address) {
    BtreeNode node(20, tree_->NodeOrder());
    EXPECT_EQ(gxErrNone, tree_->ReadNode(node, address));
    return KeyNumbers(node);
  }

  // Gives the child addresses from left to right, or an empty vector for a leaf, which is
  // recognised by a left child of 0.
  std::vector<FAU> Children(FAU address) {
    BtreeNode node(20, tree_->NodeOrder());
    EXPECT_EQ(gxErrNone, tree_->ReadNode(node, address));
    std::vector<FAU> children;
    if (node.left_child == 0) return children;
    // Branch -1 is the child left of the first key, so a node with n keys yields n + 1 children: a
    // root with the single key 15 gives the two addresses 96 and 680.
    for (long i = -1; i < node.key_count; ++i) {
      children.push_back(node.GetBranch(i));
    }
    return children;
  }

  // Collects the keys in ascending order with the searches that take no caller's node. The
  // position is carried by the key alone: each FindNext starts from the number the previous call
  // left there.
  std::vector<int> WalkForward() {
    std::vector<int> numbers;
    TestKey key, compare;
    for (int ok = tree_->FindFirst(key); ok;
         ok = tree_->FindNext(key, compare)) {
      numbers.push_back(key.Number());
    }
    return numbers;
  }

  // Pass false for min_fill where nodes are allowed to hold fewer keys than a normal delete would
  // leave. Comparing the report's text instead of a flag makes a failure print what was found.
  void ExpectSound(bool min_fill = true) {
    TreeReport report = CheckTree(*tree_, min_fill);
    EXPECT_EQ("", report.problems);
  }

  // The order of these members matters: path_ is initialised from dir_, and tree_, declared last,
  // is destroyed first, while the directory object, the path and the prototype key still exist.
  ScratchDir dir_;
  std::string path_ = dir_.File("index.ndx");
  TestKey proto_;
  std::unique_ptr<gxBtree> tree_;
};

TEST_F(BtreeTest, NewIndexFileHasTheWorkedLayoutByteForByte) {
  CreateTree();
  // The header must be on disk before the bytes are read, and closing puts it there.
  ASSERT_EQ(gxErrNone, tree_->Close());
  std::vector<unsigned char> bytes = ReadFileBytes(path_);
  // 80 bytes of headers (52 for the file and 28 for one tree) plus one block of 584, which is a
  // 16-byte block header and a node of 8 + 28 * 20 = 568 bytes.
  ASSERT_EQ(664u, bytes.size());
  // File header, lock header and statistics header of a revision E file
  // with a 28-byte static area and one block.
  const int file_header[] = {0, 664, 80, 80};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(file_header[i], I32At(bytes, 4 * i));
  EXPECT_EQ("GXDBASEE", std::string(bytes.begin() + 16, bytes.begin() + 24));
  EXPECT_EQ(4200, I32At(bytes, 24));
  for (int offset = 28; offset < 40; offset += 4) {
    EXPECT_EQ(0, I32At(bytes, offset));
  }
  EXPECT_EQ(1, I32At(bytes, 40));  // total blocks
  EXPECT_EQ(0, I32At(bytes, 44));
  EXPECT_EQ(0, I32At(bytes, 48));
  // The tree header: order, key size, keys, nodes, height, root, trees.
  const int tree_header[] = {29, 20, 0, 1, 1, 96, 1};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(tree_header[i], I32At(bytes, 52 + 4 * i)) << i;
  }
  // The root's block: check word, length 16 + 568, status N, no successor.
  const unsigned char block_header[16] = {0xFE, 0xFE, 0, 0, 0x48, 0x02, 0, 0,
                                          'N',  0,    0, 0, 0,    0,    0, 0};
  EXPECT_TRUE(std::equal(block_header, block_header + 16, bytes.begin() + 80));
  // The empty root node and the rest of its block are zero bytes.
  EXPECT_TRUE(std::all_of(bytes.begin() + 96, bytes.end(),
                          [](unsigned char b) { return b == 0; }));
}

// An empty tree is an ordinary answer and not a failure: the result is 0 but the error stays
// gxErrNone, so callers can tell the two apart.
TEST_F(BtreeTest, FindFirstOnANewTreeFindsNothingAndSetsNoError) {
  CreateTree();
  TestKey key, compare;
  EXPECT_EQ(0, tree_->FindFirst(key));
  EXPECT_EQ(gxErrNone, tree_->GetDatabaseError());
  EXPECT_EQ(0, tree_->FindLast(key));
  EXPECT_EQ(gxErrNone, tree_->GetDatabaseError());
  EXPECT_TRUE(tree_->IsEmpty());
}

// A leaf of order 29 is full at 28 keys. The split divides the 29 keys as one sorted run, so the
// arrival order does not matter: 15 moves up, 1..14 stay and 16..29 go to the sibling.
TEST_F(BtreeTest, TwentyNinthKeySplitsTheRootLeafIntoTwoHalves) {
  std::vector<int> ascending(29);
  std::iota(ascending.begin(), ascending.end(), 1);
  std::vector<int> descending(ascending.rbegin(), ascending.rend());
  std::vector<int> shuffled = ascending;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(29));
  for (const std::vector<int>& order : {ascending, descending, shuffled}) {
    CreateTree();
    // Holding back the last key of the order keeps the leaf exactly full, one insert short of the
    // split.
    Insert(std::vector<int>(order.begin(), order.begin() + 28));
    EXPECT_EQ(1, tree_->BtreeHeight());
    EXPECT_EQ(1, tree_->NumNodes());
    EXPECT_EQ(96, tree_->Root());

    Insert({order[28]});
    EXPECT_EQ(2, tree_->BtreeHeight());
    // One split of the root adds two nodes, the sibling and a new root above both. The sibling's
    // block is taken first, at 664, so its node is at 680 and the root's follows.
    EXPECT_EQ(3, tree_->NumNodes());
    EXPECT_EQ(29, tree_->NumKeys());
    EXPECT_EQ(1264, tree_->Root());  // the third block: 680 + 584
    EXPECT_EQ(std::vector<int>{15}, NodeNumbers(tree_->Root()));
    std::vector<FAU> children = Children(tree_->Root());
    // The old root keeps the lower half, the new sibling the upper one.
    ASSERT_EQ((std::vector<FAU>{96, 680}), children);
    std::vector<int> low(14), high(14);
    std::iota(low.begin(), low.end(), 1);
    std::iota(high.begin(), high.end(), 16);
    EXPECT_EQ(low, NodeNumbers(96));
    EXPECT_EQ(high, NodeNumbers(680));
    ExpectSound();
    ASSERT_EQ(gxErrNone, tree_->Close());
  }
}

// Keys 10, 20 .. 440 inserted in ascending order give a root [150, 300]
// over the leaves A = 10..140, B = 160..290 and C = 310..440, 14 keys each.
struct RepairCase {
  const char* name;
  int last;                  // base keys 10 .. last
  std::vector<int> extra;    // inserted after the base
  // Must be one of the base or extra keys, since the test erases it from a vector at the position
  // std::find returns.
  int removed;
  std::vector<int> root;     // root keys afterwards
  std::vector<size_t> sizes; // key counts of the root's children
  long height;
  long nodes;
};

TEST_F(BtreeTest, DeleteRepairsEachShapeAsExpected) {
  // A leaf needs at least 14 keys, and the base leaves hold exactly that, so deleting from one
  // forces a repair unless an extra key gives it 15. With 145 added, A can lend: 160 goes, B drops
  // to 13, 145 rises to the root and 150 comes down into B. With no extra key, A, the separator
  // 150 and the 13 keys left in B merge into 14 + 1 + 13 = 28.
  const RepairCase cases[] = {
      {"no repair", 440, {295}, 160, {150, 300}, {14, 14, 14}, 2, 4},
      {"borrow from left", 440, {145}, 160, {145, 300}, {14, 14, 14}, 2, 4},
      {"borrow from right", 440, {445}, 160, {150, 310}, {14, 14, 14}, 2, 4},
      {"merge with left", 440, {}, 160, {300}, {28, 14}, 2, 3},
      {"leftmost borrows from right", 440, {165}, 10, {160, 300},
       {14, 14, 14}, 2, 4},
      {"leftmost merges right", 440, {}, 10, {300}, {28, 14}, 2, 3},
      {"last borrows from left", 440, {295}, 310, {150, 295}, {14, 14, 14},
       2, 4},
      {"internal key, successor moves up", 440, {155}, 150, {155, 300},
       {14, 14, 14}, 2, 4},
      {"internal key, then merge", 440, {}, 150, {300}, {28, 14}, 2, 3},
      {"root collapse", 290, {}, 10, {}, {}, 1, 1},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    CreateTree();
    InsertRange(10, c.last, 10);
    Insert(c.extra);
    long keys = tree_->NumKeys();
    ASSERT_EQ(1, Delete(c.removed));
    EXPECT_EQ(keys - 1, tree_->NumKeys());
    EXPECT_EQ(c.height, tree_->BtreeHeight());
    EXPECT_EQ(c.nodes, tree_->NumNodes());
    std::vector<int> expected_keys;
    for (int n = 10; n <= c.last; n += 10) expected_keys.push_back(n);
    expected_keys.insert(expected_keys.end(), c.extra.begin(), c.extra.end());
    expected_keys.erase(
        std::find(expected_keys.begin(), expected_keys.end(), c.removed));
    std::sort(expected_keys.begin(), expected_keys.end());
    EXPECT_EQ(expected_keys, WalkForward());
    // In the collapse case the root's only separator comes down into the merged leaf, 13 + 1 + 14
    // = 28 keys, and the tree loses a level. The root and sizes columns are empty for it and are
    // not compared.
    if (c.height == 1) {
      EXPECT_EQ(96, tree_->Root());  // the left leaf became the root
      EXPECT_EQ(28u, NodeNumbers(tree_->Root()).size());
    } else {
      EXPECT_EQ(c.root, NodeNumbers(tree_->Root()));
      std::vector<size_t> sizes;
      for (FAU child : Children(tree_->Root())) {
        sizes.push_back(NodeNumbers(child).size());
      }
      EXPECT_EQ(c.sizes, sizes);
    }
    ExpectSound();
    ASSERT_EQ(gxErrNone, tree_->Close());
  }
}

// 150 sits in the root, so Delete replaces it with its successor 160 from the leaf below and uses
// the caller's key object on the way. A caller that still needs the deleted number has to keep its
// own copy.
TEST_F(BtreeTest, DeleteLeavesTheSuccessorInTheCallersKey) {
  CreateTree();
  InsertRange(10, 440, 10);
  TestKey key(150), compare;
  ASSERT_EQ(1, tree_->Delete(key, compare, 0));
  EXPECT_EQ(160, key.Number());
}

TEST_F(BtreeTest, DeletingEveryKeyLeavesOneEmptyRootAndBlocksAreReused) {
  CreateTree(5);
  std::vector<int> numbers(300);
  std::iota(numbers.begin(), numbers.end(), 0);
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(5));
  Insert(numbers);
  // Inserts only add nodes, so the count after the last one is the highest this tree reaches.
  long peak_nodes = tree_->NumNodes();
  FAU end_of_file = tree_->gxDatabasePtr()->GetEOF();
  std::vector<int> removal = numbers;
  std::shuffle(removal.begin(), removal.end(), std::mt19937(6));
  for (int n : removal) ASSERT_EQ(1, Delete(n)) << n;
  EXPECT_EQ(0, tree_->NumKeys());
  EXPECT_EQ(1, tree_->NumNodes());
  EXPECT_EQ(1, tree_->BtreeHeight());
  ExpectSound();
  int32_t removed = 0;
  tree_->gxDatabasePtr()->DeletedBlocks(nullptr, &removed);
  // Every node but the last root has been given back, so the free blocks number one less than the
  // peak.
  EXPECT_EQ(peak_nodes - 1, removed);
  // Refilling takes the freed blocks back before the file grows.
  Insert(numbers);
  EXPECT_EQ(end_of_file, tree_->gxDatabasePtr()->GetEOF());
  ExpectSound();
}

TEST_F(BtreeTest, WalksCrossNodeBoundariesInBothDirections) {
  for (long order : {5L, 29L}) {
    SCOPED_TRACE(order);
    CreateTree(order);
    std::vector<int> numbers(1000);
    std::iota(numbers.begin(), numbers.end(), 0);
    std::vector<int> shuffled = numbers;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(order));
    Insert(shuffled);
    ASSERT_GE(tree_->BtreeHeight(), 3);

    // Both forms answer most steps from the last node read instead of a
    // full descent from the root.
    const int descents = 1000 * tree_->BtreeHeight();
    tree_->ResetStats();
    EXPECT_EQ(numbers, WalkForward());
    EXPECT_LT(tree_->NodeReads(), descents);

    // In this form the caller's node holds the position between calls, so the same node has to be
    // passed to every step of the walk.
    BtreeNode node(20, order);
    TestKey key, compare;
    std::vector<int> forward;
    tree_->ResetStats();
    for (int ok = tree_->FindFirst(key, node); ok;
         ok = tree_->FindNext(key, compare, node)) {
      forward.push_back(key.Number());
      EXPECT_EQ(key.Number() * 10 + 1, key.object_address);
    }
    EXPECT_EQ(numbers, forward);
    EXPECT_EQ(gxErrNone, tree_->GetDatabaseError());
    EXPECT_LT(tree_->NodeReads(), descents);

    std::vector<int> backward;
    for (int ok = tree_->FindLast(key); ok;
         ok = tree_->FindPrev(key, compare)) {
      backward.push_back(key.Number());
    }
    EXPECT_EQ(std::vector<int>(numbers.rbegin(), numbers.rend()), backward);
    // The ends differ: stepping past the last key leaves gxErrNone, while stepping back before the
    // first key sets gxErrEntryNotFound. Code that loops backwards must expect that error at the
    // normal end.
    EXPECT_EQ(gxErrEntryNotFound, tree_->GetDatabaseError());

    backward.clear();
    for (int ok = tree_->FindLast(key, node); ok;
         ok = tree_->FindPrev(key, compare, node)) {
      backward.push_back(key.Number());
    }
    EXPECT_EQ(std::vector<int>(numbers.rbegin(), numbers.rend()), backward);
    ASSERT_EQ(gxErrNone, tree_->Close());
  }
}

// A walk that changes the tree as it goes: every step must see the tree as
// it is now, also where the walk leaves a leaf for its parent. (The node
// form answers from the caller's node, which a change does not touch.)
TEST_F(BtreeTest, WalkSeesChangesMadeOnTheWay) {
  for (long order : {5L, 29L}) {
    SCOPED_TRACE(order);
    CreateTree(order);
    std::set<int> model;
    for (int n = 0; n < 2000; n += 2) model.insert(n);
    Insert(std::vector<int>(model.begin(), model.end()));

    // Every seventh key: the next odd number goes in just after it, and a
    // key forty further on goes out.
    auto change = [](int n) { return n % 14 == 0; };
    std::vector<int> expected;
    std::set<int> simulated = model;
    for (auto it = simulated.begin(); it != simulated.end();) {
      int n = *it;
      expected.push_back(n);
      if (change(n)) {
        simulated.insert(n + 1);
        simulated.erase(n + 40);
      }
      // Looking the number up again after the change, as FindNext does with its key, makes the
      // model visit the new n + 1 next.
      it = simulated.upper_bound(n);
    }

    TestKey key, compare;
    std::vector<int> walked;
    for (int ok = tree_->FindFirst(key); ok; ok = tree_->FindNext(key, compare)) {
      int n = key.Number();
      walked.push_back(n);
      if (change(n)) {
        Insert({n + 1});
        // Near the end the key is missing (1960 asks for 2000), so the result is ignored, just as
        // the model's erase does nothing there. Such a miss sets gxErrEntryNotFound, which the
        // searches that follow must have cleared by the check after the loop.
        Delete(n + 40);
      }
    }
    EXPECT_EQ(expected, walked);
    EXPECT_EQ(gxErrNone, tree_->GetDatabaseError());
    ExpectSound(false);
    ASSERT_EQ(gxErrNone, tree_->Close());
  }
}

// The node cache only saves reads: when a read takes it past its budget it
// drops what it kept, and the fresh-node searches must still descend the
// right way, with a budget of no node, one node, a few, and the default.
TEST_F(BtreeTest, FreshNodeSearchesAnswerAlikeWhateverTheNodeCacheBudget) {
  CreateTree(5);
  std::vector<int> numbers(1500);
  for (int i = 0; i < 1500; ++i) numbers[i] = 2 * i;
  std::vector<int> shuffled = numbers;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(13));
  Insert(shuffled);
  ASSERT_GE(tree_->BtreeHeight(), 4);
  ASSERT_EQ(gxErrNone, tree_->Close());
  // The size of one node of order 5: 8 bytes and four entries of 20, or 88.
  const size_t node_bytes = 8 + 4 * 20;
  for (size_t budget : {size_t{0}, node_bytes, 3 * node_bytes,
                        gxBtree::kNodeCacheBytes}) {
    SCOPED_TRACE(budget);
    // The budget is given to the constructor, so each round needs a new object; the file itself is
    // only searched and stays the same.
    tree_.reset(new gxBtree(proto_, 5, budget));
    ASSERT_EQ(gxErrNone, tree_->Open(path_.c_str()));
    for (int n : shuffled) {
      TestKey key(n), compare;
      ASSERT_EQ(1, tree_->Find(key, compare)) << n;
      EXPECT_EQ(n * 10 + 1, key.object_address);
      key.SetNumber(n + 1);
      // Only even numbers are stored, so n + 1 is missing and the search must land on n + 2. For n
      // = 2998 nothing greater exists and the result is 0. Comparing with a bool also demands
      // exactly 1 or 0.
      ASSERT_EQ(n < 2998, tree_->PartialFind(key, compare)) << n;
      if (n < 2998) {
        EXPECT_EQ(n + 2, key.Number());
      }
    }
    EXPECT_EQ(numbers, WalkForward());
    std::vector<int> backward;
    TestKey key, compare;
    for (int ok = tree_->FindLast(key); ok;
         ok = tree_->FindPrev(key, compare)) {
      backward.push_back(key.Number());
    }
    EXPECT_EQ(std::vector<int>(numbers.rbegin(), numbers.rend()), backward);
    ASSERT_EQ(gxErrNone, tree_->Close());
  }
}

// The fresh-node searches keep the last node they read. A change made
// through a caller's node, or by Delete, must not leave them answering from
// the node as it was.
TEST_F(BtreeTest, FreshNodeSearchesSeeChangesMadeAnotherWay) {
  CreateTree(5);
  InsertRange(1, 200, 1);
  TestKey key(77), compare;
  // This first search makes the tree keep the node that holds 77; without it the change below
  // would have no outdated copy to expose.
  ASSERT_EQ(1, tree_->Find(key, compare));
  BtreeNode node(20, 5);
  TestKey old_key(77), new_key(77, 9999, 2);
  ASSERT_EQ(1, tree_->ChangeKey(old_key, new_key, compare, node));
  key.SetNumber(77);
  ASSERT_EQ(1, tree_->Find(key, compare));
  EXPECT_EQ(9999, key.object_address);

  // 77 is the starting key of both neighbour searches and stays stored, while its neighbours go:
  // after 78 is deleted the next key is 79, and after 76 is deleted the previous one is 75.
  ASSERT_EQ(1, Delete(78));
  key.SetNumber(77);
  ASSERT_EQ(1, tree_->FindNext(key, compare));
  EXPECT_EQ(79, key.Number());
  ASSERT_EQ(1, Delete(76));
  key.SetNumber(77);
  ASSERT_EQ(1, tree_->FindPrev(key, compare));
  EXPECT_EQ(75, key.Number());
}

// FindNext and FindPrev need a starting key that is stored: 15 fails in both directions with
// gxErrEntryNotFound although 10 and 20 exist. At the last key FindNext returns 0 without an
// error, but FindPrev at the first key reports gxErrEntryNotFound.
TEST_F(BtreeTest, NeighbourSearchesAtTheEndsAndForMissingKeys) {
  CreateTree(5);
  InsertRange(10, 500, 10);
  TestKey key(500), compare;
  EXPECT_EQ(0, tree_->FindNext(key, compare));
  EXPECT_EQ(gxErrNone, tree_->GetDatabaseError());
  key.SetNumber(15);
  EXPECT_EQ(0, tree_->FindNext(key, compare));
  EXPECT_EQ(gxErrEntryNotFound, tree_->GetDatabaseError());
  key.SetNumber(15);
  EXPECT_EQ(0, tree_->FindPrev(key, compare));
  EXPECT_EQ(gxErrEntryNotFound, tree_->GetDatabaseError());
  key.SetNumber(10);
  EXPECT_EQ(0, tree_->FindPrev(key, compare));
  EXPECT_EQ(gxErrEntryNotFound, tree_->GetDatabaseError());
  key.SetNumber(250);
  ASSERT_EQ(1, tree_->FindPrev(key, compare));
  EXPECT_EQ(240, key.Number());
  ASSERT_EQ(1, tree_->FindNext(key, compare));
  EXPECT_EQ(250, key.Number());
}

TEST_F(BtreeTest, FindFillsThePayloadFromTheIndex) {
  CreateTree();
  InsertRange(1, 100, 1);
  // The search goes by the number alone. The wrong address and class are there to be overwritten
  // with the stored 421 and 7.
  TestKey key(42, 999999, 0), compare;
  ASSERT_EQ(1, tree_->Find(key, compare));
  EXPECT_EQ(421, key.object_address);
  EXPECT_EQ(7, key.class_id);
  key.SetNumber(1000);
  EXPECT_EQ(0, tree_->Find(key, compare));
  EXPECT_EQ(gxErrEntryNotFound, tree_->GetDatabaseError());
}

TEST_F(BtreeTest, PartialFindReturnsTheKeyOrTheNextGreaterOne) {
  CreateTree(5);
  InsertRange(10, 1000, 10);
  struct Case { int asked; int found; };
  for (Case c : {Case{10, 10}, Case{11, 20}, Case{0, 10}, Case{555, 560},
                 Case{991, 1000}, Case{1000, 1000}, Case{145, 150}}) {
    TestKey key(c.asked), compare;
    ASSERT_EQ(1, tree_->PartialFind(key, compare)) << c.asked;
    EXPECT_EQ(c.found, key.Number());
    EXPECT_EQ(c.found * 10 + 1, key.object_address);
  }
  // Nothing is equal to or greater than 1001, so the result is 0, yet without an error, unlike a
  // failed Find.
  TestKey key(1001), compare;
  EXPECT_EQ(0, tree_->PartialFind(key, compare));
  EXPECT_EQ(gxErrNone, tree_->GetDatabaseError());
}

TEST_F(BtreeTest, ChangeKeyRewritesThePayloadInPlace) {
  CreateTree(5);
  InsertRange(1, 200, 1);
  long nodes = tree_->NumNodes();
  FAU root = tree_->Root();
  // Includes the smallest and the largest key. The changed values are checked after a reopen, so
  // they must have reached the file.
  for (int n : {1, 77, 200, 150}) {
    TestKey key(n), new_key(n, 5000 + n, 3), compare;
    ASSERT_EQ(1, tree_->ChangeKey(key, new_key, compare)) << n;
  }
  EXPECT_EQ(nodes, tree_->NumNodes());
  EXPECT_EQ(root, tree_->Root());
  Reopen();
  for (int n : {1, 77, 200, 150}) {
    TestKey key(n), compare;
    ASSERT_EQ(1, tree_->Find(key, compare));
    EXPECT_EQ(5000 + n, key.object_address);
    EXPECT_EQ(3, key.class_id);
  }
  TestKey missing(500), new_key(500, 1, 1), compare;
  EXPECT_EQ(0, tree_->ChangeKey(missing, new_key, compare));
  EXPECT_EQ(gxErrEntryNotFound, tree_->GetDatabaseError());
  ExpectSound();
}

TEST_F(BtreeTest, ChangeOrAddKeyChangesAStoredKeyOrInsertsANewOne) {
  CreateTree();
  InsertRange(1, 50, 1);
  TestKey key(20), new_key(20, 777, 1), compare;
  ASSERT_EQ(1, tree_->ChangeOrAddKey(key, new_key, compare));
  EXPECT_EQ(50, tree_->NumKeys());
  // The two arguments carry different addresses to show which one is stored. A missing key is
  // inserted from the first argument, 606, while a key already present takes the payload of the
  // second, 777 above.
  TestKey added(60, 606, 1), unused(60, 1, 1);
  ASSERT_EQ(1, tree_->ChangeOrAddKey(added, unused, compare));
  EXPECT_EQ(51, tree_->NumKeys());
  TestKey probe(60);
  ASSERT_EQ(1, tree_->Find(probe, compare));
  EXPECT_EQ(606, probe.object_address);
  probe.SetNumber(20);
  ASSERT_EQ(1, tree_->Find(probe, compare));
  EXPECT_EQ(777, probe.object_address);
}

TEST_F(BtreeTest, DuplicateInsertAndMissingDeleteChangeNothing) {
  CreateTree(5);
  InsertRange(1, 100, 1);
  // Flushing here and again after the failed calls brings any pending change to disk, so comparing
  // the whole file would reveal a stray write as well as a changed counter.
  ASSERT_EQ(gxErrNone, tree_->Flush(1));
  std::vector<unsigned char> before = ReadFileBytes(path_);
  // This must be a copy: the getter returns a reference to the live header, which later calls
  // could change.
  gxBtreeHeader header = tree_->GetBtreeHeader();

  TestKey duplicate(40, 123456, 9), compare;
  EXPECT_EQ(0, tree_->Insert(duplicate, compare, 1));
  EXPECT_EQ(gxErrDuplicateEntry, tree_->GetDatabaseError());
  // 500 lies above the largest key and 0 below the smallest, so the failed searches run down both
  // edges of the tree.
  TestKey missing(500), compare2;
  EXPECT_EQ(0, tree_->Delete(missing, compare2, 1));
  EXPECT_EQ(gxErrEntryNotFound, tree_->GetDatabaseError());
  TestKey missing2(0);
  EXPECT_EQ(0, tree_->FastDelete(missing2, compare2, 1));
  EXPECT_EQ(gxErrEntryNotFound, tree_->GetDatabaseError());

  const gxBtreeHeader& after = tree_->GetBtreeHeader();
  EXPECT_EQ(header.key_count, after.key_count);
  EXPECT_EQ(header.node_count, after.node_count);
  EXPECT_EQ(header.height, after.height);
  EXPECT_EQ(header.root, after.root);
  ASSERT_EQ(gxErrNone, tree_->Flush(1));
  EXPECT_EQ(before, ReadFileBytes(path_));
  TestKey probe(40);
  ASSERT_EQ(1, tree_->Find(probe, compare));
  EXPECT_EQ(401, probe.object_address);
}

TEST_F(BtreeTest, SeveralTreesShareOneFile) {
  CreateTree(29, 3);
  EXPECT_EQ(52, tree_->HeaderAddress());
  EXPECT_EQ(3, tree_->NumTrees());
  InsertRange(1, 100, 1);
  // Trees are numbered from 1 and their 28-byte headers lie side by side at 52, 80 and 108.
  // Switching must not lose the header of the tree being left: no flush is called here, yet the
  // file later shows all three key counts.
  ASSERT_EQ(gxErrNone, tree_->ReConnect(2));
  EXPECT_EQ(80, tree_->HeaderAddress());
  EXPECT_TRUE(tree_->IsEmpty());
  InsertRange(1000, 1040, 1);
  ASSERT_EQ(gxErrNone, tree_->ReConnect(3));
  EXPECT_EQ(108, tree_->HeaderAddress());
  InsertRange(5000, 5001, 1);
  ASSERT_EQ(gxErrNone, tree_->ReConnect(1));
  EXPECT_EQ(100, tree_->NumKeys());
  ASSERT_EQ(gxErrNone, tree_->Close());

  std::vector<unsigned char> bytes = ReadFileBytes(path_);
  EXPECT_EQ(100, I32At(bytes, 52 + 8));
  EXPECT_EQ(41, I32At(bytes, 80 + 8));
  EXPECT_EQ(2, I32At(bytes, 108 + 8));
  for (FAU at : {52, 80, 108}) EXPECT_EQ(3, I32At(bytes, at + 24));

  // An address given to Open selects the tree, here the second one, without a ReConnect.
  ASSERT_EQ(gxErrNone, tree_->Open(path_.c_str(), 80, gxOpenReadWrite));
  std::vector<int> expected(41);
  std::iota(expected.begin(), expected.end(), 1000);
  EXPECT_EQ(expected, WalkForward());
  ExpectSound();
  ASSERT_EQ(gxErrNone, tree_->ReInit(108, 1));
  EXPECT_EQ((std::vector<int>{5000, 5001}), WalkForward());
  ExpectSound();
}

TEST_F(BtreeTest, CreateWithNoTreesMakesOne) {
  tree_.reset(new gxBtree(proto_, 29));
  // The letter comes before the zero here, the other way round from CreateTree. The heap starts at
  // 80 = 52 + 28, which leaves room for exactly one tree header.
  ASSERT_EQ(gxErrNone, tree_->Create(path_.c_str(), 'E', 0));
  EXPECT_EQ(1, tree_->NumTrees());
  EXPECT_EQ(80, tree_->gxDatabasePtr()->GetHeapStart());
}

// The result numbers the header fields from 1 in their order on disk, and 0 means no difference.
// With the key count (3) and the root (6) both altered the answer is 6, because the last
// difference wins.
TEST_F(BtreeTest, TestTreeNamesTheLastFieldThatDiffersOnDisk) {
  CreateTree();
  InsertRange(1, 40, 1);
  ASSERT_EQ(gxErrNone, tree_->Flush(1));
  EXPECT_EQ(0, tree_->TestTree(0));
  // Another writer changes the header behind the object's back.
  PatchU32(path_, 52 + 8, 12345);
  EXPECT_EQ(3, tree_->TestTree(52, 0));
  PatchU32(path_, 52 + 20, 96);
  EXPECT_EQ(6, tree_->TestTree(52, 0));
  EXPECT_EQ(40, tree_->NumKeys());
  // With rereading allowed, the object takes the header on disk.
  PatchU32(path_, 52 + 20, tree_->Root());
  EXPECT_EQ(3, tree_->TestTree(52, 1));
  EXPECT_EQ(12345, tree_->NumKeys());
  EXPECT_EQ(0, tree_->TestTree(0));
  // No header can be read at this address far past the end of the file, which gives 8, one more
  // than the seven fields. The next check shows that the object's own header survived the attempt.
  EXPECT_EQ(8, tree_->TestTree(1 << 30, 0));
  EXPECT_EQ(0, tree_->TestTree(52, 0));
}

TEST_F(BtreeTest, TestTreeKeepsChangesNotYetFlushed) {
  CreateTree();
  InsertRange(1, 40, 1);  // the root has split; nothing flushed yet
  // The header on disk predates the split, so the root is the last field that differs. Although
  // the argument allows rereading, the object must keep its own header, or the 40 keys would be
  // lost to it.
  EXPECT_EQ(6, tree_->TestTree(1));
  EXPECT_EQ(40, tree_->NumKeys());
  EXPECT_EQ(2, tree_->BtreeHeight());
  TestKey key(40), compare;
  EXPECT_EQ(1, tree_->Find(key, compare, 1));
  ASSERT_EQ(gxErrNone, tree_->Flush(1));
  EXPECT_EQ(0, tree_->TestTree(1));
  ExpectSound();
}

TEST_F(BtreeTest, InsertIntoATreeWithoutRootFails) {
  CreateTree();
  gxBtreeHeader header = tree_->GetBtreeHeader();
  // A root address of 0 means that the tree has no root node. Insert then fails with gxErrInsert
  // and must leave the key count at 0.
  header.root = 0;
  ASSERT_EQ(gxErrNone, tree_->WriteBtreeHeader(header, 52));
  TestKey key(1), compare;
  EXPECT_EQ(0, tree_->Insert(key, compare, 0));
  EXPECT_EQ(gxErrInsert, tree_->GetDatabaseError());
  EXPECT_EQ(0, tree_->NumKeys());
  EXPECT_EQ(0, tree_->Find(key, compare));
  EXPECT_EQ(gxErrEntryNotFound, tree_->GetDatabaseError());
}

TEST_F(BtreeTest, SearchWithTestFlagSeesAnotherWritersHeader) {
  CreateTree();
  InsertRange(1, 40, 1);
  // Without this flush the object would hold unsaved changes and keep its own header, as
  // TestTreeKeepsChangesNotYetFlushed shows, and the patched count would go unseen.
  ASSERT_EQ(gxErrNone, tree_->Flush(1));
  PatchU32(path_, 52 + 8, 0);  // another writer says the tree is empty
  TestKey key;
  // The last argument decides whether the header on disk is checked first: 0 trusts the one in
  // memory and finds a key, 1 takes over the patched count of 0 and finds none.
  EXPECT_EQ(1, tree_->FindFirst(key, 0));
  EXPECT_EQ(0, tree_->FindFirst(key, 1));
}

TEST_F(BtreeTest, Version4000FilesHaveOneTreeInMemory) {
  CreateTree(29, 2);
  ASSERT_EQ(gxErrNone, tree_->Close());
  // Offset 24 holds the file's version number. With 4000 there the stored tree count of 2 is
  // ignored in favour of 1; putting 4200 back shows that the count on disk was not altered.
  PatchU32(path_, 24, 4000);
  ASSERT_EQ(gxErrNone, tree_->Open(path_.c_str(), gxOpenReadOnly));
  EXPECT_EQ(1, tree_->NumTrees());
  ASSERT_EQ(gxErrNone, tree_->Close());
  PatchU32(path_, 24, 4200);
  ASSERT_EQ(gxErrNone, tree_->Open(path_.c_str(), gxOpenReadOnly));
  EXPECT_EQ(2, tree_->NumTrees());
}

TEST_F(BtreeTest, ReadOnlyIndexCanBeSearchedAndClosesWithoutWriting) {
  CreateTree();
  InsertRange(1, 100, 1);
  Reopen(gxOpenReadOnly);
  std::vector<unsigned char> before = ReadFileBytes(path_);
  TestKey key(50), compare;
  ASSERT_EQ(1, tree_->Find(key, compare));
  EXPECT_EQ(100u, WalkForward().size());
  // On a read-only file a flush succeeds and does nothing, so callers need not know the mode.
  EXPECT_EQ(gxErrNone, tree_->Flush(1));
  EXPECT_EQ(gxErrNone, tree_->Close());
  EXPECT_EQ(before, ReadFileBytes(path_));
}

TEST_F(BtreeTest, NodeTransferTouchesOnlyTheUsedPart) {
  CreateTree();
  Insert({1, 2, 3});
  ASSERT_EQ(gxErrNone, tree_->Close());
  // Fill the unused rest of the root's block with a marker.
  const long used_end = 96 + 8 + 3 * 20;
  PatchBytes(path_, used_end, std::vector<unsigned char>(664 - used_end, 0xCD));
  ASSERT_EQ(gxErrNone, tree_->Open(path_.c_str()));

  BtreeNode node(20, 29);
  // A second marker, different from the one in the file: if ReadNode copied more than the three
  // used entries, the byte at 3 * 20 would turn from 0xAB into 0xCD.
  memset(node.EntryBuffer(), 0xAB, 28 * 20);
  tree_->ResetStats();
  ASSERT_EQ(gxErrNone, tree_->ReadNode(node, 96));
  EXPECT_EQ(1, tree_->NodeReads());
  EXPECT_EQ(96, node.address);
  EXPECT_EQ(3, node.key_count);
  EXPECT_EQ(0xAB, node.EntryBuffer()[3 * 20]);  // entries past the count

  TestKey key(4), compare;
  ASSERT_EQ(1, tree_->Insert(key, compare, 0));
  ASSERT_EQ(gxErrNone, tree_->Close());
  std::vector<unsigned char> bytes = ReadFileBytes(path_);
  EXPECT_EQ(4, I32At(bytes, 96));
  // The fourth key extends the used part by one entry, from 164 to 184. The bytes after that must
  // still carry the marker, so the write stopped at the new end.
  EXPECT_TRUE(std::all_of(bytes.begin() + used_end + 20, bytes.end(),
                          [](unsigned char b) { return b == 0xCD; }));
}

TEST_F(BtreeTest, FastDeleteOfEveryKeyLeavesSearchesWorking) {
  CreateTree();
  InsertRange(1, 60, 1);
  ASSERT_EQ(2, tree_->BtreeHeight());
  for (int n = 60; n >= 1; n -= 2) {
    TestKey key(n), compare;
    ASSERT_EQ(1, tree_->FastDelete(key, compare, 0)) << n;
    std::vector<int> expected;
    for (int m = 1; m <= 60; ++m) {
      // Even keys go from the top down, so after step n everything below n remains and above it
      // only the odd keys: after 58 the walk gives 1..57 and 59.
      if (m < n || (m > n && m % 2 == 1)) expected.push_back(m);
    }
    ASSERT_EQ(expected, WalkForward()) << n;
  }
  for (int n = 1; n <= 59; n += 2) {
    TestKey key(n), compare;
    ASSERT_EQ(1, tree_->LazyDelete(key, compare, 0)) << n;
  }
  TestKey key, compare;
  EXPECT_EQ(0, tree_->FindFirst(key));
  EXPECT_EQ(0, tree_->NumKeys());
  // The fill rule is left out because these two deletes are not held to it. The inserts that
  // follow show that the emptied tree still accepts keys.
  ExpectSound(false);
  Insert({5, 3, 9});
  EXPECT_EQ((std::vector<int>{3, 5, 9}), WalkForward());
}

TEST_F(BtreeTest, OrdersBelowFiveAreStoredAsFive) {
  CreateTree(3);
  EXPECT_EQ(5, tree_->NodeOrder());
  // The raised order also sets the node size and is what the file stores, so a later open sees 5
  // and not the 3 that was asked for.
  EXPECT_EQ(8 + 4 * 20, tree_->SizeOfBtreeNode());
  std::vector<int> numbers(200);
  std::iota(numbers.begin(), numbers.end(), 0);
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(3));
  Insert(numbers);
  ExpectSound();
  ASSERT_EQ(gxErrNone, tree_->Close());
  EXPECT_EQ(5, I32At(ReadFileBytes(path_), 52));
}

TEST_F(BtreeTest, StoredOrderWinsOverTheConstructorsOnOpen) {
  CreateTree(7);
  InsertRange(1, 100, 1);
  ASSERT_EQ(gxErrNone, tree_->Close());
  gxBtree other(proto_, 29);
  ASSERT_EQ(gxErrNone, other.Open(path_.c_str()));
  EXPECT_EQ(7, other.NodeOrder());
  TestKey key(101, 1011), compare;
  // The insert must follow the stored order 7: a node filled by the rules of order 29 would
  // outgrow its block.
  ASSERT_EQ(1, other.Insert(key, compare, 0));
  TreeReport report = CheckTree(other, true);
  EXPECT_EQ("", report.problems);
  EXPECT_EQ(101u, report.keys.size());
}

TEST_F(BtreeTest, StatisticsCountNodeAndHeaderTransfers) {
  CreateTree();
  // Resetting after the creation keeps its transfers out of the counts. Each of the three inserts
  // then reads the root leaf once and writes it once, while the header stays in memory until the
  // flush.
  tree_->ResetStats();
  InsertRange(1, 3, 1);
  EXPECT_EQ(3, tree_->NodeReads());
  EXPECT_EQ(3, tree_->NodeWrites());
  EXPECT_EQ(0, tree_->HeaderWrites());
  ASSERT_EQ(gxErrNone, tree_->Flush(1));
  EXPECT_EQ(1, tree_->HeaderWrites());
  ASSERT_EQ(gxErrNone, tree_->ReInit(0));
  EXPECT_EQ(1, tree_->HeaderReads());
  EXPECT_EQ(3, tree_->NumKeys());
  // 568 + 16 + 4, the same sum as for revision D in OtherRevisionLettersWork, where 28 takes the
  // place of 16.
  EXPECT_EQ(588, tree_->TotalNodeSize());
}

TEST_F(BtreeTest, InsertWithFlushWritesTheHeaderAtOnce) {
  CreateTree();
  TestKey key(1), compare;
  ASSERT_EQ(1, tree_->Insert(key, compare, 1));
  // Read while the tree is still open, so the count can only be there because the flush argument
  // of 1 sent the header to the file with the insert.
  EXPECT_EQ(1, I32At(ReadFileBytes(path_), 52 + 8));
  ASSERT_EQ(1, tree_->Delete(key, compare, 1));
  EXPECT_EQ(0, I32At(ReadFileBytes(path_), 52 + 8));
}

TEST_F(BtreeTest, InitBtreeAdoptsAnOpenDatabase) {
  CreateTree();
  InsertRange(1, 50, 1);
  ASSERT_EQ(gxErrNone, tree_->Close());
  // Allocated with new and never deleted here, because the tree takes ownership in InitBtree and
  // its Close deletes the object. The pointer must not be used after that.
  gxDatabase* db = new gxDatabase;
  ASSERT_EQ(gxErrNone, db->Open(path_.c_str(), gxOpenReadWrite));
  gxBtree adopter(proto_, 29);
  ASSERT_EQ(gxErrNone, adopter.InitBtree(db, 0, 52));
  EXPECT_EQ(db, adopter.gxDatabasePtr());
  EXPECT_EQ(50, adopter.NumKeys());
  TestKey key(7), compare;
  ASSERT_EQ(1, adopter.Find(key, compare));
  EXPECT_EQ(gxErrNone, adopter.Close());  // deletes db
  EXPECT_EQ(nullptr, adopter.gxDatabasePtr());
}

TEST_F(BtreeTest, OtherRevisionLettersWork) {
  tree_.reset(new gxBtree(proto_, 29));
  ASSERT_EQ(gxErrNone, tree_->Create(path_.c_str(), 1, 'D'));
  EXPECT_EQ(600, tree_->TotalNodeSize());  // 568 + 28 + 4
  std::vector<int> numbers(300);
  std::iota(numbers.begin(), numbers.end(), 0);
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(4));
  Insert(numbers);
  for (int n = 0; n < 300; n += 3) ASSERT_EQ(1, Delete(n));
  Reopen();
  EXPECT_EQ(200u, WalkForward().size());
  ExpectSound();
}

// Closing a tree that was never opened succeeds, while searches and inserts return 0. A failed
// Open leaves the object just as unusable, with gxErrFileOpen as its error.
TEST_F(BtreeTest, ClosedTreeRefusesWork) {
  gxBtree tree(proto_, 29);
  TestKey key(1), compare;
  EXPECT_EQ(gxErrNone, tree.Close());
  EXPECT_EQ(0, tree.Find(key, compare));
  EXPECT_EQ(gxErrNoDatabaseOpen, tree.GetDatabaseError());
  EXPECT_EQ(0, tree.Insert(key, compare));
  EXPECT_EQ(0, tree.FindFirst(key));
  EXPECT_EQ(gxErrFileOpen, tree.Open(dir_.File("missing.ndx").c_str()));
  EXPECT_EQ(gxErrFileOpen, tree.GetDatabaseError());
  EXPECT_EQ(0, tree.FindFirst(key));
}

// A full disk may show only when the file is closed and its last output
// written: every write of a close that fails makes the close fail, the
// stream's own last one included, and a second close releases the file.
TEST_F(BtreeTest, CloseReportsEveryFailedWriteOfIt) {
  // A mask with only the write operation's bit, so other file operations neither count nor fail.
  const unsigned kWrites = 1u << gxdOpWrite;
  // Round n lets the n-th write of the close fail. The loop ends at the first n that is larger
  // than the number of writes, which is when no fault strikes.
  for (long n = 1;; ++n) {
    CreateTree();
    InsertRange(1, 200, 1);
    // Armed only after the inserts, so that the count starts with the first write made by Close.
    gxdFaultArm(n, gxdFaultNoSpace, kWrites);
    gxDatabaseError closed = tree_->Close();
    // Must be asked before the fault is armed anew with 0, which keeps the second close and the
    // next round's CreateTree free of failures.
    bool struck = gxdFaultStruck();
    gxdFaultArm(0, gxdFaultIOError);
    if (!struck) {
      EXPECT_EQ(gxErrNone, closed);
      EXPECT_GT(n, 3);  // the tree's header, the file's headers, the stream
      break;
    }
    EXPECT_NE(gxErrNone, closed) << "write " << n;
    // The database object is still there after a failed close, so the system's error code can be
    // read. The second close releases it, and then the pointer is null.
    EXPECT_EQ(ENOSPC, tree_->gxDatabasePtr()->SystemError()) << "write " << n;
    EXPECT_EQ(gxErrNone, tree_->Close()) << "write " << n;
    EXPECT_EQ(nullptr, tree_->gxDatabasePtr());
  }
}

}  // namespace
