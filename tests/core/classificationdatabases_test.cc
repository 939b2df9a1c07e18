#include "core/classificationdatabases.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classificationmanifest.h"
#include "core/editionreplacement.h"
#include "engine/gxderror.h"
#include "tests/core/testdatabases.h"
#include "tests/support/filebytes.h"

namespace {

namespace fs = std::filesystem;

// One chapter, two groups, three codes.
void WriteTinyTree(TestDatabaseFolder& folder) {
  folder.WriteChapters({{"A00-B99", "Infektionen"}});
  folder.WriteGroups({{"A00-A09", "Darm"}, {"B00-B09", "Haut"}});
  folder.WriteCodes({{"A00.-", "Cholera", "3", "A00-B99", "A00-A09", 'N'},
                     {"A00.0", "Cholera durch den klassischen Erreger", "4", "A00-B99",
                      "A00-A09", 'T'},
                     {"A02.0", "Darmentz\xFCndung", "4", "A00-B99", "A00-A09", 'T'}});
}

void WriteTinyEdition(TestDatabaseFolder& folder, const char* edition = "ICD-10-GM 2015",
                      char usage = 'P') {
  WriteTinyTree(folder);
  folder.WriteDetails(edition, {"A00.-", "A00.0", "A02.0"}, usage);
}

class ClassificationDatabasesTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteTinyTree(folder_); }

  std::vector<DatabaseOpening> Open(OpeningPolicy policy) {
    return databases_.Open(folder_.dir(), policy).databases;
  }

  // Members are destroyed in reverse order, so databases_ goes before the folder whose files it
  // has open.
  TestDatabaseFolder folder_;
  ClassificationDatabases databases_;
};

TEST_F(ClassificationDatabasesTest, OpensChaptersGroupsAndCodesInThisOrder) {
  std::vector<DatabaseOpening> openings = Open(OpeningPolicy::kBrowser);
  ASSERT_EQ(3u, openings.size());
  const ClassificationDatabase order[] = {kKapitelDatabase, kGroupDatabase, kCodeDatabase};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(order[i], openings[i].which);
    EXPECT_TRUE(openings[i].opened()) << openings[i].message;
    EXPECT_EQ("", openings[i].message);
    EXPECT_EQ(folder_.DataPath(order[i]), openings[i].data_file);
    EXPECT_EQ(folder_.IndexPath(order[i]), openings[i].index_file);
  }
  EXPECT_EQ(6, databases_.KeyCount());
}

TEST_F(ClassificationDatabasesTest, LooksUpOneCode) {
  Open(OpeningPolicy::kQueryTree);
  std::string code = "(none)", title = "(none)";
  EXPECT_TRUE(databases_.LookUpCode("A02.0", &code, &title));
  EXPECT_EQ("A02.0", code);
  EXPECT_EQ("Darmentz\xFCndung", title);
  for (const char* missing : {"A02", "A00-B99", "A02.0 ", ""}) {
    code = title = "(none)";
    EXPECT_EQ(DatabaseOutcome::kNothing, databases_.LookUpCode(missing, &code, &title).what)
        << missing;
    EXPECT_EQ("(none)", code);
    EXPECT_EQ("(none)", title);
  }
}

TEST_F(ClassificationDatabasesTest, ReadOnlyWritesNothingAndCreatesNoIndex) {
  const std::string codes = folder_.DataPath(kCodeDatabase);
  const Bytes before = ReadFileBytes(codes);
  fs::remove(folder_.IndexPath(kGroupDatabase));
  std::vector<DatabaseOpening> openings = Open(OpeningPolicy::kQueryTree);
  EXPECT_TRUE(openings[0].opened());
  EXPECT_EQ(gxErrFileOpen, openings[1].error);
  EXPECT_EQ("Database exception: Error opening file (" + folder_.IndexPath(kGroupDatabase) +
                ": No such file or directory)",
            openings[1].message);
  EXPECT_TRUE(openings[2].opened());
  std::string code, title;
  EXPECT_TRUE(databases_.LookUpCode("A00.0", &code, &title));
  databases_.Close();
  EXPECT_FALSE(fs::exists(folder_.IndexPath(kGroupDatabase)));
  EXPECT_EQ(before, ReadFileBytes(codes));
}

TEST_F(ClassificationDatabasesTest, AsTheBrowserALostIndexFileIsRebuiltFromItsDataFile) {
  fs::remove(folder_.IndexPath(kCodeDatabase));
  const OpeningReport report = databases_.Open(folder_.dir(), OpeningPolicy::kBrowser);
  EXPECT_TRUE(report.databases[2].opened());
  EXPECT_EQ(std::vector<ClassificationDatabase>{kCodeDatabase}, report.rebuilt);
  EXPECT_TRUE(fs::exists(folder_.IndexPath(kCodeDatabase)));
  std::string code, title;
  EXPECT_TRUE(databases_.LookUpCode("A00.0", &code, &title));
  EXPECT_TRUE(databases_.CheckIndexes());
}

// A search needs the codes alone: the chapters and groups are not even
// looked for, and a database opened before is closed.
TEST_F(ClassificationDatabasesTest, OpensTheCodesAlone) {
  Open(OpeningPolicy::kQueryTree);
  fs::remove(folder_.DataPath(kKapitelDatabase));
  fs::remove(folder_.IndexPath(kGroupDatabase));
  std::vector<DatabaseOpening> openings = Open(OpeningPolicy::kQuerySearch);
  ASSERT_EQ(1u, openings.size());
  EXPECT_EQ(kCodeDatabase, openings[0].which);
  EXPECT_TRUE(openings[0].opened()) << openings[0].message;
  EXPECT_EQ(folder_.DataPath(kCodeDatabase), openings[0].data_file);
  EXPECT_EQ(3, databases_.KeyCount());  // the codes' keys only
  std::string code, title;
  EXPECT_TRUE(databases_.LookUpCode("A02.0", &code, &title));
  fs::remove(folder_.IndexPath(kCodeDatabase));
  openings = Open(OpeningPolicy::kQuerySearch);
  EXPECT_EQ(gxErrFileOpen, openings[0].error);
}

// A folder of an older import has no details database: everything else works
// as before, there are simply no details, and nothing is created.
TEST_F(ClassificationDatabasesTest, FolderWithoutDetails) {
  Open(OpeningPolicy::kBrowser);
  CodeDetails details;
  Edition edition;
  EXPECT_EQ(DatabaseOutcome::kNothing, databases_.LookUpDetails("A00.0", &details).what);
  EXPECT_EQ(DatabaseOutcome::kNothing, databases_.LookUpEdition(&edition).what);
  EXPECT_FALSE(databases_.HasDetails());
  EXPECT_TRUE(databases_.DetailsProblem());
  EXPECT_EQ("", databases_.edition().name);
  EXPECT_TRUE(databases_.CheckIndexes());
  databases_.Close();
  EXPECT_FALSE(fs::exists(folder_.DataPath(kDetailsDatabase)));
  EXPECT_FALSE(fs::exists(folder_.IndexPath(kDetailsDatabase)));
}

// "E119", "e11.9" and "E11.9-" all mean the stored "E11.9-", as a search's
// code words do.
TEST_F(ClassificationDatabasesTest, FindsTheStoredCodeInAnyNotation) {
  Open(OpeningPolicy::kQueryTree);
  struct {
    const char* written;
    const char* stored;
  } cases[] = {{"A00", "A00.-"}, {"a00.-", "A00.-"}, {"A000", "A00.0"}, {"a02.0", "A02.0"},
               {" A02.0!", "A02.0"}};
  for (const auto& c : cases) {
    std::string stored;
    EXPECT_TRUE(databases_.FindStoredCode(c.written, &stored)) << c.written;
    EXPECT_EQ(c.stored, stored) << c.written;
  }
  std::string stored;
  for (const char* missing : {"A01", "A00-B99", "A0", "A00.00.0", ""}) {
    EXPECT_EQ(DatabaseOutcome::kNothing, databases_.FindStoredCode(missing, &stored).what)
        << missing;
  }
}

TEST_F(ClassificationDatabasesTest, CompleteIndexesPassTheCheck) {
  Open(OpeningPolicy::kQueryTree);
  EXPECT_TRUE(databases_.CheckIndexes());
}

// Each call says what it met; one that met damage does not leave it for the
// next to report: a lookup after a failed one is clean.
TEST(DatabaseOutcomeTest, EachCallReturnsItsOwnOutcome) {
  TestDatabaseFolder folder;
  const std::vector<FAU> at = folder.WriteCodes(
      {{"A00.-", "Cholera", "3", "A00-B99", "A00-A09", 'N'},
       {"A00.0", "Klassisch", "4", "A00-B99", "A00-A09", 'T'}});
  folder.DamageObject(kCodeDatabase, at[1]);
  ClassificationDatabases databases;
  databases.Open(folder.dir(), OpeningPolicy::kQuerySearch);
  std::string code, title;
  const DatabaseOutcome damaged = databases.LookUpCode("A00.0", &code, &title);
  EXPECT_TRUE(damaged.damaged());
  EXPECT_EQ(folder.DataPath(kCodeDatabase), damaged.file);
  EXPECT_EQ(0u, damaged.message.find(folder.DataPath(kCodeDatabase) + ": damaged: "))
      << damaged.message;
  const DatabaseOutcome found = databases.LookUpCode("A00.-", &code, &title);
  EXPECT_TRUE(found);
  EXPECT_EQ("", found.file);
  EXPECT_EQ("", found.message);
}

// ---------------------------------------------------------------- lost and damaged indexes

class IndexRepairTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteTinyEdition(folder_);
    folder_.WriteManifest(2015);
  }

  OpeningReport OpenAs(OpeningPolicy policy) {
    ClassificationDatabases databases;
    OpeningReport report = databases.Open(folder_.dir(), policy);
    if (report.check) {
      std::string code, title;
      EXPECT_TRUE(databases.LookUpCode("A00.0", &code, &title));
      EXPECT_TRUE(databases.CheckIndexes());
    }
    return report;
  }

  TestDatabaseFolder folder_;
};

// An index the browser rebuilds is vouched for by the manifest: the next
// start of the browser, and every query, find the folder whole, and no
// temporary folder or journal is left.
TEST_F(IndexRepairTest, ARebuiltIndexIsWholeAtTheNextStart) {
  for (ClassificationDatabase which : {kCodeDatabase, kDetailsDatabase}) {
    SCOPED_TRACE(IndexFileName(which));
    fs::remove(folder_.IndexPath(which));
    const OpeningReport first = OpenAs(OpeningPolicy::kBrowser);
    EXPECT_TRUE(first.check) << first.check.message;
    EXPECT_TRUE(first.Rebuilt(which));
    for (OpeningPolicy policy :
         {OpeningPolicy::kBrowser, OpeningPolicy::kQueryTree, OpeningPolicy::kQuerySearch,
          OpeningPolicy::kQueryCode}) {
      const OpeningReport again = OpenAs(policy);
      EXPECT_TRUE(again.check) << again.check.message;
      EXPECT_FALSE(again.Rebuilt(which));
    }
    for (const std::string& name : FolderEntries(folder_.dir())) {
      EXPECT_NE(0u, name.find(kImportFolderPrefix)) << name;
      EXPECT_NE(kReplacementJournalName, name);
    }
  }
}

// An index that is not as the manifest says while its data file is, is
// rebuilt too; a data file not as it says is not repaired but named.
TEST_F(IndexRepairTest, AChangedIndexIsRebuiltAChangedDataFileNamed) {
  Bytes index = ReadFileBytes(folder_.IndexPath(kCodeDatabase));
  index[index.size() - 3] ^= 0x40;
  WriteFileBytes(folder_.IndexPath(kCodeDatabase), index);
  const OpeningReport repaired = OpenAs(OpeningPolicy::kBrowser);
  EXPECT_TRUE(repaired.check) << repaired.check.message;
  EXPECT_TRUE(repaired.Rebuilt(kCodeDatabase));
  EXPECT_TRUE(OpenAs(OpeningPolicy::kQuerySearch).check);

  PatchBytes(folder_.DataPath(kGroupDatabase), 100, {0x55});
  fs::remove(folder_.IndexPath(kGroupDatabase));
  const OpeningReport refused = OpenAs(OpeningPolicy::kBrowser);
  EXPECT_FALSE(refused.Rebuilt(kGroupDatabase));
  EXPECT_EQ(folder_.DataPath(kGroupDatabase), refused.check.file) << refused.check.message;
  EXPECT_EQ(DatabaseOutcome::kNotAsImported, refused.check.cause);
  EXPECT_FALSE(fs::exists(folder_.IndexPath(kGroupDatabase)));
}

// The check says why a file is not the import's: missing, or changed (or of another import); a
// file that is another program's is told as such when it is opened.
TEST_F(IndexRepairTest, TheCheckSaysTheCause) {
  fs::remove(folder_.DataPath(kDetailsDatabase));
  const OpeningReport missing = OpenAs(OpeningPolicy::kBrowser);
  EXPECT_EQ(folder_.DataPath(kDetailsDatabase), missing.check.file) << missing.check.message;
  EXPECT_EQ(DatabaseOutcome::kMissing, missing.check.cause);

  WriteFileBytes(folder_.DataPath(kDetailsDatabase), Bytes(4096, 'x'));
  const OpeningReport changed = OpenAs(OpeningPolicy::kBrowser);
  EXPECT_EQ(DatabaseOutcome::kNotAsImported, changed.check.cause) << changed.check.message;

  fs::remove(folder_.dir() + ClassificationManifest::kFileName);
  WriteFileBytes(folder_.DataPath(kKapitelDatabase), Bytes(4096, 'x'));
  ClassificationDatabases databases;
  const OpeningReport foreign = databases.Open(folder_.dir(), OpeningPolicy::kBrowser);
  EXPECT_TRUE(foreign.databases[kKapitelDatabase].foreign());
  EXPECT_FALSE(foreign.databases[kGroupDatabase].foreign());
  CodeDetails details;
  const DatabaseOutcome details_damage = databases.LookUpDetails("A00.0", &details);
  EXPECT_EQ(folder_.DataPath(kDetailsDatabase), details_damage.file) << details_damage.message;
  EXPECT_EQ(DatabaseOutcome::kForeign, details_damage.cause);
}

// Who may not write the folder gets no repair and is told what to do;
// nothing is created.
TEST_F(IndexRepairTest, AFolderThatCannotBeWrittenIsToldNotRepaired) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes any folder";
  fs::remove(folder_.IndexPath(kCodeDatabase));
  const std::vector<std::string> before = FolderEntries(folder_.dir());
  ASSERT_EQ(0, chmod(folder_.dir().c_str(), 0555));
  const OpeningReport report = OpenAs(OpeningPolicy::kBrowser);
  chmod(folder_.dir().c_str(), 0755);
  EXPECT_EQ(folder_.IndexPath(kCodeDatabase), report.check.file);
  EXPECT_NE(std::string::npos, report.check.message.find("cannot be written"))
      << report.check.message;
  EXPECT_NE(std::string::npos, report.check.message.find("import the edition again"))
      << report.check.message;
  EXPECT_EQ(DatabaseOutcome::kRebuiltByOthers, report.check.cause);
  EXPECT_EQ(gxErrFileOpen, report.databases[kCodeDatabase].error);
  EXPECT_EQ(before, FolderEntries(folder_.dir()));
}

// Two browsers that start at once and find the same index lost: one
// rebuilds it, the other finds it rebuilt; both show the whole edition, and
// the folder is whole for the next.
TEST_F(IndexRepairTest, TwoBrowsersStartingAtOnceRebuildOnce) {
  fs::remove(folder_.IndexPath(kCodeDatabase));
  int go[2];
  ASSERT_EQ(0, pipe(go));
  pid_t children[2];
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      char start;
      close(go[1]);
      if (read(go[0], &start, 1) != 0) _exit(3);  // both wait for the pipe's end
      ClassificationDatabases databases;
      const OpeningReport report = databases.Open(folder_.dir(), OpeningPolicy::kBrowser);
      std::string code, title;
      const bool whole = report.check && databases.LookUpCode("A02.0", &code, &title) &&
                         databases.CheckIndexes();
      _exit(whole ? 10 + static_cast<int>(report.rebuilt.size()) : 1);
    }
  }
  close(go[0]);
  close(go[1]);
  int rebuilds = 0;
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_GE(WEXITSTATUS(status), 10) << WEXITSTATUS(status);
    rebuilds += WEXITSTATUS(status) - 10;
  }
  EXPECT_EQ(1, rebuilds);
  const OpeningReport next = OpenAs(OpeningPolicy::kBrowser);
  EXPECT_TRUE(next.check) << next.check.message;
  EXPECT_FALSE(next.Rebuilt(kCodeDatabase));
}

// ---------------------------------------------------------------- one edition

// The window's databases are of the edition they opened: when an import
// replaces the folder's files meanwhile, what was open stays open on the old
// files, what was not is not opened on the new ones, and the replacement is
// noticed.
TEST(OneEditionTest, AReplacedEditionIsNoticedAndNeverMixedIn) {
  TestDatabaseFolder folder;
  WriteTinyEdition(folder, "ICD-10-GM 2015", 'P');
  folder.WriteManifest(2015);
  ClassificationDatabases databases, read_before;
  ASSERT_TRUE(databases.Open(folder.dir(), OpeningPolicy::kBrowser).check);
  ASSERT_TRUE(read_before.Open(folder.dir(), OpeningPolicy::kBrowser).check);
  EXPECT_FALSE(databases.EditionReplaced());
  CodeDetails details;
  ASSERT_TRUE(read_before.LookUpDetails("A00.-", &details));

  // Another import, as the importer puts it in place.
  const std::string temp = folder.dir() + kImportFolderPrefix + "test/";
  fs::create_directory(temp);
  TestDatabaseFolder newer;
  WriteTinyEdition(newer, "ICD-10-GM 2004", 'V');
  newer.WriteManifest(2004);
  for (const std::string& name : EditionFileNames()) {
    if (fs::exists(newer.dir() + name)) fs::copy_file(newer.dir() + name, temp + name);
  }
  bool committed = false;
  std::string error;
  ASSERT_TRUE(ReplaceEdition(folder.dir(), temp, &committed, &error)) << error;

  EXPECT_TRUE(databases.EditionReplaced());
  EXPECT_TRUE(read_before.EditionReplaced());
  // Details read before come from the old files; details never read before
  // are not read from the new ones.
  ASSERT_TRUE(read_before.LookUpDetails("A00.0", &details));
  EXPECT_EQ('P', details.usage_295);
  Edition stored;
  ASSERT_TRUE(read_before.LookUpEdition(&stored));
  EXPECT_EQ("ICD-10-GM 2015", stored.name);
  const DatabaseOutcome replaced = databases.LookUpDetails("A00.0", &details);
  EXPECT_EQ(DatabaseOutcome::kReplaced, replaced.what);
  EXPECT_EQ(folder.dir(), replaced.file);
  EXPECT_EQ(DatabaseOutcome::kReplaced, databases.LookUpEdition(&stored).what);
  EXPECT_EQ("ICD-10-GM 2015", databases.edition().name);
  std::string code, title;
  EXPECT_TRUE(databases.LookUpCode("A00.0", &code, &title));

  ClassificationDatabases reopened;
  ASSERT_TRUE(reopened.Open(folder.dir(), OpeningPolicy::kBrowser).check);
  EXPECT_FALSE(reopened.EditionReplaced());
  EXPECT_EQ("ICD-10-GM 2004", reopened.edition().name);
  ASSERT_TRUE(reopened.LookUpDetails("A00.0", &details));
  EXPECT_EQ('V', details.usage_295);
}

}  // namespace
