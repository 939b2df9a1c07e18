#include "btree/btnodefile.h"

#include <stdint.h>
#include <string.h>

BtreeNodeFile::BtreeNodeFile(const gxBtreeHeader& header, size_t cache_budget)
    : header(header), database(nullptr), first_node_address(0),
      known_end_of_file(0), cache_bytes(0), cache_budget(cache_budget),
      changes(1), reads(0), writes(0) {}

void BtreeNodeFile::Attach(gxDatabase* db) {
  database = db;
  if (database != nullptr) {
    // A damaged header may put the heap at the very end of the address
    // range; then no address is a node's.
    int64_t first = static_cast<int64_t>(database->GetHeapStart()) +
                    database->BlockHeaderSize();
    first_node_address = first > INT32_MAX ? INT32_MAX : static_cast<FAU>(first);
    known_end_of_file = database->GetEOF();
  }
  Invalidate();
}

void BtreeNodeFile::Invalidate() {
  cache.clear();
  cache_bytes = 0;
  ++changes;
}

int BtreeNodeFile::Reshape(BtreeNode& node) {
  BtreeNode fresh(header.key_size, header.order);
  if (fresh.EntryBuffer() == nullptr) return 0;
  node.Copy(fresh);
  return 1;
}

// Whether bytes bytes at address lie inside the heap. The end of the file is
// looked up again only when an address lies beyond the one known.
int BtreeNodeFile::AddressInFile(FAU address, long bytes) {
  if (address < first_node_address) return 0;
  int64_t end = static_cast<int64_t>(address) + bytes;
  if (end <= known_end_of_file) return 1;
  known_end_of_file = database->GetEOF();
  return end <= known_end_of_file;
}

gxDatabaseError BtreeNodeFile::Fail(gxDatabaseError err) {
  return database->SetDatabaseError(err);
}

// The database's error after a failed engine call, or fallback when the
// engine left none.
gxDatabaseError BtreeNodeFile::DatabaseFailure(gxDatabaseError fallback) {
  gxDatabaseError err = database->GetDatabaseError();
  return err != gxErrNone ? err : Fail(fallback);
}

gxDatabaseError BtreeNodeFile::Read(BtreeNode& node, FAU address) {
  ++reads;
  gxDatabaseError err = Shape(node) ? gxErrNone : Fail(gxErrMemory);
  node.address = address;
  node.key_count = 0;
  if (err != gxErrNone) return err;
  auto kept = cache.find(address);
  if (kept != cache.end()) {
    const std::vector<unsigned char>& image = kept->second;
    memcpy(&node.left_child, image.data() + 4, 4);
    memcpy(node.EntryBuffer(), image.data() + kHeadSize,
           image.size() - kHeadSize);
    memcpy(&node.key_count, image.data(), 4);
    return database->SetDatabaseError(gxErrNone);
  }
  if (!AddressInFile(address, kHeadSize)) return Fail(gxErrBadObjectAddress);
  gxINT32 head[2];
  err = database->Read(head, kHeadSize, address);
  if (err != gxErrNone) return err;
  int32_t count = head[0];
  if (count < 0 || count > node.max_keys) return Fail(gxErrFileCorrupt);
  if (count > 0) {
    long bytes = count * node.key_size;
    if (!AddressInFile(address + kHeadSize, bytes)) {
      return Fail(gxErrBadObjectAddress);
    }
    err = database->Read(node.EntryBuffer(), bytes, gxCurrAddress);
    if (err != gxErrNone) return err;
  }
  node.key_count = count;
  node.left_child = head[1];
  // Only inner nodes are kept on a read: every descent passes them, while a
  // walk reads each leaf once, and copying all leaves cost more than it saved.
  if (node.left_child != 0) Keep(address, node);
  return gxErrNone;
}

// A level below the tree's height means child links that form a cycle, or
// another damage: the descent ends there.
gxDatabaseError BtreeNodeFile::ReadLevel(BtreeNode& node, FAU address,
                                         int depth) {
  if (depth > header.height) {
    node.key_count = 0;
    return Fail(gxErrFileCorrupt);
  }
  return Read(node, address);
}

gxDatabaseError BtreeNodeFile::Write(const BtreeNode& node, FAU address) {
  ++writes;
  int32_t count = node.key_count;
  if (node.key_size != header.key_size || count < 0 ||
      count > node.max_keys) {
    return Fail(gxErrWrongObjectType);
  }
  if (address == gxCurrAddress) address = database->FilePosition();
  if (address < first_node_address) return Fail(gxErrBadObjectAddress);
  ++changes;
  gxINT32 head[2] = {node.key_count, node.left_child};
  gxDatabaseError err = database->Write(head, kHeadSize, address, 0, 0);
  if (err == gxErrNone && count > 0) {
    err = database->Write(node.Entry(0), count * node.key_size, gxCurrAddress,
                          0, 0);
  }
  if (err != gxErrNone) {
    Forget(address);
    return err;
  }
  Keep(address, node);
  return gxErrNone;
}

gxDatabaseError BtreeNodeFile::Alloc(FAU& address) {
  long bytes = NodeBytes();
  address = database->Alloc(bytes, gxReclaimFirstFit);
  if (address == 0) return DatabaseFailure(gxErrBlockAllocation);
  if (address + bytes > known_end_of_file) known_end_of_file = address + bytes;
  return gxErrNone;
}

gxDatabaseError BtreeNodeFile::Free(FAU address) {
  ++changes;
  Forget(address);
  if (database->Remove(address)) return gxErrNone;
  return DatabaseFailure(gxErrFileCorrupt);
}

void BtreeNodeFile::Keep(FAU address, const BtreeNode& node) {
  size_t used = static_cast<size_t>(kHeadSize) +
                static_cast<size_t>(node.key_count) * node.key_size;
  std::vector<unsigned char>& image = cache[address];
  cache_bytes += used;
  cache_bytes -= image.size();
  image.resize(used);
  memcpy(image.data(), &node.key_count, 4);
  memcpy(image.data() + 4, &node.left_child, 4);
  if (used > static_cast<size_t>(kHeadSize)) {
    memcpy(image.data() + kHeadSize, node.Entry(0), used - kHeadSize);
  }
  // Past the budget the kept images go, and nothing else: the tree has not
  // changed, and a search may be in the middle of using the node just read.
  if (cache_bytes > cache_budget) {
    cache.clear();
    cache_bytes = 0;
  }
}

void BtreeNodeFile::Forget(FAU address) {
  auto kept = cache.find(address);
  if (kept == cache.end()) return;
  cache_bytes -= kept->second.size();
  cache.erase(kept);
}
