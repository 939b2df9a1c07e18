// BtreePacker: fills an empty tree with keys that come in ascending order,
// every node as full as the tree's order allows, instead of half full as
// one Insert after another leaves it. A classification's index is written
// once by its import and then only read: a search walks every node, and
// half as many nodes are half as many reads.
//
// The keys are kept in memory as they come and the tree is built when
// Finish is called: the height is the least that holds them, each level's
// nodes share the keys evenly (so every node but the root keeps at least
// half its room filled, as the B-tree asks), and the nodes are allocated
// parent first, then each child's subtree in key order, so that a walk in
// key order reads the file from front to back.
//
// Take refuses a key (and the tree then goes on as before, through Insert)
// when packing is off, when the tree held keys before the
// first key was taken (an empty tree's root leaf, read to make sure, becomes
// the packed root), when the key does not sort after the last one taken, or
// when memory for it runs out; a refused key ends the taking, as does any
// other use of the tree, whose owner calls Finish first. Until then the
// header counts the keys taken, but not the nodes to come, and the file
// lacks them. Errors are the node file's.
#ifndef ORDOVIS_BTREE_BTPACKER_H_
#define ORDOVIS_BTREE_BTPACKER_H_

#include <stddef.h>

#include <memory>

#include "btree/btnodefile.h"
#include "btree/dbasekey.h"
#include "btree/gxbtreeheader.h"
#include "engine/gxderror.h"

class BtreePacker {
 public:
  BtreePacker(gxBtreeHeader& header, BtreeNodeFile& nodes);
  BtreePacker(const BtreePacker&) = delete;
  BtreePacker& operator=(const BtreePacker&) = delete;

  // Packing is off until switched on.
  void SwitchOn(bool on) { on_ = on; }

  // Takes key (compare_key is scratch) when it can be packed, counting it in
  // the header; false leaves everything as it was.
  bool Take(const DatabaseKeyB& key, DatabaseKeyB& compare_key);
  // Builds the tree of the keys taken and forgets them; gxErrNone when none
  // were taken. A later key is packed only into a tree that is empty again.
  // On a failure the tree lacks the keys taken, and the header counts
  // neither them nor the nodes written before it, which stay as blocks
  // nothing points to.
  gxDatabaseError Finish() { return HasKeys() ? Pack() : gxErrNone; }
  bool HasKeys() const { return count_ > 0; }

 private:
  // Finish with keys taken.
  gxDatabaseError Pack();
  // Keys a subtree of the height can hold at most.
  long Capacity(int height) const;
  // Builds the subtree of count keys from keys_[first] on, of the height,
  // its root at address (allocated already), its other nodes allocated
  // parent first.
  gxDatabaseError Build(size_t first, size_t count, int height, FAU address);
  // A block for a node, counted in the header.
  gxDatabaseError Allocate(FAU* address);
  // Whether the tree is empty: no keys, at most an empty root leaf.
  bool TreeIsEmpty();
  // Room for one more key; false when memory runs out.
  bool MakeRoom();

  gxBtreeHeader& header_;
  BtreeNodeFile& nodes_;
  bool on_ = false;
  // The entry images of the keys taken (branch 0), one after the other,
  // room for room_ of them.
  std::unique_ptr<unsigned char[]> keys_;
  size_t room_ = 0;
  size_t count_ = 0;
};

#endif  // ORDOVIS_BTREE_BTPACKER_H_
