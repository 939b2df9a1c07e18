// DatabaseKeyB: the abstract key of every B-tree index.
//
// A concrete key class owns KeySize() key bytes and hands their address to
// this base; the base never owns or frees them. The tree copies those bytes
// into and out of its nodes without interpreting them and decides order only
// through operator> and operator==, always with the caller's key on the left
// and the compare key (a second object of the same class holding a stored
// entry) on the right.
//
// Entry image: wherever a key lies in a node it takes SizeOfDatabaseKey()
// bytes: the 4 bytes of `branch` (a gxINT32, least significant byte first)
// followed by the KeySize() key bytes as they lie in memory.

#ifndef ORDOVIS_BTREE_DBASEKEY_H_
#define ORDOVIS_BTREE_DBASEKEY_H_

#include <stddef.h>

#include "engine/gxint32.h"

class DatabaseKeyB {
 public:
  // key_data: address of the concrete key's KeySize() key bytes.
  explicit DatabaseKeyB(void* key_data);
  virtual ~DatabaseKeyB();

  virtual size_t KeySize() const = 0;
  virtual int operator==(const DatabaseKeyB& key) const = 0;
  virtual int operator>(const DatabaseKeyB& key) const = 0;

  // Size of one node entry for this key class: KeySize() + 4.
  size_t SizeOfDatabaseKey() const { return KeySize() + 4; }

  // Writes the entry image (branch, then the key bytes) to entry, which must
  // hold SizeOfDatabaseKey() bytes.
  void StoreEntry(unsigned char* entry) const;
  // Loads an entry image: 4 bytes into branch, then KeySize() key bytes.
  void LoadEntry(const unsigned char* entry);
  // Copies branch and key bytes of another key of the same class.
  void CopyFrom(const DatabaseKeyB& key);

  // Child link carried with the key while it travels as a node entry; 0 in a
  // leaf and for a key outside a tree. Only the tree reads and sets it.
  gxINT32 branch;
  void* key_data;
};

#endif  // ORDOVIS_BTREE_DBASEKEY_H_
