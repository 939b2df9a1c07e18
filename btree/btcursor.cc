#include "btree/btcursor.h"

#include <string.h>

BtreeCursor::BtreeCursor(const gxBtreeHeader& header, BtreeNodeFile& nodes)
    : header(header), nodes(nodes), seen_changes(0),
      candidate_address(0), candidate_position(-1), leaf_parent_address(0),
      leaf_address(0), leaf_branch(0), leaf_parent_keys(0) {}

// The one place where the kept state goes: what a change of the tree can
// have made wrong. The remembered entry stays; it is only ever used after a
// check against the node it is asked about. Opening a file is a change as
// well, so the entry buffer takes the tree's entry size here.
void BtreeCursor::Reset() {
  search_node.key_count = 0;
  leaf_parent_address = 0;
  candidate.resize(header.key_size);
  seen_changes = nodes.Changes();
}

void BtreeCursor::Remember(const BtreeNode& node, long position) {
  memcpy(candidate.data(), node.Entry(position), candidate.size());
  candidate_address = node.address;
  candidate_position = position;
}

// Finds key in node. A walk asks for the entry it was given last, so that
// place is tried with one comparison before the binary search.
int BtreeCursor::LocateInNode(const DatabaseKeyB& key,
                              DatabaseKeyB& compare_key, const BtreeNode& node,
                              long& position) {
  if (node.key_count <= 0) return 0;
  if (IsDeliveredEntry(key, node)) {
    position = candidate_position;
    return 1;
  }
  return node.FindKeyLocation(key, compare_key, position) == 0;
}

// Whether the successor of key is the next entry of the leaf in node: key
// is still the entry delivered last, from that leaf, and another entry
// follows it. The key bytes are compared as they lie, which is cheaper than
// the key class's comparison.
int BtreeCursor::HoldsSuccessorInLeaf(const DatabaseKeyB& key,
                                      const BtreeNode& node) const {
  return node.left_child == 0 && candidate_position + 1 < node.key_count &&
         IsDeliveredEntry(key, node);
}

// Whether key is still the entry delivered last, from the node in node.
int BtreeCursor::IsDeliveredEntry(const DatabaseKeyB& key,
                                  const BtreeNode& node) const {
  return node.address == candidate_address && candidate_position >= 0 &&
         candidate_position < node.key_count &&
         memcmp(node.Entry(candidate_position) + 4, key.key_data,
                node.key_size - 4) == 0;
}

void BtreeCursor::NoteDescent(FAU parent, long parent_keys, long branch,
                              const BtreeNode& node) {
  if (node.left_child != 0 || parent == 0) return;
  leaf_parent_address = parent;
  leaf_parent_keys = parent_keys;
  leaf_branch = branch;
  leaf_address = node.address;
}

// The entry after the last key of a leaf is the one after the leaf's branch
// in its parent, when the parent has one. Returns 1 with the answer, 0 when
// this does not apply (the full search follows), -1 on a failure.
int BtreeCursor::StepToLeafParent(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                                  BtreeNode& node) {
  if (leaf_parent_address == 0 || node.left_child != 0 ||
      node.address != leaf_address ||
      candidate_position != node.key_count - 1 ||
      leaf_branch + 1 >= leaf_parent_keys || !IsDeliveredEntry(key, node)) {
    return 0;
  }
  FAU leaf = node.address;
  long next = leaf_branch + 1;
  if (nodes.Read(node, leaf_parent_address) != gxErrNone) return -1;
  // The note is dropped on every change; this only guards against a
  // damaged file answering differently.
  if (node.key_count != leaf_parent_keys ||
      node.GetBranch(leaf_branch) != leaf) {
    return 0;
  }
  Remember(node, next);
  return Deliver(key, compare_key, kNext) ? 1 : -1;
}

// Leaves in node the node that holds the remembered entry, so that the next
// FindNext or FindPrev with the same node starts from there: after the last
// key of a leaf that is an inner node above it, not the leaf.
int BtreeCursor::HoldCandidateNode(BtreeNode& node) {
  if (node.address == candidate_address) return 1;
  return nodes.Read(node, candidate_address) == gxErrNone;
}

int BtreeCursor::Find(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                      BtreeNode& node) {
  if (!Begin(node)) return 0;
  long position;
  if (node.key_count > 0 &&
      node.FindKeyLocation(key, compare_key, position) == 0) {
    node.LoadKey(key, position);
    return 1;
  }
  FAU address = header.root;
  for (int depth = 1; address != 0; ++depth) {
    if (nodes.ReadLevel(node, address, depth) != gxErrNone) return 0;
    if (node.FindKeyLocation(key, compare_key, position) == 0) {
      node.LoadKey(key, position);
      return 1;
    }
    address = node.GetBranch(position);
  }
  nodes.Fail(gxErrEntryNotFound);
  return 0;
}

int BtreeCursor::FollowEdge(BtreeNode& node, FAU start, int depth, int leftmost,
                            int have, FAU parent, long parent_keys,
                            long branch) {
  for (FAU address = start; address != 0; ++depth) {
    if (nodes.ReadLevel(node, address, depth) != gxErrNone) return -1;
    NoteDescent(parent, parent_keys, branch, node);
    long last = node.HighestKey();
    if (last >= 0) {
      Remember(node, leftmost ? 0 : last);
      have = 1;
    }
    parent = address;
    parent_keys = node.key_count;
    branch = leftmost ? -1 : last;
    address = node.GetBranch(branch);
  }
  return have;
}

int BtreeCursor::FindFirst(DatabaseKeyB& key, BtreeNode& node) {
  if (!Begin(node)) return 0;
  if (header.key_count == 0) return 0;
  int have = FollowEdge(node, header.root, 1, 1, 0, 0, 0, 0);
  if (have < 0) return 0;
  if (have == 0) {
    nodes.Fail(gxErrEntryNotFound);
    return 0;
  }
  key.LoadEntry(candidate.data());
  return 1;
}

int BtreeCursor::FindLast(DatabaseKeyB& key, BtreeNode& node) {
  if (!Begin(node)) return 0;
  if (header.key_count == 0) return 0;
  if (FollowEdge(node, header.root, 1, 0, 0, 0, 0, 0) <= 0) return 0;
  key.LoadEntry(candidate.data());
  return 1;
}

// One descent along the search path of key. The answer is the neighbouring
// entry met in the deepest node that has one: every node deeper on the path
// lies between that entry and the key. Nodes left sparse or empty by
// FastDelete are passed through.
int BtreeCursor::FindNeighbour(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                               BtreeNode& node, Direction direction) {
  int found = 0;
  int have = 0;
  FAU address = header.root;
  FAU parent = 0;
  long parent_keys = 0, branch = 0;
  for (int depth = 1; address != 0; ++depth) {
    if (nodes.ReadLevel(node, address, depth) != gxErrNone) return 0;
    NoteDescent(parent, parent_keys, branch, node);
    long position;
    if (found) {
      // Below the key's own entry every key lies on one side of it.
      position = direction == kPrev ? node.HighestKey() : -1;
    } else if (node.FindKeyLocation(key, compare_key, position) == 0) {
      if (direction == kNotBelow) {
        node.LoadKey(key, position);
        return 1;
      }
      found = 1;
      if (direction == kPrev) --position;
    }
    if (direction == kPrev) {
      if (position >= 0) {
        Remember(node, position);
        have = 1;
      }
    } else if (position + 1 < node.key_count) {
      Remember(node, position + 1);
      have = 1;
    }
    parent = address;
    parent_keys = node.key_count;
    branch = position;
    address = node.GetBranch(position);
  }
  if (direction != kNotBelow && !found) {
    nodes.Fail(gxErrEntryNotFound);
    return 0;
  }
  if (!have) {
    if (direction == kPrev) nodes.Fail(gxErrEntryNotFound);
    return 0;
  }
  if (!HoldCandidateNode(node)) return 0;
  return Deliver(key, compare_key, direction);
}

// Hands the remembered entry to the caller once it lies on the asked side of
// key. In a damaged tree it may not, and a walk must still come to an end.
int BtreeCursor::Deliver(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                         Direction direction) {
  compare_key.LoadEntry(candidate.data());
  int ok;
  if (direction == kPrev) {
    ok = key > compare_key;
  } else {
    ok = !(key > compare_key) &&
         (direction == kNotBelow || !(key == compare_key));
  }
  if (!ok) {
    nodes.Fail(gxErrFileCorrupt);
    return 0;
  }
  key.LoadEntry(candidate.data());
  return 1;
}

// Answers FindNext/FindPrev from the node a caller kept, reading only the
// subtree next to the key. Returns 1 with the answer, 0 when the answer lies
// outside the node (the full search follows), -1 on a failure.
int BtreeCursor::NeighbourInNode(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                                 BtreeNode& node, Direction direction) {
  long i;
  if (!LocateInNode(key, compare_key, node, i)) return 0;
  long neighbour = direction == kNext ? i + 1 : i - 1;
  int have = neighbour >= 0 && neighbour < node.key_count;
  if (have) Remember(node, neighbour);
  if (node.left_child != 0) {
    long branch = direction == kNext ? i : i - 1;
    FAU start = node.GetBranch(branch);
    have = FollowEdge(node, start, 2, direction == kNext, have, node.address,
                      node.key_count, branch);
    if (have < 0) return -1;
  }
  if (!have) return 0;
  if (!HoldCandidateNode(node)) return -1;
  return Deliver(key, compare_key, direction) ? 1 : -1;
}

// A walk's usual step, where HoldsSuccessorInLeaf() holds: the next entry of
// the leaf in node.
int BtreeCursor::StepInLeaf(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                            BtreeNode& node) {
  long next = candidate_position + 1;
  node.LoadKey(compare_key, next);
  // Unsorted entries in a damaged leaf must not send a walk round.
  if (!(compare_key > key)) {
    nodes.Fail(gxErrFileCorrupt);
    return 0;
  }
  Remember(node, next);
  key.CopyFrom(compare_key);
  return 1;
}

// FindNext where the successor is not the next entry of the leaf in node.
int BtreeCursor::FindNextBeyondLeaf(DatabaseKeyB& key,
                                    DatabaseKeyB& compare_key,
                                    BtreeNode& node) {
  int answer = StepToLeafParent(key, compare_key, node);
  if (answer == 0) answer = NeighbourInNode(key, compare_key, node, kNext);
  if (answer != 0) return answer > 0 ? 1 : 0;
  return FindNeighbour(key, compare_key, node, kNext);
}

int BtreeCursor::FindPrev(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                          BtreeNode& node) {
  if (!Begin(node)) return 0;
  int answer = NeighbourInNode(key, compare_key, node, kPrev);
  if (answer != 0) return answer > 0 ? 1 : 0;
  return FindNeighbour(key, compare_key, node, kPrev);
}

int BtreeCursor::PartialFind(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                             BtreeNode& node) {
  if (!Begin(node)) return 0;
  return FindNeighbour(key, compare_key, node, kNotBelow);
}
