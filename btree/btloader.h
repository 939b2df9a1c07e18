// BtreeLoader: Insert made fast for keys that come in ascending order, as an
// import's do. A key greater than every key of the tree always goes to the
// end of the right-hand leaf, and the only nodes that change are those on
// the right-hand path from the root down; so the loader keeps that path in
// memory and writes a node only when a split leaves it behind, or when the
// load is finished. Everything else happens as Insert does it, one key after
// the other: the same splits at the same keys, node blocks allocated in the
// same order, the same header counts. The file therefore comes out byte for
// byte as Insert would leave it, the entries a split node held when it was
// full included (Insert wrote them before the split, and a node's unused
// part is never written again).
//
// A key that does not sort after every key of the tree goes to
// BtreeEditor::Insert after the held nodes are written, so any order of keys
// is taken, and duplicates fail as Insert fails them (gxErrDuplicateEntry).
// The sameness holds for sound trees: on a damaged node with unsorted keys
// the loader looks only at each node's last key, where Insert searches.
// Errors are the node file's, also left as the database's error.
//
// While nodes are held the file lacks them: whoever owns the loader calls
// Finish before anything else reads or writes the tree or its file. The
// tree header and the node file must outlive the object.

#ifndef ORDOVIS_BTREE_BTLOADER_H_
#define ORDOVIS_BTREE_BTLOADER_H_

#include <memory>
#include <vector>

#include "btree/bteditor.h"
#include "btree/btnode.h"
#include "btree/btnodefile.h"
#include "btree/dbasekey.h"
#include "btree/gxbtreeheader.h"
#include "engine/gxderror.h"

class BtreeLoader {
 public:
  BtreeLoader(gxBtreeHeader& header, BtreeNodeFile& nodes);
  BtreeLoader(const BtreeLoader&) = delete;
  BtreeLoader& operator=(const BtreeLoader&) = delete;

  // Inserts key (compare_key is scratch), held in memory when it sorts
  // after every key, else through editor.
  gxDatabaseError Add(DatabaseKeyB& key, DatabaseKeyB& compare_key,
                      BtreeEditor& editor);
  // Writes the nodes held and forgets them; gxErrNone when none are held.
  // On a failure the nodes are forgotten as well: the tree is then as an
  // Insert that failed midway leaves it.
  gxDatabaseError Finish() { return path.empty() ? gxErrNone : WriteHeld(); }
  bool HoldsNodes() const { return !path.empty(); }

 private:
  struct Held {
    std::unique_ptr<BtreeNode> node;
    bool changed;
  };

  gxDatabaseError WriteHeld();
  gxDatabaseError Drop(gxDatabaseError err);
  gxDatabaseError ReadPath();
  bool SortsLast(const DatabaseKeyB& key, DatabaseKeyB& compare_key) const;
  gxDatabaseError Split(size_t level, DatabaseKeyB& key,
                        DatabaseKeyB& compare_key);
  gxDatabaseError GrowRoot(const DatabaseKeyB& key);
  std::unique_ptr<BtreeNode> NewNode();

  gxBtreeHeader& header;
  BtreeNodeFile& nodes;
  // The right-hand path, root first; empty while nothing is held.
  std::vector<Held> path;
};

#endif  // ORDOVIS_BTREE_BTLOADER_H_
