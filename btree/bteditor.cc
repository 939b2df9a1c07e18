#include "btree/bteditor.h"

BtreeEditor::BtreeEditor(gxBtreeHeader& header, BtreeNodeFile& nodes)
    : header(header), nodes(nodes) {}

// ---------------------------------------------------------------------------
// Insertion

gxDatabaseError BtreeEditor::Insert(DatabaseKeyB& key,
                                    DatabaseKeyB& compare_key) {
  BtreeNode node(header.key_size, header.order);
  BtreeNode sibling(header.key_size, header.order);
  if (node.EntryBuffer() == nullptr || sibling.EntryBuffer() == nullptr) {
    return nodes.Fail(gxErrMemory);
  }
  key.branch = 0;
  BtreeStack path;
  long position = -1;
  FAU address = header.root;
  for (int depth = 1; address != 0; ++depth) {
    gxDatabaseError err = nodes.ReadLevel(node, address, depth);
    if (err != gxErrNone) return err;
    if (path.Push(address) == nullptr) return nodes.Fail(gxErrMemory);
    if (node.FindKeyLocation(key, compare_key, position) == 0) {
      return nodes.Fail(gxErrDuplicateEntry);
    }
    address = node.GetBranch(position);
  }
  int split = 0;
  for (;;) {
    if (path.IsEmpty()) return nodes.Fail(gxErrInsert);
    address = path.Pop();
    gxDatabaseError err;
    if (split) {
      err = nodes.Read(node, address);
      if (err != gxErrNone) return err;
      node.FindKeyLocation(key, compare_key, position);
    }
    long insert_at = position + 1;
    if (!node.IsFull()) {
      node.InsertDatabaseKey(key, insert_at);
      err = nodes.Write(node, address);
      if (err != gxErrNone) return err;
      ++header.key_count;
      return gxErrNone;
    }
    // Full: the median moves up, the keys after it go to a new sibling.
    split = 1;
    err = nodes.Alloc(sibling.address);
    if (err != gxErrNone) return err;
    ++header.node_count;
    SplitFullNode(node, sibling, insert_at, key, compare_key);
    sibling.left_child = key.branch;
    key.branch = sibling.address;
    err = WriteBack({&sibling, &node});
    if (err != gxErrNone) return err;
    if (address == header.root) {
      err = GrowNewRoot(key);
      if (err != gxErrNone) return err;
      ++header.key_count;
      return gxErrNone;
    }
  }
}

// The capacity keys of node and key (to go in at insert_at) form a run of
// order keys; the one at index order / 2 ends up in key, the ones before it
// in node and the ones after it in sibling.
void BtreeEditor::SplitFullNode(BtreeNode& node, BtreeNode& sibling,
                                long insert_at, DatabaseKeyB& key,
                                DatabaseKeyB& compare_key) {
  long half = SplitOrder() / 2;
  // A new key below the median takes a place in the lower half, so the node
  // hands one entry more to the sibling.
  node.SplitNode(sibling, insert_at < half ? half - 1 : half);
  if (insert_at > half) {
    sibling.LoadKey(compare_key, 0);
    sibling.DeleteDatabaseKey(0);
    sibling.InsertDatabaseKey(key, insert_at - half - 1);
    key.CopyFrom(compare_key);
  } else if (insert_at < half) {
    node.InsertDatabaseKey(key, insert_at);
    sibling.LoadKey(compare_key, 0);
    key.CopyFrom(compare_key);
    sibling.DeleteDatabaseKey(0);
  }
}

gxDatabaseError BtreeEditor::GrowNewRoot(DatabaseKeyB& key) {
  BtreeNode root(header.key_size, header.order);
  if (root.EntryBuffer() == nullptr) return nodes.Fail(gxErrMemory);
  FAU address;
  gxDatabaseError err = nodes.Alloc(address);
  if (err != gxErrNone) return err;
  ++header.node_count;
  ++header.height;
  root.left_child = header.root;
  header.root = address;
  root.InsertDatabaseKey(key, 0);
  return nodes.Write(root, address);
}

// ---------------------------------------------------------------------------
// Deletion

// Descends from the root to the node that holds key and leaves it in node,
// the key's place in position and the node's level in depth. path, when
// given, receives the addresses of the nodes above it.
gxDatabaseError BtreeEditor::FindEntry(DatabaseKeyB& key,
                                       DatabaseKeyB& compare_key,
                                       BtreeNode& node, long& position,
                                       int& depth, BtreeStack* path) {
  key.branch = 0;
  FAU address = header.root;
  for (depth = 1;; ++depth) {
    if (address == 0) return nodes.Fail(gxErrEntryNotFound);
    gxDatabaseError err = nodes.ReadLevel(node, address, depth);
    if (err != gxErrNone) return err;
    if (node.FindKeyLocation(key, compare_key, position) == 0) {
      return gxErrNone;
    }
    if (path != nullptr && path->Push(address) == nullptr) {
      return nodes.Fail(gxErrMemory);
    }
    address = node.GetBranch(position);
  }
}

// Reads into leaf the leftmost leaf below start, which lies at level depth;
// the addresses of the nodes above the leaf, from start on, go on path.
gxDatabaseError BtreeEditor::DescendLeftmost(FAU start, int depth,
                                             BtreeNode& leaf,
                                             BtreeStack& path) {
  gxDatabaseError err = nodes.ReadLevel(leaf, start, depth);
  while (err == gxErrNone && leaf.left_child != 0) {
    if (path.Push(leaf.address) == nullptr) return nodes.Fail(gxErrMemory);
    err = nodes.ReadLevel(leaf, leaf.left_child, ++depth);
  }
  return err;
}

// Deletes the entry at position from node, together with its branch.
gxDatabaseError BtreeEditor::RemoveEntry(BtreeNode& node, long position) {
  node.DeleteDatabaseKey(position);
  gxDatabaseError err = nodes.Write(node, node.address);
  if (err != gxErrNone) return err;
  --header.key_count;
  return gxErrNone;
}

// The key at position in node, an inner node, gives way to its successor:
// the first entry of holder, the first node with keys on the leftmost path
// below the key's branch. The successor keeps that branch.
gxDatabaseError BtreeEditor::RaiseSuccessor(BtreeNode& node, long position,
                                            BtreeNode& holder,
                                            DatabaseKeyB& key) {
  FAU right = node.GetBranch(position);
  holder.LoadKey(key, 0);
  holder.DeleteDatabaseKey(0);
  key.branch = right;
  node.OverWriteDatabaseKey(key, position);
  gxDatabaseError err = WriteBack({&node, &holder});
  if (err != gxErrNone) return err;
  --header.key_count;
  return gxErrNone;
}

gxDatabaseError BtreeEditor::Delete(DatabaseKeyB& key,
                                    DatabaseKeyB& compare_key) {
  BtreeNode node(header.key_size, header.order);
  long position;
  int depth;
  // The path holds the ancestors of the node read last.
  BtreeStack path;
  gxDatabaseError err =
      FindEntry(key, compare_key, node, position, depth, &path);
  if (err != gxErrNone) return err;
  // The node that lost a key: node itself, or the leaf that gave up the
  // successor of a key in an inner node.
  BtreeNode leaf(header.key_size, header.order);
  BtreeNode* shrunk = &node;
  FAU right = node.GetBranch(position);
  if (right == 0) {
    err = RemoveEntry(node, position);
  } else {
    if (path.Push(node.address) == nullptr) return nodes.Fail(gxErrMemory);
    err = DescendLeftmost(right, depth + 1, leaf, path);
    if (err != gxErrNone) return err;
    if (leaf.key_count == 0) {
      // Only a tree thinned out by FastDelete has an empty leaf here; it has
      // no successor to give, so the key goes the way FastDelete takes.
      return FastDelete(key, compare_key);
    }
    err = RaiseSuccessor(node, position, leaf, key);
    shrunk = &leaf;
  }
  if (err == gxErrNone) {
    err = Repair(*shrunk, path.Pop(), path, key, compare_key);
  }
  return err != gxErrNone ? err : CollapseRoot();
}

gxDatabaseError BtreeEditor::FastDelete(DatabaseKeyB& key,
                                        DatabaseKeyB& compare_key) {
  BtreeNode node(header.key_size, header.order);
  long position;
  int depth;
  gxDatabaseError err =
      FindEntry(key, compare_key, node, position, depth, nullptr);
  if (err != gxErrNone) return err;
  FAU right = node.GetBranch(position);
  if (right != 0) {
    // Walk down to the leftmost leaf after the key; empty nodes met on the
    // way back up are freed, and the first node with keys gives the
    // successor.
    BtreeNode below(header.key_size, header.order);
    BtreeStack path;
    err = DescendLeftmost(right, depth + 1, below, path);
    while (err == gxErrNone && below.key_count == 0) {
      err = nodes.Free(below.address);
      if (err != gxErrNone) return err;
      --header.node_count;
      if (path.IsEmpty()) break;
      err = nodes.Read(below, path.Pop());
    }
    if (err != gxErrNone) return err;
    if (below.key_count > 0) {
      // The successor's branch led to the first child below it; that child
      // becomes the left one (in a leaf both are 0).
      below.left_child = below.GetBranch(0);
      return RaiseSuccessor(node, position, below, key);
    }
    // The whole subtree after the key was empty: the key goes with its link.
  }
  err = RemoveEntry(node, position);
  if (err != gxErrNone) return err;
  return node.address == header.root ? CollapseRoot(node) : gxErrNone;
}

// Fixes child, which just lost a key, and then each ancestor a merge left
// with too few keys. key lies in child's key range.
gxDatabaseError BtreeEditor::Repair(BtreeNode& child, FAU parent_address,
                                    BtreeStack& path, DatabaseKeyB& key,
                                    DatabaseKeyB& compare_key) {
  if (!child.HasFew() || child.address == header.root || parent_address == 0) {
    return gxErrNone;
  }
  BtreeNode parent(header.key_size, header.order);
  for (;;) {
    gxDatabaseError err = nodes.Read(parent, parent_address);
    if (err != gxErrNone) return err;
    long position;
    parent.FindKeyLocation(key, compare_key, position);
    err = InsertBalance(parent, position, compare_key);
    if (err != gxErrNone) return err;
    if (!parent.HasFew() || parent.address == header.root || path.IsEmpty()) {
      return gxErrNone;
    }
    parent_address = path.Pop();
  }
}

gxDatabaseError BtreeEditor::InsertBalance(BtreeNode& parent, long position,
                                           DatabaseKeyB& compare_key) {
  // A parent emptied by FastDelete has a single child and nothing to lend.
  if (parent.key_count <= 0) return gxErrNone;
  if (position < -1 || position > parent.HighestKey()) {
    return nodes.Fail(gxErrFileCorrupt);
  }
  BtreeNode sibling(header.key_size, header.order);
  gxDatabaseError err;
  if (position == -1) {
    err = nodes.Read(sibling, parent.GetBranch(0));
    if (err != gxErrNone) return err;
    return Rebalance(parent, 0, sibling.HasMany() ? kRotateLeft : kMerge,
                     compare_key);
  }
  err = nodes.Read(sibling, parent.GetBranch(position - 1));
  if (err != gxErrNone) return err;
  if (sibling.HasMany()) {
    return Rebalance(parent, position, kRotateRight, compare_key);
  }
  if (position == parent.HighestKey()) {
    return Rebalance(parent, position, kMerge, compare_key);
  }
  err = nodes.Read(sibling, parent.GetBranch(position + 1));
  if (err != gxErrNone) return err;
  if (sibling.HasMany()) {
    return Rebalance(parent, position + 1, kRotateLeft, compare_key);
  }
  return Rebalance(parent, position, kMerge, compare_key);
}

// The three repairs share their start: the children around parent's entry
// at position are read, and the separator goes down into one of them, with
// the right child's left link as its branch.
gxDatabaseError BtreeEditor::Rebalance(BtreeNode& parent, long position,
                                       Move move, DatabaseKeyB& compare_key) {
  if (position < 0 || position >= parent.key_count) {
    return nodes.Fail(gxErrFileCorrupt);
  }
  BtreeNode left(header.key_size, header.order);
  BtreeNode right(header.key_size, header.order);
  gxDatabaseError err = nodes.Read(right, parent.GetBranch(position));
  if (err == gxErrNone) err = nodes.Read(left, parent.GetBranch(position - 1));
  if (err != gxErrNone) return err;
  if (!CanMove(move, left, right)) return nodes.Fail(gxErrFileCorrupt);
  parent.LoadKey(compare_key, position);
  compare_key.branch = right.left_child;
  if (move == kRotateRight) {
    return RotateRight(parent, position, left, right, compare_key);
  }
  if (move == kRotateLeft) {
    return RotateLeft(parent, position, left, right, compare_key);
  }
  return JoinChildren(parent, position, left, right, compare_key);
}

// Whether the children hold what the move needs: a key to give and room for
// one, or room for the other child and the separator. Only the children of a
// damaged tree do not.
int BtreeEditor::CanMove(Move move, const BtreeNode& left,
                         const BtreeNode& right) {
  switch (move) {
    case kRotateRight:
      return left.key_count > 0 && !right.IsFull();
    case kRotateLeft:
      return right.key_count > 0 && !left.IsFull();
    case kMerge:
      break;
  }
  return left.key_count + 1 + right.key_count <= left.max_keys;
}

// The last key of the left child moves up in place of the separator, which
// goes in front of the right child's keys.
gxDatabaseError BtreeEditor::RotateRight(BtreeNode& parent, long position,
                                         BtreeNode& left, BtreeNode& right,
                                         DatabaseKeyB& separator) {
  right.InsertDatabaseKey(separator, 0);
  long last = left.HighestKey();
  right.left_child = left.GetBranch(last);
  RaiseToSeparator(left, last, parent, position, right.address, separator);
  return WriteBack({&parent, &right, &left});
}

// The first key of the right child moves up in place of the separator,
// which goes after the left child's keys.
gxDatabaseError BtreeEditor::RotateLeft(BtreeNode& parent, long position,
                                        BtreeNode& left, BtreeNode& right,
                                        DatabaseKeyB& separator) {
  left.AppendDatabaseKey(separator);
  right.left_child = right.GetBranch(0);
  RaiseToSeparator(right, 0, parent, position, right.address, separator);
  return WriteBack({&parent, &right, &left});
}

// The separator and then every key of the right child go after the left
// child's keys; the right child's block is freed.
gxDatabaseError BtreeEditor::JoinChildren(BtreeNode& parent, long position,
                                          BtreeNode& left, BtreeNode& right,
                                          DatabaseKeyB& separator) {
  left.AppendDatabaseKey(separator);
  parent.DeleteDatabaseKey(position);
  left.MergeNode(right);
  gxDatabaseError err = nodes.Free(right.address);
  if (err != gxErrNone) return err;
  --header.node_count;
  return WriteBack({&parent, &left});
}

// The entry at from_position of from replaces parent's separator at
// position and leaves from; as a separator its branch is the right child.
void BtreeEditor::RaiseToSeparator(BtreeNode& from, long from_position,
                                   BtreeNode& parent, long position, FAU right,
                                   DatabaseKeyB& compare_key) {
  from.LoadKey(compare_key, from_position);
  compare_key.branch = right;
  parent.OverWriteDatabaseKey(compare_key, position);
  from.DeleteDatabaseKey(from_position);
}

// Writes each node at its own address, in the order given, and stops at the
// first failure.
gxDatabaseError BtreeEditor::WriteBack(
    std::initializer_list<const BtreeNode*> changed) {
  for (const BtreeNode* node : changed) {
    gxDatabaseError err = nodes.Write(*node, node->address);
    if (err != gxErrNone) return err;
  }
  return gxErrNone;
}

gxDatabaseError BtreeEditor::CollapseRoot() {
  BtreeNode root(header.key_size, header.order);
  gxDatabaseError err = nodes.Read(root, header.root);
  if (err != gxErrNone) return err;
  return CollapseRoot(root);
}

gxDatabaseError BtreeEditor::CollapseRoot(BtreeNode& root_node) {
  if (root_node.key_count != 0 || header.height <= 1) return gxErrNone;
  if (root_node.left_child == 0) return nodes.Fail(gxErrFileCorrupt);
  FAU old_root = header.root;
  header.root = root_node.left_child;
  --header.node_count;
  --header.height;
  gxDatabaseError err = nodes.Free(old_root);
  if (err != gxErrNone) return err;
  // FastDelete can leave an empty node right below the old root as well.
  return header.height > 1 ? CollapseRoot() : gxErrNone;
}
