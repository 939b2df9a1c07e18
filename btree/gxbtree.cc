/*
 * Joins one database file to the parts that work on a B-tree in it: a node file, a cursor for
 * searches, an editor for changes and a packer for sorted loads, which share the one header held
 * here. Calls on the tree first pass a check that a file is open and its header was accepted, then
 * have keys still held by the packer written, and only then go to the cursor, the editor or the
 * node file. header_error is the gate for this: it stays set until a header has been read or
 * created. header_address says which of the file's trees is current, and the node file must be
 * attached again whenever the database changes.
 */
#include "btree/gxbtree.h"

#include <stdint.h>
#include <string.h>

#include <new>

namespace {

// The image is seven 4-byte fields back to back in the machine's byte order: order at 0, key_size
// at 4, key_count at 8, node_count at 12, height at 16, root at 20 and tree_count at 24.
// DecodeHeader must list the fields in the same order, and TestTree numbers them by it.
void EncodeHeader(const gxBtreeHeader& header, unsigned char* bytes) {
  const gxINT32* fields[] = {&header.order,      &header.key_size,
                             &header.key_count,  &header.node_count,
                             &header.height,     &header.root,
                             &header.tree_count};
  for (int i = 0; i < 7; ++i) memcpy(bytes + 4 * i, fields[i], 4);
}

// Copies without checking, so values from a file have to pass ValidateHeader before the tree works
// with them.
void DecodeHeader(const unsigned char* bytes, gxBtreeHeader& header) {
  gxINT32* fields[] = {&header.order,      &header.key_size,
                       &header.key_count,  &header.node_count,
                       &header.height,     &header.root,
                       &header.tree_count};
  for (int i = 0; i < 7; ++i) memcpy(fields[i], bytes + 4 * i, 4);
}

}  // namespace

// class_order and class_key_size keep what this object was built for, apart from header, which
// reading a file overwrites; Create goes back to them and ValidateShape compares with them. An
// order of 3 is kept as 5, and a key of 12 bytes gives entries of 16, the branch included.
// header_error starts as gxErrNoDatabaseOpen, so nothing passes CheckOpen before a header is in
// place.
gxBtree::gxBtree(DatabaseKeyB& key, long order, size_t node_cache_bytes)
    : database(nullptr), header_address(0), header_writes(0), header_reads(0),
      // Node capacity treats orders below 5 as 5, so that is what is stored.
      class_order(order < 5 ? 5 : (order > INT32_MAX ? INT32_MAX : order)),
      class_key_size(static_cast<long>(key.SizeOfDatabaseKey())),
      header_error(gxErrNoDatabaseOpen), closed_error(gxErrNone),
      nodes(header, node_cache_bytes), cursor(header, nodes),
      editor(header, nodes), packer(header, nodes) {
  memset(header_on_disk, 0, sizeof(header_on_disk));
  header.order = static_cast<int32_t>(class_order);
  header.key_size = static_cast<int32_t>(class_key_size);
}

// Close also brings keys still held by the packer into the file, since it writes the header
// through CheckReady.
gxBtree::~gxBtree() {
  if (Close() != gxErrNone) {
    // The header could not be written; still release the file.
    delete database;
  }
}

// ---------------------------------------------------------------------------
// Errors and checks

gxDatabaseError gxBtree::Fail(gxDatabaseError err) {
  // The database holds the error while there is one; closed_error stands in when there is none, so
  // that GetDatabaseError has an answer in both states.
  if (database != nullptr) {
    database->SetDatabaseError(err);
  } else {
    closed_error = err;
  }
  return err;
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

// An attached database is not enough: after a failed open or a refused header the object still has
// its database, and header_error then turns the call away with the reason.
gxDatabaseError gxBtree::CheckOpen() {
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  if (header_error != gxErrNone) return Fail(header_error);
  return gxErrNone;
}

// Writing the held keys here lets whatever follows find all loaded keys in nodes. Load must not
// come through here, as that would end the packing at each key.
gxDatabaseError gxBtree::CheckReady() {
  gxDatabaseError err = CheckOpen();
  return err != gxErrNone ? err : FinishLoads();
}

// Both keys are checked because the compare key receives stored entries, whose size is the tree's.
// Held loads are written even when a key is then refused.
gxDatabaseError gxBtree::CheckKeys(const DatabaseKeyB& key,
                                   const DatabaseKeyB& compare_key) {
  gxDatabaseError err = CheckReady();
  if (err == gxErrNone) err = CheckKey(key);
  if (err == gxErrNone) err = CheckKey(compare_key);
  return err;
}

// A tree with another entry size belongs to another key class, hence gxErrWrongObjectType and not
// a corrupt file. The order may come from a file, so the node size is worked out in 64 bits, where
// the product cannot wrap as it could in a 32-bit long. A capacity of 10 with 16-byte entries
// gives 10 * 16 + 8 = 168 bytes.
gxDatabaseError gxBtree::ValidateShape(long order, long key_size) const {
  if (key_size != class_key_size) return gxErrWrongObjectType;
  int64_t node_bytes =
      static_cast<int64_t>(BtreeNode::MaxKeysForOrder(order)) * key_size +
      BtreeNodeFile::kHeadSize;
  if (node_bytes > kMaxNodeBytes) return gxErrFileCorrupt;
  return gxErrNone;
}

// Only the shape and the height are judged. The root address is left to the node file, which
// checks each address when it reads the node.
gxDatabaseError gxBtree::ValidateHeader(const gxBtreeHeader& candidate) const {
  gxDatabaseError err = ValidateShape(candidate.order, candidate.key_size);
  if (err != gxErrNone) return err;
  if (candidate.height < 1 || candidate.height > kMaxHeight) {
    return gxErrFileCorrupt;
  }
  return gxErrNone;
}

long gxBtree::SizeOfBtreeNode() const { return nodes.NodeBytes(); }

// Adds what the file puts around a node: the block header, and 4 bytes of checksum when the
// revision letter is neither 0 nor a space. A node of 168 bytes with a letter thus takes 172 plus
// the block header.
long gxBtree::TotalNodeSize() {
  if (database == nullptr) return SizeOfBtreeNode();
  char letter = database->GetRevLetter();
  long checksum = (letter == 0 || letter == ' ') ? 0 : 4;
  return SizeOfBtreeNode() + database->BlockHeaderSize() + checksum;
}

void gxBtree::ResetStats() {
  nodes.ResetStats();
  header_writes = header_reads = 0;
}

// ---------------------------------------------------------------------------
// Files and headers

gxDatabaseError gxBtree::OpenDatabase(const char* fname, gxDatabaseAccessMode mode,
                                      gxdFileVouch* vouch) {
  // The old file must be closed first, as its header and held keys still go there. If that fails,
  // the new file is not opened and the error of the old one stays readable.
  gxDatabaseError err = Close();
  if (err != gxErrNone) return err;
  database = new (std::nothrow) gxDatabase;
  if (database == nullptr) return Fail(gxErrMemory);
  // Until InitBtree has read a header the tree counts as not open, which also keeps Close from
  // writing the old header into the new file.
  header_error = gxErrNoDatabaseOpen;
  err = database->Open(fname, mode, vouch);
  // Attached even when Open failed, because the database object stays as the holder of the error
  // and the node file must not go on pointing to the deleted one.
  nodes.Attach(database);
  return err;
}

gxDatabaseError gxBtree::Open(const char* fname, gxDatabaseAccessMode mode) {
  return Open(fname, mode, nullptr);
}

gxDatabaseError gxBtree::Open(const char* fname, gxDatabaseAccessMode mode,
                              gxdFileVouch* vouch) {
  gxDatabaseError err = OpenDatabase(fname, mode, vouch);
  if (err != gxErrNone) return err;
  // The first tree's header lies directly after the file header; the first argument 0 means read
  // it, not create it.
  return InitBtree(0, database->FileHeaderSize(), 1, 0);
}

gxDatabaseError gxBtree::Open(const char* fname, FAU header_address,
                              gxDatabaseAccessMode mode) {
  gxDatabaseError err = OpenDatabase(fname, mode, nullptr);
  if (err != gxErrNone) return err;
  return InitBtree(0, header_address, 1, 0);
}

gxDatabaseError gxBtree::Create(const char* fname, int num_trees,
                                char rev_letter) {
  gxDatabaseError err = Close();
  if (err != gxErrNone) return err;
  database = new (std::nothrow) gxDatabase;
  if (database == nullptr) return Fail(gxErrMemory);
  header_error = gxErrNoDatabaseOpen;
  if (num_trees < 1) num_trees = 1;
  // The static area must stay addressable by a 32-bit file address.
  if (num_trees > (INT32_MAX - 1024) / kHeaderSize) {
    err = Fail(gxErrFileCreate);
  } else {
    err = database->Create(fname, num_trees * kHeaderSize, rev_letter);
  }
  nodes.Attach(database);
  if (err != gxErrNone) return err;
  // An earlier file may have left another order in header, so the new trees start from this
  // object's own values.
  header = gxBtreeHeader();
  header.order = static_cast<int32_t>(class_order);
  header.key_size = static_cast<int32_t>(class_key_size);
  FAU first_header = database->FileHeaderSize();
  // The headers lie side by side in the static area, the third one at first_header + 2 *
  // kHeaderSize. Each pass gives its tree an empty root leaf and makes it the current tree.
  for (int t = 0; t < num_trees; ++t) {
    err = InitBtree(1, first_header + kHeaderSize * t, num_trees, 0);
    if (err != gxErrNone) return err;
  }
  database->Flush();
  // With one tree the header in memory already describes it. With more it describes the last one
  // made, so the first is read back and becomes current.
  if (num_trees == 1) return database->GetDatabaseError();
  return InitBtree(0, first_header, num_trees, 0);
}

gxDatabaseError gxBtree::Create(const char* fname, char rev_letter,
                                int num_trees) {
  return Create(fname, num_trees, rev_letter);
}

// Takes over db, which must come from new, since Close deletes it later. If closing the previous
// database fails, db is not taken and stays with the caller. A null db leaves the object closed,
// with gxErrNoDatabaseOpen.
gxDatabaseError gxBtree::InitBtree(gxDatabase* db, int create,
                                   FAU header_address, int num_trees,
                                   int flush) {
  if (db != database) {
    gxDatabaseError err = Close();
    if (err != gxErrNone) return err;
    database = db;
    header_error = gxErrNoDatabaseOpen;
    nodes.Attach(database);
    if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  }
  return InitBtree(create, header_address, num_trees, flush);
}

gxDatabaseError gxBtree::InitBtree(int create, FAU header_address,
                                   int num_trees, int flush) {
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  // Held keys belong to the tree that is current now, and writing them ends with its header, so
  // this must come before header_address moves.
  gxDatabaseError held = FinishLoads();
  if (held != gxErrNone) return held;
  this->header_address = header_address;
  if (!create) {
    gxDatabaseError err = ReadBtreeHeader();
    if (err != gxErrNone) return err;
    // Only the header in memory is set; header_on_disk keeps the bytes as read, so that TestTree
    // does not take this difference for a change in the file.
    if (database->GetVersion() == 4000) header.tree_count = 1;
    return gxErrNone;
  }
  gxDatabaseError err = ValidateShape(header.order, header.key_size);
  if (err != gxErrNone) {
    // Kept as header_error too, so that later calls refuse the tree with the same reason.
    header_error = err;
    return Fail(err);
  }
  // The node's memory is obtained before a block is allocated, so running out of memory leaves no
  // unused block in the file.
  BtreeNode root(header.key_size, header.order);
  if (root.EntryBuffer() == nullptr) return Fail(gxErrMemory);
  FAU address;
  err = nodes.Alloc(address);
  if (err != gxErrNone) return err;
  header.root = address;
  header.height = 1;
  header.key_count = 0;
  header.node_count = 1;
  header.tree_count = num_trees < 1 ? 1 : num_trees;
  // Must be cleared before WriteBtreeHeader, which goes through CheckReady and would otherwise
  // refuse the new header.
  header_error = gxErrNone;
  err = WriteBtreeHeader();
  if (err != gxErrNone) return err;
  err = nodes.Write(root, address);
  if (err != gxErrNone) return err;
  // Flush(0) is enough, as the header has just been written.
  if (flush) Flush(0);
  return gxErrNone;
}

gxDatabaseError gxBtree::Close() {
  if (database == nullptr) return gxErrNone;
  gxDatabaseError header = gxErrNone;
  // A tree without an accepted header has nothing to write. After a failed Close header_error is
  // set, so the next call skips this step and goes on to release the database.
  if (header_error == gxErrNone) header = WriteBtreeHeader();
  // Closing writes out what the stream still holds, so a full disk may
  // show only here. A file whose header or last output could not be
  // written is closed all the same (a disk that stays full would never let
  // it go) and the object stays, for its error; the next Close releases it.
  header_error = gxErrNoDatabaseOpen;
  gxDatabaseError closed = database->Close();
  // The header's failure goes before one from closing, and is set again so that it is the error a
  // caller finds afterwards.
  if (header != gxErrNone) return database->SetDatabaseError(header);
  if (closed != gxErrNone) return closed;
  delete database;
  database = nullptr;
  closed_error = gxErrNone;
  nodes.Attach(nullptr);
  return gxErrNone;
}

// Writes in the order held keys, header, stream: packing changes the root, height and node count,
// so a header written earlier would be out of date.
gxDatabaseError gxBtree::Flush(int write_header) {
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  gxDatabaseError held = FinishLoads();
  if (held != gxErrNone) return held;
  // A header that failed its checks is never written back.
  if (write_header && header_error == gxErrNone) {
    gxDatabaseError err = WriteBtreeHeader();
    if (err != gxErrNone) return err;
  }
  return database->Flush();
}

gxDatabaseError gxBtree::WriteBtreeHeader() {
  ++header_writes;
  // May itself write held keys, which changes header; the bytes are therefore encoded only after
  // it.
  gxDatabaseError err = CheckReady();
  if (err != gxErrNone) return err;
  // Counts as success, so that Close and Flush(1) also work on a file that is not open for
  // writing.
  if (!database->ReadyForWriting()) return gxErrNone;
  unsigned char bytes[kHeaderSize];
  EncodeHeader(header, bytes);
  err = database->Write(bytes, kHeaderSize, header_address, 0, 0);
  // Updated only after a successful write, so header_on_disk stays the image last known to be in
  // the file, which TestTree relies on.
  if (err == gxErrNone) memcpy(header_on_disk, bytes, kHeaderSize);
  return err;
}

gxDatabaseError gxBtree::ReadBtreeHeader() {
  ++header_reads;
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  // Keys the packer holds go into the file first; a failure there is not
  // covered by the header read after it.
  gxDatabaseError held = FinishLoads();
  if (held != gxErrNone) return held;
  // A header read anew may describe nodes changed behind this object.
  nodes.Invalidate();
  unsigned char bytes[kHeaderSize];
  gxDatabaseError err = database->ReadFresh(bytes, kHeaderSize, header_address);
  if (err == gxErrNone) {
    // Decoded into a candidate first: a header that fails its checks leaves the one in memory as
    // it was.
    gxBtreeHeader candidate;
    DecodeHeader(bytes, candidate);
    err = ValidateHeader(candidate);
    if (err == gxErrNone) {
      DecodeHeader(bytes, header);
      memcpy(header_on_disk, bytes, kHeaderSize);
    }
  }
  // Set on success as well, which makes a tree usable again after an earlier refusal.
  header_error = err;
  return err != gxErrNone ? Fail(err) : gxErrNone;
}

// Makes new_header the current header at address and writes it there. Held keys go out first,
// under the old header and address. A header that fails its checks is adopted but not written, and
// header_error then blocks the tree until a good one is read or set.
gxDatabaseError gxBtree::WriteBtreeHeader(const gxBtreeHeader& new_header,
                                          FAU address) {
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  gxDatabaseError held = FinishLoads();
  if (held != gxErrNone) return held;
  nodes.Invalidate();
  header_address = address;
  header = new_header;
  header_error = ValidateHeader(header);
  if (header_error != gxErrNone) return Fail(header_error);
  return WriteBtreeHeader();
}

// Only looks at a header: the current tree, its address and the kept nodes stay as they are. The
// fields come unchecked, and out is unchanged when the read fails.
gxDatabaseError gxBtree::ReadBtreeHeader(gxBtreeHeader& out, FAU address) {
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  unsigned char bytes[kHeaderSize];
  gxDatabaseError err = database->Read(bytes, kHeaderSize, address);
  if (err == gxErrNone) DecodeHeader(bytes, out);
  return err;
}

gxDatabaseError gxBtree::ReInit(FAU address, int flush) {
  if (database == nullptr) return Fail(gxErrNoDatabaseOpen);
  // The current header has to go to its old address before header_address moves.
  if (flush) Flush(1);
  header_address = address;
  return ReadBtreeHeader();
}

gxDatabaseError gxBtree::ReInit(int flush) {
  return ReInit(header_address, flush);
}

// Trees count from 1, and lower numbers mean the first: tree 3 has its header at FileHeaderSize()
// + 2 * kHeaderSize. Flush also covers the case of no database, so database can be used after it.
gxDatabaseError gxBtree::ReConnect(int tree_number) {
  gxDatabaseError err = Flush(1);
  if (err != gxErrNone) return err;
  header_address = database->FileHeaderSize();
  if (tree_number > 1) header_address += kHeaderSize * (tree_number - 1);
  return ReadBtreeHeader();
}

// Compares the header in memory with the one in the file. Returns 0 when they agree,
// gxErrCacheBucket when the file cannot be read, and otherwise the number of the last differing
// field, counted from 1: if key_count (3) and root (6) both differ, the result is 6.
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
  // A difference alone does not show that the file changed: after an Insert without flush,
  // key_count differs because memory is ahead. Only when the file's bytes are no longer those last
  // read or written here is the header read again; otherwise the newer counts and root in memory
  // would be lost.
  if (result > 0 && reread &&
      memcmp(bytes, header_on_disk, kHeaderSize) != 0) {
    // No flush here, as that would write this object's header over the one just found in the file.
    ReInit(0);
  }
  return result;
}

int gxBtree::TestTree(int reread) { return TestTree(header_address, reread); }

// ---------------------------------------------------------------------------
// Nodes

gxDatabaseError gxBtree::ReadNode(BtreeNode& node, FAU address) {
  gxDatabaseError err = CheckReady();
  if (err == gxErrNone) return nodes.Read(node, address);
  // Leaves the node as a failed Read does, without keys, so that a caller who ignores the error
  // does not see those of an earlier node.
  node.address = address;
  node.key_count = 0;
  return err;
}

gxDatabaseError gxBtree::WriteNode(const BtreeNode& node, FAU address) {
  gxDatabaseError err = CheckReady();
  return err != gxErrNone ? err : nodes.Write(node, address);
}

// ---------------------------------------------------------------------------
// Searches

int gxBtree::Find(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                  int test_tree) {
  // The overloads without a node lend the cursor's scratch node and are otherwise the same search.
  return Find(key, compare_key, cursor.ScratchNode(), test_tree);
}

int gxBtree::Find(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                  BtreeNode& node, int test_tree) {
  // A 0 need not mean that the key is missing: a search turned away here gives it too, so the
  // database's error has to be asked to tell the two apart.
  if (!BeginSearch(key, &compare_key, test_tree)) return 0;
  return cursor.Find(key, compare_key, node);
}

int gxBtree::FindFirst(DatabaseKeyB& key, int test_tree) {
  return FindFirst(key, cursor.ScratchNode(), test_tree);
}

int gxBtree::FindFirst(DatabaseKeyB& key, BtreeNode& node, int test_tree) {
  // Going to an end of the tree takes no comparison, so there is no compare key to pass; FindLast
  // does the same.
  if (!BeginSearch(key, nullptr, test_tree)) return 0;
  return cursor.FindFirst(key, node);
}

int gxBtree::FindLast(DatabaseKeyB& key, int test_tree) {
  return FindLast(key, cursor.ScratchNode(), test_tree);
}

int gxBtree::FindLast(DatabaseKeyB& key, BtreeNode& node, int test_tree) {
  if (!BeginSearch(key, nullptr, test_tree)) return 0;
  return cursor.FindLast(key, node);
}

int gxBtree::FindNext(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                      int test_tree) {
  return FindNext(key, compare_key, cursor.ScratchNode(), test_tree);
}

int gxBtree::FindNext(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                      BtreeNode& node, int test_tree) {
  if (!BeginSearch(key, &compare_key, test_tree)) return 0;
  return cursor.FindNext(key, compare_key, node);
}

int gxBtree::FindPrev(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                      int test_tree) {
  return FindPrev(key, compare_key, cursor.ScratchNode(), test_tree);
}

int gxBtree::FindPrev(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                      BtreeNode& node, int test_tree) {
  if (!BeginSearch(key, &compare_key, test_tree)) return 0;
  return cursor.FindPrev(key, compare_key, node);
}

int gxBtree::PartialFind(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                         int test_tree) {
  return PartialFind(key, compare_key, cursor.ScratchNode(), test_tree);
}

int gxBtree::PartialFind(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                         BtreeNode& node, int test_tree) {
  if (!BeginSearch(key, &compare_key, test_tree)) return 0;
  return cursor.PartialFind(key, compare_key, node);
}

// ---------------------------------------------------------------------------
// Changes

int gxBtree::FinishChange(gxDatabaseError err, int flush) {
  // Turns an error code into the 0 or 1 of the public calls, leaving the code to be read through
  // GetDatabaseError.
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

// A failure parked by SettleLoads is reported first, and once only. Otherwise the packer builds
// its tree and the header follows. WriteBtreeHeader comes back through CheckReady, but by then the
// packer holds no keys, so there is nothing left to write twice.
gxDatabaseError gxBtree::WriteLoads() {
  if (load_error != gxErrNone) {
    const gxDatabaseError err = load_error;
    load_error = gxErrNone;
    return err;
  }
  if (!packer.HasKeys()) return gxErrNone;
  gxDatabaseError err = packer.Finish();
  // The empty tree's root leaf is an inner node now: the header on disk
  // must not go on calling it a leaf.
  return err != gxErrNone ? err : WriteBtreeHeader();
}

// Has no result to return, so a failure waits in load_error until the next WriteLoads hands it on.
void gxBtree::SettleLoads() {
  const gxDatabaseError err = FinishLoads();
  if (err != gxErrNone) load_error = err;
}

// Adds a key meant to come in ascending order. While the packer takes the keys, no node is
// written. After 10, 20 and 30, a key 15 is refused, the three are packed and 15 goes in through
// the editor; a later 40 does too, because the tree is no longer empty.
int gxBtree::Load(DatabaseKeyB& key, DatabaseKeyB& compare_key) {
  gxDatabaseError err = CheckOpen();
  if (err == gxErrNone) err = CheckKey(key);
  if (err == gxErrNone) err = CheckKey(compare_key);
  if (err == gxErrNone && !packer.Take(key, compare_key)) {
    // The held keys must be in the file before the editor runs, since it works on the nodes there
    // and would otherwise insert into a tree that lacks them.
    err = packer.Finish();
    if (err == gxErrNone) err = editor.Insert(key, compare_key);
  }
  return FinishChange(err, 0);
}

int gxBtree::Delete(DatabaseKeyB& key, DatabaseKeyB& compare_key, int flush) {
  return FinishChange(DeleteDatabaseKey(key, compare_key), flush);
}

int gxBtree::LazyDelete(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                        int flush) {
  // The same operation as FastDelete, under a second name.
  return FinishChange(FastDeleteDatabaseKey(key, compare_key), flush);
}

int gxBtree::FastDelete(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                        int flush) {
  return FinishChange(FastDeleteDatabaseKey(key, compare_key), flush);
}

// The forms ending in DatabaseKey return the error code itself and never flush; Insert, Delete and
// FastDelete wrap them.
gxDatabaseError gxBtree::InsertDatabaseKey(DatabaseKeyB& key,
                                           DatabaseKeyB& compare_key) {
  gxDatabaseError err = CheckKeys(key, compare_key);
  return err != gxErrNone ? err : editor.Insert(key, compare_key);
}

gxDatabaseError gxBtree::DeleteDatabaseKey(DatabaseKeyB& key,
                                           DatabaseKeyB& compare_key) {
  gxDatabaseError err = CheckKeys(key, compare_key);
  return err != gxErrNone ? err : editor.Delete(key, compare_key);
}

gxDatabaseError gxBtree::FastDeleteDatabaseKey(DatabaseKeyB& key,
                                               DatabaseKeyB& compare_key) {
  gxDatabaseError err = CheckKeys(key, compare_key);
  return err != gxErrNone ? err : editor.FastDelete(key, compare_key);
}

gxDatabaseError gxBtree::GrowNewRoot(DatabaseKeyB& key) {
  gxDatabaseError err = CheckReady();
  return err != gxErrNone ? err : editor.GrowNewRoot(key);
}

gxDatabaseError gxBtree::CollapseRoot() {
  gxDatabaseError err = CheckReady();
  return err != gxErrNone ? err : editor.CollapseRoot();
}

gxDatabaseError gxBtree::CollapseRoot(BtreeNode& root_node) {
  gxDatabaseError err = CheckReady();
  return err != gxErrNone ? err : editor.CollapseRoot(root_node);
}

gxDatabaseError gxBtree::InsertBalance(BtreeNode& parent, long position,
                                       DatabaseKeyB& compare_key) {
  gxDatabaseError err = CheckReady();
  if (err != gxErrNone) return err;
  return editor.InsertBalance(parent, position, compare_key);
}

// The common way in for both rotations and the merge, which differ only in the move they pass to
// the editor.
gxDatabaseError gxBtree::Rebalance(BtreeNode& parent, long position,
                                   BtreeEditor::Move move,
                                   DatabaseKeyB& compare_key) {
  gxDatabaseError err = CheckReady();
  if (err != gxErrNone) return err;
  return editor.Rebalance(parent, position, move, compare_key);
}

gxDatabaseError gxBtree::InsertRightRotation(BtreeNode& parent, long position,
                                             DatabaseKeyB& compare_key) {
  return Rebalance(parent, position, BtreeEditor::kRotateRight, compare_key);
}

gxDatabaseError gxBtree::InsertLeftRotation(BtreeNode& parent, long position,
                                            DatabaseKeyB& compare_key) {
  return Rebalance(parent, position, BtreeEditor::kRotateLeft, compare_key);
}

gxDatabaseError gxBtree::Merge(BtreeNode& parent, long position,
                               DatabaseKeyB& compare_key) {
  return Rebalance(parent, position, BtreeEditor::kMerge, compare_key);
}

// ---------------------------------------------------------------------------
// Changing a stored key in place

int gxBtree::ChangeKey(DatabaseKeyB& key, DatabaseKeyB& new_key,
                       DatabaseKeyB& compare_key, int test_tree) {
  return ChangeKey(key, new_key, compare_key, cursor.ScratchNode(), test_tree);
}

// Overwrites the stored key where it lies; no entry moves and no node is split. new_key must
// therefore sort into the same place: between neighbours 10 and 30, a 20 may become 25, but 35
// would leave the node out of order and later searches would miss keys.
int gxBtree::ChangeKey(DatabaseKeyB& key, DatabaseKeyB& new_key,
                       DatabaseKeyB& compare_key, BtreeNode& node,
                       int test_tree) {
  if (!Find(key, compare_key, node, test_tree)) return 0;
  if (CheckKey(new_key) != gxErrNone) return 0;
  long position;
  // Find left the node that holds the key in node; its position there is still needed, and a
  // result other than 0 ends the change before anything is written.
  if (node.FindKeyLocation(key, compare_key, position) != 0) return 0;
  // A caller's node built in memory has no address of its own.
  if (node.address < nodes.FirstNodeAddress()) {
    Fail(gxErrBadObjectAddress);
    return 0;
  }
  // An entry carries its child link along with the key. new_key borrows the link of the entry it
  // replaces, or an inner node would lose the subtree behind it, and then gets its own branch
  // back, so the caller's key is unchanged.
  gxINT32 branch = new_key.branch;
  new_key.branch = node.GetBranch(position);
  node.OverWriteDatabaseKey(new_key, position);
  new_key.branch = branch;
  return nodes.Write(node, node.address) == gxErrNone;
}

int gxBtree::ChangeOrAddKey(DatabaseKeyB& key, DatabaseKeyB& new_key,
                            DatabaseKeyB& compare_key, int test_tree) {
  return ChangeOrAddKey(key, new_key, compare_key, cursor.ScratchNode(),
                        test_tree);
}

int gxBtree::ChangeOrAddKey(DatabaseKeyB& key, DatabaseKeyB& new_key,
                            DatabaseKeyB& compare_key, BtreeNode& node,
                            int test_tree) {
  if (!Find(key, compare_key, node, test_tree)) {
    return Insert(key, compare_key, test_tree);
  }
  // Passes 0 because the Find above has already made any header test asked for; ChangeKey then
  // repeats only the search.
  return ChangeKey(key, new_key, compare_key, node, 0);
}
