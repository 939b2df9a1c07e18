// POD: one database of persistent objects, a data file and up to
// POD_MAX_INDEX index files that are opened, created and closed together.
//
// The POD owns the gxDatabase of its data file and the gxBtree of every
// index file; objects connected to it (gxPersistent) borrow them and must not
// be used after Close().  File operations return a gxDatabaseError (0 for
// success) and never throw.  A failed close keeps the file object so that the
// caller can still read its error.  Queries about a data file or index that
// does not exist answer gxErrNoDatabaseOpen (29).
//
// Index n is the entry at position n of the table of index files.  Calls
// that name an index outside the table are refused with
// gxErrNoDatabaseOpen instead of reaching a missing entry.
#ifndef ORDOVIS_STORE_POD_H_
#define ORDOVIS_STORE_POD_H_

#include "btree/dbasekey.h"
#include "btree/gxbtree.h"
#include "engine/gxdbase.h"
#include "engine/gxderror.h"
#include "engine/gxdtypes.h"

const unsigned int POD_MAX_INDEX = 255;  // most index files per POD
const int POD_DEFAULT_ORDER = 29;        // until Open records the real one
const int POD_DEFAULT_KEY_SIZE = 64;     // until Open records the real one

// One index file of a POD.  key_size, order, in_use and rebuild are recorded
// for the caller; the POD itself does not act on them.
struct PODIndexFile_t {
  PODIndexFile_t();

  gxBtree* btree;  // the open tree; owned by the POD, null when closed
  int key_size;    // SizeOfDatabaseKey() of the key class
  int order;       // B-tree order
  int in_use;      // 1 while configured by Open, 0 after CloseIndex
  int rebuild;     // 1 when Open had to create this index file empty
};

// The table of index files.  Owns its entries, not their trees: trees are
// closed and deleted by POD::CloseIndex or PODIndexFile::Close.
class PODIndexFile {
 public:
  // Makes num_indexes default entries, capped at POD_MAX_INDEX.  When memory
  // runs out the table is left with fewer entries (count tells how many).
  explicit PODIndexFile(unsigned int num_indexes);
  ~PODIndexFile();
  PODIndexFile(const PODIndexFile&) = delete;
  PODIndexFile& operator=(const PODIndexFile&) = delete;

  // Prepares entry n for POD::Open with a ready table: opens the named index
  // file when it exists, else creates it with num_trees trees.  A tree the
  // entry already held is closed first.
  gxDatabaseError Open(const char* fname, unsigned int n, DatabaseKeyB& key, long order,
                       gxDatabaseAccessMode mode, int num_trees = 1, char rev_letter = 'E');
  // Closes and deletes the tree of entry n; 0 when it has none.
  gxDatabaseError Close(unsigned int n);

  PODIndexFile_t* entries[POD_MAX_INDEX];
  unsigned int count;
  unsigned int current;  // last entry opened, or whose close failed
};

class POD {
 public:
  POD();
  ~POD();
  POD(const POD&) = delete;
  POD& operator=(const POD&) = delete;

  // Single-index open.  A non-zero use_index attaches one index (index 0).
  // With gxOpenNoCreate in mode a missing data file is gxErrFileOpen; a
  // missing index file beside a present data file is created empty and its
  // entry marked for rebuilding.  Opened read-only, the data and index files
  // are checked as they are read against data_vouch and index_vouch where
  // given (gxDatabase::Open); the vouches stay the caller's and must outlive
  // the open files.
  gxDatabaseError Open(const char* dname, const char* iname, DatabaseKeyB& key,
                       long order = POD_DEFAULT_ORDER,
                       gxDatabaseAccessMode mode = gxOpenReadWrite, int use_index = 1,
                       long static_size = 0, int num_trees = 1, char d_rev_letter = 'E',
                       char i_rev_letter = 'E', gxdFileVouch* data_vouch = nullptr,
                       gxdFileVouch* index_vouch = nullptr);
  // Several-index open: num_indexes names (capped at POD_MAX_INDEX).  This
  // form creates a missing data file whatever the mode.
  gxDatabaseError Open(const char* dname, char** iname, unsigned int num_indexes,
                       DatabaseKeyB& key, long order = POD_DEFAULT_ORDER,
                       gxDatabaseAccessMode mode = gxOpenReadWrite, long static_size = 0,
                       int num_trees = 1, char d_rev_letter = 'E', char i_rev_letter = 'E');
  // Open with a table whose index files the caller opened already
  // (PODIndexFile::Open).  On success the POD owns the table; on failure it
  // stays the caller's.
  gxDatabaseError Open(const char* dname, PODIndexFile* ixfile,
                       gxDatabaseAccessMode mode = gxOpenReadWrite, long static_size = 0,
                       char rev_letter = 'E');
  // Closes the data file, then every index file, then deletes the table;
  // returns the first failure. A file that fails to close is closed all the
  // same, its object kept for its error (and the table with it) until the
  // next Close or the destructor.
  gxDatabaseError Close();

  gxDatabaseError CreateDataFile(const char* fname, long static_size = 0, char rev_letter = 'E');
  gxDatabaseError OpenDataFile(const char* fname, gxDatabaseAccessMode mode = gxOpenReadWrite,
                               gxdFileVouch* vouch = nullptr);
  gxDatabase* OpenDataFile() const { return data_file; }
  gxDatabaseError CloseDataFile();

  gxDatabaseError CreateIndex(const char* fname, unsigned int n, DatabaseKeyB& key,
                              long order = POD_DEFAULT_ORDER, int num_trees = 1,
                              char rev_letter = 'E');
  gxDatabaseError OpenIndex(const char* fname, unsigned int n, DatabaseKeyB& key,
                            long order = POD_DEFAULT_ORDER,
                            gxDatabaseAccessMode mode = gxOpenReadWrite,
                            gxdFileVouch* vouch = nullptr);
  gxDatabaseError CloseIndex(unsigned int n);

  // The tree of index n, or null.
  gxBtree* Index(unsigned int n = 0) const;
  // The database file inside the tree of index n, or null.
  gxDatabase* IndexDBPtr(unsigned int n = 0) const;

  // Flush and TestDatabase handle every file and report the first failure.
  gxDatabaseError Flush();
  gxDatabaseError FlushDataFile();
  gxDatabaseError FlushIndexFile(unsigned int n = 0);
  int TestDatabase();
  int TestDataFile();
  int TestIndexFile(unsigned int n = 0);

  // Forget files without closing or deleting them; the caller takes them.
  POD* Release();
  POD* ReleaseDataFile();
  POD* ReleaseIndexFile();

  gxDatabaseError GetDataFileError() const;
  gxDatabaseError SetDataFileError(gxDatabaseError err);
  gxDatabaseError GetIndexFileError(unsigned int n = 0) const;
  gxDatabaseError SetIndexFileError(gxDatabaseError err, unsigned int n = 0);
  const char* DataFileExceptionMessage() const;
  const char* IndexFileExceptionMessage(unsigned int n = 0) const;

  gxDatabase* data_file;      // owned; null when none is open
  PODIndexFile* index_file;   // owned; null without index
  int data_file_existed;      // 1 when the last Open found the data file
  int use_index;              // records use index 0 only when this is 1

 private:
  // Entry n of the table, or null when there is none.
  PODIndexFile_t* Entry(unsigned int n) const;
  // Makes a table of num_indexes entries configured for key and order.
  gxDatabaseError NewTable(unsigned int num_indexes, DatabaseKeyB& key, long order);
};

#endif  // ORDOVIS_STORE_POD_H_
