// ICD10Record: what the chapter, group and code records have in common.
//
// A record is a short-lived value on the caller's stack, connected to the
// POD of its kind.  Each kind stores `code` and `title` first and adds its
// own fields (ReadFields, WriteFields, ObjectLength, clear); everything else
// is here: Read, Write, Find and Delete, each with the POD's index 0 when its
// use_index is exactly 1 and by a scan over the data file's blocks
// otherwise, and the checks of an index against the data file.
//
// Ownership: the strings that Read allocates belong to the record until
// clear(); a string a caller points `code` at stays the caller's.
// Destruction releases nothing.  Read does not release what the members held
// before: read, use, clear(), repeat.
//
// Find and Delete, and Write with the index, need a code to build a key
// from: without one they fail (gxErrNullPointer) and change nothing.  A
// record whose POD has no open data file fails with gxErrNoDatabaseOpen.
#ifndef ORDOVIS_RECORDS_ICD10RECORD_H_
#define ORDOVIS_RECORDS_ICD10RECORD_H_

#include <stddef.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/gxderror.h"
#include "engine/gxdtypes.h"
#include "engine/gxint32.h"
#include "records/objectbytes.h"
#include "store/gpersist.h"
#include "store/pod.h"

class ICD10Record : public gxPersistent {
 public:
  ~ICD10Record() override;

  // 0, or the data file's error; gxErrWrongObjectType for another class.
  // The object is read in one piece, its length taken from its block: an
  // address that is not the object address of a block fails, and a stored
  // length that runs past the object gives gxErrFileCorrupt.
  gxDatabaseError Read(FAU object_address) override;
  // Reads the object in place, with every check of Read (the kind's own
  // fields included), for walks over many objects: its code, title and the
  // kind's first `strings` own strings (at most kMostViewedStrings, in their
  // stored order; a search wants none) are then views, each up to its first
  // zero byte as Read's strings would
  // end, into the data file's read window, or into the record's own buffer
  // where the window does not hold the object whole (the buffer keeps its
  // room between reads, so that a walk need not allocate). The views are
  // the record's: valid until its next read or the next operation on the
  // data file. The string members stay as they are. On failure the views
  // are empty.
  gxDatabaseError ReadInPlace(FAU object_address, size_t strings = 0);
  std::string_view CodeView() const { return views_[0]; }
  std::string_view TitleView() const { return views_[1]; }
  // The kind's own string i (from 0) of the last ReadInPlace; empty past
  // the strings it was asked for.
  std::string_view StringView(size_t i) const {
    return i < kMostViewedStrings ? views_[2 + i] : std::string_view();
  }
  static constexpr size_t kMostViewedStrings = 3;
  // 0, or the data file's error, or the error of index 0 (gxErrDuplicateEntry
  // when a record with the same key name is indexed already; the object
  // written stays in the data file then).
  gxDatabaseError Write() override;
  // 1 found (object_address set), 0 not.  The index path does not read the
  // object; the scan path leaves the found record in this one.
  int Find() override;
  // 1 when the object (and with the index its key) was deleted.
  int Delete() override;

  // 1 when every record of this kind in the data file has its key name in
  // index n, else 0.
  int CompareIndex(unsigned int n = 0);
  // Writes a new index file fname with the keys of all records of this kind;
  // 1 when every key was inserted.  The POD keeps its own index; reopen it to
  // use the new file.  n does not influence the result.
  int RebuildIndexFile(const char* fname, unsigned int n = 0, int num_trees = 1,
                       long order = 29);
  // Loads the key of every record of this kind in the data file into tree
  // (gxBtree::Load), in the order the records lie in the file; 1 when every
  // key went in. A tree that packs loads (gxBtree::PackLoads) gets the
  // records an import wrote in key order as full as the import's own index.
  int LoadKeysInto(gxBtree& tree);

  // Releases the strings (array delete) and sets them to null.
  virtual void clear() = 0;

  char* code;
  char* title;

 protected:
  ICD10Record(POD* pod, gxINT32 class_id);

  // The fields after code and title: taken from the object's bytes, or
  // appended to them as stored.
  virtual gxDatabaseError ReadFields(ObjectBytes& bytes) = 0;
  virtual void WriteFields(std::string* object) = 0;
  // A new empty record of the same kind on the same POD, or null.
  virtual std::unique_ptr<ICD10Record> NewRecord() const = 0;

  // The class id the kind's objects carry.
  gxINT32 class_id() const { return class_id_; }
  // Releases code and title.
  void ClearCodeAndTitle();
  // The data file's error after a failed step, or fallback if the file
  // kept none; never 0.
  gxDatabaseError DataFileError(gxDatabaseError fallback) const;
  // Sets the data file's error (when there is one) and returns it.
  gxDatabaseError Fail(gxDatabaseError err);

 private:
  // Objects up to this size are read into a buffer on the stack.
  static const size_t kStackObjectSize = 1024;

  // Read, or in place into the views.
  gxDatabaseError ReadAt(FAU address, bool in_place);
  // The object's bytes, read or in the window, taken apart as ReadAt says.
  gxDatabaseError TakeObject(FAU address, const char* bytes, unsigned long length, bool in_place);
  // Takes the stored fields apart; the members receive each string as soon
  // as it is read.
  gxDatabaseError ReadObjectBytes(ObjectBytes& bytes);
  // Takes the strings into the views and checks the rest.
  gxDatabaseError ReadViewBytes(ObjectBytes& bytes);
  int FindByIndex();
  int FindByScan();

  const gxINT32 class_id_;
  std::string buffer_;  // an object ReadInPlace read out of the window
  std::string_view views_[2 + kMostViewedStrings];  // code, title, own strings
  size_t viewed_strings_ = 0;  // own strings the ReadInPlace under way wants
};

#endif  // ORDOVIS_RECORDS_ICD10RECORD_H_
