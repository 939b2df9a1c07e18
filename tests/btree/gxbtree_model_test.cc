// Randomized model test: mixed operations on a tree and on a std::set must
// give the same answers, and the tree must stay sound throughout.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "btree/gxbtree.h"
#include "test_key.h"
#include "tests/support/scratchdir.h"
#include "tree_check.h"

namespace {

// Bytes of one node of a TestKey tree of the given order.
constexpr size_t NodeBytes(long order) { return 8 + 20 * (order - 1); }

// One parameter set. Values that give only five fields keep the default cache budget.
struct ModelRun {
  unsigned seed;
  long order;
  bool fast_deletes;  // mixes in FastDelete, which leaves sparse nodes
  int operations;
  int key_space;
  // The node cache's budget; a few nodes make it overflow on most descents.
  size_t cache_bytes = gxBtree::kNodeCacheBytes;
};

class ModelTest : public ::testing::TestWithParam<ModelRun> {
 protected:
  void Open() {
    tree_.reset(new gxBtree(proto_, GetParam().order, GetParam().cache_bytes));
    ASSERT_EQ(gxErrNone, tree_->Open(path_.c_str()));
  }

  // Nodes may be sparse once FastDelete has run, so the stricter form of the check is asked for
  // only without it. The set iterates in ascending order, so the comparison covers the order of
  // the keys as well as their presence.
  void Check(const std::set<int>& model) {
    TreeReport report = CheckTree(*tree_, !GetParam().fast_deletes);
    ASSERT_EQ("", report.problems);
    ASSERT_EQ(std::vector<int>(model.begin(), model.end()), report.keys);
  }

  ScratchDir dir_;
  std::string path_ = dir_.File("model.ndx");
  TestKey proto_;
  std::unique_ptr<gxBtree> tree_;
};

TEST_P(ModelTest, AgreesWithASetAndStaysSound) {
  const ModelRun run = GetParam();
  // The first tree is created here; Open is for the later reopenings of the same file.
  tree_.reset(new gxBtree(proto_, run.order, run.cache_bytes));
  ASSERT_EQ(gxErrNone, tree_->Create(path_.c_str()));
  std::mt19937 random(run.seed);
  std::set<int> model;
  for (int op = 1; op <= run.operations; ++op) {
    int n = static_cast<int>(random() % run.key_space);
    int kind = static_cast<int>(random() % 100);
    // Taken before the operation, because both the tree and the set may change below.
    bool stored = model.count(n) > 0;
    // The payload follows from the number, so a later Find can check it without the model storing
    // it.
    TestKey key(n, n + 1, n % 3), compare;
    // Of 100 kinds, 40 insert and 30 delete, 10 of these through FastDelete when the run allows
    // it. The remaining 30 are searches: 8 Find, 8 FindNext, 7 PartialFind and 7 FindPrev.
    if (kind < 40) {
      ASSERT_EQ(!stored, tree_->Insert(key, compare, 0)) << op;
      if (stored) {
        ASSERT_EQ(gxErrDuplicateEntry, tree_->GetDatabaseError());
      }
      // Inserting a number the set already has changes nothing, so this needs no test of stored.
      model.insert(n);
    } else if (kind < 60 || (kind < 70 && !run.fast_deletes)) {
      ASSERT_EQ(stored, tree_->Delete(key, compare, 0)) << op;
      if (!stored) {
        ASSERT_EQ(gxErrEntryNotFound, tree_->GetDatabaseError());
      }
      model.erase(n);
    } else if (kind < 70) {
      ASSERT_EQ(stored, tree_->FastDelete(key, compare, 0)) << op;
      model.erase(n);
    } else if (kind < 78) {
      // The constructor already put the right address into the key; overwriting it makes sure that
      // n + 1 can only come from the tree.
      key.object_address = -1;
      ASSERT_EQ(stored, tree_->Find(key, compare)) << op;
      if (stored) {
        ASSERT_EQ(n + 1, key.object_address);
      }
    } else if (kind < 86) {
      auto next = model.upper_bound(n);
      int found = tree_->FindNext(key, compare);
      // FindNext needs the starting key itself to be stored, and a greater one after it. With 10
      // and 20 stored, 10 leads to 20, while 15 and 20 both fail.
      ASSERT_EQ(stored && next != model.end(), found) << op;
      if (found) {
        ASSERT_EQ(*next, key.Number()) << op;
      }
      if (!stored) {
        ASSERT_EQ(gxErrEntryNotFound, tree_->GetDatabaseError());
      }
    } else if (kind < 93) {
      auto at = model.lower_bound(n);
      int found = tree_->PartialFind(key, compare);
      // PartialFind accepts a missing key and gives the least stored one not below it: with 10 and
      // 20 stored, 15 gives 20 and 25 fails.
      ASSERT_EQ(at != model.end(), found) << op;
      if (found) {
        ASSERT_EQ(*at, key.Number()) << op;
      }
    } else {
      auto at = model.lower_bound(n);
      int found = tree_->FindPrev(key, compare);
      // For a stored number lower_bound points at the number itself, so the one before it is the
      // expected answer, and the first element has none.
      ASSERT_EQ(stored && at != model.begin(), found) << op;
      if (found) {
        ASSERT_EQ(*std::prev(at), key.Number()) << op;
      }
    }
    ASSERT_EQ(static_cast<long>(model.size()), tree_->NumKeys()) << op;
    // The full walk is costly, so it runs every 400 operations, while the key count is compared
    // after each one.
    if (op % 400 == 0) Check(model);
    // Reopening drops the cached nodes, so the following operations depend on what was written to
    // the file.
    if (op % 2500 == 0) {
      ASSERT_EQ(gxErrNone, tree_->Close());
      Open();
    }
  }
  Check(model);
}

// The last four runs shrink the cache: three nodes of order 29 are 3 * 568 = 1704 bytes, and the
// final run has a budget of 0.
INSTANTIATE_TEST_SUITE_P(
    Seeds, ModelTest,
    ::testing::Values(ModelRun{1, 29, false, 12000, 3000},
                      ModelRun{2, 5, false, 10000, 800},
                      ModelRun{3, 6, false, 10000, 1500},
                      ModelRun{4, 29, true, 12000, 3000},
                      ModelRun{5, 5, true, 10000, 800},
                      ModelRun{6, 7, true, 10000, 1500},
                      ModelRun{7, 29, false, 12000, 3000, 3 * NodeBytes(29)},
                      ModelRun{8, 5, false, 10000, 800, 3 * NodeBytes(5)},
                      ModelRun{9, 5, true, 10000, 800, 2 * NodeBytes(5)},
                      ModelRun{10, 6, true, 10000, 1500, 0}));

// Under steady churn every freed node block is taken again before the file
// grows, so the heap never holds more blocks than the tree's peak size.
TEST(ModelChurn, FileDoesNotKeepGrowing) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast);
    ScratchDir dir;
    TestKey proto;
    gxBtree tree(proto, 7);
    ASSERT_EQ(gxErrNone, tree.Create(dir.File("churn.ndx").c_str()));
    std::mt19937 random(11);
    std::vector<int> stored;
    int next_key = 0;
    long peak_nodes = 0;
    for (int op = 0; op < 12000; ++op) {
      // The tree grows to 1000 keys first. After that even operations insert and odd ones delete,
      // so the size stays at 1000 or 1001.
      bool grow = stored.size() < 1000 || (op % 2 == 0);
      TestKey key, compare;
      if (grow) {
        key.SetNumber(next_key);
        stored.push_back(next_key++);
        ASSERT_EQ(1, tree.Insert(key, compare, 0));
      } else {
        // The last number fills the gap, which removes an entry without shifting the rest; the
        // order of this list does not matter.
        size_t at = random() % stored.size();
        key.SetNumber(stored[at]);
        stored[at] = stored.back();
        stored.pop_back();
        int done = fast && op % 3 == 0 ? tree.FastDelete(key, compare, 0)
                                       : tree.Delete(key, compare, 0);
        ASSERT_EQ(1, done);
      }
      if (tree.NumNodes() > peak_nodes) peak_nodes = tree.NumNodes();
    }
    gxDatabase* db = tree.gxDatabasePtr();
    EXPECT_LE(db->TotalBlocks(), peak_nodes);
    // Each block takes 16 bytes besides its node. At order 7 a node has 8 + 6 * 20 = 128 bytes, so
    // the file must end exactly 144 bytes per block after the heap start.
    EXPECT_EQ(db->GetHeapStart() + db->TotalBlocks() * 16 +
                  db->TotalBlocks() * tree.SizeOfBtreeNode(),
              db->GetEOF());
    EXPECT_EQ("", CheckTree(tree, !fast).problems);
  }
}

}  // namespace
