// BtreeEditor: the changes to one tree. Insertion walks down to a leaf and,
// on the way back up, splits every full node at its median and finally grows
// a new root. Deletion puts the successor in place of a key that lies in an
// inner node, then repairs each node left with too few keys, by a rotation
// through the parent when a sibling can lend a key, else by a merge, and
// drops an empty root. FastDelete removes a key without any repair: nodes
// may become sparse or empty, and freed empty nodes leave the tree.
//
// Nodes are written through the node file as soon as each step is done; the
// key and node counts, the height and the root change in the tree header
// given to the constructor, which gxBtree writes back. Every operation
// returns gxErrNone or the error, also left as the database's error:
// gxErrDuplicateEntry or gxErrEntryNotFound (nothing changed), gxErrInsert
// (a tree without root), gxErrMemory, gxErrFileCorrupt (a damaged tree), or
// the node file's errors. An operation that stops on an error midway is not
// undone.
//
// The caller's key carries entries up and down: afterwards it may hold the
// bytes of another stored key. The compare key is scratch.
//
// The tree header and the node file must outlive the object.
// REQUIRES: the tree is open with a sound header, and every key has the
// tree's entry size (gxBtree checks both before it asks).

#ifndef ORDOVIS_BTREE_BTEDITOR_H_
#define ORDOVIS_BTREE_BTEDITOR_H_

#include <initializer_list>

#include "btree/btnode.h"
#include "btree/btnodefile.h"
#include "btree/btstack.h"
#include "btree/dbasekey.h"
#include "btree/gxbtreeheader.h"
#include "engine/gxderror.h"
#include "engine/gxdtypes.h"

class BtreeEditor {
 public:
  BtreeEditor(gxBtreeHeader& header, BtreeNodeFile& nodes);
  BtreeEditor(const BtreeEditor&) = delete;
  BtreeEditor& operator=(const BtreeEditor&) = delete;

  gxDatabaseError Insert(DatabaseKeyB& key, DatabaseKeyB& compare_key);
  gxDatabaseError Delete(DatabaseKeyB& key, DatabaseKeyB& compare_key);
  gxDatabaseError FastDelete(DatabaseKeyB& key, DatabaseKeyB& compare_key);

  // Puts a new root holding key (whose branch is the new right sibling of
  // the old root) above the old root.
  gxDatabaseError GrowNewRoot(DatabaseKeyB& key);
  // Drops a root without keys above a single child, and any empty node
  // below it that then becomes the root.
  gxDatabaseError CollapseRoot();
  gxDatabaseError CollapseRoot(BtreeNode& root_node);
  // Repairs parent's child at position (-1: the left child), which holds
  // too few keys: a sibling lends one if it has many (the left one asked
  // first), else the child merges with a sibling.
  gxDatabaseError InsertBalance(BtreeNode& parent, long position,
                                DatabaseKeyB& compare_key);
  // The repairs of the children around parent's entry at position, the
  // separator: its branch is the right child, the branch before it the left
  // one. A rotation moves one key from one child through the parent into
  // the other (to the right: the left child's last key goes up and the
  // separator comes down into the right child); a merge joins the right
  // child, after the separator, into the left one and frees its block.
  enum Move { kRotateRight, kRotateLeft, kMerge };
  gxDatabaseError Rebalance(BtreeNode& parent, long position, Move move,
                            DatabaseKeyB& compare_key);

 private:
  // The order splits follow: the one the node capacity implies, so that a
  // stored order below 5 splits as 5.
  long SplitOrder() const { return nodes.Capacity() + 1; }
  void SplitFullNode(BtreeNode& node, BtreeNode& sibling, long insert_at,
                     DatabaseKeyB& key, DatabaseKeyB& compare_key);
  gxDatabaseError FindEntry(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                            BtreeNode& node, long& position, int& depth,
                            BtreeStack* path);
  gxDatabaseError DescendLeftmost(FAU start, int depth, BtreeNode& leaf,
                                  BtreeStack& path);
  gxDatabaseError RemoveEntry(BtreeNode& node, long position);
  gxDatabaseError RaiseSuccessor(BtreeNode& node, long position,
                                 BtreeNode& holder, DatabaseKeyB& key);
  gxDatabaseError Repair(BtreeNode& child, FAU parent_address,
                         BtreeStack& path, DatabaseKeyB& key,
                         DatabaseKeyB& compare_key);
  static int CanMove(Move move, const BtreeNode& left,
                     const BtreeNode& right);
  gxDatabaseError RotateRight(BtreeNode& parent, long position,
                              BtreeNode& left, BtreeNode& right,
                              DatabaseKeyB& separator);
  gxDatabaseError RotateLeft(BtreeNode& parent, long position,
                             BtreeNode& left, BtreeNode& right,
                             DatabaseKeyB& separator);
  gxDatabaseError JoinChildren(BtreeNode& parent, long position,
                               BtreeNode& left, BtreeNode& right,
                               DatabaseKeyB& separator);
  void RaiseToSeparator(BtreeNode& from, long from_position,
                        BtreeNode& parent, long position, FAU right,
                        DatabaseKeyB& compare_key);
  gxDatabaseError WriteBack(std::initializer_list<const BtreeNode*> changed);

  gxBtreeHeader& header;
  BtreeNodeFile& nodes;
};

#endif  // ORDOVIS_BTREE_BTEDITOR_H_
