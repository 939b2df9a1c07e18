/*
 * Exercises opening, lookup, index rebuilding and closing of the classification databases on a
 * small folder of files written before each test. Tests damage the folder by deleting data or
 * index files, then open it in one of two access modes and inspect the returned openings.
 * Read-only access reports a lost index as an error, while access as the browser rebuilds it.
 * Lookups come in two kinds, one needing the exact stored code and one accepting other notations.
 */
#include "core/classificationdatabases.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gxderror.h"
#include "tests/core/testdatabases.h"
#include "tests/support/filebytes.h"

namespace {

// The fixture stores one chapter, two groups and three codes; the key counts expected below rest
// on these numbers. A00.- is stored with its dash and A02 has no entry of its own, which the
// lookup tests rely on.
class ClassificationDatabasesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteChapters({{"A00-B99", "Infektionen"}});
    folder_.WriteGroups({{"A00-A09", "Darm"}, {"B00-B09", "Haut"}});
    folder_.WriteCodes({{"A00.-", "Cholera", "3", "A00-B99", "A00-A09", 'N'},
                        {"A00.0", "Cholera durch den klassischen Erreger", "4", "A00-B99",
                         "A00-A09", 'T'},
                        {"A02.0", "Darmentz\xFCndung", "4", "A00-B99", "A00-A09", 'T'}});
  }

  std::vector<DatabaseOpening> Open(ClassificationDatabases::Access access) {
    return databases_.Open(folder_.dir(), access);
  }

  // Members are destroyed in reverse order, so databases_ goes before the folder whose files it
  // has open.
  TestDatabaseFolder folder_;
  ClassificationDatabases databases_;
};

TEST_F(ClassificationDatabasesTest, OpensChaptersGroupsAndCodesInThisOrder) {
  std::vector<DatabaseOpening> openings = Open(ClassificationDatabases::kAsTheBrowser);
  ASSERT_EQ(3u, openings.size());
  const ClassificationDatabase order[] = {kKapitelDatabase, kGroupDatabase, kCodeDatabase};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(order[i], openings[i].which);
    EXPECT_TRUE(openings[i].opened()) << openings[i].message;
    EXPECT_EQ("", openings[i].message);
    EXPECT_EQ(folder_.DataPath(order[i]), openings[i].data_file);
    EXPECT_EQ(folder_.IndexPath(order[i]), openings[i].index_file);
  }
  // One chapter, two groups and three codes give six keys across the three databases.
  EXPECT_EQ(6, databases_.KeyCount());
}

TEST_F(ClassificationDatabasesTest, LooksUpOneCode) {
  Open(ClassificationDatabases::kReadOnly);
  std::string code = "(none)", title = "(none)";
  EXPECT_TRUE(databases_.LookUpCode("A02.0", &code, &title));
  EXPECT_EQ("A02.0", code);
  EXPECT_EQ("Darmentz\xFCndung", title);
  // The exact lookup takes no prefix, no chapter range, no trailing blank and no empty string.
  for (const char* missing : {"A02", "A00-B99", "A02.0 ", ""}) {
    // Resetting both strings before each miss shows that a failed lookup leaves its outputs
    // untouched.
    code = title = "(none)";
    EXPECT_FALSE(databases_.LookUpCode(missing, &code, &title)) << missing;
    EXPECT_EQ("(none)", code);
    EXPECT_EQ("(none)", title);
  }
}

TEST_F(ClassificationDatabasesTest, ReadOnlyWritesNothingAndCreatesNoIndex) {
  const std::string codes = folder_.DataPath(kCodeDatabase);
  const Bytes before = ReadFileBytes(codes);
  // The index goes before the opening, so read-only access meets a data file without its index.
  // The groups then fail alone: the chapters before them and the codes after them still open.
  std::filesystem::remove(folder_.IndexPath(kGroupDatabase));
  std::vector<DatabaseOpening> openings = Open(ClassificationDatabases::kReadOnly);
  EXPECT_TRUE(openings[0].opened());
  EXPECT_EQ(gxErrFileOpen, openings[1].error);
  EXPECT_EQ("Database exception: Error opening file", openings[1].message);
  EXPECT_TRUE(openings[2].opened());
  std::string code, title;
  EXPECT_TRUE(databases_.LookUpCode("A00.0", &code, &title));
  // Closing comes before the comparison, so that anything written at close would show up in the
  // bytes as well.
  databases_.Close();
  EXPECT_FALSE(std::filesystem::exists(folder_.IndexPath(kGroupDatabase)));
  EXPECT_EQ(before, ReadFileBytes(codes));
}

TEST_F(ClassificationDatabasesTest, AsTheBrowserALostIndexFileIsRebuiltFromItsDataFile) {
  std::filesystem::remove(folder_.IndexPath(kCodeDatabase));
  std::vector<DatabaseOpening> openings = Open(ClassificationDatabases::kAsTheBrowser);
  EXPECT_TRUE(openings[2].opened());
  EXPECT_TRUE(openings[2].index_rebuilt);
  // The flag belongs to the single database: the chapters, whose index was still there, must not
  // report a rebuild.
  EXPECT_FALSE(openings[0].index_rebuilt);
  EXPECT_TRUE(std::filesystem::exists(folder_.IndexPath(kCodeDatabase)));
  std::string code, title;
  EXPECT_TRUE(databases_.LookUpCode("A00.0", &code, &title));
  std::string error;
  // A rebuilt index that merely exists would not be enough; the check must accept it as well.
  EXPECT_TRUE(databases_.CheckIndexes(&error)) << error;
}

// A search needs the codes alone: the chapters and groups are not even
// looked for, and a database opened before is closed.
TEST_F(ClassificationDatabasesTest, OpensTheCodesAlone) {
  // All three are opened first, so the later call has open databases to replace.
  Open(ClassificationDatabases::kReadOnly);
  std::filesystem::remove(folder_.DataPath(kKapitelDatabase));
  std::filesystem::remove(folder_.IndexPath(kGroupDatabase));
  std::vector<DatabaseOpening> openings =
      databases_.OpenCodes(folder_.dir(), ClassificationDatabases::kReadOnly);
  ASSERT_EQ(1u, openings.size());
  EXPECT_EQ(kCodeDatabase, openings[0].which);
  EXPECT_TRUE(openings[0].opened()) << openings[0].message;
  EXPECT_EQ(folder_.DataPath(kCodeDatabase), openings[0].data_file);
  // Had the chapters and groups stayed open, the count would be 6.
  EXPECT_EQ(3, databases_.KeyCount());  // the codes' keys only
  std::string code, title;
  EXPECT_TRUE(databases_.LookUpCode("A02.0", &code, &title));
  // The codes were open a moment ago, yet the second call must fail: it opens the index file again
  // and does not reuse the earlier state.
  std::filesystem::remove(folder_.IndexPath(kCodeDatabase));
  openings = databases_.OpenCodes(folder_.dir(), ClassificationDatabases::kReadOnly);
  EXPECT_EQ(gxErrFileOpen, openings[0].error);
}

// A folder of an older import has no details database: everything else works
// as before, there are simply no details, and nothing is created.
TEST_F(ClassificationDatabasesTest, FolderWithoutDetails) {
  // Access as the browser is the stricter case here, since it is the mode that creates a missing
  // index file.
  Open(ClassificationDatabases::kAsTheBrowser);
  CodeDetails details;
  EditionInfo edition;
  EXPECT_FALSE(databases_.LookUpDetails("A00.0", &details));
  EXPECT_FALSE(databases_.LookUpEdition(&edition));
  EXPECT_FALSE(databases_.HasDetails());
  std::string error;
  EXPECT_TRUE(databases_.CheckIndexes(&error)) << error;
  // The files are looked for after closing, so one created as late as the close would be noticed
  // too.
  databases_.Close();
  EXPECT_FALSE(std::filesystem::exists(folder_.DataPath(kDetailsDatabase)));
  EXPECT_FALSE(std::filesystem::exists(folder_.IndexPath(kDetailsDatabase)));
}

// "E119", "e11.9" and "E11.9-" all mean the stored "E11.9-", as a search's
// code words do.
TEST_F(ClassificationDatabasesTest, FindsTheStoredCodeInAnyNotation) {
  Open(ClassificationDatabases::kReadOnly);
  struct {
    const char* written;
    // The table covers a missing dash, lower case, a missing dot, and a leading blank with a
    // trailing mark. For example, A000 must yield A00.0, while A00 yields A00.- and not its
    // subcode.
    const char* stored;
  } cases[] = {{"A00", "A00.-"}, {"a00.-", "A00.-"}, {"A000", "A00.0"}, {"a02.0", "A02.0"},
               {" A02.0!", "A02.0"}};
  for (const auto& c : cases) {
    std::string stored;
    EXPECT_TRUE(databases_.FindStoredCode(c.written, &stored)) << c.written;
    EXPECT_EQ(c.stored, stored) << c.written;
  }
  std::string stored;
  // Loose notation does not mean prefix search: A0 begins stored codes and still finds nothing,
  // nor does a chapter range or a code with a second dot.
  for (const char* missing : {"A01", "A00-B99", "A0", "A00.00.0", ""}) {
    EXPECT_FALSE(databases_.FindStoredCode(missing, &stored)) << missing;
  }
}

// This is the baseline for the index check: indexes just written by the fixture pass, with no
// rebuild involved.
TEST_F(ClassificationDatabasesTest, CompleteIndexesPassTheCheck) {
  Open(ClassificationDatabases::kReadOnly);
  std::string error;
  EXPECT_TRUE(databases_.CheckIndexes(&error)) << error;
}

}  // namespace
