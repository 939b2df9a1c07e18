/*
 * Opens, creates, flushes, tests and closes one data file together with a table of index trees.
 * Each Open form first closes what the POD holds, then attaches the data file and builds or adopts
 * the table. The index calls of the POD find their tree through Entry, which turns a missing table
 * or a position out of range into null. Outside the destructor, a file object is deleted only
 * after its own Close succeeded, so a failed one can still be asked for its error.
 */
#include "store/pod.h"

#include <new>

PODIndexFile_t::PODIndexFile_t()
    : btree(nullptr), key_size(POD_DEFAULT_KEY_SIZE), order(POD_DEFAULT_ORDER), in_use(0),
      rebuild(0) {}

PODIndexFile::PODIndexFile(unsigned int num_indexes) : count(0), current(0) {
  if (num_indexes > POD_MAX_INDEX) num_indexes = POD_MAX_INDEX;
  // Every slot is nulled first, so the destructor can delete all of them even when an allocation
  // stops the next loop early. Slots below count are never null.
  for (unsigned int i = 0; i < POD_MAX_INDEX; i++) entries[i] = nullptr;
  for (unsigned int i = 0; i < num_indexes; i++) {
    entries[i] = new (std::nothrow) PODIndexFile_t;
    if (entries[i] == nullptr) break;
    count = i + 1;
  }
}

PODIndexFile::~PODIndexFile() {
  for (unsigned int i = 0; i < POD_MAX_INDEX; i++) delete entries[i];
}

gxDatabaseError PODIndexFile::Open(const char* fname, unsigned int n, DatabaseKeyB& key,
                                   long order, gxDatabaseAccessMode mode, int num_trees,
                                   char rev_letter) {
  if (n >= count) return gxErrNoDatabaseOpen;
  gxDatabaseError err = Close(n);
  if (err != gxErrNone) return err;
  gxBtree* btree = new (std::nothrow) gxBtree(key, order);
  if (btree == nullptr) return gxErrMemory;
  // The tree goes into the entry before its file is opened, so a tree that fails to open is not
  // lost: the next Close(n) finds it there.
  entries[n]->btree = btree;
  current = n;
  if (gxDatabase::Exists(fname)) return btree->Open(fname, mode);
  return btree->Create(fname, num_trees, rev_letter);
}

gxDatabaseError PODIndexFile::Close(unsigned int n) {
  // A position outside the table counts as closed here, whereas POD::CloseIndex refuses it with
  // gxErrNoDatabaseOpen.
  if (n >= count || entries[n]->btree == nullptr) return gxErrNone;
  gxDatabaseError err = entries[n]->btree->Close();
  if (err != gxErrNone) return err;
  delete entries[n]->btree;
  entries[n]->btree = nullptr;
  return gxErrNone;
}

POD::POD() : data_file(nullptr), index_file(nullptr), data_file_existed(0), use_index(0) {}

POD::~POD() {
  // What a failed close kept for its error goes now.
  if (Close() == gxErrNone) return;
  delete data_file;
  if (index_file == nullptr) return;
  // The table's destructor deletes the entries but not their trees, so the trees go first. Those
  // that closed well are null by now, and deleting null does nothing.
  for (unsigned int i = 0; i < index_file->count; i++) delete index_file->entries[i]->btree;
  delete index_file;
}

gxDatabaseError POD::NewTable(unsigned int num_indexes, DatabaseKeyB& key, long order) {
  if (num_indexes > POD_MAX_INDEX) num_indexes = POD_MAX_INDEX;
  PODIndexFile* table = new (std::nothrow) PODIndexFile(num_indexes);
  // A table that came out short is dropped whole, and index_file changes only for a complete one.
  // A request for 300 was cut to 255 above, so it is compared as 255.
  if (table == nullptr || table->count != num_indexes) {
    delete table;
    return gxErrMemory;
  }
  for (unsigned int i = 0; i < table->count; i++) {
    table->entries[i]->key_size = static_cast<int>(key.SizeOfDatabaseKey());
    table->entries[i]->order = static_cast<int>(order);
    table->entries[i]->in_use = 1;
  }
  index_file = table;
  return gxErrNone;
}

gxDatabaseError POD::Open(const char* dname, const char* iname, DatabaseKeyB& key, long order,
                          gxDatabaseAccessMode mode, int use_index_value, long static_size,
                          int num_trees, char d_rev_letter, char i_rev_letter,
                          gxdFileVouch* data_vouch, gxdFileVouch* index_vouch) {
  gxDatabaseError err = Close();
  if (err != gxErrNone) return err;
  // Stays 0 until the table exists, because the steps below reach into index_file as soon as
  // use_index is non-zero.
  use_index = 0;
  if (use_index_value != 0 && NewTable(1, key, order) == gxErrNone) use_index = use_index_value;

  if (!gxDatabase::Exists(dname)) {
    if (mode & gxOpenNoCreate) return gxErrFileOpen;
    if (CreateDataFile(dname, static_size, d_rev_letter) != gxErrNone) return GetDataFileError();
    data_file_existed = 0;
    if (use_index == 0) return gxErrNone;
    // A data file just created gets a new index without a look at whether iname exists: old keys
    // would stand for objects this data file does not hold.
    return CreateIndex(iname, 0, key, order, num_trees, i_rev_letter);
  }

  if (OpenDataFile(dname, mode, data_vouch) != gxErrNone) return GetDataFileError();
  data_file_existed = 1;
  if (use_index == 0) return gxErrNone;
  if (gxDatabase::Exists(iname)) return OpenIndex(iname, 0, key, order, mode, index_vouch);
  index_file->entries[0]->rebuild = 1;
  return CreateIndex(iname, 0, key, order, num_trees, i_rev_letter);
}

gxDatabaseError POD::Open(const char* dname, char** iname, unsigned int num_indexes,
                          DatabaseKeyB& key, long order, gxDatabaseAccessMode mode,
                          long static_size, int num_trees, char d_rev_letter,
                          char i_rev_letter) {
  gxDatabaseError err = Close();
  if (err != gxErrNone) return err;
  // Close has just succeeded, so index_file is null here and NewTable cannot overwrite a table
  // still in use.
  if (NewTable(num_indexes, key, order) != gxErrNone) {
    use_index = 0;
    return gxErrMemory;
  }
  use_index = 1;

  int existed = gxDatabase::Exists(dname);
  err = existed ? OpenDataFile(dname, mode) : CreateDataFile(dname, static_size, d_rev_letter);
  if (err != gxErrNone) return GetDataFileError();
  data_file_existed = existed ? 1 : 0;
  for (unsigned int i = 0; i < index_file->count; i++) {
    if (existed && gxDatabase::Exists(iname[i])) {
      err = OpenIndex(iname[i], i, key, order, mode);
    } else {
      // Only an index made beside an existing data file is marked: its objects have no keys yet.
      // Beside a new data file an empty index is already complete.
      if (existed) index_file->entries[i]->rebuild = 1;
      err = CreateIndex(iname[i], i, key, order, num_trees, i_rev_letter);
    }
    // The files attached so far stay open after a failure here; the next Close or the destructor
    // deals with them.
    if (err != gxErrNone) return err;
  }
  return gxErrNone;
}

gxDatabaseError POD::Open(const char* dname, PODIndexFile* ixfile, gxDatabaseAccessMode mode,
                          long static_size, char rev_letter) {
  gxDatabaseError err = Close();
  if (err != gxErrNone) return err;
  if (gxDatabase::Exists(dname)) {
    err = OpenDataFile(dname, mode);
    data_file_existed = 1;
  } else {
    err = CreateDataFile(dname, static_size, rev_letter);
    data_file_existed = 0;
  }
  if (err != gxErrNone) return GetDataFileError();
  use_index = 1;
  // Adopted as the last step: until here index_file is null, so no failure above can make the POD
  // delete the caller's table. The table must come from new, since Close deletes it.
  index_file = ixfile;
  return gxErrNone;
}

gxDatabaseError POD::Close() {
  // Every file is closed, also after one failed: a disk that stays full
  // fails them all, and what is not closed would never be freed.
  gxDatabaseError first = CloseDataFile();
  if (index_file == nullptr) return first;
  bool all_closed = true;
  for (unsigned int i = 0; i < index_file->count; i++) {
    gxDatabaseError err = CloseIndex(i);
    if (err == gxErrNone) continue;
    // Keeps the first index that failed, so the caller knows which one to ask for its error. If 1
    // and 3 of four fail, current is 1, trees 0 and 2 are gone, and the result is the data file's
    // error or else that of index 1.
    if (all_closed) index_file->current = i;
    all_closed = false;
    if (first == gxErrNone) first = err;
  }
  // While one tree is left the table must stay, as it holds the only pointer to it. A repeated
  // Close then retries just the failed files, since CloseIndex passes over entries without a tree.
  if (all_closed) {
    delete index_file;
    index_file = nullptr;
  }
  return first;
}

gxDatabaseError POD::CreateDataFile(const char* fname, long static_size, char rev_letter) {
  gxDatabaseError err = CloseDataFile();
  if (err != gxErrNone) return err;
  data_file = new (std::nothrow) gxDatabase;
  if (data_file == nullptr) return gxErrMemory;
  // A failed Create leaves data_file set, which is what lets GetDataFileError report the reason.
  // The next CloseDataFile clears it away.
  return data_file->Create(fname, static_cast<FAU>(static_size), rev_letter);
}

gxDatabaseError POD::OpenDataFile(const char* fname, gxDatabaseAccessMode mode,
                                  gxdFileVouch* vouch) {
  gxDatabaseError err = CloseDataFile();
  if (err != gxErrNone) return err;
  data_file = new (std::nothrow) gxDatabase;
  if (data_file == nullptr) return gxErrMemory;
  return data_file->Open(fname, mode, vouch);
}

gxDatabaseError POD::CloseDataFile() {
  if (data_file == nullptr) return gxErrNone;
  gxDatabaseError err = data_file->Close();
  if (err != gxErrNone) return err;
  delete data_file;
  data_file = nullptr;
  return gxErrNone;
}

PODIndexFile_t* POD::Entry(unsigned int n) const {
  // The limit is count, not POD_MAX_INDEX, because the slots from count on are null.
  if (index_file == nullptr || n >= index_file->count) return nullptr;
  return index_file->entries[n];
}

gxDatabaseError POD::CreateIndex(const char* fname, unsigned int n, DatabaseKeyB& key,
                                 long order, int num_trees, char rev_letter) {
  PODIndexFile_t* entry = Entry(n);
  if (entry == nullptr) return gxErrNoDatabaseOpen;
  // Frees the tree the entry held, or stops if that tree will not close. The entry itself
  // survives, so the pointer taken above stays valid.
  gxDatabaseError err = CloseIndex(n);
  if (err != gxErrNone) return err;
  entry->btree = new (std::nothrow) gxBtree(key, order);
  if (entry->btree == nullptr) return gxErrMemory;
  entry->in_use = 1;
  // A num_trees of 0 or less is raised to 1.
  return entry->btree->Create(fname, num_trees < 1 ? 1 : num_trees, rev_letter);
}

gxDatabaseError POD::OpenIndex(const char* fname, unsigned int n, DatabaseKeyB& key, long order,
                               gxDatabaseAccessMode mode, gxdFileVouch* vouch) {
  PODIndexFile_t* entry = Entry(n);
  // A table must be in place first: a POD opened with use_index 0 has none and is refused here.
  if (entry == nullptr) return gxErrNoDatabaseOpen;
  gxDatabaseError err = CloseIndex(n);
  if (err != gxErrNone) return err;
  entry->btree = new (std::nothrow) gxBtree(key, order);
  if (entry->btree == nullptr) return gxErrMemory;
  entry->in_use = 1;
  return entry->btree->Open(fname, mode, vouch);
}

gxDatabaseError POD::CloseIndex(unsigned int n) {
  PODIndexFile_t* entry = Entry(n);
  if (entry == nullptr) return gxErrNoDatabaseOpen;
  if (entry->btree == nullptr) return gxErrNone;
  gxDatabaseError err = entry->btree->Close();
  // On failure both btree and in_use stay as they were, so the error can be read and the close
  // tried again.
  if (err != gxErrNone) return err;
  delete entry->btree;
  entry->btree = nullptr;
  entry->in_use = 0;
  return gxErrNone;
}

gxBtree* POD::Index(unsigned int n) const {
  PODIndexFile_t* entry = Entry(n);
  // A tree whose open, create or close failed is still returned, so a non-null result does not
  // prove that the index file is usable.
  return entry == nullptr ? nullptr : entry->btree;
}

gxDatabase* POD::IndexDBPtr(unsigned int n) const {
  gxBtree* btree = Index(n);
  return btree == nullptr ? nullptr : btree->gxDatabasePtr();
}

gxDatabaseError POD::Flush() {
  gxDatabaseError first = FlushDataFile();
  unsigned int n = index_file == nullptr ? 0 : index_file->count;
  for (unsigned int i = 0; i < n; i++) {
    gxDatabaseError err = FlushIndexFile(i);
    // An earlier error is never overwritten, so a data file failure outranks those of the indexes,
    // and the loop still reaches the remaining trees.
    if (first == gxErrNone) first = err;
  }
  return first;
}

gxDatabaseError POD::FlushDataFile() {
  return data_file == nullptr ? gxErrNone : data_file->Flush();
}

gxDatabaseError POD::FlushIndexFile(unsigned int n) {
  gxBtree* btree = Index(n);
  return btree == nullptr ? gxErrNone : btree->Flush(1);
}

int POD::TestDatabase() {
  int first = TestDataFile();
  unsigned int n = index_file == nullptr ? 0 : index_file->count;
  for (unsigned int i = 0; i < n; i++) {
    int result = TestIndexFile(i);
    // Zero means no failure, also for files that are not there; the first other result is kept
    // while the rest are still tested.
    if (first == 0) first = result;
  }
  return first;
}

int POD::TestDataFile() { return data_file == nullptr ? 0 : data_file->TestFileHeader(); }

int POD::TestIndexFile(unsigned int n) {
  gxBtree* btree = Index(n);
  return btree == nullptr ? 0 : btree->TestTree(1);
}

// Returns the POD, not the files, so data_file and index_file must be copied before the call or
// they are lost. Dropping the table drops its entries and trees with it; use_index and
// data_file_existed keep their values.
POD* POD::Release() {
  ReleaseDataFile();
  return ReleaseIndexFile();
}

POD* POD::ReleaseDataFile() {
  data_file = nullptr;
  return this;
}

POD* POD::ReleaseIndexFile() {
  index_file = nullptr;
  return this;
}

gxDatabaseError POD::GetDataFileError() const {
  // A successful close deletes the file object, so afterwards this answers gxErrNoDatabaseOpen and
  // not gxErrNone.
  return data_file == nullptr ? gxErrNoDatabaseOpen : data_file->GetDatabaseError();
}

gxDatabaseError POD::SetDataFileError(gxDatabaseError err) {
  return data_file == nullptr ? gxErrNoDatabaseOpen : data_file->SetDatabaseError(err);
}

gxDatabaseError POD::GetIndexFileError(unsigned int n) const {
  // The error lives in the database file inside the tree, so it can be read only while the entry
  // still holds that tree.
  gxDatabase* db = IndexDBPtr(n);
  return db == nullptr ? gxErrNoDatabaseOpen : db->GetDatabaseError();
}

gxDatabaseError POD::SetIndexFileError(gxDatabaseError err, unsigned int n) {
  gxDatabase* db = IndexDBPtr(n);
  return db == nullptr ? gxErrNoDatabaseOpen : db->SetDatabaseError(err);
}

const char* POD::DataFileExceptionMessage() const {
  // Without a data file this gives the message for gxErrNoDatabaseOpen.
  return gxDatabaseExceptionMessage(GetDataFileError());
}

const char* POD::IndexFileExceptionMessage(unsigned int n) const {
  return gxDatabaseExceptionMessage(GetIndexFileError(n));
}
