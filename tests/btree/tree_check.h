// The B-tree tests' integrity checker: it walks a whole tree and the file's
// free list.
#ifndef ORDOVIS_TESTS_BTREE_TREE_CHECK_H_
#define ORDOVIS_TESTS_BTREE_TREE_CHECK_H_

#include <string>
#include <vector>

#include "btree/gxbtree.h"

struct TreeReport {
  std::string problems;     // empty when the tree is sound
  std::vector<int> keys;    // TestKey numbers in in-order sequence
  long nodes = 0;
  long leaves = 0;
  std::vector<FAU> node_addresses;
};

// Walks every node of the current tree of an open gxBtree keyed by TestKey.
// Checks: every leaf at depth height, leaf exactly when left child is 0,
// keys ascending in order, key and node counts and height equal to the
// header's, every node block in use and none on the free list. With
// min_fill set, every non-root node holds at least capacity / 2 keys.
TreeReport CheckTree(gxBtree& tree, bool min_fill);

#endif  // ORDOVIS_TESTS_BTREE_TREE_CHECK_H_
