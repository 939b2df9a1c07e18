// gxBtreeHeader: the 28 bytes that describe one tree in the static area of
// its index file, seven gxINT32 fields in this order. It is copied to and
// from the file byte for byte; gxBtree reads, checks and writes it.

#ifndef ORDOVIS_BTREE_GXBTREEHEADER_H_
#define ORDOVIS_BTREE_GXBTREEHEADER_H_

#include "engine/gxint32.h"

struct gxBtreeHeader {
  // Every field 0 except tree_count, which is 1.
  gxBtreeHeader();
  gxBtreeHeader(const gxBtreeHeader& header) = default;
  // Copies every field except key_count, which keeps its value.
  gxBtreeHeader& operator=(const gxBtreeHeader& header);

  gxINT32 order;       // greatest number of children of a node
  gxINT32 key_size;    // bytes per entry: the key class's SizeOfDatabaseKey()
  gxINT32 key_count;   // keys in the tree
  gxINT32 node_count;  // nodes in the tree
  gxINT32 height;      // node levels; 1 while the root is the only node
  gxINT32 root;        // file address of the root node
  gxINT32 tree_count;  // trees (headers) in the file
};

static_assert(sizeof(gxBtreeHeader) == 28, "a tree header is 28 bytes");

#endif  // ORDOVIS_BTREE_GXBTREEHEADER_H_
