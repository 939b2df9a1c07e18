// The pattern the three record kinds share, exercised on chapters: Find and
// Delete on both paths, duplicates, the index check and rebuild, and damaged
// or missing input.
#include "records/icd10record.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/icd10code.h"
#include "records/icd10kapitel.h"
#include "tests/records/record_db.h"
#include "tests/support/filebytes.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORDOVIS_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORDOVIS_TEST_UNDER_ASAN 1
#endif
#endif
#ifndef ORDOVIS_TEST_UNDER_ASAN
#define ORDOVIS_TEST_UNDER_ASAN 0
#endif

namespace {

const char* const kCodes[] = {"I", "II", "III", "IV", "V"};

class ICD10RecordTest : public ::testing::Test {
 protected:
  // Writes the chapters of kCodes with the title "T" + code.
  void WriteChapters() {
    for (const char* code : kCodes) {
      std::string title = std::string("T") + code;
      ASSERT_EQ(gxErrNone, WriteChapter(code, title.c_str())) << code;
    }
  }
  gxDatabaseError WriteChapter(const char* code, const char* title) {
    ICD10Kapitel chapter(&db_.pod);
    chapter.code = const_cast<char*>(code);
    chapter.title = const_cast<char*>(title);
    gxDatabaseError err = chapter.Write();
    last_address_ = chapter.object_address;
    return err;
  }
  // Reopens the files, with or without the index.
  void Reopen(int use_index) {
    db_.Close();
    db_.Open(use_index);
  }
  char BlockStatus(FAU object_address) {
    EXPECT_EQ(gxErrNone, db_.db()->Flush());
    return static_cast<char>(ReadFileBytes(db_.Data())[object_address - 16 + 8]);
  }

  RecordDB db_;
  FAU last_address_ = 0;
};

TEST_F(ICD10RecordTest, FindAndDeleteWithIndex) {
  db_.Open(1);
  WriteChapters();
  ICD10Kapitel chapter(&db_.pod);
  chapter.code = const_cast<char*>("III");
  ASSERT_EQ(1, chapter.Find());
  FAU address = chapter.object_address;
  chapter.code = nullptr;
  ASSERT_EQ(1, chapter.ReadObject());
  EXPECT_STREQ("III", chapter.code);
  EXPECT_STREQ("TIII", chapter.title);
  chapter.clear();

  ICD10Kapitel missing(&db_.pod);
  missing.code = const_cast<char*>("X");
  missing.object_address = 12345;
  EXPECT_EQ(0, missing.Find());
  EXPECT_EQ(12345, missing.object_address);
  EXPECT_EQ(gxErrEntryNotFound, db_.pod.GetIndexFileError(0));
  EXPECT_EQ(0, missing.Delete());

  ICD10Kapitel doomed(&db_.pod);
  doomed.code = const_cast<char*>("III");
  ASSERT_EQ(1, doomed.Delete());
  EXPECT_EQ(address, doomed.object_address);
  EXPECT_EQ('D', BlockStatus(address));
  EXPECT_EQ(0, doomed.Find());
  EXPECT_EQ(4u, RecordDB::Walk(db_.pod.Index(0)).size());
  EXPECT_EQ(1, doomed.CompareIndex(0));
}

TEST_F(ICD10RecordTest, FindAndDeleteWithoutIndex) {
  db_.Open(0);
  WriteChapters();
  ICD10Kapitel chapter(&db_.pod);
  chapter.code = const_cast<char*>("IV");
  ASSERT_EQ(1, chapter.Find());
  // The record holds the chapter found.
  EXPECT_STREQ("IV", chapter.code);
  EXPECT_STREQ("TIV", chapter.title);
  FAU address = chapter.object_address;
  chapter.clear();

  ICD10Kapitel doomed(&db_.pod);
  doomed.code = const_cast<char*>("IV");
  ASSERT_EQ(1, doomed.Delete());
  EXPECT_EQ(address, doomed.object_address);
  doomed.clear();
  EXPECT_EQ('D', BlockStatus(address));

  ICD10Kapitel again(&db_.pod);
  char code[] = "IV";
  again.code = code;
  EXPECT_EQ(0, again.Find());
  EXPECT_EQ(code, again.code);
  EXPECT_EQ(nullptr, again.title);
  EXPECT_EQ(0, again.Delete());
  EXPECT_EQ(4u, db_.Objects().size());
}

TEST_F(ICD10RecordTest, DuplicateKeyLeavesTwoObjectsAndOneKey) {
  db_.Open(1);
  ASSERT_EQ(gxErrNone, WriteChapter("IV", "first"));
  EXPECT_EQ(gxErrDuplicateEntry, WriteChapter("IV", "second"));
  EXPECT_EQ(2u, db_.Objects().size());
  std::vector<std::pair<std::string, FAU>> keys = RecordDB::Walk(db_.pod.Index(0));
  ASSERT_EQ(1u, keys.size());
  EXPECT_EQ(db_.Objects()[0], keys[0].second);

  // Codes that agree in their first 7 characters share a key.
  ASSERT_EQ(gxErrNone, WriteChapter("ABCDEFGHI", "long"));
  EXPECT_EQ(gxErrDuplicateEntry, WriteChapter("ABCDEFGXY", "longer"));
  EXPECT_EQ(4u, db_.Objects().size());
  EXPECT_EQ(2u, RecordDB::Walk(db_.pod.Index(0)).size());

  // The check by name finds every object's key.
  ICD10Kapitel chapter(&db_.pod);
  EXPECT_EQ(1, chapter.CompareIndex(0));
}

TEST_F(ICD10RecordTest, WriteObjectChecksTheIndexFirst) {
  db_.Open(1);
  ASSERT_EQ(gxErrNone, WriteChapter("IV", "first"));
  ASSERT_EQ(gxErrNone, db_.db()->Flush());  // the file as it stands, not what is buffered
  size_t size = ReadFileBytes(db_.Data()).size();
  ICD10Kapitel chapter(&db_.pod);
  chapter.code = const_cast<char*>("IV");
  EXPECT_EQ(1, chapter.WriteObject(1));
  EXPECT_EQ(1u, db_.Objects().size());
  db_.Close();
  EXPECT_EQ(size, ReadFileBytes(db_.Data()).size());
}

TEST_F(ICD10RecordTest, CompareIndexBeforeAndAfterDeletions) {
  db_.Open(1);
  ICD10Kapitel chapter(&db_.pod);
  EXPECT_EQ(0, chapter.CompareIndex(0));  // no block at all
  WriteChapters();
  EXPECT_EQ(1, chapter.CompareIndex(0));
  EXPECT_EQ(0, chapter.CompareIndex(1));  // no such index

  // An object deleted behind the index's back: the keys left over do not matter.
  ASSERT_EQ(1, chapter.DeleteObject(db_.Objects()[0]));
  EXPECT_EQ(1, chapter.CompareIndex(0));

  // A key deleted behind the data file's back: an object without its key.
  ICD10KapitelKey key("V", 0, 0);
  ICD10KapitelKey compare;
  ASSERT_EQ(1, chapter.DeleteKey(key, compare, 0, 0));
  EXPECT_EQ(0, chapter.CompareIndex(0));

  Reopen(0);
  ICD10Kapitel unindexed(&db_.pod);
  EXPECT_EQ(0, unindexed.CompareIndex(0));
}

// The check walks the index once instead of searching it for each record;
// an index whose walk yields every name but whose searches miss one is
// still found wanting. Records C000..C299 come in key order, so with order
// 29 the leaves split after 14 keys and C149 is a separator above the leaf
// that ends with C148: swapping the two names keeps the walk's set of names
// and leaves C149 where no search looks for it.
TEST_F(ICD10RecordTest, CompareIndexCatchesAnEntryOutOfItsPlace) {
  db_.Open(1);
  for (int i = 0; i < 300; i++) {
    char code[8];
    snprintf(code, sizeof(code), "C%03d", i);
    ASSERT_EQ(gxErrNone, WriteChapter(code, "t"));
  }
  ICD10Kapitel chapter(&db_.pod);
  EXPECT_EQ(1, chapter.CompareIndex(0));
  db_.Close();

  Bytes bytes = ReadFileBytes(db_.Index());
  auto at = [&bytes](const char* name) {
    const Bytes pattern(name, name + 8);
    auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    EXPECT_NE(bytes.end(), found) << name;
    return found - bytes.begin();
  };
  long left = at("C148\0\0\0\0"), separator = at("C149\0\0\0\0");
  std::swap_ranges(bytes.begin() + left, bytes.begin() + left + 8, bytes.begin() + separator);
  WriteFileBytes(db_.Index(), bytes);

  db_.Open(1);
  ICD10KapitelKey key("C149", 0, 0);
  ICD10KapitelKey compare;
  ASSERT_EQ(0, db_.pod.Index(0)->Find(key, compare));
  ICD10Kapitel check(&db_.pod);
  EXPECT_EQ(0, check.CompareIndex(0));
}

// A key count in the index's header that no file could hold is not a size
// CompareIndex takes room for (it would end the program): the walk meets
// the three names there are, and every record has its name.
TEST_F(ICD10RecordTest, CompareIndexTakesNoRoomFromTheHeadersKeyCount) {
  db_.Open(1);
  for (const char* code : {"I", "II", "III"}) ASSERT_EQ(gxErrNone, WriteChapter(code, "t"));
  db_.Close();
  // The tree's header: 28 bytes after the file header, its key count third.
  const long key_count = 52 + 8;
  Bytes bytes = ReadFileBytes(db_.Index());
  ASSERT_EQ(3, bytes[key_count]);
  PatchBytes(db_.Index(), key_count, LE32(0x7FFFFFFF));
  db_.Open(1);
  ASSERT_EQ(0x7FFFFFFF, db_.pod.Index(0)->NumKeys());
  ICD10Kapitel chapter(&db_.pod);
  // 16 GB asked for must fail here as on a machine that does not promise
  // memory it has not got (the sanitizer's allocator keeps its own room).
  rlimit before;
  ASSERT_EQ(0, getrlimit(RLIMIT_AS, &before));
#if !ORDOVIS_TEST_UNDER_ASAN
  rlimit limited = before;
  limited.rlim_cur = rlim_t{8} << 30;
  ASSERT_EQ(0, setrlimit(RLIMIT_AS, &limited));
#endif
  EXPECT_EQ(1, chapter.CompareIndex(0));
  setrlimit(RLIMIT_AS, &before);
}

TEST_F(ICD10RecordTest, RebuildProducesTheSameWalk) {
  db_.Open(1);
  // Enough keys for a tree of several levels.
  for (int i = 0; i < 300; i++) {
    char code[8];
    snprintf(code, sizeof(code), "C%03d", (i * 7919) % 1000);
    ASSERT_EQ(gxErrNone, WriteChapter(code, "t"));
  }
  ICD10Kapitel chapter(&db_.pod);
  chapter.code = const_cast<char*>("C919");
  ASSERT_EQ(1, chapter.Delete());
  std::vector<std::pair<std::string, FAU>> original = RecordDB::Walk(db_.pod.Index(0));
  ASSERT_EQ(299u, original.size());

  std::string rebuilt = db_.File("rebuilt.ndx");
  ASSERT_EQ(1, chapter.RebuildIndexFile(rebuilt.c_str(), 0, 1, 29));
  ICD10KapitelKey key;
  gxBtree tree(key, 29);
  ASSERT_EQ(gxErrNone, tree.Open(rebuilt.c_str(), gxOpenReadOnly));
  EXPECT_EQ(original, RecordDB::Walk(&tree));
  ICD10KapitelKey stored("C919", 0, 0);
  ICD10KapitelKey compare;
  EXPECT_EQ(0, tree.Find(stored, compare));
}

TEST_F(ICD10RecordTest, RebuildOfEmptyOrDuplicatedDataFile) {
  db_.Open(1);
  ICD10Kapitel chapter(&db_.pod);
  std::string rebuilt = db_.File("rebuilt.ndx");
  EXPECT_EQ(0, chapter.RebuildIndexFile(rebuilt.c_str(), 0, 1, 29));
  {
    ICD10KapitelKey key;
    gxBtree tree(key, 29);
    ASSERT_EQ(gxErrNone, tree.Open(rebuilt.c_str(), gxOpenReadOnly));
    EXPECT_TRUE(RecordDB::Walk(&tree).empty());
  }
  ASSERT_EQ(gxErrNone, WriteChapter("IV", "a"));
  EXPECT_EQ(gxErrDuplicateEntry, WriteChapter("IV", "b"));
  EXPECT_EQ(0, chapter.RebuildIndexFile(rebuilt.c_str(), 0, 1, 29));

  Reopen(0);
  ICD10Kapitel unindexed(&db_.pod);
  EXPECT_EQ(0, unindexed.RebuildIndexFile(db_.File("never.ndx").c_str(), 0, 1, 29));
  EXPECT_FALSE(std::filesystem::exists(db_.File("never.ndx")));
}

TEST_F(ICD10RecordTest, ReadOfAnotherClassChangesNothing) {
  db_.Open(0);
  FAU address = db_.db()->Alloc(8 + 5 + 5);
  gxObjectHeader header;
  header.class_id = 1025;
  header.object_id = address;
  ASSERT_EQ(gxErrNone, db_.db()->Write(&header, 8, address, 0, 0));
  ICD10Kapitel chapter(&db_.pod);
  char code[] = "keep";
  chapter.code = code;
  chapter.object_address = 99;
  EXPECT_EQ(gxErrWrongObjectType, chapter.Read(address));
  EXPECT_EQ(0, chapter.ReadObject(address));
  EXPECT_EQ(gxErrWrongObjectType, db_.pod.GetDataFileError());
  EXPECT_EQ(code, chapter.code);
  EXPECT_EQ(nullptr, chapter.title);
  EXPECT_EQ(99, chapter.object_address);
}

TEST_F(ICD10RecordTest, NullCodeIsRefused) {
  db_.Open(1);
  WriteChapters();
  FAU end = db_.db()->GetEOF();
  ICD10Kapitel chapter(&db_.pod);
  chapter.title = const_cast<char*>("no code");
  EXPECT_EQ(gxErrNullPointer, chapter.Write());
  EXPECT_EQ(end, db_.db()->GetEOF());
  EXPECT_EQ(0, chapter.Find());
  EXPECT_EQ(0, chapter.Delete());
  EXPECT_EQ(5u, RecordDB::Walk(db_.pod.Index(0)).size());

  Reopen(0);
  ICD10Kapitel unindexed(&db_.pod);
  EXPECT_EQ(0, unindexed.Find());
  EXPECT_EQ(0, unindexed.Delete());
  EXPECT_EQ(5u, db_.Objects().size());
}

TEST_F(ICD10RecordTest, RecordWithoutOpenDatabaseFailsCleanly) {
  POD closed;
  ICD10Code code(&closed);
  code.code = const_cast<char*>("A00");
  EXPECT_EQ(gxErrNoDatabaseOpen, code.Read(68));
  EXPECT_EQ(0, code.ReadObject(68));
  EXPECT_EQ(gxErrNoDatabaseOpen, code.Write());
  EXPECT_EQ(0, code.WriteObject(1));
  EXPECT_EQ(0, code.Find());
  EXPECT_EQ(0, code.Delete());
  EXPECT_EQ(0, code.CompareIndex(0));
  EXPECT_EQ(0, code.RebuildIndexFile(db_.File("x.ndx").c_str(), 0, 1, 29));
  EXPECT_FALSE(std::filesystem::exists(db_.File("x.ndx")));

  // A POD closed after the record was connected is no better.
  db_.Open(1);
  ICD10Kapitel chapter(&db_.pod);
  db_.Close();
  chapter.code = const_cast<char*>("I");
  EXPECT_EQ(gxErrNoDatabaseOpen, chapter.Write());
  EXPECT_EQ(0, chapter.Find());
}

// Damaged data files: the scans end and make progress, and impossible string
// lengths fail the read.
class DamagedDataFileTest : public ICD10RecordTest {
 protected:
  void SetUp() override {
    db_.Open(1);
    WriteChapters();
    addresses_ = db_.Objects();
    ASSERT_EQ(5u, addresses_.size());
    db_.Close();
  }
  // Overwrites the 4 bytes at offset within the object's block header.
  void PatchBlock(FAU object_address, int offset, uint32_t value) {
    PatchBytes(db_.Data(), object_address - 16 + offset, LE32(value));
  }
  void PatchObject(FAU object_address, int offset, uint32_t value) {
    PatchBytes(db_.Data(), object_address + offset, LE32(value));
  }

  std::vector<FAU> addresses_;
};

TEST_F(DamagedDataFileTest, ZeroBlockLengthIsPassedByteByByte) {
  PatchBlock(addresses_[0], 4, 0);
  db_.Open(0);
  ICD10Kapitel chapter(&db_.pod);
  chapter.code = const_cast<char*>("III");
  ASSERT_EQ(1, chapter.Find());
  EXPECT_EQ(addresses_[2], chapter.object_address);
  chapter.clear();
  Reopen(1);
  // Every chapter is still visited once and has its key.
  EXPECT_EQ(1, chapter.CompareIndex(0));
}

TEST_F(DamagedDataFileTest, HugeBlockLengthEndsTheScan) {
  PatchBlock(addresses_[1], 4, 0x7FFFFFF0u);
  db_.Open(0);
  ICD10Kapitel chapter(&db_.pod);
  // The object of that block cannot be read: it would reach past the file.
  EXPECT_EQ(gxErrFileCorrupt, chapter.Read(addresses_[1]));
  chapter.clear();
  chapter.code = const_cast<char*>("IV");
  EXPECT_EQ(0, chapter.Find());
  chapter.code = const_cast<char*>("I");
  EXPECT_EQ(1, chapter.Find());
  chapter.clear();
}

TEST_F(DamagedDataFileTest, ObjectHeaderPastTheEndEndsTheScan) {
  // A block header in use whose object would begin at the last byte of the
  // file; Open takes the longer file as the end of the heap.
  std::vector<unsigned char> bytes = ReadFileBytes(db_.Data());
  const unsigned char tail[17] = {0xFE, 0xFE, 0, 0, 17, 0, 0, 0, 'N', 0, 0, 0, 0, 0, 0, 0, 0};
  bytes.insert(bytes.end(), tail, tail + sizeof(tail));
  WriteFileBytes(db_.Data(), bytes);
  db_.Open(0);
  ICD10Kapitel chapter(&db_.pod);
  chapter.code = const_cast<char*>("none");
  EXPECT_EQ(0, chapter.Find());
  chapter.code = const_cast<char*>("V");
  EXPECT_EQ(1, chapter.Find());
  chapter.clear();

  Reopen(1);
  ICD10Kapitel check(&db_.pod);
  EXPECT_EQ(0, check.CompareIndex(0));
  EXPECT_EQ(0, check.RebuildIndexFile(db_.File("re.ndx").c_str(), 0, 1, 29));
}

TEST_F(DamagedDataFileTest, ImpossibleStringLengthsFailTheRead) {
  PatchObject(addresses_[1], 8, 0xFFFFFFFFu);   // code of "II"
  PatchObject(addresses_[2], 15, 100000u);      // title of "III"
  PatchObject(addresses_[3], 8, 0x7FFFFFFFu);   // code of "IV"
  db_.Open(1);
  const FAU damaged[] = {addresses_[1], addresses_[2], addresses_[3]};
  for (FAU address : damaged) {
    ICD10Kapitel chapter(&db_.pod);
    EXPECT_NE(gxErrNone, chapter.Read(address));
    chapter.clear();
    EXPECT_EQ(0, chapter.ReadObject(address));
    EXPECT_NE(address, chapter.object_address);
    chapter.clear();
  }
  ICD10Kapitel sound(&db_.pod);
  ASSERT_EQ(gxErrNone, sound.ReadInPlace(addresses_[4]));
  for (FAU address : damaged) {
    EXPECT_NE(gxErrNone, sound.ReadInPlace(address));
    // A failed read leaves no views of the object read before.
    EXPECT_EQ("", sound.CodeView());
    EXPECT_EQ("", sound.TitleView());
  }
  ASSERT_EQ(gxErrNone, sound.ReadInPlace(addresses_[4]));
  EXPECT_EQ("V", sound.CodeView());
  EXPECT_EQ("TV", sound.TitleView());
  EXPECT_EQ(1, sound.ReadObject(addresses_[4]));
  EXPECT_STREQ("TV", sound.title);
  sound.clear();

  // The index check cannot read them, so it cannot confirm their keys.
  EXPECT_EQ(0, sound.CompareIndex(0));
  EXPECT_EQ(0, sound.RebuildIndexFile(db_.File("re.ndx").c_str(), 0, 1, 29));

  // The scan of Find ends at the first object it cannot read.
  Reopen(0);
  ICD10Kapitel chapter(&db_.pod);
  chapter.code = const_cast<char*>("V");
  EXPECT_EQ(0, chapter.Find());
  chapter.code = const_cast<char*>("I");
  EXPECT_EQ(1, chapter.Find());
  chapter.clear();
}

// ReadInPlace on codes: the same strings as Read, the same checks of the
// fields after them, and the members left alone.
class CodeAndTitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.Open(0);
    ICD10Code code(&db_.pod);
    code.code = const_cast<char*>("A00.0");
    code.title = const_cast<char*>("Cholera klassisch");
    code.level = const_cast<char*>("4");
    code.chapter_code = const_cast<char*>("01");
    code.group_code = const_cast<char*>("A00");
    code.node_flag = 'N';
    ASSERT_EQ(gxErrNone, code.Write());
    address_ = code.object_address;
    db_.Close();  // the bytes on disk
    db_.Open(0);
  }
  // Overwrites the 4 bytes at offset within the object, on disk.
  void PatchObject(int offset, uint32_t value) {
    db_.Close();
    PatchBytes(db_.Data(), address_ + offset, LE32(value));
    db_.Open(0);
  }

  RecordDB db_;
  FAU address_ = 0;
};

TEST_F(CodeAndTitleTest, ViewsOfTheStoredStrings) {
  ICD10Code code(&db_.pod);
  char keep[] = "keep";
  code.code = keep;
  ASSERT_EQ(gxErrNone, code.ReadInPlace(address_));
  EXPECT_EQ("A00.0", code.CodeView());
  EXPECT_EQ("Cholera klassisch", code.TitleView());
  EXPECT_EQ(keep, code.code);
  EXPECT_EQ(nullptr, code.title);
  EXPECT_EQ(nullptr, code.level);
  EXPECT_EQ(address_, code.object_address);
}

// The code's own strings are views too, in their stored order; the flags
// are read as Read reads them; nothing lies past the kind's strings.
TEST_F(CodeAndTitleTest, ViewsOfTheCodesOwnStrings) {
  ICD10Code code(&db_.pod);
  code.node_flag = 'x';
  ASSERT_EQ(gxErrNone, code.ReadInPlace(address_, ICD10Code::kFieldCount));
  EXPECT_EQ("A00.0", code.CodeView());
  EXPECT_EQ("Cholera klassisch", code.TitleView());
  EXPECT_EQ("4", code.StringView(ICD10Code::kLevelField));
  EXPECT_EQ("01", code.StringView(ICD10Code::kChapterField));
  EXPECT_EQ("A00", code.StringView(ICD10Code::kGroupField));
  EXPECT_EQ("", code.StringView(ICD10Code::kFieldCount));
  EXPECT_EQ('N', code.node_flag);
  EXPECT_EQ(nullptr, code.level);
  ASSERT_EQ(gxErrNone, code.ReadInPlace(address_, 1));
  EXPECT_EQ("4", code.StringView(ICD10Code::kLevelField));
  EXPECT_EQ("", code.StringView(ICD10Code::kChapterField));
}

TEST_F(CodeAndTitleTest, ObjectLongerThanTheBufferIsReadWhole) {
  std::string title(3000, 't');
  title.back() = '!';
  ICD10Code code(&db_.pod);
  code.code = const_cast<char*>("Z99.9");
  code.title = &title[0];
  code.level = const_cast<char*>("4");
  code.chapter_code = const_cast<char*>("21");
  code.group_code = const_cast<char*>("Z99");
  ASSERT_EQ(gxErrNone, code.Write());
  // Flushed, so that the read window holds neither: both come through the
  // record's buffer.
  ASSERT_EQ(gxErrNone, db_.pod.Flush());
  ICD10Code reader(&db_.pod);
  ASSERT_EQ(gxErrNone, reader.ReadInPlace(code.object_address));
  EXPECT_EQ("Z99.9", reader.CodeView());
  EXPECT_EQ(title, reader.TitleView());
  // And a short one after it, from the grown buffer.
  ASSERT_EQ(gxErrNone, reader.ReadInPlace(address_));
  EXPECT_EQ("Cholera klassisch", reader.TitleView());
}

TEST_F(CodeAndTitleTest, ChecksAsReadDoes) {
  // Object: header (8), code length (4) at 8, "A00.0", title length at 17,
  // title at 21, level length at 38.
  struct Case {
    int offset;
    uint32_t value;
    gxDatabaseError expected;
  } const kCases[] = {
      {0, 1025, gxErrWrongObjectType},
      {8, 0xFFFFFFF0u, gxErrFileCorrupt},
      {17, 1000, gxErrFileCorrupt},
      {38, 1000, gxErrFileCorrupt},  // a field after the title
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.offset);
    uint32_t original = 0;
    std::vector<unsigned char> bytes = ReadFileBytes(db_.Data());
    memcpy(&original, bytes.data() + address_ + c.offset, 4);
    PatchObject(c.offset, c.value);
    ICD10Code read(&db_.pod);
    EXPECT_EQ(c.expected, read.Read(address_));
    read.clear();
    ICD10Code view(&db_.pod);
    EXPECT_EQ(c.expected, view.ReadInPlace(address_));
    PatchObject(c.offset, original);
  }
  // A zero byte inside the title ends it, as it ends Read's string.
  PatchObject(21 + 7, 0);  // "Cholera\0lassisch"
  ICD10Code code(&db_.pod);
  ASSERT_EQ(gxErrNone, code.ReadInPlace(address_));
  EXPECT_EQ("Cholera", code.TitleView());
  ASSERT_EQ(gxErrNone, code.Read(address_));
  EXPECT_STREQ("Cholera", code.title);
  code.clear();
}

}  // namespace
