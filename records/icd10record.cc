#include "records/icd10record.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "engine/gxdbase.h"
#include "records/icd10namekey.h"

namespace {

// Walks the data file block by block from its first block and yields the
// object address of every block in use whose object carries class_id.  A
// position without a check word is passed byte by byte; a block is stepped
// over by its length, and at least one byte, so the walk always ends.  It
// stops at the end of the file or at a header it cannot read (failed()).
class BlockScan {
 public:
  BlockScan(gxDatabase* db, gxINT32 class_id)
      : db_(db), class_id_(class_id), end_(db->GetEOF()), header_size_(db->BlockHeaderSize()),
        block_(db->FindFirstBlock(0)), has_blocks_(block_ != 0), failed_(false) {}

  // The data file had at least one block when the scan began.
  bool has_blocks() const { return has_blocks_; }
  bool failed() const { return failed_; }

  // The next object of the class, or 0 at the end.
  FAU Next() {
    while (block_ != 0 && block_ + header_size_ < end_) {
      gxBlockHeader header;
      if (db_->Read(&header, sizeof(header), static_cast<FAU>(block_)) != gxErrNone) {
        return Stop();
      }
      if (header.check_word != gxCheckWord) {
        block_ += 1;
        continue;
      }
      int64_t block = block_;
      uint32_t length = header.block_length;
      block_ += length == 0 ? 1 : length;
      if ((header.status & 0xFF) != static_cast<unsigned char>(gxNormalBlock)) continue;
      FAU object = static_cast<FAU>(block + header_size_);
      gxObjectHeader object_header;
      if (db_->Read(&object_header, sizeof(object_header), object) != gxErrNone) return Stop();
      if (object_header.class_id == class_id_) return object;
    }
    block_ = 0;
    return 0;
  }

 private:
  FAU Stop() {
    failed_ = true;
    block_ = 0;
    return 0;
  }

  gxDatabase* db_;
  gxINT32 class_id_;
  int64_t end_;
  int64_t header_size_;
  int64_t block_;
  bool has_blocks_;
  bool failed_;
};

// A key's name as 8 bytes, zero after its end, so that names compare as
// the keys compare them.
typedef std::array<unsigned char, ICD10_KEY_NAME_SIZE> KeyName;

KeyName NameOf(const ICD10NameKey& key) {
  KeyName name{};
  for (size_t i = 0; i < name.size() && key.name[i] != 0; ++i) {
    name[i] = static_cast<unsigned char>(key.name[i]);
  }
  return name;
}

// The names of the index's entries in key order, by one walk. A walk that
// fails, or finds an entry not beyond the one before (so a search could
// miss it), gives false: the names cannot stand in for searches.
bool WalkNames(gxBtree* tree, std::vector<KeyName>* names) {
  // No room is taken ahead by the header's key count: a damaged count would
  // ask for any size; the names grow with the entries the walk meets.
  tree->SetDatabaseError(gxErrNone);
  ICD10NameKey entry;
  ICD10NameKey compare_key;
  BtreeNode node;
  int more = tree->FindFirst(entry, node);
  while (more) {
    KeyName name = NameOf(entry);
    if (!names->empty() && !(names->back() < name)) return false;
    names->push_back(name);
    more = tree->FindNext(entry, compare_key, node);
  }
  return tree->GetDatabaseError() == gxErrNone;
}

}  // namespace

ICD10Record::ICD10Record(POD* p, gxINT32 class_id)
    : gxPersistent(p), code(nullptr), title(nullptr), class_id_(class_id) {}

ICD10Record::~ICD10Record() {}

void ICD10Record::ClearCodeAndTitle() {
  delete[] code;
  code = nullptr;
  delete[] title;
  title = nullptr;
}

gxDatabaseError ICD10Record::DataFileError(gxDatabaseError fallback) const {
  gxDatabase* db = DataFile();
  if (db == nullptr) return gxErrNoDatabaseOpen;
  gxDatabaseError err = db->GetDatabaseError();
  return err == gxErrNone ? fallback : err;
}

gxDatabaseError ICD10Record::Fail(gxDatabaseError err) {
  gxDatabase* db = DataFile();
  if (db != nullptr) db->SetDatabaseError(err);
  return err;
}

gxDatabaseError ICD10Record::Read(FAU address) { return ReadAt(address, false); }

gxDatabaseError ICD10Record::ReadInPlace(FAU address, size_t strings) {
  for (std::string_view& view : views_) view = std::string_view();
  viewed_strings_ = std::min(strings, kMostViewedStrings);
  const gxDatabaseError err = ReadAt(address, true);
  if (err != gxErrNone) {
    for (std::string_view& view : views_) view = std::string_view();
  }
  return err;
}

gxDatabaseError ICD10Record::ReadAt(FAU address, bool in_place) {
  gxDatabase* db = DataFile();
  if (db == nullptr) return gxErrNoDatabaseOpen;
  if (in_place) {
    // Where the file layer's window holds the object whole, the views point
    // there: a walk over many objects copies none of them.
    const char* in_window = nullptr;
    unsigned long length = 0;
    if (db->PeekObject(address, &in_window, &length) != gxErrNone) {
      return DataFileError(gxErrBadObjectAddress);
    }
    if (in_window != nullptr) return TakeObject(address, in_window, length, true);
  }
  char stack_bytes[kStackObjectSize];
  char* bytes = stack_bytes;
  size_t room = sizeof(stack_bytes);
  if (in_place) {
    // Keeps its room from one object to the next; the bytes past an object
    // are left as they are.
    if (buffer_.size() < kStackObjectSize) buffer_.resize(kStackObjectSize);
    bytes = &buffer_[0];
    room = buffer_.size();
  }
  // The block says how long the object is; ReadObject takes it at once
  // unless it is longer than the room at hand.
  unsigned long length = 0;
  gxDatabaseError err = db->ReadObject(address, bytes, room, &length);
  if (err != gxErrNone) return DataFileError(gxErrBadObjectAddress);
  std::unique_ptr<char[]> heap_bytes;
  if (length > room) {
    // A block that reaches past the end of the file is damaged.
    if (static_cast<int64_t>(length) > static_cast<int64_t>(db->GetEOF()) - address) {
      return Fail(gxErrFileCorrupt);
    }
    if (in_place) {
      buffer_.resize(length);
      bytes = &buffer_[0];
    } else {
      heap_bytes.reset(new (std::nothrow) char[length]);
      if (heap_bytes == nullptr) return Fail(gxErrMemory);
      bytes = heap_bytes.get();
    }
    err = db->Read(bytes, length, address);
    if (err != gxErrNone) return err;
  }
  return TakeObject(address, bytes, length, in_place);
}

gxDatabaseError ICD10Record::TakeObject(FAU address, const char* bytes, unsigned long length,
                                        bool in_place) {
  if (length < sizeof(gxObjectHeader)) return DataFileError(gxErrBadObjectAddress);
  ObjectBytes object(bytes, length);
  gxDatabaseError err = in_place ? ReadViewBytes(object) : ReadObjectBytes(object);
  if (err != gxErrNone) return Fail(err);
  object_address = address;
  return gxErrNone;
}

gxDatabaseError ICD10Record::ReadObjectBytes(ObjectBytes& bytes) {
  gxObjectHeader header;
  gxDatabaseError err;
  if ((err = bytes.Take(&header, sizeof(header))) != gxErrNone) return err;
  if (header.class_id != class_id_) return gxErrWrongObjectType;
  if ((err = bytes.TakeString(&code)) != gxErrNone) return err;
  if ((err = bytes.TakeString(&title)) != gxErrNone) return err;
  return ReadFields(bytes);
}

gxDatabaseError ICD10Record::ReadViewBytes(ObjectBytes& bytes) {
  gxObjectHeader header;
  gxDatabaseError err;
  if ((err = bytes.Take(&header, sizeof(header))) != gxErrNone) return err;
  if (header.class_id != class_id_) return gxErrWrongObjectType;
  if ((err = bytes.TakeString(&views_[0])) != gxErrNone) return err;
  if ((err = bytes.TakeString(&views_[1])) != gxErrNone) return err;
  // The kind's fields are checked as Read checks them, but not kept.
  bytes.SkipStrings(views_ + 2, viewed_strings_);
  return ReadFields(bytes);
}

gxDatabaseError ICD10Record::Write() {
  gxDatabase* db = DataFile();
  if (db == nullptr) return gxErrNoDatabaseOpen;
  int indexed = pod->use_index == 1;
  if (indexed && code == nullptr) return Fail(gxErrNullPointer);

  const unsigned long length = static_cast<unsigned long>(ObjectLength()) + sizeof(gxObjectHeader);
  FAU address = db->Alloc(length, gxReclaimFirstFit);
  if (address == 0) return DataFileError(gxErrBlockAllocation);
  object_address = address;
  gxObjectHeader header;
  header.class_id = class_id_;
  header.object_id = address;
  // The object goes into the file in one write: a record's pieces are
  // small, and each write costs more than putting them together.
  std::string object;
  object.reserve(length);
  object.append(reinterpret_cast<const char*>(&header), sizeof(header));
  AppendString(code, &object);
  AppendString(title, &object);
  WriteFields(&object);
  gxDatabaseError err = db->Write(object.data(), static_cast<unsigned long>(object.size()), address, 0, 0);
  if (err != gxErrNone) return err;
  db->WriteObjectChecksum(address);
  if ((err = db->GetDatabaseError()) != gxErrNone) return err;

  if (!indexed) return gxErrNone;
  ICD10NameKey key(code, address, class_id_);
  ICD10NameKey compare_key;
  if (!AddKey(key, compare_key, 0, 0)) {
    err = pod->GetIndexFileError(0);
    return err == gxErrNone ? gxErrInsert : err;
  }
  return gxErrNone;
}

int ICD10Record::Find() {
  if (DataFile() == nullptr) return 0;
  if (code == nullptr) {
    Fail(gxErrNullPointer);
    return 0;
  }
  return pod->use_index == 1 ? FindByIndex() : FindByScan();
}

int ICD10Record::FindByIndex() {
  ICD10NameKey key(code, 0, 0);
  ICD10NameKey compare_key;
  if (!FindKey(key, compare_key, 0, 0)) return 0;
  object_address = key.object_address;
  return 1;
}

int ICD10Record::FindByScan() {
  std::unique_ptr<ICD10Record> scratch = NewRecord();
  if (scratch == nullptr) {
    Fail(gxErrMemory);
    return 0;
  }
  // The members stay as they are until the match is read into them.
  BlockScan scan(DataFile(), class_id_);
  for (FAU object = scan.Next(); object != 0; object = scan.Next()) {
    gxDatabaseError err = scratch->Read(object);
    int match = err == gxErrNone && strcmp(scratch->code, code) == 0;
    scratch->clear();
    if (err != gxErrNone) return 0;
    if (match) return Read(object) == gxErrNone ? 1 : 0;
  }
  return 0;
}

int ICD10Record::Delete() {
  if (DataFile() == nullptr) return 0;
  if (code == nullptr) {
    Fail(gxErrNullPointer);
    return 0;
  }
  if (pod->use_index != 1) return FindByScan() && DeleteObject(object_address);

  ICD10NameKey key(code, 0, 0);
  ICD10NameKey compare_key;
  if (!FindKey(key, compare_key, 0, 0)) return 0;
  object_address = key.object_address;
  if (!DeleteObject(object_address)) return 0;
  return DeleteKey(key, compare_key, 0, 0);
}

int ICD10Record::CompareIndex(unsigned int n) {
  gxDatabase* db = DataFile();
  if (db == nullptr || pod->use_index != 1) return 0;
  gxBtree* tree = IndexTree(n);
  if (tree == nullptr) return 0;
  tree->TestTree(1);

  std::vector<KeyName> names;
  const bool walked = WalkNames(tree, &names);
  ICD10NameKey key;
  ICD10NameKey compare_key;
  size_t next = 0;  // where the next name in key order should be
  long objects = 0;
  long found = 0;
  BlockScan scan(db, class_id_);
  if (!scan.has_blocks()) return 0;
  for (FAU address = scan.Next(); address != 0; address = scan.Next()) {
    objects++;
    if (ReadInPlace(address) != gxErrNone) continue;
    key.SetObjectName(std::string(CodeView().substr(0, ICD10_KEY_NAME_SIZE - 1)).c_str());
    if (!walked) {
      if (FindKey(key, compare_key, n, 0)) found++;
      continue;
    }
    KeyName name = NameOf(key);
    // Records written in key order, as an import writes them, meet their
    // names one after the other.
    if (next < names.size() && names[next] == name) {
      found++;
      next++;
    } else if (std::binary_search(names.begin(), names.end(), name)) {
      found++;
      next = std::lower_bound(names.begin(), names.end(), name) - names.begin() + 1;
    }
  }
  return !scan.failed() && found == objects;
}

int ICD10Record::RebuildIndexFile(const char* fname, unsigned int, int num_trees, long order) {
  if (DataFile() == nullptr || pod->use_index != 1) return 0;
  ICD10NameKey key;
  gxBtree tree(key, order);
  if (tree.Create(fname, num_trees, 'E') != gxErrNone) return 0;
  // Load leaves the file byte for byte as Insert does; closing writes what
  // it holds and the header, and may fail too.
  const int loaded = LoadKeysInto(tree);
  return tree.Close() == gxErrNone && loaded;
}

int ICD10Record::LoadKeysInto(gxBtree& tree) {
  gxDatabase* db = DataFile();
  if (db == nullptr) return 0;
  ICD10NameKey key;
  ICD10NameKey compare_key;
  std::unique_ptr<ICD10Record> scratch = NewRecord();
  if (scratch == nullptr) return 0;
  BlockScan scan(db, class_id_);
  if (!scan.has_blocks()) return 0;
  for (FAU object = scan.Next(); object != 0; object = scan.Next()) {
    gxDatabaseError err = scratch->Read(object);
    key.SetObjectName(scratch->code);
    key.object_address = object;
    key.class_id = class_id_;
    scratch->clear();
    if (err != gxErrNone || !tree.Load(key, compare_key)) return 0;
  }
  return !scan.failed();
}
