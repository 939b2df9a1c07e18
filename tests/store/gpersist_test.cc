/*
 * Checks how gxPersistent stores, finds, reads and deletes objects, using a small derived class
 * with one number and one string. Writing allocates a block, fills it with an 8-byte header and a
 * length-prefixed string, then adds the number and block address to index 0. Reading goes the
 * other way: the index gives the address, and the header's class is checked before the string is
 * loaded. Object addresses are also byte offsets in the data file, so tests flush and then compare
 * raw file bytes.
 */
#include "store/gpersist.h"

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/store/number_key.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"

namespace {

// Must differ from the 1025 that a later test stores as a foreign class.
const int kNoteClass = 7;

// A stored object with a number (its key) and one string.
class Note : public gxPersistent {
 public:
  // text borrows the caller's string, which must outlive its use here. owned holds only an array
  // that Read received, so the destructor never frees a borrowed string.
  Note(POD* pod, int n, const char* s) : gxPersistent(pod), number(n), text(s), owned(nullptr) {}
  ~Note() override { delete[] owned; }

  gxDatabaseError Read(FAU address) override {
    gxObjectHeader header;
    gxDatabaseError err = ReadObjectHeader(header, address);
    if (err != gxErrNone) return err;
    if (header.class_id != kNoteClass) return pod->SetDataFileError(gxErrWrongObjectType);
    // Continues right after the header just read. A stored null string comes back as an empty
    // array, so nullptr here means failure.
    char* s = ReadString();
    if (s == nullptr) return pod->GetDataFileError();
    // The old array is released only after the new string has arrived, so a failed read leaves
    // text usable.
    delete[] owned;
    owned = s;
    text = s;
    return gxErrNone;
  }
  gxDatabaseError Write() override {
    if (DataFile() == nullptr) return gxErrNoDatabaseOpen;
    // The extra 8 bytes hold the header: class_id and object_id, four bytes each. For "hello" the
    // request is 8 + 9 = 17 bytes.
    FAU address = DataFile()->Alloc(ObjectLength() + 8);
    if (address == 0) return pod->GetDataFileError();
    // Set before the header and string are written, since those calls take no address of their
    // own.
    object_address = address;
    gxObjectHeader header;
    header.class_id = kNoteClass;
    header.object_id = address;
    gxDatabaseError err = WriteObjectHeader(header);
    if (err == gxErrNone) err = WriteString(text);
    if (err != gxErrNone) return err;
    NumberKey key(number, address);
    NumberKey compare;
    // The key goes in last, so the index never points at a half-written object. If the key is
    // refused, the block stays allocated in the data file.
    return AddKey(key, compare) ? gxErrNone : pod->GetIndexFileError(0);
  }
  int Find() override {
    NumberKey key(number);
    NumberKey compare;
    if (!FindKey(key, compare)) return 0;
    // The search key holds only the number; a successful lookup fills in the stored address.
    object_address = key.address;
    return 1;
  }
  int Delete() override { return Find() && DeleteObject(object_address); }
  FAU ObjectLength() override { return StringFileLength(text); }

  int number;
  const char* text;
  char* owned;
};

// Each test gets a new fixture with its own folder and empty database, which is why the first
// object's address is predictable.
class PersistentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NumberKey key;
    ASSERT_EQ(gxErrNone, pod_.Open(Data().c_str(), dir_.File("n.ndx").c_str(), key, 29,
                                   gxOpenReadWrite));
  }
  std::string Data() const { return dir_.File("n.dat"); }
  gxDatabase* db() { return pod_.OpenDataFile(); }

  // Writes s as a stored string at the end of a new block and returns the
  // stored bytes.
  std::vector<unsigned char> StoredBytes(const char* s) {
    Note note(&pod_, 0, nullptr);
    FAU address = db()->Alloc(gxPersistent::StringFileLength(s));
    EXPECT_NE(0, address);
    EXPECT_EQ(gxErrNone, note.WriteString(s, address));
    // The bytes are read back through the file system, so pending writes must reach the file
    // first.
    EXPECT_EQ(gxErrNone, db()->Flush());
    std::vector<unsigned char> bytes = ReadFileBytes(Data());
    return std::vector<unsigned char>(bytes.begin() + address,
                                      bytes.begin() + address + gxPersistent::StringFileLength(s));
  }

  // Declared before pod_ so that it is destroyed after it, keeping the folder object alive while
  // the POD shuts down.
  ScratchDir dir_;
  POD pod_;
};

TEST(StringFileLengthTest, CountsTheLengthWord) {
  // Null takes 4 + 1 bytes and an empty string just the 4-byte length word, so the two stay
  // distinguishable on disk.
  EXPECT_EQ(5, gxPersistent::StringFileLength(nullptr));
  EXPECT_EQ(4, gxPersistent::StringFileLength(""));
  EXPECT_EQ(7, gxPersistent::StringFileLength("abc"));
}

TEST_F(PersistentTest, StoredStringBytes) {
  EXPECT_EQ((std::vector<unsigned char>{1, 0, 0, 0, 0}), StoredBytes(nullptr));
  EXPECT_EQ((std::vector<unsigned char>{0, 0, 0, 0}), StoredBytes(""));
  std::string long_text(300, 'q');
  std::vector<unsigned char> bytes = StoredBytes(long_text.c_str());
  ASSERT_EQ(304u, bytes.size());
  // 300 is 0x12C, stored low byte first as 2C 01 00 00; with the length word the total is 304
  // bytes.
  EXPECT_EQ((std::vector<unsigned char>{0x2C, 0x01, 0, 0}),
            std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4));
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.end()), long_text);
}

TEST_F(PersistentTest, StringsReadBackZeroTerminated) {
  Note note(&pod_, 0, nullptr);
  std::string long_text(300, 'q');
  const char* cases[] = {nullptr, "", "abc", long_text.c_str()};
  for (const char* s : cases) {
    FAU address = db()->Alloc(gxPersistent::StringFileLength(s));
    ASSERT_EQ(gxErrNone, note.WriteString(s, address));
    char* back = note.ReadString(address);
    ASSERT_NE(nullptr, back);
    // Null and empty differ on disk but both read back as "", because ReadString keeps nullptr for
    // errors. The caller must free the array.
    EXPECT_STREQ(s == nullptr ? "" : s, back);
    delete[] back;
  }
}

// A length word that cannot be right fails the read instead of allocating a
// wrong size or reading past the array.
TEST_F(PersistentTest, ImpossibleStringLengthsFail) {
  Note note(&pod_, 0, nullptr);
  // The first is -1 as a signed number, the second overflows a signed 32-bit size once a
  // terminator is added, and the last two ask for more than the 8-byte block holds.
  const uint32_t lengths[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 100000u, 50u};
  for (uint32_t length : lengths) {
    FAU address = db()->Alloc(8);
    std::vector<unsigned char> word = LE32(length);
    ASSERT_EQ(gxErrNone, db()->Write(word.data(), 4, address, 0, 0));
    EXPECT_EQ(nullptr, note.ReadString(address)) << length;
    EXPECT_NE(gxErrNone, pod_.GetDataFileError()) << length;
  }
}

TEST_F(PersistentTest, ObjectWithoutOpenDatabaseFailsCleanly) {
  POD closed;
  Note note(&closed, 1, "x");
  // Constructing with a POD that has no open database leaves pod null, so the calls below must
  // cope without one.
  EXPECT_EQ(nullptr, note.pod);
  EXPECT_EQ(gxErrNoDatabaseOpen, note.Connect(&closed));
  EXPECT_EQ(gxErrNoDatabaseOpen, note.Write());
  EXPECT_EQ(0, note.ReadObject(68));
  EXPECT_EQ(nullptr, note.ReadString(68));
  EXPECT_EQ(gxErrNoDatabaseOpen, note.WriteString("x", 68));
  gxObjectHeader header;
  EXPECT_EQ(gxErrNoDatabaseOpen, note.ReadObjectHeader(header, 68));
  EXPECT_EQ(gxErrNoDatabaseOpen, note.WriteObjectHeader(header, 68));
  EXPECT_EQ(0, note.DeleteObject(68));
  EXPECT_EQ(0, note.Find());
  EXPECT_EQ(0, note.WriteObject(0));

  // Connecting later works; a failed Connect keeps the earlier POD.
  EXPECT_EQ(gxErrNone, note.Connect(&pod_));
  EXPECT_EQ(gxErrNoDatabaseOpen, note.Connect(&closed));
  EXPECT_EQ(&pod_, note.pod);
}

TEST_F(PersistentTest, KeyOperationsWithoutTreeFail) {
  Note note(&pod_, 1, "x");
  NumberKey key(1, 68);
  NumberKey compare;
  // Only index 0 is open, so number 3 has no tree and each operation returns 0.
  EXPECT_EQ(0, note.AddKey(key, compare, 3, 0));
  EXPECT_EQ(0, note.FindKey(key, compare, 3, 0));
  EXPECT_EQ(0, note.DeleteKey(key, compare, 3, 0));
  EXPECT_EQ(1, note.AddKey(key, compare, 0, 0));
  EXPECT_EQ(0, note.AddKey(key, compare, 0, 0));
  EXPECT_EQ(gxErrDuplicateEntry, pod_.GetIndexFileError(0));
  EXPECT_EQ(1, note.FindKey(key, compare, 0, 0));
  EXPECT_EQ(1, note.DeleteKey(key, compare, 0, 0));
  EXPECT_EQ(0, note.FindKey(key, compare, 0, 0));
  EXPECT_EQ(gxErrEntryNotFound, pod_.GetIndexFileError(0));
}

TEST_F(PersistentTest, ObjectHeaderAndReadObject) {
  Note note(&pod_, 1, "hello");
  ASSERT_EQ(1, note.WriteObject(0));
  FAU address = note.object_address;
  EXPECT_EQ(68, address);
  ASSERT_EQ(gxErrNone, db()->Flush());
  std::vector<unsigned char> bytes = ReadFileBytes(Data());
  EXPECT_EQ(static_cast<uint32_t>(kNoteClass), U32At(bytes, address));
  // The second header word repeats the object's own address, as Write sets it.
  EXPECT_EQ(static_cast<uint32_t>(address), U32At(bytes, address + 4));

  Note back(&pod_, 1, nullptr);
  EXPECT_EQ(1, back.ReadObject(address));
  EXPECT_STREQ("hello", back.text);
  EXPECT_EQ(address, back.object_address);

  Note found(&pod_, 1, nullptr);
  ASSERT_EQ(1, found.Find());
  // Without an argument, ReadObject uses the object_address that Find has just set.
  EXPECT_EQ(1, found.ReadObject());
  EXPECT_STREQ("hello", found.text);
}

TEST_F(PersistentTest, ReadObjectOfAnotherClassKeepsTheAddress) {
  FAU other = db()->Alloc(8);
  gxObjectHeader header;
  header.class_id = 1025;
  header.object_id = other;
  ASSERT_EQ(gxErrNone, db()->Write(&header, 8, other, 0, 0));
  Note note(&pod_, 1, nullptr);
  // A marker value: it shows that a failed read does not replace the address with that of the
  // foreign object.
  note.object_address = 1234;
  EXPECT_EQ(0, note.ReadObject(other));
  EXPECT_EQ(gxErrWrongObjectType, pod_.GetDataFileError());
  EXPECT_EQ(1234, note.object_address);
}

TEST_F(PersistentTest, WriteObjectSkipsAnObjectAlreadyIndexed) {
  Note first(&pod_, 5, "one");
  ASSERT_EQ(1, first.WriteObject(1));
  FAU end = db()->GetEOF();
  Note again(&pod_, 5, "one");
  // With 1, the key is looked up first; the hit counts as success, sets the address and allocates
  // nothing.
  EXPECT_EQ(1, again.WriteObject(1));
  EXPECT_EQ(end, db()->GetEOF());
  EXPECT_EQ(first.object_address, again.object_address);
  // Without the check the object is written and its key refused.
  EXPECT_EQ(0, again.WriteObject(0));
  EXPECT_EQ(gxErrDuplicateEntry, pod_.GetIndexFileError(0));
  // The block was allocated before the key was refused, so the file has grown even though the
  // write failed.
  EXPECT_GT(db()->GetEOF(), end);
}

TEST_F(PersistentTest, DeleteObjectMarksTheBlockOnce) {
  Note note(&pod_, 1, "gone");
  ASSERT_EQ(1, note.WriteObject(0));
  FAU address = note.object_address;
  EXPECT_EQ(1, note.DeleteObject(address));
  EXPECT_EQ(0, note.DeleteObject(address));
  ASSERT_EQ(gxErrNone, db()->Flush());
  std::vector<unsigned char> bytes = ReadFileBytes(Data());
  // A 16-byte block header precedes the object, and its byte 8 marks deletion. For an object at 68
  // the block starts at 52, the mark is at 60, and the file's first word becomes 52.
  EXPECT_EQ('D', bytes[address - 16 + 8]);
  EXPECT_EQ(static_cast<uint32_t>(address - 16), U32At(bytes, 0));
}

}  // namespace
