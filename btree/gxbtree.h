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
// Insert and Delete. Nodes are written at once.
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
// Node images written through this object, and inner node images read
// through it, are kept in memory (up to the budget given to the
// constructor, kNodeCacheBytes by default) so that repeated
// descents, such as a walk with the fresh-node FindNext, do not go back to
// the file; a leaf read is not kept (a walk reads each leaf once). The object must therefore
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

#include <unordered_map>
#include <vector>

#include "btree/btnode.h"
#include "btree/btstack.h"
#include "btree/dbasekey.h"
#include "engine/gxdbase.h"
#include "engine/gxderror.h"
#include "engine/gxdtypes.h"
#include "engine/gxint32.h"

// The 28 bytes that describe one tree in the index file's static area.
struct gxBtreeHeader {
  // Every field 0 except tree_count, which is 1.
  gxBtreeHeader();
  gxBtreeHeader(const gxBtreeHeader& header) = default;
  // Copies every field except key_count, which keeps its value.
  gxBtreeHeader& operator=(const gxBtreeHeader& header);

  gxINT32 order;       // greatest number of children of a node
  gxINT32 key_size;    // bytes per entry: the key class's SizeOfDatabaseKey()
  gxINT32 key_count;   // keys in the tree
  gxINT32 node_count;  // nodes in the tree
  gxINT32 height;      // node levels; 1 while the root is the only node
  gxINT32 root;        // file address of the root node
  gxINT32 tree_count;  // trees (headers) in the file
};

static_assert(sizeof(gxBtreeHeader) == 28, "a tree header is 28 bytes");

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
  // Writes the header back and closes the file. On a failed header write the
  // file stays open and the error is returned.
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

  // The current tree's header (in memory) and where it lies.
  const gxBtreeHeader& GetBtreeHeader() const { return header; }
  FAU HeaderAddress() const { return header_address; }
  FAU Root() const { return header.root; }
  long NodeOrder() const { return header.order; }
  long KeySize() const { return header.key_size; }
  long NumKeys() const { return header.key_count; }
  long NumNodes() const { return header.node_count; }
  long BtreeHeight() const { return header.height; }
  long NumTrees() const { return header.tree_count; }

  int NodeWrites() const { return node_writes; }
  int NodeReads() const { return node_reads; }
  int HeaderWrites() const { return header_writes; }
  int HeaderReads() const { return header_reads; }

 private:
  // What a neighbour search looks for: the next greater key, the next
  // smaller one, or the first one not below the key.
  enum Direction { kNext, kPrev, kNotBelow };

  gxDatabaseError OpenDatabase(const char* fname, gxDatabaseAccessMode mode);
  gxDatabaseError CheckReady();
  gxDatabaseError CheckKey(const DatabaseKeyB& key);
  gxDatabaseError CheckKeys(const DatabaseKeyB& key,
                            const DatabaseKeyB& compare_key);
  int BeginSearch(const DatabaseKeyB& key, const DatabaseKeyB* compare_key,
                  BtreeNode& node, int test_tree);
  gxDatabaseError Fail(gxDatabaseError err);
  gxDatabaseError DatabaseFailure(gxDatabaseError fallback);
  gxDatabaseError ValidateShape(long order, long key_size) const;
  gxDatabaseError ValidateHeader(const gxBtreeHeader& candidate) const;
  long Capacity() const { return BtreeNode::MaxKeysForOrder(header.order); }
  // The order splits follow: the one the node capacity implies, so that a
  // stored order below 5 splits as 5.
  long SplitOrder() const { return Capacity() + 1; }
  // Gives node the current tree's entry size and capacity; 0 without memory.
  // Every search asks, and the node nearly always has its shape already.
  int ShapeNode(BtreeNode& node) {
    if (node.key_size == header.key_size && node.max_keys == Capacity() &&
        node.EntryBuffer() != nullptr) {
      return 1;
    }
    return ReshapeNode(node);
  }
  int ReshapeNode(BtreeNode& node);
  void NoteFileBounds();
  int AddressInFile(FAU address, long bytes);
  // ReadNode for the depth-th level of a descent (the root is level 1);
  // a level below the header's height means a cycle or a damaged tree.
  gxDatabaseError ReadLevel(BtreeNode& node, FAU address, int depth);
  void KeepNode(FAU address, const BtreeNode& node);
  void ForgetNode(FAU address);
  void ForgetAllNodes();
  FAU AllocNode();
  gxDatabaseError RemoveNode(FAU address);
  int FinishChange(gxDatabaseError err, int flush);
  void SplitFullNode(BtreeNode& node, BtreeNode& sibling, long insert_at,
                     DatabaseKeyB& key, DatabaseKeyB& compare_key);
  gxDatabaseError Repair(BtreeNode& child, FAU parent_address,
                         BtreeStack& path, DatabaseKeyB& key,
                         DatabaseKeyB& compare_key);

  void Remember(const BtreeNode& node, long position);
  int HoldCandidateNode(BtreeNode& node);
  int LocateInNode(const DatabaseKeyB& key, DatabaseKeyB& compare_key,
                   const BtreeNode& node, long& position);
  int HoldsSuccessorInLeaf(const DatabaseKeyB& key,
                           const BtreeNode& node) const;
  int IsDeliveredEntry(const DatabaseKeyB& key, const BtreeNode& node) const;
  // Notes the node a descent has read after parent (0: none) by branch.
  void NoteDescent(FAU parent, long parent_keys, long branch,
                   const BtreeNode& node);
  int StepToLeafParent(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                       BtreeNode& node);
  int FindNeighbour(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                    BtreeNode& node, Direction direction);
  int Deliver(DatabaseKeyB& key, DatabaseKeyB& compare_key,
              Direction direction);
  int NeighbourInNode(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                      BtreeNode& node, Direction direction);
  // Follows the leftmost (or rightmost) links down from start, remembering
  // the first (or last) entry of the deepest node with keys. Returns 1 when
  // something is remembered (have: something already was), 0 when not, -1
  // on a read failure.
  // parent, parent_keys and branch: the node above start (0: none), its key
  // count and the branch that leads to start.
  int FollowEdge(BtreeNode& node, FAU start, int depth, int leftmost,
                 int have, FAU parent, long parent_keys, long branch);

  gxDatabase* database;
  FAU header_address;
  gxBtreeHeader header;
  int node_writes;
  int node_reads;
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
  // Lowest possible node address, and the file end known so far.
  FAU first_node_address;
  FAU known_end_of_file;
  // Used part of every node read or written, by file address.
  std::unordered_map<FAU, std::vector<unsigned char>> node_cache;
  size_t node_cache_bytes;
  size_t node_cache_budget;
  // Scratch node of the fresh-node searches: the last node they read, or
  // empty (key_count 0) once the tree has changed since.
  BtreeNode search_node;
  // The best answer a neighbour search has met so far: one entry image.
  std::vector<unsigned char> candidate;
  // The node and position it was taken from.
  FAU candidate_address;
  long candidate_position;
  // The parent of the leaf the last descent reached: where in it the branch
  // to the leaf lies and how many keys it holds; parent 0 when unknown or
  // when the tree has changed since.  A walk steps from the last key of a
  // leaf to the entry after that branch without descending from the root.
  FAU leaf_parent_address;
  FAU leaf_address;
  long leaf_branch;
  long leaf_parent_keys;
};

#endif  // ORDOVIS_BTREE_GXBTREE_H_
