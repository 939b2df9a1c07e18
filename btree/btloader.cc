#include "btree/btloader.h"

#include <new>
#include <utility>

BtreeLoader::BtreeLoader(gxBtreeHeader& header, BtreeNodeFile& nodes)
    : header(header), nodes(nodes) {}

std::unique_ptr<BtreeNode> BtreeLoader::NewNode() {
  std::unique_ptr<BtreeNode> node(new (std::nothrow)
                                      BtreeNode(header.key_size, header.order));
  if (node != nullptr && node->EntryBuffer() == nullptr) node.reset();
  return node;
}

// Reads the nodes Insert passes for a key above every other: from the root
// along the last branch of each node down to the leaf.
gxDatabaseError BtreeLoader::ReadPath() {
  FAU address = header.root;
  for (int depth = 1; address != 0; ++depth) {
    std::unique_ptr<BtreeNode> node = NewNode();
    if (node == nullptr) {
      path.clear();
      return nodes.Fail(gxErrMemory);
    }
    gxDatabaseError err = nodes.ReadLevel(*node, address, depth);
    if (err != gxErrNone) {
      path.clear();
      return err;
    }
    address = node->GetBranch(node->HighestKey());
    path.push_back(Held{std::move(node), false});
  }
  return gxErrNone;
}

// Whether key sorts after the last key of every node on the path: then
// Insert's descent follows the path and appends key to the leaf.
bool BtreeLoader::SortsLast(const DatabaseKeyB& key,
                            DatabaseKeyB& compare_key) const {
  for (const Held& held : path) {
    const BtreeNode& node = *held.node;
    if (node.key_count == 0) continue;
    node.LoadKey(compare_key, node.HighestKey());
    if (!(key > compare_key)) return false;
  }
  return true;
}

gxDatabaseError BtreeLoader::Add(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                                 BtreeEditor& editor) {
  if (path.empty() && header.root != 0) {
    gxDatabaseError err = ReadPath();
    if (err != gxErrNone) return err;
  }
  if (path.empty() || !SortsLast(key, compare_key)) {
    gxDatabaseError err = Finish();
    return err != gxErrNone ? err : editor.Insert(key, compare_key);
  }
  key.branch = 0;
  for (size_t level = path.size(); level-- > 0;) {
    Held& held = path[level];
    held.changed = true;
    if (!held.node->IsFull()) {
      held.node->AppendDatabaseKey(key);
      ++header.key_count;
      return gxErrNone;
    }
    gxDatabaseError err = Split(level, key, compare_key);
    if (err != gxErrNone) return Drop(err);
  }
  gxDatabaseError err = GrowRoot(key);
  if (err != gxErrNone) return Drop(err);
  ++header.key_count;
  return gxErrNone;
}

// The full node at level splits as Insert splits it for a key going to its
// end: it keeps the keys before the median and is written, full first and
// then with those keys, as Insert's writes leave it; a new sibling takes the
// keys after the median and key, and takes its place on the path. key
// becomes the median, with the sibling as its branch, for the level above.
gxDatabaseError BtreeLoader::Split(size_t level, DatabaseKeyB& key,
                                   DatabaseKeyB& compare_key) {
  BtreeNode& node = *path[level].node;
  std::unique_ptr<BtreeNode> sibling = NewNode();
  if (sibling == nullptr) return nodes.Fail(gxErrMemory);
  gxDatabaseError err = nodes.Alloc(sibling->address);
  if (err != gxErrNone) return err;
  ++header.node_count;
  err = nodes.Write(node, node.address);
  if (err != gxErrNone) return err;
  node.SplitNode(*sibling, (nodes.Capacity() + 1) / 2);
  sibling->LoadKey(compare_key, 0);
  sibling->DeleteDatabaseKey(0);
  sibling->AppendDatabaseKey(key);
  key.CopyFrom(compare_key);
  sibling->left_child = key.branch;
  key.branch = sibling->address;
  err = nodes.Write(node, node.address);
  if (err != gxErrNone) return err;
  path[level] = Held{std::move(sibling), true};
  return gxErrNone;
}

// A new root above the old one, holding key, as GrowNewRoot makes it.
gxDatabaseError BtreeLoader::GrowRoot(const DatabaseKeyB& key) {
  std::unique_ptr<BtreeNode> root = NewNode();
  if (root == nullptr) return nodes.Fail(gxErrMemory);
  gxDatabaseError err = nodes.Alloc(root->address);
  if (err != gxErrNone) return err;
  ++header.node_count;
  ++header.height;
  root->left_child = header.root;
  header.root = root->address;
  root->AppendDatabaseKey(key);
  path.insert(path.begin(), Held{std::move(root), true});
  return gxErrNone;
}

// After a failed split the held nodes are half changed: they are let go,
// so that the next key starts again from the file, as Insert would.
gxDatabaseError BtreeLoader::Drop(gxDatabaseError err) {
  path.clear();
  return err;
}

gxDatabaseError BtreeLoader::WriteHeld() {
  gxDatabaseError err = gxErrNone;
  for (const Held& held : path) {
    if (err == gxErrNone && held.changed) {
      err = nodes.Write(*held.node, held.node->address);
    }
  }
  path.clear();
  return err;
}
