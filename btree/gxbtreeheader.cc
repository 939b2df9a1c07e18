/*
 * Sets up blank tree headers and assigns one to another.
 */
#include "btree/gxbtreeheader.h"

gxBtreeHeader::gxBtreeHeader()
    : order(0), key_size(0), key_count(0), node_count(0), height(0), root(0),
      tree_count(1) {}

gxBtreeHeader& gxBtreeHeader::operator=(const gxBtreeHeader& header) {
  if (this != &header) {
    order = header.order;
    key_size = header.key_size;
    // Unlike copy construction, assignment skips key_count here; a caller needing it must copy it
    // separately.
    node_count = header.node_count;
    height = header.height;
    root = header.root;
    tree_count = header.tree_count;
  }
  return *this;
}
