#include "btree/btpacker.h"

#include <string.h>

#include <climits>
#include <cstdint>
#include <new>
#include <utility>

#include "btree/btnode.h"

BtreePacker::BtreePacker(gxBtreeHeader& header, BtreeNodeFile& nodes)
    : header_(header), nodes_(nodes) {}

bool BtreePacker::Take(const DatabaseKeyB& key, DatabaseKeyB& compare_key) {
  if (!on_) return false;
  const size_t entry = static_cast<size_t>(header_.key_size);
  if (count_ == 0) {
    if (!TreeIsEmpty()) return false;
  } else {
    compare_key.LoadEntry(&keys_[(count_ - 1) * entry]);
    if (!(key > compare_key)) return false;
  }
  if (!MakeRoom()) return false;
  unsigned char* image = &keys_[count_ * entry];
  key.StoreEntry(image);
  memset(image, 0, sizeof(gxINT32));  // no branch: the build sets them
  ++count_;
  ++header_.key_count;
  return true;
}

// The header is read from a file that is not trusted: the root it names is
// looked at too, so that no key it holds is written over.
bool BtreePacker::TreeIsEmpty() {
  if (header_.key_count != 0 || header_.height > 1) return false;
  if (header_.root == 0) return true;
  BtreeNode root(header_.key_size, header_.order);
  return root.EntryBuffer() != nullptr && nodes_.Read(root, header_.root) == gxErrNone &&
         root.key_count == 0 && root.left_child == 0;
}

bool BtreePacker::MakeRoom() {
  if (count_ < room_) return true;
  const size_t entry = static_cast<size_t>(header_.key_size);
  const size_t room = room_ == 0 ? 1024 : 2 * room_;
  std::unique_ptr<unsigned char[]> keys(new (std::nothrow) unsigned char[room * entry]);
  if (keys == nullptr) return false;
  if (count_ > 0) memcpy(keys.get(), keys_.get(), count_ * entry);
  keys_ = std::move(keys);
  room_ = room;
  return true;
}

gxDatabaseError BtreePacker::Pack() {
  int height = 1;
  while (Capacity(height) < static_cast<long>(count_)) ++height;
  const std::int32_t nodes_before = header_.node_count;
  // An empty tree's root leaf, the first node of a new file, becomes the
  // packed root.
  FAU root = header_.root;
  gxDatabaseError err = gxErrNone;
  if (root == 0) err = Allocate(&root);
  if (err == gxErrNone) err = Build(0, count_, height, root);
  if (err == gxErrNone) {
    header_.root = root;
    header_.height = height;
  } else {
    header_.key_count = static_cast<std::int32_t>(header_.key_count) -
                        static_cast<std::int32_t>(count_);
    header_.node_count = nodes_before;
  }
  keys_.reset();
  room_ = 0;
  count_ = 0;
  return err;
}

long BtreePacker::Capacity(int height) const {
  const long most = nodes_.Capacity();
  long keys = most;
  for (int h = 2; h <= height; ++h) {
    if (keys > (LONG_MAX - most) / (most + 1)) return LONG_MAX;
    keys = most + (most + 1) * keys;
  }
  return keys;
}

// A node's children are the fewest subtrees of the height below that hold
// its keys, with one key between each two; the keys are shared evenly, so
// that no child holds fewer than half the keys it could.
gxDatabaseError BtreePacker::Build(size_t first, size_t count, int height, FAU address) {
  BtreeNode node(header_.key_size, header_.order);
  if (node.EntryBuffer() == nullptr) return nodes_.Fail(gxErrMemory);
  const size_t entry = static_cast<size_t>(header_.key_size);
  if (height == 1) {
    memcpy(node.EntryBuffer(), &keys_[first * entry], count * entry);
    node.key_count = static_cast<gxINT32>(count);
    return nodes_.Write(node, address);
  }
  const size_t below = static_cast<size_t>(Capacity(height - 1));
  const size_t children = (count + 1 + below) / (below + 1);
  const size_t shared = count - (children - 1);
  size_t next = first;
  for (size_t i = 0; i < children; ++i) {
    const size_t keys = shared / children + (i < shared % children ? 1 : 0);
    FAU child = 0;
    gxDatabaseError err = Allocate(&child);
    if (err == gxErrNone) err = Build(next, keys, height - 1, child);
    if (err != gxErrNone) return err;
    next += keys;
    const gxINT32 branch = child;
    if (i == 0) {
      node.left_child = branch;
    } else {
      memcpy(node.EntryBuffer() + (i - 1) * entry, &branch, sizeof(branch));
    }
    if (i + 1 < children) {
      memcpy(node.EntryBuffer() + i * entry, &keys_[next * entry], entry);
      ++next;
    }
  }
  node.key_count = static_cast<gxINT32>(children - 1);
  return nodes_.Write(node, address);
}

gxDatabaseError BtreePacker::Allocate(FAU* address) {
  gxDatabaseError err = nodes_.Alloc(*address);
  if (err == gxErrNone) ++header_.node_count;
  return err;
}
