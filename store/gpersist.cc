#include "store/gpersist.h"

#include <stdint.h>
#include <string.h>

#include <new>

#include "engine/gxuint32.h"

namespace {

// Strings up to this length are read without asking where the file ends: a
// wrong length that small costs at most a short read.  Longer ones are
// checked against the end of the file before anything is allocated.
const uint32_t kUncheckedStringLength = 64 * 1024;

}  // namespace

gxPersistent::gxPersistent(POD* p) : pod(nullptr), object_address(0) { Connect(p); }

gxPersistent::~gxPersistent() {}

gxDatabaseError gxPersistent::Connect(POD* p) {
  if (p == nullptr || p->OpenDataFile() == nullptr) return gxErrNoDatabaseOpen;
  pod = p;
  return gxErrNone;
}

gxDatabase* gxPersistent::DataFile() const {
  return pod == nullptr ? nullptr : pod->OpenDataFile();
}

gxBtree* gxPersistent::IndexTree(unsigned int n) const {
  return pod == nullptr ? nullptr : pod->Index(n);
}

gxDatabaseError gxPersistent::WriteObjectHeader(const gxObjectHeader& header, FAU address) {
  gxDatabase* db = DataFile();
  if (db == nullptr) return gxErrNoDatabaseOpen;
  return db->Write(&header, sizeof(header), address, 0, 0);
}

gxDatabaseError gxPersistent::ReadObjectHeader(gxObjectHeader& header, FAU address) {
  gxDatabase* db = DataFile();
  if (db == nullptr) return gxErrNoDatabaseOpen;
  return db->Read(&header, sizeof(header), address);
}

FAU gxPersistent::StringFileLength(const char* s) {
  return s == nullptr ? 5 : static_cast<FAU>(strlen(s) + 4);
}

gxDatabaseError gxPersistent::WriteString(const char* s, FAU address) {
  gxDatabase* db = DataFile();
  if (db == nullptr) return gxErrNoDatabaseOpen;
  std::string stored;
  AppendString(s, &stored);
  return db->Write(stored.data(), static_cast<unsigned long>(stored.size()), address, 0, 0);
}

void gxPersistent::AppendString(const char* s, std::string* out) {
  static const char kNullString[1] = {0};
  const char* bytes = s == nullptr ? kNullString : s;
  uint32_t length = s == nullptr ? 1 : static_cast<uint32_t>(strlen(s));
  gxUINT32 stored(length);
  out->append(reinterpret_cast<const char*>(&stored), sizeof(stored));
  out->append(bytes, length);
}

char* gxPersistent::ReadString(FAU address) {
  gxDatabase* db = DataFile();
  if (db == nullptr) return nullptr;
  gxUINT32 stored;
  if (db->Read(&stored, sizeof(stored), address) != gxErrNone) return nullptr;
  uint32_t length = stored;
  FAU chars_at = gxCurrAddress;
  if (length > kUncheckedStringLength) {
    // GetEOF rereads the file header, so the characters are then read at the
    // position taken before.
    chars_at = db->FilePosition();
    if (chars_at < 0) return nullptr;
    int64_t left = static_cast<int64_t>(db->GetEOF()) - chars_at;
    if (static_cast<int64_t>(length) > left) {
      db->SetDatabaseError(gxErrUnexpectedEOF);
      return nullptr;
    }
  }
  char* s = new (std::nothrow) char[static_cast<size_t>(length) + 1];
  if (s == nullptr) {
    db->SetDatabaseError(gxErrMemory);
    return nullptr;
  }
  if (length > 0 && db->Read(s, length, chars_at) != gxErrNone) {
    delete[] s;
    return nullptr;
  }
  s[length] = 0;
  return s;
}

int gxPersistent::DeleteObject(FAU address) {
  gxDatabase* db = DataFile();
  return db == nullptr ? 0 : db->Delete(address, 0);
}

int gxPersistent::AddKey(DatabaseKeyB& key, DatabaseKeyB& compare_key, unsigned int n,
                         int flush) {
  gxBtree* tree = IndexTree(n);
  if (tree == nullptr) return 0;
  // Objects are often written in key order: a tree told to pack its loads
  // builds full nodes from them (gxBtree::PackLoads); else Load is Insert.
  return flush ? tree->Insert(key, compare_key, 1) : tree->Load(key, compare_key);
}

int gxPersistent::FindKey(DatabaseKeyB& key, DatabaseKeyB& compare_key, unsigned int n,
                          int flush) {
  gxBtree* tree = IndexTree(n);
  return tree == nullptr ? 0 : tree->Find(key, compare_key, flush);
}

int gxPersistent::DeleteKey(DatabaseKeyB& key, DatabaseKeyB& compare_key, unsigned int n,
                            int flush) {
  gxBtree* tree = IndexTree(n);
  return tree == nullptr ? 0 : tree->Delete(key, compare_key, flush);
}

int gxPersistent::ReadObject(FAU address) {
  if (Read(address) != gxErrNone) return 0;
  object_address = address;
  return 1;
}

int gxPersistent::WriteObject(int check_first) {
  if (check_first && Find()) return 1;
  return Write() == gxErrNone ? 1 : 0;
}
