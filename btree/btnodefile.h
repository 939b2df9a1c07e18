// BtreeNodeFile: the nodes of one tree in its index file.
//
// A node lies in one block of the file's heap: its key count, its left child
// and key_count entries. Only that used part is read or written. Node blocks
// are allocated first fit and freed with the file's Remove, so freed blocks
// are taken again before the file grows.
//
// The file is untrusted: before anything is read into a node, its address is
// checked against the heap (else gxErrBadObjectAddress, 5) and its stored key
// count against the node's capacity (else gxErrFileCorrupt, 16); a descent
// deeper than the tree's height, which only child links forming a cycle give,
// is gxErrFileCorrupt as well. Every failure is returned and also left as the
// database's error; a node whose read failed holds no keys.
//
// Written node images, and read images of inner nodes, are kept in memory up
// to a budget of bytes. Past it they are all dropped: later reads go to the
// file again, and no answer changes. Invalidate() drops them when the file
// may have changed behind this object, which must otherwise be the only
// writer of its tree. Changes() counts writes, freed nodes and
// invalidations, so that whoever keeps node contents between calls can tell
// when they may be stale; it starts at 1, so state taken at 0 is stale.
//
// The tree header given to the constructor (entry size, order, height) must
// outlive the object; the database is not owned.
// REQUIRES: a database is attached for Read, ReadLevel, Write, Alloc, Free
// and Fail.

#ifndef ORDOVIS_BTREE_BTNODEFILE_H_
#define ORDOVIS_BTREE_BTNODEFILE_H_

#include <stddef.h>

#include <unordered_map>
#include <vector>

#include "btree/btnode.h"
#include "btree/gxbtreeheader.h"
#include "engine/gxdbase.h"
#include "engine/gxderror.h"
#include "engine/gxdtypes.h"

class BtreeNodeFile {
 public:
  // A node starts with its key count and its left child.
  static const long kHeadSize = 8;

  BtreeNodeFile(const gxBtreeHeader& header, size_t cache_budget);
  BtreeNodeFile(const BtreeNodeFile&) = delete;
  BtreeNodeFile& operator=(const BtreeNodeFile&) = delete;

  // Works on db from now on (null: on none) and drops every kept image.
  void Attach(gxDatabase* db);
  // Drops every kept image.
  void Invalidate();

  // Keys a node of the tree holds at most, and the object size of its block.
  long Capacity() const { return BtreeNode::MaxKeysForOrder(header.order); }
  long NodeBytes() const { return header.key_size * Capacity() + kHeadSize; }
  // The lowest address a node can have.
  FAU FirstNodeAddress() const { return first_node_address; }

  // Gives node the tree's entry size and capacity; 0 without memory. Every
  // search asks, and the node nearly always has its shape already.
  int Shape(BtreeNode& node) {
    if (node.key_size == header.key_size && node.max_keys == Capacity() &&
        node.EntryBuffer() != nullptr) {
      return 1;
    }
    return Reshape(node);
  }

  // Reads the node at address into node, which takes the tree's shape;
  // node.address := address.
  gxDatabaseError Read(BtreeNode& node, FAU address);
  // Read for the depth-th level of a descent from the root (level 1).
  gxDatabaseError ReadLevel(BtreeNode& node, FAU address, int depth);
  // Writes node at address; gxCurrAddress means the file position, where
  // Alloc leaves it.
  gxDatabaseError Write(const BtreeNode& node, FAU address);
  // Allocates a block for a new node; its address goes to address.
  gxDatabaseError Alloc(FAU& address);
  // Frees the block of the node at address. A block not in use means a
  // damaged tree.
  gxDatabaseError Free(FAU address);

  // Leaves err as the database's error and returns it.
  gxDatabaseError Fail(gxDatabaseError err);

  unsigned long Changes() const { return changes; }
  int Reads() const { return reads; }
  int Writes() const { return writes; }
  void ResetStats() { reads = writes = 0; }

 private:
  int Reshape(BtreeNode& node);
  int AddressInFile(FAU address, long bytes);
  gxDatabaseError DatabaseFailure(gxDatabaseError fallback);
  void Keep(FAU address, const BtreeNode& node);
  void Forget(FAU address);

  const gxBtreeHeader& header;
  gxDatabase* database;
  // Lowest possible node address, and the file end known so far.
  FAU first_node_address;
  FAU known_end_of_file;
  // Used part of nodes read or written, by file address.
  std::unordered_map<FAU, std::vector<unsigned char>> cache;
  size_t cache_bytes;
  size_t cache_budget;
  unsigned long changes;
  int reads;
  int writes;
};

#endif  // ORDOVIS_BTREE_BTNODEFILE_H_
