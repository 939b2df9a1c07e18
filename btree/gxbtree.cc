#include "btree/gxbtree.h"

#include <stdint.h>
#include <string.h>

#include <new>

namespace {

// A node starts with its key count and its left child.
const long kNodeHeadSize = 8;

void EncodeHeader(const gxBtreeHeader& header, unsigned char* bytes) {
  const gxINT32* fields[] = {&header.order,      &header.key_size,
                             &header.key_count,  &header.node_count,
                             &header.height,     &header.root,
                             &header.tree_count};
  for (int i = 0; i < 7; ++i) memcpy(bytes + 4 * i, fields[i], 4);
}

void DecodeHeader(const unsigned char* bytes, gxBtreeHeader& header) {
  gxINT32* fields[] = {&header.order,      &header.key_size,
                       &header.key_count,  &header.node_count,
                       &header.height,     &header.root,
                       &header.tree_count};
  for (int i = 0; i < 7; ++i) memcpy(fields[i], bytes + 4 * i, 4);
}

}  // namespace

gxBtreeHeader::gxBtreeHeader()
    : order(0), key_size(0), key_count(0), node_count(0), height(0), root(0),
      tree_count(1) {}

gxBtreeHeader& gxBtreeHeader::operator=(const gxBtreeHeader& header) {
  if (this != &header) {
    order = header.order;
    key_size = header.key_size;
    node_count = header.node_count;
    height = header.height;
    root = header.root;
    tree_count = header.tree_count;
  }
  return *this;
}

gxBtree::gxBtree(DatabaseKeyB& key, long order, size_t cache_budget)
    : database(nullptr), header_address(0), node_writes(0), node_reads(0),
      header_writes(0), header_reads(0),
      // Node capacity treats orders below 5 as 5, so that is what is stored.
      class_order(order < 5 ? 5 : (order > INT32_MAX ? INT32_MAX : order)),
      class_key_size(static_cast<long>(key.SizeOfDatabaseKey())),
      header_error(gxErrNoDatabaseOpen), closed_error(gxErrNone),
      first_node_address(0), known_end_of_file(0), node_cache_bytes(0),
      node_cache_budget(cache_budget), candidate_address(0),
      candidate_position(-1), leaf_parent_address(0),
      leaf_address(0), leaf_branch(0), leaf_parent_keys(0) {
  memset(header_on_disk, 0, sizeof(header_on_disk));
  header.order = static_cast<int32_t>(class_order);
  header.key_size = static_cast<int32_t>(class_key_size);
}

gxBtree::~gxBtree() {
  if (Close() != gxErrNone) {
    // The header could not be written; still release the file.
    delete database;
  }
}

// ---------------------------------------------------------------------------
// Errors and checks

gxDatabaseError gxBtree::Fail(gxDatabaseError err) {
  if (database != nullptr) {
    database->SetDatabaseError(err);
  } else {
    closed_error = err;
  }
  return err;
}

// The database's error after a failed engine call, or fallback when the
// engine left none.
gxDatabaseError gxBtree::DatabaseFailure(gxDatabaseError fallback) {
  gxDatabaseError err = GetDatabaseError();
  return err != gxErrNone ? err : Fail(fallback);
}

gxDatabaseError gxBtree::GetDatabaseError() const {
  return database != nullptr ? database->GetDatabaseError() : closed_error;
}

gxDatabaseError gxBtree::SetDatabaseError(gxDatabaseError err) {
  return Fail(err);
}

const char* gxBtree::DatabaseExceptionMessage() const {
  return gxDatabaseExceptionMessage(GetDatabaseError());
}

gxDatabaseError gxBtree::CheckReady() {
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  if (header_error != gxErrNone) return Fail(header_error);
  return gxErrNone;
}

gxDatabaseError gxBtree::CheckKey(const DatabaseKeyB& key) {
  if (static_cast<long>(key.SizeOfDatabaseKey()) != header.key_size) {
    return Fail(gxErrWrongObjectType);
  }
  return gxErrNone;
}

gxDatabaseError gxBtree::CheckKeys(const DatabaseKeyB& key,
                                   const DatabaseKeyB& compare_key) {
  gxDatabaseError err = CheckReady();
  if (err == gxErrNone) err = CheckKey(key);
  if (err == gxErrNone) err = CheckKey(compare_key);
  return err;
}

gxDatabaseError gxBtree::ValidateShape(long order, long key_size) const {
  if (key_size != class_key_size) return gxErrWrongObjectType;
  int64_t node_bytes =
      static_cast<int64_t>(BtreeNode::MaxKeysForOrder(order)) * key_size +
      kNodeHeadSize;
  if (node_bytes > kMaxNodeBytes) return gxErrFileCorrupt;
  return gxErrNone;
}

gxDatabaseError gxBtree::ValidateHeader(const gxBtreeHeader& candidate) const {
  gxDatabaseError err = ValidateShape(candidate.order, candidate.key_size);
  if (err != gxErrNone) return err;
  if (candidate.height < 1 || candidate.height > kMaxHeight) {
    return gxErrFileCorrupt;
  }
  return gxErrNone;
}

long gxBtree::SizeOfBtreeNode() const {
  return header.key_size * Capacity() + kNodeHeadSize;
}

long gxBtree::TotalNodeSize() {
  if (database == nullptr) return SizeOfBtreeNode();
  char letter = database->GetRevLetter();
  long checksum = (letter == 0 || letter == ' ') ? 0 : 4;
  return SizeOfBtreeNode() + database->BlockHeaderSize() + checksum;
}

void gxBtree::ResetStats() {
  node_writes = node_reads = header_writes = header_reads = 0;
}

int gxBtree::ReshapeNode(BtreeNode& node) {
  BtreeNode fresh(header.key_size, header.order);
  if (fresh.EntryBuffer() == nullptr) return 0;
  node.Copy(fresh);
  return 1;
}

void gxBtree::NoteFileBounds() {
  first_node_address = database->GetHeapStart() + database->BlockHeaderSize();
  known_end_of_file = database->GetEOF();
}

// Whether bytes bytes at address lie inside the heap. The end of the file is
// looked up again only when an address lies beyond the one known.
int gxBtree::AddressInFile(FAU address, long bytes) {
  if (address < first_node_address) return 0;
  int64_t end = static_cast<int64_t>(address) + bytes;
  if (end <= known_end_of_file) return 1;
  known_end_of_file = database->GetEOF();
  return end <= known_end_of_file;
}

// ---------------------------------------------------------------------------
// Files and headers

gxDatabaseError gxBtree::OpenDatabase(const char* fname,
                                      gxDatabaseAccessMode mode) {
  gxDatabaseError err = Close();
  if (err != gxErrNone) return err;
  ForgetAllNodes();
  database = new (std::nothrow) gxDatabase;
  if (database == nullptr) return Fail(gxErrMemory);
  header_error = gxErrNoDatabaseOpen;
  err = database->Open(fname, mode);
  if (err != gxErrNone) return err;
  NoteFileBounds();
  return gxErrNone;
}

gxDatabaseError gxBtree::Open(const char* fname, gxDatabaseAccessMode mode) {
  gxDatabaseError err = OpenDatabase(fname, mode);
  if (err != gxErrNone) return err;
  return InitBtree(0, database->FileHeaderSize(), 1, 0);
}

gxDatabaseError gxBtree::Open(const char* fname, FAU header_address,
                              gxDatabaseAccessMode mode) {
  gxDatabaseError err = OpenDatabase(fname, mode);
  if (err != gxErrNone) return err;
  return InitBtree(0, header_address, 1, 0);
}

gxDatabaseError gxBtree::Create(const char* fname, int num_trees,
                                char rev_letter) {
  gxDatabaseError err = Close();
  if (err != gxErrNone) return err;
  ForgetAllNodes();
  database = new (std::nothrow) gxDatabase;
  if (database == nullptr) return Fail(gxErrMemory);
  header_error = gxErrNoDatabaseOpen;
  if (num_trees < 1) num_trees = 1;
  // The static area must stay addressable by a 32-bit file address.
  if (num_trees > (INT32_MAX - 1024) / kHeaderSize) {
    return Fail(gxErrFileCreate);
  }
  err = database->Create(fname, num_trees * kHeaderSize, rev_letter);
  if (err != gxErrNone) return err;
  NoteFileBounds();
  header = gxBtreeHeader();
  header.order = static_cast<int32_t>(class_order);
  header.key_size = static_cast<int32_t>(class_key_size);
  FAU first_header = database->FileHeaderSize();
  for (int t = 0; t < num_trees; ++t) {
    err = InitBtree(1, first_header + kHeaderSize * t, num_trees, 0);
    if (err != gxErrNone) return err;
  }
  database->Flush();
  if (num_trees == 1) return database->GetDatabaseError();
  return InitBtree(0, first_header, num_trees, 0);
}

gxDatabaseError gxBtree::Create(const char* fname, char rev_letter,
                                int num_trees) {
  return Create(fname, num_trees, rev_letter);
}

gxDatabaseError gxBtree::InitBtree(gxDatabase* db, int create,
                                   FAU header_address, int num_trees,
                                   int flush) {
  if (db != database) {
    gxDatabaseError err = Close();
    if (err != gxErrNone) return err;
    database = db;
    header_error = gxErrNoDatabaseOpen;
    ForgetAllNodes();
    if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
    NoteFileBounds();
  }
  return InitBtree(create, header_address, num_trees, flush);
}

gxDatabaseError gxBtree::InitBtree(int create, FAU header_address,
                                   int num_trees, int flush) {
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  this->header_address = header_address;
  if (!create) {
    gxDatabaseError err = ReadBtreeHeader();
    if (err != gxErrNone) return err;
    if (database->GetVersion() == 4000) header.tree_count = 1;
    return gxErrNone;
  }
  gxDatabaseError err = ValidateShape(header.order, header.key_size);
  if (err != gxErrNone) {
    header_error = err;
    return Fail(err);
  }
  BtreeNode root(header.key_size, header.order);
  if (root.EntryBuffer() == nullptr) return Fail(gxErrMemory);
  FAU address = AllocNode();
  if (address == 0) return DatabaseFailure(gxErrBlockAllocation);
  header.root = address;
  header.height = 1;
  header.key_count = 0;
  header.node_count = 1;
  header.tree_count = num_trees < 1 ? 1 : num_trees;
  header_error = gxErrNone;
  err = WriteBtreeHeader();
  if (err != gxErrNone) return err;
  err = WriteNode(root, address);
  if (err != gxErrNone) return err;
  if (flush) Flush(0);
  return gxErrNone;
}

gxDatabaseError gxBtree::Close() {
  if (database == nullptr) return gxErrNone;
  if (header_error == gxErrNone) {
    gxDatabaseError err = WriteBtreeHeader();
    if (err != gxErrNone) return err;
  }
  delete database;
  database = nullptr;
  header_error = gxErrNoDatabaseOpen;
  closed_error = gxErrNone;
  ForgetAllNodes();
  return gxErrNone;
}

gxDatabaseError gxBtree::Flush(int write_header) {
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  // A header that failed its checks is never written back.
  if (write_header && header_error == gxErrNone) {
    gxDatabaseError err = WriteBtreeHeader();
    if (err != gxErrNone) return err;
  }
  return database->Flush();
}

gxDatabaseError gxBtree::WriteBtreeHeader() {
  ++header_writes;
  gxDatabaseError err = CheckReady();
  if (err != gxErrNone) return err;
  if (!database->ReadyForWriting()) return gxErrNone;
  unsigned char bytes[kHeaderSize];
  EncodeHeader(header, bytes);
  err = database->Write(bytes, kHeaderSize, header_address, 0, 0);
  if (err == gxErrNone) memcpy(header_on_disk, bytes, kHeaderSize);
  return err;
}

gxDatabaseError gxBtree::ReadBtreeHeader() {
  ++header_reads;
  // A header read anew may describe nodes changed behind this object.
  ForgetAllNodes();
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  unsigned char bytes[kHeaderSize];
  gxDatabaseError err = database->ReadFresh(bytes, kHeaderSize, header_address);
  if (err == gxErrNone) {
    gxBtreeHeader candidate;
    DecodeHeader(bytes, candidate);
    err = ValidateHeader(candidate);
    if (err == gxErrNone) {
      DecodeHeader(bytes, header);
      memcpy(header_on_disk, bytes, kHeaderSize);
    }
  }
  header_error = err;
  return err != gxErrNone ? Fail(err) : gxErrNone;
}

gxDatabaseError gxBtree::WriteBtreeHeader(const gxBtreeHeader& new_header,
                                          FAU address) {
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  ForgetAllNodes();
  header_address = address;
  header = new_header;
  header_error = ValidateHeader(header);
  if (header_error != gxErrNone) return Fail(header_error);
  return WriteBtreeHeader();
}

gxDatabaseError gxBtree::ReadBtreeHeader(gxBtreeHeader& out, FAU address) {
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  unsigned char bytes[kHeaderSize];
  gxDatabaseError err = database->Read(bytes, kHeaderSize, address);
  if (err == gxErrNone) DecodeHeader(bytes, out);
  return err;
}

gxDatabaseError gxBtree::ReInit(FAU address, int flush) {
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  if (flush) Flush(1);
  header_address = address;
  return ReadBtreeHeader();
}

gxDatabaseError gxBtree::ReInit(int flush) {
  return ReInit(header_address, flush);
}

gxDatabaseError gxBtree::ReConnect(int tree_number) {
  gxDatabaseError err = Flush(1);
  if (err != gxErrNone) return err;
  header_address = database->FileHeaderSize();
  if (tree_number > 1) header_address += kHeaderSize * (tree_number - 1);
  return ReadBtreeHeader();
}

int gxBtree::TestTree(FAU address, int reread) {
  header_address = address;
  if (database == nullptr) return gxErrCacheBucket;
  // Another writer's header must be seen, not bytes the stream still holds.
  unsigned char bytes[kHeaderSize];
  if (database->ReadFresh(bytes, kHeaderSize, address) != gxErrNone) {
    return gxErrCacheBucket;
  }
  gxBtreeHeader disk;
  DecodeHeader(bytes, disk);
  const gxINT32* mine[] = {&header.order,      &header.key_size,
                           &header.key_count,  &header.node_count,
                           &header.height,     &header.root,
                           &header.tree_count};
  const gxINT32* theirs[] = {&disk.order,      &disk.key_size,
                             &disk.key_count,  &disk.node_count,
                             &disk.height,     &disk.root,
                             &disk.tree_count};
  int result = 0;
  for (int i = 0; i < 7; ++i) {
    if (*mine[i] != *theirs[i]) result = i + 1;
  }
  if (result > 0 && reread &&
      memcmp(bytes, header_on_disk, kHeaderSize) != 0) {
    ReInit(0);
  }
  return result;
}

int gxBtree::TestTree(int reread) { return TestTree(header_address, reread); }

// ---------------------------------------------------------------------------
// Nodes

gxDatabaseError gxBtree::ReadNode(BtreeNode& node, FAU address) {
  ++node_reads;
  gxDatabaseError err = CheckReady();
  if (err == gxErrNone && !ShapeNode(node)) err = Fail(gxErrMemory);
  node.address = address;
  node.key_count = 0;
  if (err != gxErrNone) return err;
  auto kept = node_cache.find(address);
  if (kept != node_cache.end()) {
    const std::vector<unsigned char>& image = kept->second;
    memcpy(&node.left_child, image.data() + 4, 4);
    memcpy(node.EntryBuffer(), image.data() + kNodeHeadSize,
           image.size() - kNodeHeadSize);
    memcpy(&node.key_count, image.data(), 4);
    return database->SetDatabaseError(gxErrNone);
  }
  if (!AddressInFile(address, kNodeHeadSize)) {
    return Fail(gxErrBadObjectAddress);
  }
  gxINT32 head[2];
  err = database->Read(head, kNodeHeadSize, address);
  if (err != gxErrNone) return err;
  int32_t count = head[0];
  if (count < 0 || count > node.max_keys) return Fail(gxErrFileCorrupt);
  if (count > 0) {
    long bytes = count * node.key_size;
    if (!AddressInFile(address + kNodeHeadSize, bytes)) {
      return Fail(gxErrBadObjectAddress);
    }
    err = database->Read(node.EntryBuffer(), bytes, gxCurrAddress);
    if (err != gxErrNone) return err;
  }
  node.key_count = count;
  node.left_child = head[1];
  // Only inner nodes are kept on a read: every descent passes them, while a
  // walk reads each leaf once, and copying all leaves cost more than it saved.
  if (node.left_child != 0) KeepNode(address, node);
  return gxErrNone;
}

gxDatabaseError gxBtree::WriteNode(const BtreeNode& node, FAU address) {
  ++node_writes;
  gxDatabaseError err = CheckReady();
  if (err != gxErrNone) return err;
  int32_t count = node.key_count;
  if (node.key_size != header.key_size || count < 0 ||
      count > node.max_keys) {
    return Fail(gxErrWrongObjectType);
  }
  if (address == gxCurrAddress) address = database->FilePosition();
  if (address < first_node_address) return Fail(gxErrBadObjectAddress);
  gxINT32 head[2] = {node.key_count, node.left_child};
  err = database->Write(head, kNodeHeadSize, address, 0, 0);
  if (err == gxErrNone && count > 0) {
    err = database->Write(node.Entry(0), count * node.key_size, gxCurrAddress,
                          0, 0);
  }
  if (err != gxErrNone) {
    ForgetNode(address);
    return err;
  }
  KeepNode(address, node);
  if (&node != &search_node) search_node.key_count = 0;
  leaf_parent_address = 0;
  return gxErrNone;
}

void gxBtree::KeepNode(FAU address, const BtreeNode& node) {
  size_t used = static_cast<size_t>(kNodeHeadSize) +
                static_cast<size_t>(node.key_count) * node.key_size;
  std::vector<unsigned char>& image = node_cache[address];
  node_cache_bytes += used;
  node_cache_bytes -= image.size();
  image.resize(used);
  memcpy(image.data(), &node.key_count, 4);
  memcpy(image.data() + 4, &node.left_child, 4);
  if (used > static_cast<size_t>(kNodeHeadSize)) {
    memcpy(image.data() + kNodeHeadSize, node.Entry(0), used - kNodeHeadSize);
  }
  // Past the budget the kept images go, but nothing else: the tree has not
  // changed, and a search may be in the middle of using the node just read.
  if (node_cache_bytes > node_cache_budget) {
    node_cache.clear();
    node_cache_bytes = 0;
  }
}

void gxBtree::ForgetNode(FAU address) {
  search_node.key_count = 0;
  leaf_parent_address = 0;
  auto kept = node_cache.find(address);
  if (kept == node_cache.end()) return;
  node_cache_bytes -= kept->second.size();
  node_cache.erase(kept);
}

void gxBtree::ForgetAllNodes() {
  search_node.key_count = 0;
  leaf_parent_address = 0;
  node_cache.clear();
  node_cache_bytes = 0;
}

gxDatabaseError gxBtree::ReadLevel(BtreeNode& node, FAU address, int depth) {
  if (depth > header.height) {
    node.key_count = 0;
    return Fail(gxErrFileCorrupt);
  }
  return ReadNode(node, address);
}

FAU gxBtree::AllocNode() {
  long bytes = SizeOfBtreeNode();
  FAU address = database->Alloc(bytes, gxReclaimFirstFit);
  if (address != 0 && address + bytes > known_end_of_file) {
    known_end_of_file = address + bytes;
  }
  return address;
}

gxDatabaseError gxBtree::RemoveNode(FAU address) {
  ForgetNode(address);
  if (database->Remove(address)) return gxErrNone;
  // A node block that is not in use means the tree is damaged.
  return DatabaseFailure(gxErrFileCorrupt);
}

// ---------------------------------------------------------------------------
// Searches

int gxBtree::BeginSearch(const DatabaseKeyB& key,
                         const DatabaseKeyB* compare_key, BtreeNode& node,
                         int test_tree) {
  if (CheckReady() != gxErrNone) return 0;
  if (test_tree) TestTree(1);
  gxDatabaseError err = CheckReady();
  if (err == gxErrNone) err = CheckKey(key);
  if (err == gxErrNone && compare_key != nullptr) err = CheckKey(*compare_key);
  if (err != gxErrNone) return 0;
  if (!ShapeNode(node)) {
    Fail(gxErrMemory);
    return 0;
  }
  candidate.resize(header.key_size);
  return 1;
}

void gxBtree::Remember(const BtreeNode& node, long position) {
  memcpy(candidate.data(), node.Entry(position), candidate.size());
  candidate_address = node.address;
  candidate_position = position;
}

// Finds key in node. A walk asks for the entry it was given last, so that
// place is tried with one comparison before the binary search.
int gxBtree::LocateInNode(const DatabaseKeyB& key, DatabaseKeyB& compare_key,
                          const BtreeNode& node, long& position) {
  if (node.key_count <= 0) return 0;
  if (IsDeliveredEntry(key, node)) {
    position = candidate_position;
    return 1;
  }
  return node.FindKeyLocation(key, compare_key, position) == 0;
}

// A walk's usual step: key is still the entry delivered last, from the leaf
// in node, and the next entry of that leaf follows it. The key bytes are
// compared as they lie, which is cheaper than the key class's comparison.
int gxBtree::HoldsSuccessorInLeaf(const DatabaseKeyB& key,
                                  const BtreeNode& node) const {
  return node.left_child == 0 && candidate_position + 1 < node.key_count &&
         IsDeliveredEntry(key, node);
}

// Whether key is still the entry delivered last, from the node in node.
int gxBtree::IsDeliveredEntry(const DatabaseKeyB& key,
                              const BtreeNode& node) const {
  return node.address == candidate_address && candidate_position >= 0 &&
         candidate_position < node.key_count &&
         memcmp(node.Entry(candidate_position) + 4, key.key_data,
                node.key_size - 4) == 0;
}

void gxBtree::NoteDescent(FAU parent, long parent_keys, long branch,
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
int gxBtree::StepToLeafParent(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                              BtreeNode& node) {
  if (leaf_parent_address == 0 || node.left_child != 0 ||
      node.address != leaf_address || candidate_position != node.key_count - 1 ||
      leaf_branch + 1 >= leaf_parent_keys || !IsDeliveredEntry(key, node)) {
    return 0;
  }
  FAU leaf = node.address;
  long next = leaf_branch + 1;
  if (ReadNode(node, leaf_parent_address) != gxErrNone) return -1;
  // The note is dropped on every change; this only guards against a
  // damaged file answering differently.
  if (node.key_count != leaf_parent_keys || node.GetBranch(leaf_branch) != leaf) {
    return 0;
  }
  Remember(node, next);
  return Deliver(key, compare_key, kNext) ? 1 : -1;
}

// Leaves in node the node that holds the remembered entry, so that the next
// FindNext or FindPrev with the same node starts from there: after the last
// key of a leaf that is an inner node above it, not the leaf.
int gxBtree::HoldCandidateNode(BtreeNode& node) {
  if (node.address == candidate_address) return 1;
  return ReadNode(node, candidate_address) == gxErrNone;
}

int gxBtree::Find(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                  int test_tree) {
  return Find(key, compare_key, search_node, test_tree);
}

int gxBtree::Find(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                  BtreeNode& node, int test_tree) {
  if (!BeginSearch(key, &compare_key, node, test_tree)) return 0;
  long position;
  if (node.key_count > 0 &&
      node.FindKeyLocation(key, compare_key, position) == 0) {
    node.LoadKey(key, position);
    return 1;
  }
  FAU address = header.root;
  for (int depth = 1; address != 0; ++depth) {
    if (ReadLevel(node, address, depth) != gxErrNone) return 0;
    if (node.FindKeyLocation(key, compare_key, position) == 0) {
      node.LoadKey(key, position);
      return 1;
    }
    address = node.GetBranch(position);
  }
  Fail(gxErrEntryNotFound);
  return 0;
}

int gxBtree::FollowEdge(BtreeNode& node, FAU start, int depth, int leftmost,
                        int have, FAU parent, long parent_keys, long branch) {
  for (FAU address = start; address != 0; ++depth) {
    if (ReadLevel(node, address, depth) != gxErrNone) return -1;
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

int gxBtree::FindFirst(DatabaseKeyB& key, int test_tree) {
  return FindFirst(key, search_node, test_tree);
}

int gxBtree::FindFirst(DatabaseKeyB& key, BtreeNode& node, int test_tree) {
  if (!BeginSearch(key, nullptr, node, test_tree)) return 0;
  if (IsEmpty()) return 0;
  int have = FollowEdge(node, header.root, 1, 1, 0, 0, 0, 0);
  if (have < 0) return 0;
  if (have == 0) {
    Fail(gxErrEntryNotFound);
    return 0;
  }
  key.LoadEntry(candidate.data());
  return 1;
}

int gxBtree::FindLast(DatabaseKeyB& key, int test_tree) {
  return FindLast(key, search_node, test_tree);
}

int gxBtree::FindLast(DatabaseKeyB& key, BtreeNode& node, int test_tree) {
  if (!BeginSearch(key, nullptr, node, test_tree)) return 0;
  if (IsEmpty()) return 0;
  if (FollowEdge(node, header.root, 1, 0, 0, 0, 0, 0) <= 0) return 0;
  key.LoadEntry(candidate.data());
  return 1;
}

// One descent along the search path of key. The answer is the neighbouring
// entry met in the deepest node that has one: every node deeper on the path
// lies between that entry and the key. Nodes left sparse or empty by
// FastDelete are passed through.
int gxBtree::FindNeighbour(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                           BtreeNode& node, Direction direction) {
  int found = 0;
  int have = 0;
  FAU address = header.root;
  FAU parent = 0;
  long parent_keys = 0, branch = 0;
  for (int depth = 1; address != 0; ++depth) {
    if (ReadLevel(node, address, depth) != gxErrNone) return 0;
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
    Fail(gxErrEntryNotFound);
    return 0;
  }
  if (!have) {
    if (direction == kPrev) Fail(gxErrEntryNotFound);
    return 0;
  }
  if (!HoldCandidateNode(node)) return 0;
  return Deliver(key, compare_key, direction);
}

// Hands the remembered entry to the caller once it lies on the asked side of
// key. In a damaged tree it may not, and a walk must still come to an end.
int gxBtree::Deliver(DatabaseKeyB& key, DatabaseKeyB& compare_key,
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
    Fail(gxErrFileCorrupt);
    return 0;
  }
  key.LoadEntry(candidate.data());
  return 1;
}

// Answers FindNext/FindPrev from the node a caller kept, reading only the
// subtree next to the key. Returns 1 with the answer, 0 when the answer lies
// outside the node (the full search follows), -1 on a failure.
int gxBtree::NeighbourInNode(DatabaseKeyB& key, DatabaseKeyB& compare_key,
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

int gxBtree::FindNext(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                      int test_tree) {
  return FindNext(key, compare_key, search_node, test_tree);
}

int gxBtree::FindNext(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                      BtreeNode& node, int test_tree) {
  if (!BeginSearch(key, &compare_key, node, test_tree)) return 0;
  if (HoldsSuccessorInLeaf(key, node)) {
    long next = candidate_position + 1;
    node.LoadKey(compare_key, next);
    // Unsorted entries in a damaged leaf must not send a walk round.
    if (!(compare_key > key)) {
      Fail(gxErrFileCorrupt);
      return 0;
    }
    Remember(node, next);
    key.CopyFrom(compare_key);
    return 1;
  }
  int answer = StepToLeafParent(key, compare_key, node);
  if (answer == 0) answer = NeighbourInNode(key, compare_key, node, kNext);
  if (answer != 0) return answer > 0 ? 1 : 0;
  return FindNeighbour(key, compare_key, node, kNext);
}

int gxBtree::FindPrev(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                      int test_tree) {
  return FindPrev(key, compare_key, search_node, test_tree);
}

int gxBtree::FindPrev(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                      BtreeNode& node, int test_tree) {
  if (!BeginSearch(key, &compare_key, node, test_tree)) return 0;
  int answer = NeighbourInNode(key, compare_key, node, kPrev);
  if (answer != 0) return answer > 0 ? 1 : 0;
  return FindNeighbour(key, compare_key, node, kPrev);
}

int gxBtree::PartialFind(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                         int test_tree) {
  return PartialFind(key, compare_key, search_node, test_tree);
}

int gxBtree::PartialFind(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                         BtreeNode& node, int test_tree) {
  if (!BeginSearch(key, &compare_key, node, test_tree)) return 0;
  return FindNeighbour(key, compare_key, node, kNotBelow);
}

// ---------------------------------------------------------------------------
// Insertion

int gxBtree::FinishChange(gxDatabaseError err, int flush) {
  if (err != gxErrNone) {
    Fail(err);
    return 0;
  }
  if (flush) Flush(1);
  return 1;
}

int gxBtree::Insert(DatabaseKeyB& key, DatabaseKeyB& compare_key, int flush) {
  return FinishChange(InsertDatabaseKey(key, compare_key), flush);
}

gxDatabaseError gxBtree::InsertDatabaseKey(DatabaseKeyB& key,
                                           DatabaseKeyB& compare_key) {
  gxDatabaseError err = CheckKeys(key, compare_key);
  if (err != gxErrNone) return err;
  BtreeNode node(header.key_size, header.order);
  BtreeNode sibling(header.key_size, header.order);
  if (node.EntryBuffer() == nullptr || sibling.EntryBuffer() == nullptr) {
    return Fail(gxErrMemory);
  }
  key.branch = 0;
  BtreeStack path;
  long position = -1;
  FAU address = header.root;
  for (int depth = 1; address != 0; ++depth) {
    err = ReadLevel(node, address, depth);
    if (err != gxErrNone) return err;
    if (path.Push(address) == nullptr) return Fail(gxErrMemory);
    if (node.FindKeyLocation(key, compare_key, position) == 0) {
      return Fail(gxErrDuplicateEntry);
    }
    address = node.GetBranch(position);
  }
  int split = 0;
  for (;;) {
    if (path.IsEmpty()) return Fail(gxErrInsert);
    address = path.Pop();
    if (split) {
      err = ReadNode(node, address);
      if (err != gxErrNone) return err;
      node.FindKeyLocation(key, compare_key, position);
    }
    long insert_at = position + 1;
    if (!node.IsFull()) {
      node.InsertDatabaseKey(key, insert_at);
      err = WriteNode(node, address);
      if (err != gxErrNone) return err;
      ++header.key_count;
      return gxErrNone;
    }
    // Full: the median moves up, the keys after it go to a new sibling.
    split = 1;
    FAU sibling_address = AllocNode();
    if (sibling_address == 0) return DatabaseFailure(gxErrBlockAllocation);
    ++header.node_count;
    SplitFullNode(node, sibling, insert_at, key, compare_key);
    sibling.left_child = key.branch;
    key.branch = sibling_address;
    err = WriteNode(sibling, sibling_address);
    if (err == gxErrNone) err = WriteNode(node, address);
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
void gxBtree::SplitFullNode(BtreeNode& node, BtreeNode& sibling,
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

gxDatabaseError gxBtree::GrowNewRoot(DatabaseKeyB& key) {
  gxDatabaseError err = CheckReady();
  if (err != gxErrNone) return err;
  BtreeNode root(header.key_size, header.order);
  if (root.EntryBuffer() == nullptr) return Fail(gxErrMemory);
  FAU address = AllocNode();
  if (address == 0) return DatabaseFailure(gxErrBlockAllocation);
  ++header.node_count;
  ++header.height;
  root.left_child = header.root;
  header.root = address;
  root.InsertDatabaseKey(key, 0);
  return WriteNode(root, address);
}

// ---------------------------------------------------------------------------
// Deletion

int gxBtree::Delete(DatabaseKeyB& key, DatabaseKeyB& compare_key, int flush) {
  return FinishChange(DeleteDatabaseKey(key, compare_key), flush);
}

int gxBtree::LazyDelete(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                        int flush) {
  return FinishChange(FastDeleteDatabaseKey(key, compare_key), flush);
}

int gxBtree::FastDelete(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                        int flush) {
  return FinishChange(FastDeleteDatabaseKey(key, compare_key), flush);
}

gxDatabaseError gxBtree::DeleteDatabaseKey(DatabaseKeyB& key,
                                           DatabaseKeyB& compare_key) {
  gxDatabaseError err = CheckKeys(key, compare_key);
  if (err != gxErrNone) return err;
  BtreeNode node(header.key_size, header.order);
  BtreeNode leaf(header.key_size, header.order);
  if (node.EntryBuffer() == nullptr || leaf.EntryBuffer() == nullptr) {
    return Fail(gxErrMemory);
  }
  key.branch = 0;
  // The path holds the ancestors of the node read last.
  BtreeStack path;
  long position = -1;
  FAU address = header.root;
  int depth = 1;
  for (;; ++depth) {
    if (address == 0) return Fail(gxErrEntryNotFound);
    err = ReadLevel(node, address, depth);
    if (err != gxErrNone) return err;
    if (node.FindKeyLocation(key, compare_key, position) == 0) break;
    if (path.Push(address) == nullptr) return Fail(gxErrMemory);
    address = node.GetBranch(position);
  }
  FAU right = node.GetBranch(position);
  if (right == 0) {
    node.DeleteDatabaseKey(position);
    err = WriteNode(node, node.address);
    if (err != gxErrNone) return err;
    --header.key_count;
    err = Repair(node, path.Pop(), path, key, compare_key);
    return err != gxErrNone ? err : CollapseRoot();
  }
  // The key lies in an internal node: its successor, the first key of the
  // leftmost leaf after it, takes its place.
  if (path.Push(node.address) == nullptr) return Fail(gxErrMemory);
  err = ReadLevel(leaf, right, ++depth);
  while (err == gxErrNone && leaf.left_child != 0) {
    if (path.Push(leaf.address) == nullptr) return Fail(gxErrMemory);
    err = ReadLevel(leaf, leaf.left_child, ++depth);
  }
  if (err != gxErrNone) return err;
  if (leaf.key_count == 0) {
    // Only a tree thinned out by FastDelete has an empty leaf here; it has
    // no successor to borrow, so remove the key the way FastDelete does.
    path.Clear();
    return FastDeleteDatabaseKey(key, compare_key);
  }
  leaf.LoadKey(key, 0);
  leaf.DeleteDatabaseKey(0);
  key.branch = right;
  node.OverWriteDatabaseKey(key, position);
  err = WriteNode(node, node.address);
  if (err == gxErrNone) err = WriteNode(leaf, leaf.address);
  if (err != gxErrNone) return err;
  --header.key_count;
  err = Repair(leaf, path.Pop(), path, key, compare_key);
  return err != gxErrNone ? err : CollapseRoot();
}

// Fixes child, which just lost a key, and then each ancestor a merge left
// with too few keys. key lies in child's key range.
gxDatabaseError gxBtree::Repair(BtreeNode& child, FAU parent_address,
                                BtreeStack& path, DatabaseKeyB& key,
                                DatabaseKeyB& compare_key) {
  if (!child.HasFew() || child.address == header.root || parent_address == 0) {
    return gxErrNone;
  }
  BtreeNode parent(header.key_size, header.order);
  if (parent.EntryBuffer() == nullptr) return Fail(gxErrMemory);
  for (;;) {
    gxDatabaseError err = ReadNode(parent, parent_address);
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

gxDatabaseError gxBtree::InsertBalance(BtreeNode& parent, long position,
                                       DatabaseKeyB& compare_key) {
  gxDatabaseError err = CheckReady();
  if (err != gxErrNone) return err;
  // A parent emptied by FastDelete has a single child and nothing to lend.
  if (parent.key_count <= 0) return gxErrNone;
  if (position < -1 || position > parent.HighestKey()) {
    return Fail(gxErrFileCorrupt);
  }
  BtreeNode sibling(header.key_size, header.order);
  if (sibling.EntryBuffer() == nullptr) return Fail(gxErrMemory);
  if (position == -1) {
    err = ReadNode(sibling, parent.GetBranch(0));
    if (err != gxErrNone) return err;
    return sibling.HasMany() ? InsertLeftRotation(parent, 0, compare_key)
                             : Merge(parent, 0, compare_key);
  }
  err = ReadNode(sibling, parent.GetBranch(position - 1));
  if (err != gxErrNone) return err;
  if (sibling.HasMany()) {
    return InsertRightRotation(parent, position, compare_key);
  }
  if (position == parent.HighestKey()) {
    return Merge(parent, position, compare_key);
  }
  err = ReadNode(sibling, parent.GetBranch(position + 1));
  if (err != gxErrNone) return err;
  if (sibling.HasMany()) {
    return InsertLeftRotation(parent, position + 1, compare_key);
  }
  return Merge(parent, position, compare_key);
}

// The repairs work on the children around parent's entry at position: the
// right one is its branch, the left one the branch before it.
gxDatabaseError gxBtree::InsertRightRotation(BtreeNode& parent, long position,
                                             DatabaseKeyB& compare_key) {
  BtreeNode right(header.key_size, header.order);
  BtreeNode left(header.key_size, header.order);
  gxDatabaseError err = CheckReady();
  if (err != gxErrNone) return err;
  if (position < 0 || position >= parent.key_count) {
    return Fail(gxErrFileCorrupt);
  }
  err = ReadNode(right, parent.GetBranch(position));
  if (err == gxErrNone) err = ReadNode(left, parent.GetBranch(position - 1));
  if (err != gxErrNone) return err;
  if (left.key_count <= 0 || right.IsFull()) return Fail(gxErrFileCorrupt);
  parent.LoadKey(compare_key, position);
  compare_key.branch = right.left_child;
  right.InsertDatabaseKey(compare_key, 0);
  long last = left.HighestKey();
  right.left_child = left.GetBranch(last);
  left.LoadKey(compare_key, last);
  compare_key.branch = right.address;
  parent.OverWriteDatabaseKey(compare_key, position);
  left.DeleteDatabaseKey(last);
  err = WriteNode(parent, parent.address);
  if (err == gxErrNone) err = WriteNode(right, right.address);
  if (err == gxErrNone) err = WriteNode(left, left.address);
  return err;
}

gxDatabaseError gxBtree::InsertLeftRotation(BtreeNode& parent, long position,
                                            DatabaseKeyB& compare_key) {
  BtreeNode right(header.key_size, header.order);
  BtreeNode left(header.key_size, header.order);
  gxDatabaseError err = CheckReady();
  if (err != gxErrNone) return err;
  if (position < 0 || position >= parent.key_count) {
    return Fail(gxErrFileCorrupt);
  }
  err = ReadNode(right, parent.GetBranch(position));
  if (err == gxErrNone) err = ReadNode(left, parent.GetBranch(position - 1));
  if (err != gxErrNone) return err;
  if (right.key_count <= 0 || left.IsFull()) return Fail(gxErrFileCorrupt);
  parent.LoadKey(compare_key, position);
  compare_key.branch = right.left_child;
  left.AppendDatabaseKey(compare_key);
  right.left_child = right.GetBranch(0);
  right.LoadKey(compare_key, 0);
  compare_key.branch = right.address;
  parent.OverWriteDatabaseKey(compare_key, position);
  right.DeleteDatabaseKey(0);
  err = WriteNode(parent, parent.address);
  if (err == gxErrNone) err = WriteNode(right, right.address);
  if (err == gxErrNone) err = WriteNode(left, left.address);
  return err;
}

gxDatabaseError gxBtree::Merge(BtreeNode& parent, long position,
                               DatabaseKeyB& compare_key) {
  BtreeNode right(header.key_size, header.order);
  BtreeNode left(header.key_size, header.order);
  gxDatabaseError err = CheckReady();
  if (err != gxErrNone) return err;
  if (position < 0 || position >= parent.key_count) {
    return Fail(gxErrFileCorrupt);
  }
  err = ReadNode(right, parent.GetBranch(position));
  if (err == gxErrNone) err = ReadNode(left, parent.GetBranch(position - 1));
  if (err != gxErrNone) return err;
  if (left.key_count + 1 + right.key_count > left.max_keys) {
    return Fail(gxErrFileCorrupt);
  }
  parent.LoadKey(compare_key, position);
  compare_key.branch = right.left_child;
  left.AppendDatabaseKey(compare_key);
  parent.DeleteDatabaseKey(position);
  left.MergeNode(right);
  err = RemoveNode(right.address);
  if (err != gxErrNone) return err;
  --header.node_count;
  err = WriteNode(parent, parent.address);
  if (err == gxErrNone) err = WriteNode(left, left.address);
  return err;
}

gxDatabaseError gxBtree::CollapseRoot() {
  gxDatabaseError err = CheckReady();
  if (err != gxErrNone) return err;
  BtreeNode root(header.key_size, header.order);
  err = ReadNode(root, header.root);
  if (err != gxErrNone) return err;
  return CollapseRoot(root);
}

gxDatabaseError gxBtree::CollapseRoot(BtreeNode& root_node) {
  gxDatabaseError err = CheckReady();
  if (err != gxErrNone) return err;
  if (root_node.key_count != 0 || header.height <= 1) return gxErrNone;
  if (root_node.left_child == 0) return Fail(gxErrFileCorrupt);
  FAU old_root = header.root;
  header.root = root_node.left_child;
  --header.node_count;
  --header.height;
  err = RemoveNode(old_root);
  if (err != gxErrNone) return err;
  // FastDelete can leave an empty node right below the old root as well.
  return header.height > 1 ? CollapseRoot() : gxErrNone;
}

gxDatabaseError gxBtree::FastDeleteDatabaseKey(DatabaseKeyB& key,
                                               DatabaseKeyB& compare_key) {
  gxDatabaseError err = CheckKeys(key, compare_key);
  if (err != gxErrNone) return err;
  BtreeNode node(header.key_size, header.order);
  BtreeNode below(header.key_size, header.order);
  if (node.EntryBuffer() == nullptr || below.EntryBuffer() == nullptr) {
    return Fail(gxErrMemory);
  }
  key.branch = 0;
  long position = -1;
  FAU address = header.root;
  int depth = 1;
  for (;; ++depth) {
    if (address == 0) return Fail(gxErrEntryNotFound);
    err = ReadLevel(node, address, depth);
    if (err != gxErrNone) return err;
    if (node.FindKeyLocation(key, compare_key, position) == 0) break;
    address = node.GetBranch(position);
  }
  FAU right = node.GetBranch(position);
  if (right == 0) {
    node.DeleteDatabaseKey(position);
    err = WriteNode(node, node.address);
    if (err != gxErrNone) return err;
    --header.key_count;
    return node.address == header.root ? CollapseRoot(node) : gxErrNone;
  }
  // Walk down to the leftmost leaf after the key; empty nodes met on the
  // way back up are freed, and the first node with keys gives the successor.
  BtreeStack path;
  if (path.Push(right) == nullptr) return Fail(gxErrMemory);
  err = ReadLevel(below, right, ++depth);
  while (err == gxErrNone && below.left_child != 0) {
    FAU child = below.left_child;
    err = ReadLevel(below, child, ++depth);
    if (err == gxErrNone && path.Push(child) == nullptr) err = Fail(gxErrMemory);
  }
  if (err != gxErrNone) return err;
  FAU holder = path.Pop();
  while (below.key_count == 0) {
    err = RemoveNode(holder);
    if (err != gxErrNone) return err;
    --header.node_count;
    if (path.IsEmpty()) {
      holder = 0;
      break;
    }
    holder = path.Pop();
    err = ReadNode(below, holder);
    if (err != gxErrNone) return err;
  }
  if (holder != 0) {
    below.LoadKey(key, 0);
    below.left_child = key.branch;
    below.DeleteDatabaseKey(0);
    key.branch = right;
    node.OverWriteDatabaseKey(key, position);
    err = WriteNode(node, node.address);
    if (err == gxErrNone) err = WriteNode(below, holder);
    if (err != gxErrNone) return err;
    --header.key_count;
    return gxErrNone;
  }
  // The whole subtree after the key was empty: drop the key with its link.
  node.DeleteDatabaseKey(position);
  err = WriteNode(node, node.address);
  if (err != gxErrNone) return err;
  --header.key_count;
  if (node.key_count == 0 && node.address == header.root) {
    return CollapseRoot(node);
  }
  return gxErrNone;
}

// ---------------------------------------------------------------------------
// Changing a stored key in place

int gxBtree::ChangeKey(DatabaseKeyB& key, DatabaseKeyB& new_key,
                       DatabaseKeyB& compare_key, int test_tree) {
  return ChangeKey(key, new_key, compare_key, search_node, test_tree);
}

int gxBtree::ChangeKey(DatabaseKeyB& key, DatabaseKeyB& new_key,
                       DatabaseKeyB& compare_key, BtreeNode& node,
                       int test_tree) {
  if (!Find(key, compare_key, node, test_tree)) return 0;
  if (CheckKey(new_key) != gxErrNone) return 0;
  long position;
  if (node.FindKeyLocation(key, compare_key, position) != 0) return 0;
  if (node.address < first_node_address) {
    Fail(gxErrBadObjectAddress);
    return 0;
  }
  gxINT32 branch = new_key.branch;
  new_key.branch = node.GetBranch(position);
  node.OverWriteDatabaseKey(new_key, position);
  new_key.branch = branch;
  return WriteNode(node, node.address) == gxErrNone;
}

int gxBtree::ChangeOrAddKey(DatabaseKeyB& key, DatabaseKeyB& new_key,
                            DatabaseKeyB& compare_key, int test_tree) {
  return ChangeOrAddKey(key, new_key, compare_key, search_node, test_tree);
}

int gxBtree::ChangeOrAddKey(DatabaseKeyB& key, DatabaseKeyB& new_key,
                            DatabaseKeyB& compare_key, BtreeNode& node,
                            int test_tree) {
  if (!Find(key, compare_key, node, test_tree)) {
    return Insert(key, compare_key, test_tree);
  }
  return ChangeKey(key, new_key, compare_key, node, 0);
}
