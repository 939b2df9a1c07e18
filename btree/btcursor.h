// BtreeCursor: the searches of one tree, and what they keep between calls so
// that the next step of a walk seldom goes back to the root.
//
// Every search loads the entry it finds into the caller's key (branch and
// key bytes) and returns 1, or returns 0 with the reason left as the
// database's error: gxErrEntryNotFound, the node file's errors, or
// gxErrFileCorrupt for a neighbour that does not lie beyond the key (a
// damaged tree; so every walk comes to an end). Where a search ends without
// an answer and without a fault it sets no error (FindFirst and FindLast on
// an empty tree, FindNext after the greatest key, PartialFind above it).
//
// The node forms work in the caller's node and leave the last node read in
// it; a later FindNext, FindPrev or Find with that node answers from it when
// it can. A caller's node is the caller's: a change to the tree does not
// touch it. The fresh-node forms use ScratchNode() in the same way.
//
// Kept between calls: the scratch node, the entry a search met as its answer
// and where it lies, and the parent of the leaf the last descent reached.
// Reset() drops what a change of the tree can make wrong (the scratch node
// and the leaf's parent), and it runs at the start of a search whenever the
// node file has changed since: a node written or freed, a file opened or
// closed, the kept images dropped because the header was read anew.
//
// The tree header and the node file given to the constructor must outlive
// the object.
// REQUIRES: the tree is open with a sound header, and every key has the
// tree's entry size (gxBtree checks both before it asks).

#ifndef ORDOVIS_BTREE_BTCURSOR_H_
#define ORDOVIS_BTREE_BTCURSOR_H_

#include <vector>

#include "btree/btnode.h"
#include "btree/btnodefile.h"
#include "btree/dbasekey.h"
#include "btree/gxbtreeheader.h"
#include "engine/gxdtypes.h"

class BtreeCursor {
 public:
  BtreeCursor(const gxBtreeHeader& header, BtreeNodeFile& nodes);
  BtreeCursor(const BtreeCursor&) = delete;
  BtreeCursor& operator=(const BtreeCursor&) = delete;

  // The node of the fresh-node searches.
  BtreeNode& ScratchNode() { return search_node; }

  // The stored entry equal to key.
  int Find(DatabaseKeyB& key, DatabaseKeyB& compare_key, BtreeNode& node);
  int FindFirst(DatabaseKeyB& key, BtreeNode& node);
  int FindLast(DatabaseKeyB& key, BtreeNode& node);
  // The smallest stored key above key, which must itself be stored. Most
  // steps of a walk stay in the leaf; that case is kept small enough to be
  // inlined into the walk.
  int FindNext(DatabaseKeyB& key, DatabaseKeyB& compare_key,
               BtreeNode& node) {
    if (!Begin(node)) return 0;
    if (HoldsSuccessorInLeaf(key, node)) {
      return StepInLeaf(key, compare_key, node);
    }
    return FindNextBeyondLeaf(key, compare_key, node);
  }
  // The greatest stored key below key, which must itself be stored.
  int FindPrev(DatabaseKeyB& key, DatabaseKeyB& compare_key, BtreeNode& node);
  // The stored key equal to key, else the smallest stored key above it.
  int PartialFind(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                  BtreeNode& node);

 private:
  // What a neighbour search looks for: the next greater key, the next
  // smaller one, or the first one not below the key.
  enum Direction { kNext, kPrev, kNotBelow };

  // Readies node and the kept state for a search; 0 without memory. Every
  // step of a walk passes here, so it stays small enough to inline.
  int Begin(BtreeNode& node) {
    if (nodes.Changes() != seen_changes) Reset();
    if (nodes.Shape(node)) return 1;
    nodes.Fail(gxErrMemory);
    return 0;
  }
  void Reset();
  void Remember(const BtreeNode& node, long position);
  int HoldCandidateNode(BtreeNode& node);
  int LocateInNode(const DatabaseKeyB& key, DatabaseKeyB& compare_key,
                   const BtreeNode& node, long& position);
  int HoldsSuccessorInLeaf(const DatabaseKeyB& key,
                           const BtreeNode& node) const;
  int IsDeliveredEntry(const DatabaseKeyB& key, const BtreeNode& node) const;
  // Notes the node a descent has read after parent (0: none) by branch.
  void NoteDescent(FAU parent, long parent_keys, long branch,
                   const BtreeNode& node);
  int StepInLeaf(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                 BtreeNode& node);
  int FindNextBeyondLeaf(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                         BtreeNode& node);
  int StepToLeafParent(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                       BtreeNode& node);
  int FindNeighbour(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                    BtreeNode& node, Direction direction);
  int Deliver(DatabaseKeyB& key, DatabaseKeyB& compare_key,
              Direction direction);
  int NeighbourInNode(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                      BtreeNode& node, Direction direction);
  // Follows the leftmost (or rightmost) links down from start, remembering
  // the first (or last) entry of the deepest node with keys. Returns 1 when
  // something is remembered (have: something already was), 0 when not, -1
  // on a read failure.
  // parent, parent_keys and branch: the node above start (0: none), its key
  // count and the branch that leads to start.
  int FollowEdge(BtreeNode& node, FAU start, int depth, int leftmost,
                 int have, FAU parent, long parent_keys, long branch);

  const gxBtreeHeader& header;
  BtreeNodeFile& nodes;
  // The node file's Changes() when the kept state was last reset; 0 until
  // the first search, which therefore starts with Reset().
  unsigned long seen_changes;
  // Scratch node of the fresh-node searches: the last node they read, or
  // empty (key_count 0) once the tree has changed since.
  BtreeNode search_node;
  // The best answer a neighbour search has met so far: one entry image.
  std::vector<unsigned char> candidate;
  // The node and position it was taken from.
  FAU candidate_address;
  long candidate_position;
  // The parent of the leaf the last descent reached: where in it the branch
  // to the leaf lies and how many keys it holds; parent 0 when unknown or
  // when the tree has changed since. A walk steps from the last key of a
  // leaf to the entry after that branch without descending from the root.
  FAU leaf_parent_address;
  FAU leaf_address;
  long leaf_branch;
  long leaf_parent_keys;
};

#endif  // ORDOVIS_BTREE_BTCURSOR_H_
