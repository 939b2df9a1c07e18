// gxBtree: an ordered index of fixed-size keys kept as a B-tree in a
// database file of its own, the index file.
//
// File layout: the database file's static area holds one 28-byte
// gxBtreeHeader per tree (tree t at FileHeaderSize() + 28 * t); every node is
// one block of the heap, allocated first fit and freed with Remove, so freed
// node blocks are reused. A node is its key count, its left child and the
// used entries; only that used part is ever read or written.
//
// One object works on one tree of a file at a time (header_address selects
// it). While open, the in-memory header is the truth; it reaches the file on
// Flush(1), Close(), ReConnect(), a flushing ReInit() and the flush flag of
// Insert and Delete. Nodes are written at once, except those Load, packing,
// has yet to build: they are written before any other call of
// this object reads or changes nodes, the header or the file (a caller that
// reaches the file past the object, through gxDatabasePtr(), calls Flush
// first).
//
// Errors: file operations return a gxDatabaseError (0 for success);
// searches, Insert, Delete and ChangeKey return 1 for success and 0 for
// failure with the reason in GetDatabaseError(). Nothing throws.
//
// The index file is untrusted. A header whose key size differs from the key
// class's entry size gives gxErrWrongObjectType (4); a node address outside
// the file's heap gives gxErrBadObjectAddress (5); a key count below 0 or
// above the node capacity, a height outside 1..64, an order too large for
// memory, a descent deeper than the header's height (child links that form
// a cycle), or a FindNext/FindPrev answer that does not lie beyond the key
// (unsorted entries; so every walk ends) give gxErrFileCorrupt (16). A tree
// whose header failed these checks refuses every operation with the same
// code until a sound header is read, and its header is never written back.
//
// Keys: the first DatabaseKeyB& is the caller's key, the second a compare
// key of the same class used as scratch. Both must have the tree's entry
// size (else gxErrWrongObjectType). A successful search copies the stored
// entry into the caller's key; Insert and Delete may leave other stored
// bytes in it.
//
// The work is shared out: this class keeps the file and the tree header
// (open, create, close, flush, header reads and writes, the checks of every
// call) and hands node transfer to a BtreeNodeFile, the searches to a
// BtreeCursor, the changes to a BtreeEditor, and Load, packing, to a
// BtreePacker.
//
// Node images written through this object, and inner node images read
// through it, are kept in memory (up to the budget given to the
// constructor, kNodeCacheBytes by default) so that repeated descents, such
// as a walk with the fresh-node FindNext, do not go back to the file; a leaf
// read is not kept (a walk reads each leaf once). The object must therefore
// be the only writer of its index file; a header found changed on disk
// (TestTree with reread, ReInit, ReConnect) drops every kept image. The
// fresh-node searches likewise keep their scratch node between calls and
// answer Find, FindNext and FindPrev from it, as the node forms do, until
// the tree changes.
//
// Not thread-safe: one object is the only user of its file.

#ifndef ORDOVIS_BTREE_GXBTREE_H_
#define ORDOVIS_BTREE_GXBTREE_H_

#include <stddef.h>

#include "btree/btcursor.h"
#include "btree/bteditor.h"
#include "btree/btnode.h"
#include "btree/btnodefile.h"
#include "btree/btpacker.h"
#include "btree/dbasekey.h"
#include "btree/gxbtreeheader.h"
#include "engine/gxdbase.h"
#include "engine/gxderror.h"
#include "engine/gxdtypes.h"

class gxBtree {
 public:
  // Size of one stored tree header.
  static const int kHeaderSize = 28;
  // Greatest height accepted from a file. Every insertion-built tree stays
  // far below it (an order-5 tree of 2^31 keys has fewer than 25 levels).
  static const int kMaxHeight = 64;
  // Greatest node accepted from a file (key_size * (order - 1) + 8).
  static const long kMaxNodeBytes = 1L << 24;
  // Default for the greatest number of node bytes kept in memory.
  static const size_t kNodeCacheBytes = 8u << 20;

  // key serves only for its entry size. Orders below 5 are raised to 5
  // before they are stored. node_cache_bytes bounds the node images kept in
  // memory; it changes speed only, never an answer. No file is open
  // afterwards.
  gxBtree(DatabaseKeyB& key, long order,
          size_t node_cache_bytes = kNodeCacheBytes);
  virtual ~gxBtree();
  gxBtree(const gxBtree&) = delete;
  gxBtree& operator=(const gxBtree&) = delete;

  // Creates a new index file with num_trees empty trees (at least 1),
  // replacing any file of that name, and leaves the object on tree 0.
  gxDatabaseError Create(const char* fname, int num_trees = 1,
                         char rev_letter = gxDatabaseRevisionLetter);
  gxDatabaseError Create(const char* fname, char rev_letter, int num_trees = 1);
  // Opens an existing index file on tree 0, or on the tree whose header lies
  // at header_address.
  gxDatabaseError Open(const char* fname,
                       gxDatabaseAccessMode mode = gxOpenReadWrite);
  // On tree 0, the file checked against vouch as it is read (gxDatabase::Open).
  gxDatabaseError Open(const char* fname, gxDatabaseAccessMode mode, gxdFileVouch* vouch);
  gxDatabaseError Open(const char* fname, FAU header_address,
                       gxDatabaseAccessMode mode = gxOpenReadWrite);
  // create set: builds a new empty tree with its header at header_address;
  // else reads the header found there (the stored order wins over the
  // constructor's). The second form first adopts db (the tree owns and
  // deletes it from then on).
  gxDatabaseError InitBtree(int create, FAU header_address, int num_trees = 1,
                            int flush = 1);
  gxDatabaseError InitBtree(gxDatabase* db, int create, FAU header_address,
                            int num_trees = 1, int flush = 1);
  // Writes the header back and closes the file. When the header or the
  // file's last output cannot be written, the file is closed all the same
  // and the first error returned; the closed file object stays for its
  // error (gxDatabasePtr()) until the next Close or the destructor.
  gxDatabaseError Close();
  // Writes the header when write_header is set, then flushes the file.
  gxDatabaseError Flush(int write_header = 1);

  // The in-memory header to and from header_address. A read-only file skips
  // the write and succeeds.
  gxDatabaseError WriteBtreeHeader();
  gxDatabaseError ReadBtreeHeader();
  // header_address := address; takes every field of header except
  // key_count; then WriteBtreeHeader().
  gxDatabaseError WriteBtreeHeader(const gxBtreeHeader& header, FAU address);
  // Reads the 28 bytes at address into header; changes nothing else.
  gxDatabaseError ReadBtreeHeader(gxBtreeHeader& header, FAU address);
  // Switches to the tree whose header lies at header_address (after a
  // Flush(1) when flush is set) and reads its header.
  gxDatabaseError ReInit(FAU header_address, int flush);
  gxDatabaseError ReInit(int flush = 1);
  // Saves the header, then switches to tree tree_number (counted from 1; 0
  // means the first tree).
  gxDatabaseError ReConnect(int tree_number);
  // header_address := header_address; compares the header on disk with the
  // one in memory. Returns 0 when equal, 8 when unreadable, else the number
  // (1 order .. 7 tree_count) of the last differing field. With reread set,
  // a header that another writer changed is read again; a difference that
  // only comes from this object's own changes not yet flushed keeps the
  // in-memory header, which is the truth.
  int TestTree(FAU header_address, int reread);
  int TestTree(int reread = 0);

  int IsEmpty() const { return header.key_count == 0; }
  void ResetStats();
  // key_size * (order - 1) + 8: the object size of every node block.
  long SizeOfBtreeNode() const;
  // SizeOfBtreeNode() + block header size (+ 4 for revisions other than the
  // zero letter and blank).
  long TotalNodeSize();

  // Node transfer: only the used part of the node (8 + key_count * key_size
  // bytes) is read or written. WriteNode accepts gxCurrAddress.
  gxDatabaseError ReadNode(BtreeNode& node, FAU address);
  gxDatabaseError WriteNode(const BtreeNode& node, FAU address);

  // Searches: 1 and the entry found copied into key, else 0. test_tree set:
  // TestTree(1) first. The node forms leave the last node read in node and
  // answer FindNext/FindPrev/Find from it when they can.
  int Find(DatabaseKeyB& key, DatabaseKeyB& compare_key, int test_tree = 0);
  int Find(DatabaseKeyB& key, DatabaseKeyB& compare_key, BtreeNode& node,
           int test_tree = 0);
  int FindFirst(DatabaseKeyB& key, int test_tree = 0);
  int FindFirst(DatabaseKeyB& key, BtreeNode& node, int test_tree = 0);
  int FindLast(DatabaseKeyB& key, int test_tree = 0);
  int FindLast(DatabaseKeyB& key, BtreeNode& node, int test_tree = 0);
  // The smallest stored key above key, which must itself be stored (else
  // 0 with gxErrEntryNotFound); 0 without error after the greatest key.
  int FindNext(DatabaseKeyB& key, DatabaseKeyB& compare_key, int test_tree = 0);
  int FindNext(DatabaseKeyB& key, DatabaseKeyB& compare_key, BtreeNode& node,
               int test_tree = 0);
  // The greatest stored key below key, which must itself be stored; 0 with
  // gxErrEntryNotFound before the smallest key.
  int FindPrev(DatabaseKeyB& key, DatabaseKeyB& compare_key, int test_tree = 0);
  int FindPrev(DatabaseKeyB& key, DatabaseKeyB& compare_key, BtreeNode& node,
               int test_tree = 0);
  // The stored key equal to key, else the smallest stored key above it; 0
  // without error when every stored key is smaller.
  int PartialFind(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                  int test_tree = 0);
  int PartialFind(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                  BtreeNode& node, int test_tree = 0);

  // Changes. flush set: Flush(1) after a success. Insert of a stored key
  // fails with gxErrDuplicateEntry, Delete of a missing one with
  // gxErrEntryNotFound; both then change nothing.
  int Insert(DatabaseKeyB& key, DatabaseKeyB& compare_key, int flush = 1);
  // Removes the key and repairs nodes left with too few keys.
  int Delete(DatabaseKeyB& key, DatabaseKeyB& compare_key, int flush = 1);
  // Remove the key without any repair; nodes may become sparse or empty.
  int LazyDelete(DatabaseKeyB& key, DatabaseKeyB& compare_key, int flush = 1);
  int FastDelete(DatabaseKeyB& key, DatabaseKeyB& compare_key, int flush = 1);
  // Insert without flush. With PackLoads on, the keys loaded into an empty
  // tree in ascending order wait in memory instead, until another call of
  // this object comes, and then fill nodes as full as the order allows (see
  // BtreePacker); a key that cannot be packed goes on as Insert.
  int Load(DatabaseKeyB& key, DatabaseKeyB& compare_key);
  // For an index written once and then read: Load packs (off by default).
  void PackLoads(bool on) { packer.SwitchOn(on); }
  gxDatabaseError InsertDatabaseKey(DatabaseKeyB& key, DatabaseKeyB& compare_key);
  gxDatabaseError DeleteDatabaseKey(DatabaseKeyB& key, DatabaseKeyB& compare_key);
  gxDatabaseError FastDeleteDatabaseKey(DatabaseKeyB& key,
                                        DatabaseKeyB& compare_key);

  // Rebalancing steps, used by Insert and Delete.
  gxDatabaseError GrowNewRoot(DatabaseKeyB& key);
  gxDatabaseError CollapseRoot();
  gxDatabaseError CollapseRoot(BtreeNode& root_node);
  gxDatabaseError InsertBalance(BtreeNode& parent, long position,
                                DatabaseKeyB& compare_key);
  gxDatabaseError InsertRightRotation(BtreeNode& parent, long position,
                                      DatabaseKeyB& compare_key);
  gxDatabaseError InsertLeftRotation(BtreeNode& parent, long position,
                                     DatabaseKeyB& compare_key);
  gxDatabaseError Merge(BtreeNode& parent, long position,
                        DatabaseKeyB& compare_key);

  // Rewrites the stored key equal to key with new_key's key bytes in place.
  // REQUIRES: new_key takes the same place in the key order as key.
  int ChangeKey(DatabaseKeyB& key, DatabaseKeyB& new_key,
                DatabaseKeyB& compare_key, int test_tree = 0);
  int ChangeKey(DatabaseKeyB& key, DatabaseKeyB& new_key,
                DatabaseKeyB& compare_key, BtreeNode& node, int test_tree = 0);
  // As ChangeKey; when key is not stored, inserts key (test_tree serves as
  // Insert's flush flag) and returns Insert's result.
  int ChangeOrAddKey(DatabaseKeyB& key, DatabaseKeyB& new_key,
                     DatabaseKeyB& compare_key, int test_tree = 0);
  int ChangeOrAddKey(DatabaseKeyB& key, DatabaseKeyB& new_key,
                     DatabaseKeyB& compare_key, BtreeNode& node,
                     int test_tree = 0);

  gxDatabase* gxDatabasePtr() { return database; }
  gxDatabaseError GetDatabaseError() const;
  gxDatabaseError SetDatabaseError(gxDatabaseError err);
  const char* DatabaseExceptionMessage() const;

  // The current tree's header (in memory) and where it lies. The header,
  // the root, the node count and the height are those of the tree with the
  // keys Load packs built; a failure to build is returned by the next call
  // that returns errors (Close at the latest).
  const gxBtreeHeader& GetBtreeHeader() {
    SettleLoads();
    return header;
  }
  FAU HeaderAddress() const { return header_address; }
  FAU Root() {
    SettleLoads();
    return header.root;
  }
  long NodeOrder() const { return header.order; }
  long KeySize() const { return header.key_size; }
  long NumKeys() const { return header.key_count; }
  long NumNodes() {
    SettleLoads();
    return header.node_count;
  }
  long BtreeHeight() {
    SettleLoads();
    return header.height;
  }
  long NumTrees() const { return header.tree_count; }

  // Transfers since construction or ResetStats(); a node transfer that the
  // tree refuses (no file, or an unsound header) is not counted.
  int NodeWrites() const { return nodes.Writes(); }
  int NodeReads() const { return nodes.Reads(); }
  int HeaderWrites() const { return header_writes; }
  int HeaderReads() const { return header_reads; }

 private:
  gxDatabaseError OpenDatabase(const char* fname, gxDatabaseAccessMode mode,
                               gxdFileVouch* vouch);
  // An open file and a sound header.
  gxDatabaseError CheckOpen();
  // CheckOpen, then FinishLoads.
  gxDatabaseError CheckReady();
  // Builds what the packer took; the test inline and small, as every
  // search step asks it first.
  gxDatabaseError FinishLoads() {
    return packer.HasKeys() || load_error != gxErrNone ? WriteLoads() : gxErrNone;
  }
  gxDatabaseError WriteLoads();
  // FinishLoads for the accessors, which return no error: a failure is
  // kept in load_error for the next FinishLoads to return.
  void SettleLoads();
  // A key of the tree's size; inline, as every search step asks it.
  gxDatabaseError CheckKey(const DatabaseKeyB& key) {
    if (static_cast<long>(key.SizeOfDatabaseKey()) != header.key_size) {
      return Fail(gxErrWrongObjectType);
    }
    return gxErrNone;
  }
  gxDatabaseError CheckKeys(const DatabaseKeyB& key,
                            const DatabaseKeyB& compare_key);
  // The checks before every search; 1 when it may go on. Inline: a walk
  // over a whole index takes every step through it.
  int BeginSearch(const DatabaseKeyB& key, const DatabaseKeyB* compare_key, int test_tree) {
    if (CheckReady() != gxErrNone) return 0;
    if (test_tree) {
      TestTree(1);
      if (CheckReady() != gxErrNone) return 0;
    }
    gxDatabaseError err = CheckKey(key);
    if (err == gxErrNone && compare_key != nullptr) err = CheckKey(*compare_key);
    return err == gxErrNone;
  }
  gxDatabaseError Fail(gxDatabaseError err);
  gxDatabaseError ValidateShape(long order, long key_size) const;
  gxDatabaseError ValidateHeader(const gxBtreeHeader& candidate) const;
  int FinishChange(gxDatabaseError err, int flush);
  gxDatabaseError Rebalance(BtreeNode& parent, long position,
                            BtreeEditor::Move move, DatabaseKeyB& compare_key);

  gxDatabase* database;
  FAU header_address;
  gxBtreeHeader header;
  int header_writes;
  int header_reads;
  // Order and entry size given at construction; Create() uses them.
  long class_order;
  long class_key_size;
  // The header bytes as this object last read or wrote them at
  // header_address: what the file holds unless another writer changed it.
  unsigned char header_on_disk[kHeaderSize];
  // 0 while the in-memory header is sound; otherwise why it is not.
  gxDatabaseError header_error;
  // The error while no database object exists.
  gxDatabaseError closed_error;
  // A failure to finish loads that no call has returned yet.
  gxDatabaseError load_error = gxErrNone;
  BtreeNodeFile nodes;
  BtreeCursor cursor;
  BtreeEditor editor;
  BtreePacker packer;
};

#endif  // ORDOVIS_BTREE_GXBTREE_H_
