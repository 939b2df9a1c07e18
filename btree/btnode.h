// BtreeNode: the in-memory image of one B-tree node.
//
// On disk a node is its key count (gxINT32), its left child (gxINT32) and
// key_count entries of key_size bytes each; the tree reads and writes only
// that used part. In memory the node owns a buffer for max_keys entries.
//
// Nodes never share a buffer: Copy() (and copy assignment) moves the source's
// buffer to the target, and the source forgets it through Release().
//
// Positions count from 0. The modifying operations do not test capacity
// (callers do), but refuse a position outside the node and return 0 then;
// they return 1 when they changed the node.

#ifndef ORDOVIS_BTREE_BTNODE_H_
#define ORDOVIS_BTREE_BTNODE_H_

#include "btree/dbasekey.h"
#include "engine/gxdtypes.h"
#include "engine/gxint32.h"

class BtreeNode {
 public:
  // No buffer: max_keys 4, key_size 0, address -1.
  BtreeNode();
  // entry_size: bytes per entry; order: greatest number of children. Orders
  // below 5 are taken as 5, so a node holds at least 4 keys.
  BtreeNode(long entry_size, long order);
  ~BtreeNode();
  BtreeNode(const BtreeNode&) = delete;

  // Takes every member and the buffer of node; node keeps no buffer.
  void Copy(BtreeNode& node);
  BtreeNode& operator=(BtreeNode& node);
  // Forgets the buffer without freeing it (and the entries it held).
  void Release();

  // Capacity (order - 1) for an order; what every node of a tree holds.
  static long MaxKeysForOrder(long order) { return (order < 5 ? 5 : order) - 1; }

  long SizeOfBtreeNode() const { return key_size * max_keys + 8; }
  int IsEmpty() const { return key_count <= 0; }
  long HighestKey() const { return static_cast<long>(key_count) - 1; }
  int IsFull() const { return key_count >= max_keys; }
  int HasFew() const { return key_count < max_keys / 2; }
  int HasMany() const { return key_count > max_keys / 2; }

  // The left child for a position below 0, else the branch of that entry.
  FAU GetBranch(long position) const;
  // Copies the entry at position into key (branch, then key bytes).
  void LoadKey(DatabaseKeyB& key, long position) const;

  // Locates key in the node. Returns 0 when the entry at *position equals
  // key; 1 when it is the greatest entry below key; -1 (position -1) when
  // key sorts before every entry or the node is empty. compare is scratch;
  // for results 0 and 1 it holds the entry at the position afterwards.
  int FindKeyLocation(const DatabaseKeyB& key, DatabaseKeyB& compare,
                      long& position) const;

  // Moves entries from position on up by one and stores key there.
  int InsertDatabaseKey(const DatabaseKeyB& key, long position);
  int AppendDatabaseKey(const DatabaseKeyB& key);
  int OverWriteDatabaseKey(const DatabaseKeyB& key, long position);
  // Removes the entry at position; the entries after it move down.
  int DeleteDatabaseKey(long position);
  // sibling receives entries split_position .. key_count-1; this node keeps
  // the ones before. The sibling's left_child is not touched.
  int SplitNode(BtreeNode& sibling, long split_position);
  // Appends all entries of node; left_child links are not touched.
  int MergeNode(const BtreeNode& node);

  unsigned char* EntryBuffer() { return entries; }
  const unsigned char* Entry(long position) const {
    return entries + position * key_size;
  }

  long max_keys;
  long key_size;
  FAU address;  // where the node was last read from; -1 when built in memory
  gxINT32 key_count;
  gxINT32 left_child;

 private:
  unsigned char* entries;
};

#endif  // ORDOVIS_BTREE_BTNODE_H_
