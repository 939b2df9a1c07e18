// gxPersistent: the base of every object stored in the data file of a POD.
//
// Every stored object begins with a gxObjectHeader (class id, own object
// address) followed by its fields; strings are stored as a 4-byte length
// and the bytes without terminator, a null pointer as length 1 and one zero
// byte.  The object does not own its POD and keeps no cache: every
// operation goes straight to the POD's data file or index trees.
//
// An object whose Connect never succeeded, or whose POD has no open data
// file any more, fails every file operation with gxErrNoDatabaseOpen (29)
// instead of reaching a missing file.  Key operations on an index without a
// tree fail with 0.
//
// Addresses are file addresses of the data file; gxCurrAddress (-1) means
// the current position, so reads or writes with -1 continue where the
// previous one ended.
#ifndef ORDOVIS_STORE_GPERSIST_H_
#define ORDOVIS_STORE_GPERSIST_H_

#include <string>

#include "btree/dbasekey.h"
#include "engine/gxderror.h"
#include "engine/gxdtypes.h"
#include "engine/gxint32.h"
#include "store/pod.h"

// The 8 bytes in front of every stored object.
struct gxObjectHeader {
  gxINT32 class_id;   // identifier of the object's class
  gxINT32 object_id;  // the object's own object address
};

static_assert(sizeof(gxObjectHeader) == 8, "gxObjectHeader is stored as 8 bytes");

class gxPersistent {
 public:
  // Connects to pod (see Connect); object_address 0.
  explicit gxPersistent(POD* pod);
  virtual ~gxPersistent();

  // Loads the stored object at the object address; 0 or an error code.
  virtual gxDatabaseError Read(FAU object_address) = 0;
  // Stores this object as a new object and, with the POD's index, its key.
  virtual gxDatabaseError Write() = 0;
  // 1 and object_address set when the object with this key is stored.
  virtual int Find() = 0;
  // 1 when the object with this key and its key were deleted.
  virtual int Delete() = 0;
  // Bytes of the stored fields, without the 8-byte header.
  virtual FAU ObjectLength() = 0;

  // Attaches the object to a POD with an open data file; else 29 and the
  // object stays as it was.
  gxDatabaseError Connect(POD* pod);

  gxDatabaseError WriteObjectHeader(const gxObjectHeader& header, FAU address = gxCurrAddress);
  gxDatabaseError ReadObjectHeader(gxObjectHeader& header, FAU address = gxCurrAddress);

  // Stored size of a string: strlen + 4, or 5 for a null pointer.
  static FAU StringFileLength(const char* s);
  // Writes the length word at address, then the characters.
  gxDatabaseError WriteString(const char* s, FAU address = gxCurrAddress);
  // Appends s to out as WriteString stores it (StringFileLength bytes).
  static void AppendString(const char* s, std::string* out);
  // Reads a stored string at address into a new zero-terminated array that
  // the caller releases with delete[]; null on any failure, with the reason
  // in the data file's error.  A length that cannot fit in what is left of
  // the file is gxErrUnexpectedEOF.
  char* ReadString(FAU address = gxCurrAddress);

  // Marks the object's block deleted; 1 when done.
  int DeleteObject(FAU object_address);

  // Insert, find or delete a key in the tree of index n; 1 on success.
  // AddKey without flush inserts through gxBtree::Load (which packs where
  // the tree is told to).
  int AddKey(DatabaseKeyB& key, DatabaseKeyB& compare_key, unsigned int n = 0, int flush = 0);
  int FindKey(DatabaseKeyB& key, DatabaseKeyB& compare_key, unsigned int n = 0, int flush = 0);
  int DeleteKey(DatabaseKeyB& key, DatabaseKeyB& compare_key, unsigned int n = 0, int flush = 0);

  // Read through the virtual Read; 1 read (object_address set), 0 not.
  int ReadObject(FAU object_address);
  int ReadObject() { return ReadObject(object_address); }
  // With check_first non-zero an object already found is not written again.
  // 1 when present or written, 0 when Write failed.
  int WriteObject(int check_first = 1);

  // The POD's open data file, or null when there is none to use.
  gxDatabase* DataFile() const;
  // The tree of index n of the POD, or null.
  gxBtree* IndexTree(unsigned int n) const;

  POD* pod;            // not owned; null until Connect succeeds
  FAU object_address;  // last written, read or found; 0 for none
};

#endif  // ORDOVIS_STORE_GPERSIST_H_
