/*
 * Drives POD, which holds one data file and a table of index files, by opening, reopening and
 * closing real files in a scratch folder. The tests check the returned codes and the pod's state,
 * and some also read the raw bytes back to see what reached the disk. An index's key count is
 * written only when that index closes, so order matters: a pod must be closed, reopened or go out
 * of scope before its finished files can be judged.
 */
#include "store/pod.h"

#include <gtest/gtest.h>
#include <string.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/gxdfault.h"
#include "tests/store/number_key.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"

namespace {

// The arguments the browser opens its databases with: read-write, no
// creation of a missing data file.
const gxDatabaseAccessMode kBrowserMode = static_cast<gxDatabaseAccessMode>(6);

class PODTest : public ::testing::Test {
 protected:
  std::string Data() const { return dir_.File("data2.dat"); }
  std::string Index() const { return dir_.File("data2.ndx"); }

  // A data file with an index beside it, both closed again.
  void MakeDatabase() {
    // The pod is local, so leaving this helper closes both files. A failed ASSERT returns only
    // from the helper, and the calling test would carry on.
    POD pod;
    NumberKey key;
    ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), Index().c_str(), key, 29, gxOpenReadWrite));
  }

  ScratchDir dir_;
};

TEST_F(PODTest, NewPODReportsNoDatabase) {
  POD pod;
  EXPECT_EQ(nullptr, pod.OpenDataFile());
  EXPECT_EQ(nullptr, pod.Index(0));
  EXPECT_EQ(gxErrNoDatabaseOpen, pod.GetDataFileError());
  // With no database there is nowhere to keep an error, so the setter answers with the no-database
  // code and not with the gxErrFileRead it was given.
  EXPECT_EQ(gxErrNoDatabaseOpen, pod.SetDataFileError(gxErrFileRead));
  EXPECT_EQ(gxErrNoDatabaseOpen, pod.GetIndexFileError(0));
  EXPECT_EQ(gxErrNoDatabaseOpen, pod.SetIndexFileError(gxErrFileRead, 0));
  EXPECT_STREQ("Database exception: No database open", pod.DataFileExceptionMessage());
  EXPECT_STREQ("Database exception: No database open", pod.IndexFileExceptionMessage(0));
  EXPECT_EQ(gxErrNone, pod.Close());
}

TEST_F(PODTest, MissingDataFileWithNoCreateBitIsAnErrorAndCreatesNothing) {
  POD pod;
  NumberKey key;
  EXPECT_EQ(gxErrFileOpen, pod.Open(Data().c_str(), Index().c_str(), key, 29, kBrowserMode));
  EXPECT_FALSE(std::filesystem::exists(Data()));
  // The failed open must not leave a stray index behind either.
  EXPECT_FALSE(std::filesystem::exists(Index()));
  EXPECT_EQ(nullptr, pod.OpenDataFile());
  EXPECT_EQ(gxErrNoDatabaseOpen, pod.GetDataFileError());
}

TEST_F(PODTest, MissingDataFileWithoutNoCreateBitCreatesBothFiles) {
  POD pod;
  NumberKey key;
  ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), Index().c_str(), key, 29, gxOpenReadWrite));
  EXPECT_EQ(0, pod.data_file_existed);
  EXPECT_EQ(1, pod.use_index);
  ASSERT_NE(nullptr, pod.OpenDataFile());
  ASSERT_NE(nullptr, pod.Index(0));
  // Both files are new, so the empty index already matches the empty data file and needs no
  // rebuild mark.
  EXPECT_EQ(0, pod.index_file->entries[0]->rebuild);
  // A new table entry starts with key size 64, so 12 shows that Open replaced the default.
  EXPECT_EQ(12, pod.index_file->entries[0]->key_size);
  EXPECT_EQ(gxErrNone, pod.Close());

  std::vector<unsigned char> data = ReadFileBytes(Data());
  // An empty data file is 52 bytes long. This has to be an ASSERT, as the next check reads bytes
  // 16 to 23.
  ASSERT_EQ(52u, data.size());
  EXPECT_EQ(0, memcmp(&data[16], "GXDBASEE", 8));
  EXPECT_TRUE(std::filesystem::exists(Index()));
}

TEST_F(PODTest, NewDataFileReplacesAnOldIndexFile) {
  {
    POD pod;
    NumberKey key;
    ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), Index().c_str(), key, 29, gxOpenReadWrite));
    NumberKey added(1, 68);
    NumberKey compare;
    // This key is the witness: if the second open below reused the old index, IsEmpty would not
    // return 1.
    ASSERT_EQ(1, pod.Index(0)->Insert(added, compare, 1));
  }
  ASSERT_EQ(0, remove(Data().c_str()));
  POD pod;
  NumberKey key;
  ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), Index().c_str(), key, 29, gxOpenReadWrite));
  EXPECT_EQ(0, pod.data_file_existed);
  EXPECT_EQ(0, pod.index_file->entries[0]->rebuild);
  EXPECT_EQ(1, pod.Index(0)->IsEmpty());
}

TEST_F(PODTest, MissingIndexBesideDataFileIsCreatedEmptyAndMarked) {
  MakeDatabase();
  ASSERT_EQ(0, remove(Index().c_str()));
  NumberKey key;
  POD pod;
  // kBrowserMode only forbids creating the data file; a missing index is still created.
  ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), Index().c_str(), key, 29, kBrowserMode));
  EXPECT_EQ(1, pod.data_file_existed);
  EXPECT_EQ(1, pod.index_file->entries[0]->rebuild);
  EXPECT_EQ(1, pod.index_file->entries[0]->in_use);
  ASSERT_NE(nullptr, pod.Index(0));
  EXPECT_EQ(nullptr, pod.Index(1));
  // Finding nothing in an empty tree is a plain 0 and leaves no error on the index file.
  EXPECT_EQ(0, pod.Index(0)->FindFirst(key));
  EXPECT_EQ(gxErrNone, pod.GetIndexFileError(0));
  EXPECT_EQ(gxErrNone, pod.Close());

  // One empty tree of order 29 with 12-byte entries, root at 96.
  std::vector<unsigned char> ndx = ReadFileBytes(Index());
  // The tree header starts at byte 52 and seven 4-byte fields are read, so the last one ends at 52
  // + 28 = 80.
  ASSERT_GE(ndx.size(), 80u);
  const uint32_t header[7] = {29, 12, 0, 1, 1, 96, 1};
  for (int i = 0; i < 7; i++) EXPECT_EQ(header[i], U32At(ndx, 52 + 4 * i)) << "field " << i;
}

TEST_F(PODTest, DataFileWithoutSignatureIsWrongFileType) {
  // 64 bytes is more than the 52 of an empty data file, so the content and not a short file causes
  // the refusal.
  WriteFileBytes(Data(), std::vector<unsigned char>(64, 'x'));
  POD pod;
  NumberKey key;
  EXPECT_EQ(gxErrWrongFileType, pod.Open(Data().c_str(), Index().c_str(), key, 29, kBrowserMode));
  // The error can still be read from the pod here, whereas a missing data file leaves it reporting
  // no database.
  EXPECT_EQ(gxErrWrongFileType, pod.GetDataFileError());
}

TEST_F(PODTest, ReopeningClosesThePreviousFilesFirst) {
  POD pod;
  NumberKey key;
  ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), Index().c_str(), key, 29, gxOpenReadWrite));
  NumberKey added(7, 100);
  NumberKey compare;
  ASSERT_EQ(1, pod.Index(0)->Insert(added, compare, 0));
  // The key count is only in memory until the index is closed.
  EXPECT_EQ(0u, U32At(ReadFileBytes(Index()), 52 + 8));

  std::string other_data = dir_.File("other.dat");
  std::string other_index = dir_.File("other.ndx");
  ASSERT_EQ(gxErrNone,
            pod.Open(other_data.c_str(), other_index.c_str(), key, 29, gxOpenReadWrite));
  // Byte 60 is the third header field, the key count. It went from 0 to 1 with no explicit Close,
  // so the second Open closed the first index.
  EXPECT_EQ(1u, U32At(ReadFileBytes(Index()), 52 + 8));
  EXPECT_EQ(1, pod.Index(0)->IsEmpty());
}

TEST_F(PODTest, ThreeHundredIndexFilesAreCappedAt255) {
  PODIndexFile table(300);
  EXPECT_EQ(POD_MAX_INDEX, table.count);
  EXPECT_NE(nullptr, table.entries[254]);
  EXPECT_EQ(29, table.entries[0]->order);
  EXPECT_EQ(64, table.entries[0]->key_size);

  std::vector<std::string> names;
  for (int i = 0; i < 300; i++) names.push_back(dir_.File("i" + std::to_string(i) + ".ndx"));
  std::vector<char*> pointers;
  // The pointers lead into the strings of names, so names must be complete before this loop and
  // stay unchanged until Open returns.
  for (std::string& name : names) pointers.push_back(&name[0]);
  POD pod;
  NumberKey key;
  // Names past the cap are dropped without an error: slots 0 to 254 are opened, and names 255 to
  // 299 are ignored.
  ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), pointers.data(), 300, key, 5, gxOpenReadWrite));
  EXPECT_EQ(POD_MAX_INDEX, pod.index_file->count);
  EXPECT_NE(nullptr, pod.Index(254));
  EXPECT_EQ(nullptr, pod.Index(255));
  EXPECT_TRUE(std::filesystem::exists(names[254]));
  EXPECT_FALSE(std::filesystem::exists(names[255]));
  EXPECT_EQ(gxErrNone, pod.Close());
}

TEST_F(PODTest, SeveralIndexOpenReportsTheFailingIndexFile) {
  std::string first = dir_.File("a.ndx");
  std::string second = dir_.File("b.ndx");
  {
    POD pod;
    NumberKey key;
    char* names[2] = {&first[0], &second[0]};
    ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), names, 2, key, 29, gxOpenReadWrite));
  }
  // Both indexes were valid and closed by the scope above; only the second is spoiled, so the
  // first still opens.
  WriteFileBytes(second, std::vector<unsigned char>(100, 'z'));
  POD pod;
  NumberKey key;
  char* names[2] = {&first[0], &second[0]};
  EXPECT_EQ(gxErrWrongFileType, pod.Open(Data().c_str(), names, 2, key, 29, gxOpenReadWrite));
  EXPECT_NE(nullptr, pod.Index(0));
  EXPECT_EQ(gxErrWrongFileType, pod.GetIndexFileError(1));
}

TEST_F(PODTest, OpenWithReadyTableTakesTheTable) {
  NumberKey key;
  PODIndexFile* table = new PODIndexFile(2);
  // Only slot 1 is opened. Slot 0 stays empty, so Index(0) is null later while use_index is still
  // 1.
  ASSERT_EQ(gxErrNone, table->Open(dir_.File("x.ndx").c_str(), 1, key, 29, gxOpenReadWrite));
  EXPECT_EQ(1u, table->current);
  EXPECT_EQ(gxErrNoDatabaseOpen, table->Open(dir_.File("y.ndx").c_str(), 2, key, 29,
                                             gxOpenReadWrite));
  POD pod;
  // The pod takes over the table here: the test must not delete it, and Close clears the pointer.
  ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), table, gxOpenReadWrite));
  EXPECT_EQ(table, pod.index_file);
  EXPECT_EQ(1, pod.use_index);
  EXPECT_EQ(nullptr, pod.Index(0));
  EXPECT_NE(nullptr, pod.Index(1));
  EXPECT_EQ(gxErrNone, pod.Flush());
  EXPECT_EQ(0, pod.TestDatabase());
  EXPECT_EQ(gxErrNone, pod.Close());
  EXPECT_EQ(nullptr, pod.index_file);
}

TEST_F(PODTest, IndexCallsOutsideTheTableAreRefused) {
  MakeDatabase();
  POD pod;
  NumberKey key;
  ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), Index().c_str(), key, 29, kBrowserMode));
  EXPECT_EQ(gxErrNoDatabaseOpen,
            pod.CreateIndex(dir_.File("z.ndx").c_str(), 1, key, 29, 1, 'E'));
  EXPECT_EQ(gxErrNoDatabaseOpen, pod.OpenIndex(Index().c_str(), 1, key, 29, gxOpenReadWrite));
  EXPECT_EQ(gxErrNoDatabaseOpen, pod.CloseIndex(1));
  EXPECT_EQ(nullptr, pod.IndexDBPtr(1));
  // Flushing a slot outside the table counts as success, unlike creating, opening or closing one.
  EXPECT_EQ(gxErrNone, pod.FlushIndexFile(1));
  EXPECT_FALSE(std::filesystem::exists(dir_.File("z.ndx")));
}

// The descriptors the process holds open.
size_t OpenDescriptors() {
  size_t n = 0;
  // The iterator's own descriptor is counted too, but equally in each call, so two counts can be
  // compared.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++n;
  }
  return n;
}

// A disk that stays full fails the close of every file: each is closed all
// the same (its descriptor given back), the first failure is returned with
// the system's reason, and the next Close lets go of what was kept for it.
TEST_F(PODTest, CloseOnADiskThatStaysFullClosesEveryFile) {
  std::string second = dir_.File("second.ndx");
  std::string index = Index();
  char* names[2] = {&index[0], &second[0]};
  const size_t before = OpenDescriptors();
  POD pod;
  NumberKey key;
  ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), names, 2, key, 29, gxOpenReadWrite));
  // The block is allocated before the fault is armed, so that only the writes made during Close
  // fail.
  ASSERT_NE(0, pod.data_file->Alloc(100));
  gxdFaultArm(1, gxdFaultNoSpace, 1u << gxdOpWrite, gxdFaultFromThenOn);
  EXPECT_NE(gxErrNone, pod.Close());
  // The fault is switched off before the second Close, which is expected to succeed.
  gxdFaultArm(0, gxdFaultIOError);
  EXPECT_EQ(before, OpenDescriptors());
  // After a failed Close the database objects stay, so that SystemError can still be asked; after
  // a successful one these pointers are null.
  ASSERT_NE(nullptr, pod.OpenDataFile());
  EXPECT_EQ(ENOSPC, pod.OpenDataFile()->SystemError());
  ASSERT_NE(nullptr, pod.IndexDBPtr(1));
  EXPECT_EQ(ENOSPC, pod.IndexDBPtr(1)->SystemError());
  EXPECT_EQ(gxErrNone, pod.Close());
  EXPECT_EQ(nullptr, pod.OpenDataFile());
  EXPECT_EQ(nullptr, pod.index_file);
}

TEST_F(PODTest, OpenWithoutIndexUsesNone) {
  MakeDatabase();
  POD pod;
  NumberKey key;
  // The last argument, 0, turns indexing off even though an index name is passed and the file
  // exists, so no table is made.
  ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), Index().c_str(), key, 29, kBrowserMode, 0));
  EXPECT_EQ(0, pod.use_index);
  EXPECT_EQ(nullptr, pod.index_file);
  EXPECT_NE(nullptr, pod.OpenDataFile());
  EXPECT_EQ(gxErrNone, pod.GetDataFileError());
}

}  // namespace
