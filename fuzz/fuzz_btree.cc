// Fuzzes the B-tree index with an arbitrary index file, read through the
// system's key class (16 key bytes, order 29). The file is opened read-only
// for the walks in both directions (fresh-node and node forms) and for
// Find and PartialFind of names taken from the input; then a copy is opened
// read-write for Insert, Delete and their relatives and walked again.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "btree/gxbtree.h"
#include "fuzz/fuzz_support.h"
#include "records/icd10namekey.h"

namespace {

const long kOrder = 29;
const size_t kEntrySize = 20;
// Keys looked up again after a walk.
const size_t kKeysFound = 64;

// The file chooses the node size (order times entry size, up to 16 MB), and
// every node object of that tree allocates and clears it: trees with nodes
// above this size are only opened and searched once, or each input would
// take seconds.
const long kMaxFullyFuzzedNode = 64 * 1024;

// A walk yields distinct stored entries, so it cannot take more steps than
// the file holds entries; more steps mean a walk that never ends.
size_t MaxSteps(size_t file_size) { return file_size / kEntrySize + 2; }

std::vector<ICD10NameKey> WalkUp(gxBtree& tree, size_t file_size, bool node_form) {
  std::vector<ICD10NameKey> keys;
  ICD10NameKey key, compare;
  BtreeNode node(tree.KeySize(), tree.NodeOrder());
  int found = node_form ? tree.FindFirst(key, node, 0) : tree.FindFirst(key, 0);
  while (found) {
    if (keys.size() < kKeysFound) keys.push_back(key);
    if (keys.size() > MaxSteps(file_size)) fuzz::Fail("FindNext walk does not end");
    found = node_form ? tree.FindNext(key, compare, node, 0) : tree.FindNext(key, compare, 0);
  }
  return keys;
}

void WalkDown(gxBtree& tree, size_t file_size, bool node_form) {
  ICD10NameKey key, compare;
  BtreeNode node(tree.KeySize(), tree.NodeOrder());
  size_t steps = 0;
  int found = node_form ? tree.FindLast(key, node, 0) : tree.FindLast(key, 0);
  while (found) {
    if (++steps > MaxSteps(file_size)) fuzz::Fail("FindPrev walk does not end");
    found = node_form ? tree.FindPrev(key, compare, node, 0) : tree.FindPrev(key, compare, 0);
  }
}

void Search(gxBtree& tree, const std::vector<std::string>& names,
            const std::vector<ICD10NameKey>& stored) {
  ICD10NameKey compare;
  BtreeNode node(tree.KeySize(), tree.NodeOrder());
  for (const std::string& name : names) {
    ICD10NameKey key(name.c_str(), 0, 0);
    tree.Find(key, compare, 0);
    key.SetObjectName(name.c_str());
    tree.PartialFind(key, compare, 0);
    key.SetObjectName(name.c_str());
    tree.Find(key, compare, node, 0);
    key.SetObjectName(name.c_str());
    tree.PartialFind(key, compare, node, 0);
  }
  for (const ICD10NameKey& s : stored) {
    ICD10NameKey key = s;
    tree.Find(key, compare, 0);
    key = s;
    tree.FindNext(key, compare, 0);
    key = s;
    tree.FindPrev(key, compare, 0);
  }
}

void Inspect(gxBtree& tree, size_t file_size, const std::vector<std::string>& names) {
  tree.TestTree(0);
  tree.TotalNodeSize();
  if (tree.SizeOfBtreeNode() > kMaxFullyFuzzedNode) {
    ICD10NameKey key;
    tree.FindFirst(key, 0);
    tree.FindLast(key, 0);
    return;
  }
  std::vector<ICD10NameKey> stored = WalkUp(tree, file_size, false);
  WalkUp(tree, file_size, true);
  WalkDown(tree, file_size, false);
  WalkDown(tree, file_size, true);
  Search(tree, names, stored);
}

void Change(gxBtree& tree, size_t file_size, const std::vector<std::string>& names,
            uint8_t flags) {
  std::vector<ICD10NameKey> stored = WalkUp(tree, file_size, false);
  ICD10NameKey compare;
  for (size_t i = 0; i < names.size(); ++i) {
    ICD10NameKey key(names[i].c_str(), static_cast<int32_t>(i + 1), 1024);
    tree.Insert(key, compare, (flags >> i) & 1);
  }
  for (size_t i = 0; i < stored.size() && i < 8; ++i) {
    ICD10NameKey key = stored[i];
    switch ((flags + i) % 3) {
      case 0: tree.Delete(key, compare, 0); break;
      case 1: tree.FastDelete(key, compare, 0); break;
      default: tree.LazyDelete(key, compare, 0); break;
    }
  }
  if (!names.empty()) {
    ICD10NameKey key(names[0].c_str(), 0, 0);
    ICD10NameKey new_key(names[0].c_str(), 7, 1024);
    tree.ChangeOrAddKey(key, new_key, compare, 0);
    key.SetObjectName(names[0].c_str());
    tree.Delete(key, compare, 1);
  }
  tree.Flush(1);
  Inspect(tree, file_size, names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string original = fuzz::ScratchPath("index.ndx");
  static const std::string copy = fuzz::ScratchPath("index-copy.ndx");
  if (!fuzz::WriteFile(original, data, size)) fuzz::Fail("cannot write the input file");
  fuzz::TailParameters params(data, size);
  uint8_t flags = params.Byte();
  // Which tree of the file: most inputs hold one, a few several.
  FAU header_address = 52 + 28 * static_cast<FAU>(params.Byte() % 4);
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) names.push_back(params.Name());
  ICD10NameKey key_class;
  {
    gxBtree tree(key_class, kOrder);
    gxDatabaseError err = (flags & 0x80) ? tree.Open(original.c_str(), header_address, gxOpenReadOnly)
                                         : tree.Open(original.c_str(), gxOpenReadOnly);
    if (err == gxErrNone) Inspect(tree, size, names);
  }
  if (!fuzz::CopyFile(original, copy)) fuzz::Fail("cannot copy the input file");
  size_t copy_size = size;
  {
    gxBtree tree(key_class, kOrder);
    if (tree.Open(copy.c_str(), gxOpenReadWrite) != gxErrNone) return 0;
    if (tree.SizeOfBtreeNode() > kMaxFullyFuzzedNode) return 0;
    // The changes let the file grow; the walks' bound must follow it.
    copy_size = size + 64 * 1024;
    Change(tree, copy_size, names, flags);
    if (flags & 0x40) tree.ReConnect(2);
  }
  {
    gxBtree tree(key_class, kOrder);
    if (tree.Open(copy.c_str(), gxOpenReadOnly) == gxErrNone) Inspect(tree, copy_size, names);
  }
  return 0;
}
