/*
 * Keeps a node's entries as fixed-size records packed from the start of one buffer, so inserting
 * or deleting in the middle shifts the tail. FindKeyLocation supplies the position the other
 * methods work with: after a miss, GetBranch at that position gives the child to descend into, and
 * a new key belongs one place higher. Splits and merges copy runs of entries between two nodes.
 * Only memory changes here; writing nodes back is left to the caller.
 */
#include "btree/btnode.h"

#include <string.h>

#include <new>

BtreeNode::BtreeNode()
    : max_keys(4), key_size(0), address(-1), key_count(0), left_child(0),
      entries(nullptr) {}

BtreeNode::BtreeNode(long entry_size, long order)
    : max_keys(MaxKeysForOrder(order)), key_size(entry_size), address(-1),
      key_count(0), left_child(0), entries(nullptr) {
  if (key_size > 0) {
    entries = new (std::nothrow) unsigned char[max_keys * key_size]();
  }
  // Without a buffer the node can hold nothing; keep every bound honest.
  if (entries == nullptr) max_keys = 0;
}

BtreeNode::~BtreeNode() { delete[] entries; }

void BtreeNode::Copy(BtreeNode& node) {
  // Without this test a self-copy would free its own buffer and lose the entries.
  if (this == &node) return;
  max_keys = node.max_keys;
  key_size = node.key_size;
  address = node.address;
  key_count = node.key_count;
  left_child = node.left_child;
  delete[] entries;
  entries = node.entries;
  // The source must let go now, or both destructors would free the same buffer.
  node.Release();
}

BtreeNode& BtreeNode::operator=(BtreeNode& node) {
  if (this != &node) Copy(node);
  return *this;
}

void BtreeNode::Release() {
  entries = nullptr;
  max_keys = 0;
  key_count = 0;
}

FAU BtreeNode::GetBranch(long position) const {
  if (position < 0) return left_child;
  // Copied bytewise because an entry may start at an unaligned address.
  gxINT32 branch;
  memcpy(&branch, Entry(position), sizeof(branch));
  return branch;
}

void BtreeNode::LoadKey(DatabaseKeyB& key, long position) const {
  key.LoadEntry(Entry(position));
}

// Binary search for the first entry not below key, asking only whether key
// is greater, then once whether that entry equals key. It gives the answer
// of a scan from the highest entry down with about log2(n) + 1 comparisons;
// the caller's key is always the left operand.
int BtreeNode::FindKeyLocation(const DatabaseKeyB& key, DatabaseKeyB& compare,
                               long& position) const {
  // Entries before low are below key, entries from high on are not. With 10, 20, 30, 40 and key
  // 25, middle is 2, then 1, and low ends at 2; 30 differs, so the result is 1 at position 1.
  long low = 0;
  long high = key_count;
  long loaded = -1;
  while (low < high) {
    long middle = low + (high - low) / 2;
    compare.LoadEntry(Entry(middle));
    loaded = middle;
    if (key > compare) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < key_count) {
    if (loaded != low) compare.LoadEntry(Entry(low));
    loaded = low;
    if (key == compare) {
      position = low;
      return 0;
    }
  }
  position = low - 1;
  if (position < 0) return -1;
  if (loaded != position) compare.LoadEntry(Entry(position));
  return 1;
}

int BtreeNode::InsertDatabaseKey(const DatabaseKeyB& key, long position) {
  long count = key_count;
  if (entries == nullptr || position < 0 || position > count ||
      count >= max_keys) {
    return 0;
  }
  unsigned char* at = entries + position * key_size;
  // The tail moves before the key is stored, as the new entry overwrites its first slot; the
  // ranges overlap, hence memmove.
  memmove(at + key_size, at, (count - position) * key_size);
  key.StoreEntry(at);
  key_count = count + 1;
  return 1;
}

int BtreeNode::AppendDatabaseKey(const DatabaseKeyB& key) {
  return InsertDatabaseKey(key, key_count);
}

int BtreeNode::OverWriteDatabaseKey(const DatabaseKeyB& key, long position) {
  if (position < 0 || position >= key_count) return 0;
  key.StoreEntry(entries + position * key_size);
  return 1;
}

int BtreeNode::DeleteDatabaseKey(long position) {
  long count = key_count;
  if (position < 0 || position >= count) return 0;
  unsigned char* at = entries + position * key_size;
  memmove(at, at + key_size, (count - position - 1) * key_size);
  key_count = count - 1;
  return 1;
}

int BtreeNode::SplitNode(BtreeNode& sibling, long split_position) {
  long count = key_count;
  // Four entries split at 2 leave entries 0 and 1 here and move two, replacing whatever sibling
  // held.
  long moved = count - split_position;
  if (split_position < 0 || moved < 0 || moved > sibling.max_keys ||
      sibling.key_size != key_size || sibling.entries == nullptr) {
    return 0;
  }
  memcpy(sibling.entries, Entry(split_position), moved * key_size);
  sibling.key_count = moved;
  key_count = split_position;
  return 1;
}

int BtreeNode::MergeNode(const BtreeNode& node) {
  long count = key_count;
  long added = node.key_count;
  // An empty node merges successfully with nothing to copy; a negative count is refused.
  if (added <= 0) return added == 0;
  if (count + added > max_keys || node.key_size != key_size) return 0;
  memcpy(entries + count * key_size, node.entries, added * key_size);
  key_count = count + added;
  return 1;
}
