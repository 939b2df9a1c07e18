// ICD10NameKey: the 16 key bytes shared by the chapter, group and code keys.
//
// Key bytes, in this order and with nothing between them: an 8-byte `name`
// (at most 7 characters of the record's code, a zero byte, byte 7 always 0),
// the record's `object_address` and its `class_id`.  Keys compare by `name`
// alone, byte by byte as unsigned characters up to the first zero, so an
// index is in the byte order of the codes; the two integers are payload
// that a search hands back.  A key never owns anything.
//
// The compare operators read the other key's name through its key bytes,
// never past the 8 bytes of a name, so a stored name without its zero (a
// damaged index entry) cannot lead a comparison astray.
#ifndef ORDOVIS_RECORDS_ICD10NAMEKEY_H_
#define ORDOVIS_RECORDS_ICD10NAMEKEY_H_

#include <stddef.h>

#include "btree/dbasekey.h"
#include "engine/gxint32.h"

const size_t ICD10_KEY_NAME_SIZE = 8;

class ICD10NameKey : public DatabaseKeyB {
 public:
  // name all zero, object_address 0, class_id 0.
  ICD10NameKey();
  // name from the first 7 characters of name (a null name gives an empty one).
  ICD10NameKey(const char* name, gxINT32 object_address, gxINT32 class_id);
  // Copies keep their key bytes in themselves.
  ICD10NameKey(const ICD10NameKey& other);
  ICD10NameKey& operator=(const ICD10NameKey& other);
  ~ICD10NameKey() override;

  // Replaces name; object_address and class_id keep their values.
  void SetObjectName(const char* name);

  size_t KeySize() const override { return 16; }
  int operator==(const DatabaseKeyB& key) const override;
  int operator>(const DatabaseKeyB& key) const override;

  char name[ICD10_KEY_NAME_SIZE];
  gxINT32 object_address;
  gxINT32 class_id;
};

#endif  // ORDOVIS_RECORDS_ICD10NAMEKEY_H_
