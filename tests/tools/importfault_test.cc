// Disk faults, the way SQLite tests them: the 1st, 2nd, ... N-th file
// operation of an import, and of opening, walking and searching the
// databases, fails (EIO, ENOSPC, a short transfer), one N a run, until the
// operation gets through untouched. After every run the folder must hold
// the old edition byte for byte or the new one, once the next program has
// opened it; a failure must come with a message.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/filebytes.h"

#include "core/classificationdatabases.h"
#include "core/classificationmanifest.h"
#include "core/editionreplacement.h"
#include "core/indentedtree.h"
#include "core/keptfolders.h"
#include "engine/gxdfault.h"
#include "tests/tools/irregularedition.h"
#include "tests/tools/keptfixture.h"
#include "tools/importer.h"

namespace {

namespace fs = std::filesystem;

typedef std::map<std::string, std::string> Files;

// The files of the edition in dir.
Files EditionFiles(const std::string& dir) {
  Files files;
  for (const std::string& name : EditionFileNames()) {
    if (fs::exists(dir + "/" + name)) files[name] = ReadFileString(dir + "/" + name);
  }
  return files;
}

std::vector<std::string> Leftovers(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.rfind(kImportFolderPrefix, 0) == 0 || name == kReplacementJournalName) {
      found.push_back(name);
    }
  }
  return found;
}

class Hits : public SearchHitSink {
 public:
  void AddHit(const char* code, const char*) override { codes.push_back(code); }
  std::vector<std::string> codes;
};

// What a program does when it starts: completes an interrupted import under
// the folder's lock, checks the manifest, opens, walks and searches.
// True with the tree and the hits of "er", or false with *error.
bool OpenWalkSearch(const std::string& dir, std::vector<std::string>* tree,
                    std::vector<std::string>* hits, std::string* error) {
  ClassificationDatabases databases;
  const OpeningReport report = databases.Open(dir, OpeningPolicy::kQueryTree);
  *error = report.check.message;
  for (const DatabaseOpening& db : report.databases) {
    if (!db.opened()) *error += db.data_file + ": " + db.message;
  }
  IndentedTree walked;
  if (!error->empty()) return false;
  const DatabaseOutcome whole = databases.Walk(walked);
  *error = whole.message;
  if (!whole) return false;
  Hits found;
  databases.Search("er", found);
  *tree = walked.Lines();
  *hits = found.codes;
  return true;
}

struct Fault {
  gxdFaultAction action;
  unsigned kinds;  // 0: every kind
  const char* name;
};

const unsigned kWrites = 1u << gxdOpWrite;

const Fault kImportFaults[] = {
    {gxdFaultIOError, 0, "EIO"},
    {gxdFaultNoSpace, kWrites, "ENOSPC"},
    {gxdFaultShort, 0, "short"},
};

// Opening read-only writes nothing: a full disk cannot meet it.
const Fault kOpenFaults[] = {
    {gxdFaultIOError, 0, "EIO"},
    {gxdFaultShort, 0, "short"},
};

class ImportFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every import syncs its files a few times: on a memory file system the
    // hundreds of runs take seconds instead of minutes.
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/ordovis-fault-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(&tmpl[0]));
    dir_ = tmpl;
    fs::create_directory(dir_ + "/new-source");
    irregular_edition::Write(dir_ + "/new-source");
    old_ = ImportInto("old", std::string(ORDOVIS_SOURCE_DIR) + "/data/sample");
    new_ = ImportInto("new", dir_ + "/new-source");
    target_ = dir_ + "/target/";
  }
  void TearDown() override {
    gxdFaultArm(0, gxdFaultIOError);
    fs::remove_all(dir_);
  }

  // Imports source into the fresh folder dir_/name; the files of its edition.
  Files ImportInto(const std::string& name, const std::string& source) {
    fs::create_directory(dir_ + "/" + name);
    std::string error;
    EXPECT_TRUE(Import(source, dir_ + "/" + name, &error)) << error;
    return EditionFiles(dir_ + "/" + name);
  }

  bool Import(const std::string& source, const std::string& target, std::string* error,
              ImportCounts* counts = nullptr) {
    ImportRequest request;
    request.source = source;
    request.target = target;
    ImportCounts ignored;
    std::vector<std::string> warnings;
    return RunImport(request, counts != nullptr ? counts : &ignored, &warnings, error);
  }

  // The target folder as a copy of the folder dir_/name, hidden files too.
  void ResetTarget(const std::string& name) {
    fs::remove_all(target_);
    fs::copy(dir_ + "/" + name, target_, fs::copy_options::recursive);
  }

  std::string dir_, target_;
  Files old_, new_;
};

TEST_F(ImportFaultTest, EveryFailingOperationOfAnImportLeavesOneWholeEdition) {
  ASSERT_NE(old_, new_);
  for (const Fault& fault : kImportFaults) {
    long n = 1;
    for (;; ++n) {
      ResetTarget("old");
      gxdFaultArm(n, fault.action, fault.kinds);
      std::string error;
      ImportCounts counts;
      bool ok = Import(dir_ + "/new-source", target_, &error, &counts);
      bool struck = gxdFaultStruck();
      gxdFaultArm(0, gxdFaultIOError);
      SCOPED_TRACE(std::string(fault.name) + " at operation " + std::to_string(n) + ": " + error);
      if (!ok) {
        EXPECT_FALSE(error.empty());
        if (fault.action == gxdFaultNoSpace) {
          EXPECT_NE(std::string::npos, error.find("No space left on device"));
        }
      }
      // The failed import changed nothing, or its edition is committed.
      Files right_after = EditionFiles(target_);
      if (!ok && !counts.committed) {
        EXPECT_EQ(old_, right_after);
      }
      std::vector<std::string> tree, hits;
      std::string open_error;
      EXPECT_TRUE(OpenWalkSearch(target_, &tree, &hits, &open_error)) << open_error;
      EXPECT_EQ(ok || counts.committed ? new_ : old_, EditionFiles(target_));
      // No journal is left; a temporary folder only where removing it failed.
      std::vector<std::string> left = Leftovers(target_);
      EXPECT_EQ(0, std::count(left.begin(), left.end(), kReplacementJournalName));
      if (!struck) {
        EXPECT_TRUE(left.empty());
        EXPECT_TRUE(ok);
        break;
      }
    }
    // Imports of a few files make far more operations than this.
    EXPECT_GT(n, 100) << fault.name;
    std::printf("%s: %ld runs, the last one untouched\n", fault.name, n);
  }
}

// The temporary folders that failed imports left are removed by the next
// import, and a journal they left is completed first.
TEST_F(ImportFaultTest, NextImportRemovesWhatFailedImportsLeft) {
  ResetTarget("old");
  std::string error;
  ImportCounts counts;
  // The rename after the journal's fails: the new edition is committed,
  // none of its files moved yet.
  gxdFaultArm(2, gxdFaultIOError, 1u << gxdOpRename);
  ASSERT_FALSE(Import(dir_ + "/new-source", target_, &error, &counts));
  ASSERT_TRUE(counts.committed) << error;
  gxdFaultArm(0, gxdFaultIOError);
  fs::create_directory(target_ + kImportFolderPrefix + "killed");
  std::ofstream(target_ + kImportFolderPrefix + "killed/data1.dat") << "half";
  EXPECT_EQ(3u, Leftovers(target_).size());  // the journal, two folders
  ASSERT_TRUE(Import(std::string(ORDOVIS_SOURCE_DIR) + "/data/sample", target_, &error)) << error;
  EXPECT_EQ(old_, EditionFiles(target_));
  EXPECT_EQ(std::vector<std::string>{}, Leftovers(target_));
}

// Opening, walking and searching with the N-th operation failing: the right
// tree and hits, or an error; never a wrong answer passed as right. Once on
// a whole edition, once on a folder whose import was interrupted after it
// was committed (the opening completes it).
TEST_F(ImportFaultTest, EveryFailingOperationOfOpeningGivesTheAnswerOrAnError) {
  std::vector<std::string> tree, hits;
  std::string error;
  ResetTarget("new");
  ASSERT_TRUE(OpenWalkSearch(target_, &tree, &hits, &error)) << error;
  ASSERT_EQ(irregular_edition::kTree, tree);
  ASSERT_FALSE(hits.empty());
  const std::vector<std::string> expected_hits = hits;

  ResetTarget("old");
  ImportCounts counts;
  gxdFaultArm(3, gxdFaultIOError, 1u << gxdOpRename);
  ASSERT_FALSE(Import(dir_ + "/new-source", target_, &error, &counts));
  gxdFaultArm(0, gxdFaultIOError);
  ASSERT_TRUE(counts.committed);
  fs::rename(target_, dir_ + "/interrupted");

  for (const char* start : {"new", "interrupted"}) {
    for (const Fault& fault : kOpenFaults) {
      long n = 1;
      for (;; ++n) {
        ResetTarget(start);
        gxdFaultArm(n, fault.action, fault.kinds);
        tree.clear();
        hits.clear();
        error.clear();
        bool ok = OpenWalkSearch(target_, &tree, &hits, &error);
        bool struck = gxdFaultStruck();
        gxdFaultArm(0, gxdFaultIOError);
        SCOPED_TRACE(std::string(start) + ", " + fault.name + " at operation " +
                     std::to_string(n));
        if (ok) {
          EXPECT_EQ(irregular_edition::kTree, tree);
          EXPECT_EQ(expected_hits, hits);
        } else {
          EXPECT_FALSE(error.empty());
        }
        // The next start, without faults, finds the new edition whole.
        ASSERT_TRUE(OpenWalkSearch(target_, &tree, &hits, &error)) << error;
        EXPECT_EQ(new_, EditionFiles(target_));
        if (!struck) break;
      }
      EXPECT_GT(n, 10) << fault.name;
      std::printf("%s, %s: %ld runs, the last one untouched\n", start, fault.name, n);
    }
  }
}

// Every file below dir, by its path below it (the lock files aside).
Files FilesBelow(const std::string& dir) {
  Files files;
  if (!fs::exists(dir)) return files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().filename() != kImportLockName) {
      files[fs::relative(e.path(), dir).string()] = ReadFileString(e.path());
    }
  }
  return files;
}

// An import of the newest edition into a folder that keeps others, with
// the N-th operation failing: the other kept editions and the transition
// stay byte for byte; the new edition's folder and the folder's own files
// each hold one whole edition once the next program has opened them.
TEST_F(ImportFaultTest, AFailingImportOfOneEditionLeavesEveryOtherKeptOneWhole) {
  const std::string sources = dir_ + "/kept-sources";
  std::string error;
  fs::create_directory(dir_ + "/kept");
  for (const std::string& s :
       {kept_fixture::WriteEdition(sources, 2017), kept_fixture::WriteEdition(sources, 2018),
        kept_fixture::WriteTransition(sources, 2018)}) {
    ASSERT_TRUE(Import(s, dir_ + "/kept", &error)) << error;
  }
  const std::string newest = kept_fixture::WriteEdition(sources, 2019);
  const Files before = FilesBelow(dir_ + "/kept");
  const Files shown_before = EditionFiles(dir_ + "/kept");
  long n = 1;
  for (;; ++n) {
    ResetTarget("kept");
    gxdFaultArm(n, gxdFaultIOError);
    ImportCounts counts;
    const bool ok = Import(newest, target_, &error, &counts);
    const bool struck = gxdFaultStruck();
    gxdFaultArm(0, gxdFaultIOError);
    SCOPED_TRACE("EIO at operation " + std::to_string(n) + ": " + error);
    std::vector<std::string> tree, hits;
    std::string open_error;
    EXPECT_TRUE(OpenWalkSearch(target_, &tree, &hits, &open_error)) << open_error;
    if (fs::exists(target_ + "editions/2019/" + ClassificationManifest::kFileName)) {
      EXPECT_TRUE(OpenWalkSearch(target_ + "editions/2019/", &tree, &hits, &open_error))
          << open_error;
    }
    const Files after = FilesBelow(target_);
    for (const char* other : {"editions/2017/", "editions/2018/", "transitions/2017-2018/"}) {
      Files a, b;
      for (const auto& f : before) {
        if (f.first.rfind(other, 0) == 0) a.insert(f);
      }
      for (const auto& f : after) {
        if (f.first.rfind(other, 0) == 0) b.insert(f);
      }
      EXPECT_EQ(a, b) << other;
    }
    const Files shown = EditionFiles(target_);
    if (shown != shown_before) {
      EXPECT_EQ(EditionFiles(target_ + "editions/2019"), shown);
    }
    if (ok) {
      EXPECT_EQ(2019, ListKeptEditions(target_).back().key.year);
    }
    if (!struck) {
      EXPECT_TRUE(ok);
      EXPECT_NE(shown_before, shown);
      break;
    }
  }
  EXPECT_GT(n, 50);
  std::printf("kept editions, EIO: %ld runs, the last one untouched\n", n);
}

}  // namespace
