/*
 * Verifies a B-tree by an in-order recursion from the root, gathering keys, node addresses and
 * counts, then compares these with the tree's own header figures. The free-list pass runs last
 * because it needs the addresses the walk collected. Findings are appended as text lines to one
 * stream, so a single run can report several faults.
 */
#include "tree_check.h"

#include <set>
#include <sstream>

#include "test_key.h"

namespace {

struct Walker {
  gxBtree& tree;
  bool min_fill;
  long capacity;
  long height;
  TreeReport report;
  std::ostringstream problems;

  void Walk(FAU address, long depth, bool is_root) {
    // This bound also ends the recursion when child links form a cycle: with height 3, a node
    // reached at depth 4 is reported and not read.
    if (depth > height) {
      problems << "node " << address << " below the height\n";
      return;
    }
    BtreeNode node(tree.KeySize(), tree.NodeOrder());
    if (tree.ReadNode(node, address) != gxErrNone) {
      problems << "cannot read node " << address << "\n";
      return;
    }
    ++report.nodes;
    report.node_addresses.push_back(address);
    long count = node.key_count;
    // The division rounds down: with a capacity of 5, a node of 2 keys passes and one of 1 key is
    // reported.
    if (!is_root && min_fill && count < capacity / 2) {
      problems << "node " << address << " holds only " << count << " keys\n";
    }
    bool leaf = node.left_child == 0;
    if (leaf != (depth == height)) {
      problems << "node " << address << " at depth " << depth
               << (leaf ? " is a leaf\n" : " is not a leaf\n");
    }
    if (leaf) ++report.leaves;
    // Starting at -1 visits the leftmost child before key 0. For keys 10 and 20 the order is
    // branch -1, 10, branch 0, 20, branch 1, which makes report.keys ascend in a sound tree.
    for (long i = -1; i < count; ++i) {
      if (i >= 0) {
        TestKey key;
        node.LoadKey(key, i);
        report.keys.push_back(key.Number());
      }
      FAU child = node.GetBranch(i);
      if (leaf && child != 0) {
        problems << "leaf " << address << " has a child link\n";
      } else if (!leaf) {
        if (child == 0) {
          problems << "internal node " << address << " misses a child\n";
        } else {
          Walk(child, depth + 1, false);
        }
      }
    }
  }
};

void CheckFreeList(gxBtree& tree, const std::vector<FAU>& nodes,
                   std::ostringstream& problems) {
  gxDatabase* db = tree.gxDatabasePtr();
  FAU header_size = db->BlockHeaderSize();
  std::set<FAU> in_tree;
  for (FAU node : nodes) {
    // Node addresses lie just past the block header, while the free list links block starts, so
    // the header size is subtracted before the two are compared.
    in_tree.insert(node - header_size);
    gxBlockHeader block;
    if (db->ReadBlockHdr(block, node - header_size) != gxErrNone ||
        (block.status & 0xFF) != 'N') {
      problems << "node " << node << " does not lie in a block in use\n";
    }
  }
  FAU free_block = db->GetDatabaseFreeSpace();
  std::set<FAU> seen;
  // The insert fails on a block already seen, so a circular list cannot loop forever.
  while (free_block > 0 && seen.insert(free_block).second) {
    if (in_tree.count(free_block)) {
      problems << "block " << free_block << " is in the tree and free\n";
    }
    gxBlockHeader block;
    if (db->ReadBlockHdr(block, free_block) != gxErrNone) {
      problems << "free block " << free_block << " unreadable\n";
      break;
    }
    free_block = block.next_deleted;
  }
}

}  // namespace

TreeReport CheckTree(gxBtree& tree, bool min_fill) {
  // The initializers must follow the order in which Walker declares its fields.
  Walker w{tree, min_fill, BtreeNode::MaxKeysForOrder(tree.NodeOrder()),
           tree.BtreeHeight(), TreeReport(), std::ostringstream()};
  w.Walk(tree.Root(), 1, true);
  for (size_t i = 1; i < w.report.keys.size(); ++i) {
    // Equal neighbours count as out of order, so a duplicate key is reported too.
    if (w.report.keys[i - 1] >= w.report.keys[i]) {
      w.problems << "keys out of order at " << i << "\n";
      break;
    }
  }
  if (static_cast<long>(w.report.keys.size()) != tree.NumKeys()) {
    w.problems << "header key count " << tree.NumKeys() << ", walk "
               << w.report.keys.size() << "\n";
  }
  if (w.report.nodes != tree.NumNodes()) {
    w.problems << "header node count " << tree.NumNodes() << ", walk "
               << w.report.nodes << "\n";
  }
  CheckFreeList(tree, w.report.node_addresses, w.problems);
  w.report.problems = w.problems.str();
  return w.report;
}
