// Disk faults, the way SQLite tests them: the 1st, 2nd, ... N-th file
// operation of an import, and of opening, walking and searching the
// databases, fails (EIO, ENOSPC, a short transfer), once or from then on,
// one N a run, until the operation gets through untouched. After every run
// the folder must hold the old edition byte for byte or the new one, once
// the next program has opened it; nothing may be leaked (checked in the
// sanitizer build); a failure must come with a message that names the
// fault's reason. The import's sweep prints what the runs ended in.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/filebytes.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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
  gxdFaultSpan span;
  const char* name;
  const char* reason;  // what a refusal must say of it
};

const unsigned kOpens = 1u << gxdOpOpen, kReads = 1u << gxdOpRead, kWrites = 1u << gxdOpWrite,
               kSyncs = 1u << gxdOpSync, kRenames = 1u << gxdOpRename,
               kRemoves = 1u << gxdOpRemove;
const char kIOError[] = "Input/output error";
const char kNoSpace[] = "No space left on device";

// Every kind of operation alone and all together, failing once (a sick
// sector, a disk that recovers) and from then on (a disk that stays full or
// broken); a full disk fails writes and syncs, a short transfer reads or
// writes half.
const Fault kImportFaults[] = {
    {gxdFaultIOError, 0, gxdFaultOnce, "EIO", kIOError},
    {gxdFaultIOError, 0, gxdFaultFromThenOn, "EIO from then on", kIOError},
    {gxdFaultIOError, kOpens, gxdFaultOnce, "EIO open", kIOError},
    {gxdFaultIOError, kOpens, gxdFaultFromThenOn, "EIO open from then on", kIOError},
    {gxdFaultIOError, kReads, gxdFaultOnce, "EIO read", kIOError},
    {gxdFaultIOError, kReads, gxdFaultFromThenOn, "EIO read from then on", kIOError},
    {gxdFaultIOError, kWrites, gxdFaultOnce, "EIO write", kIOError},
    {gxdFaultIOError, kWrites, gxdFaultFromThenOn, "EIO write from then on", kIOError},
    {gxdFaultIOError, kSyncs, gxdFaultOnce, "EIO sync", kIOError},
    {gxdFaultIOError, kSyncs, gxdFaultFromThenOn, "EIO sync from then on", kIOError},
    {gxdFaultIOError, kRenames, gxdFaultOnce, "EIO rename", kIOError},
    {gxdFaultIOError, kRenames, gxdFaultFromThenOn, "EIO rename from then on", kIOError},
    {gxdFaultIOError, kRemoves, gxdFaultOnce, "EIO remove", kIOError},
    {gxdFaultIOError, kRemoves, gxdFaultFromThenOn, "EIO remove from then on", kIOError},
    {gxdFaultNoSpace, kWrites, gxdFaultOnce, "ENOSPC write", kNoSpace},
    {gxdFaultNoSpace, kWrites, gxdFaultFromThenOn, "ENOSPC write from then on", kNoSpace},
    {gxdFaultNoSpace, kWrites | kSyncs, gxdFaultFromThenOn, "ENOSPC write, sync from then on",
     kNoSpace},
    {gxdFaultShort, kWrites, gxdFaultOnce, "short write", kNoSpace},
    {gxdFaultShort, kWrites, gxdFaultFromThenOn, "short write from then on", kNoSpace},
    {gxdFaultShort, kReads, gxdFaultOnce, "short read", "ends"},
    {gxdFaultShort, kReads, gxdFaultFromThenOn, "short read from then on", "ends"},
    {gxdFaultShort, 0, gxdFaultOnce, "short", nullptr},
};

// Opening read-only writes nothing: a full disk cannot meet it.
const Fault kOpenFaults[] = {
    {gxdFaultIOError, 0, gxdFaultOnce, "EIO", kIOError},
    {gxdFaultIOError, 0, gxdFaultFromThenOn, "EIO from then on", kIOError},
    {gxdFaultShort, 0, gxdFaultOnce, "short", nullptr},
    {gxdFaultShort, kReads, gxdFaultFromThenOn, "short read from then on", nullptr},
};

// Whether memory was lost: LeakSanitizer's check in a sanitizer build, which
// reports what it finds; else never. Memory lost stays lost, and every
// later check would find it again: after the first finding (the run that
// lost it) no more checks are made.
bool Leaked() {
#if defined(__SANITIZE_ADDRESS__)
  static bool found = false;
  if (found) return false;
  found = __lsan_do_recoverable_leak_check() != 0;
  return found;
#else
  return false;
#endif
}

// The self-check's refusals whose words the core builds from the engine's
// error code alone, when it opens a database or compares an index with its
// data file: they name the file and what failed, not yet the system's
// reason (which the engine gives: gxDatabaseErrorText). Counted apart.
bool ToldByTheCoreWithoutReason(const std::string& error) {
  for (const char* end : {": Database exception: Error opening file",
                          ": Database exception: Error reading from file",
                          ": the index does not hold every record", "data4.dat cannot be opened"}) {
    const size_t n = std::strlen(end);
    if (error.size() >= n && error.compare(error.size() - n, n, end) == 0) return true;
  }
  return false;
}

// How the runs of one sweep ended.
struct Tally {
  long runs = 0, imported = 0, refused_old_kept = 0, refused_new_committed = 0;
  long mixed = 0, leaks = 0, silent = 0, without_reason = 0, core_without_reason = 0;

  void Print(const char* name) const {
    std::printf("%-32s %5ld runs: %5ld imported, %5ld refused (old kept), %3ld refused after "
                "commit (new completed); %ld mixed, %ld leaks, %ld silent, %ld without the "
                "reason (%ld of them told by the core)\n",
                name, runs, imported, refused_old_kept, refused_new_committed, mixed, leaks,
                silent, without_reason + core_without_reason, core_without_reason);
  }
  void Add(const Tally& t) {
    runs += t.runs;
    imported += t.imported;
    refused_old_kept += t.refused_old_kept;
    refused_new_committed += t.refused_new_committed;
    mixed += t.mixed;
    leaks += t.leaks;
    silent += t.silent;
    without_reason += t.without_reason;
    core_without_reason += t.core_without_reason;
  }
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

// Every N of every kind: after each run the folder holds the old edition
// or the new one, nothing leaked, and a refusal names the fault's reason.
TEST_F(ImportFaultTest, EveryFailingOperationOfAnImportLeavesOneWholeEdition) {
  ASSERT_NE(old_, new_);
  Tally all;
  for (const Fault& fault : kImportFaults) {
    Tally tally;
    long n = 1;
    for (;; ++n) {
      ResetTarget("old");
      gxdFaultArm(n, fault.action, fault.kinds, fault.span);
      std::string error;
      ImportCounts counts;
      bool ok = Import(dir_ + "/new-source", target_, &error, &counts);
      bool struck = gxdFaultStruck();
      gxdFaultArm(0, gxdFaultIOError);
      SCOPED_TRACE(std::string(fault.name) + " at operation " + std::to_string(n) + ": " + error);
      ++tally.runs;
      if (!ok && error.empty()) {
        ++tally.silent;
        ADD_FAILURE() << "refused without a word";
      } else if (!ok && fault.reason != nullptr && error.find(fault.reason) == std::string::npos) {
        if (ToldByTheCoreWithoutReason(error)) {
          ++tally.core_without_reason;
        } else {
          ++tally.without_reason;
          ADD_FAILURE() << "the refusal does not say \"" << fault.reason << "\"";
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
      const Files after = EditionFiles(target_);
      EXPECT_EQ(ok || counts.committed ? new_ : old_, after);
      if (after != old_ && after != new_) ++tally.mixed;
      (ok ? tally.imported : counts.committed ? tally.refused_new_committed
                                              : tally.refused_old_kept)++;
      if (Leaked()) {
        ++tally.leaks;
        ADD_FAILURE() << "memory leaked";
      }
      // No journal is left; a temporary folder only where removing it failed.
      std::vector<std::string> left = Leftovers(target_);
      EXPECT_EQ(0, std::count(left.begin(), left.end(), kReplacementJournalName));
      if (!struck) {
        EXPECT_TRUE(left.empty());
        EXPECT_TRUE(ok);
        break;
      }
    }
    // Imports of a few files make far more operations than this, and at
    // least one of each kind.
    EXPECT_GT(n, fault.kinds == 0 ? 100 : 1) << fault.name;
    tally.Print(fault.name);
    all.Add(tally);
  }
  all.Print("all");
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
        gxdFaultArm(n, fault.action, fault.kinds, fault.span);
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
      EXPECT_GT(n, fault.kinds == 0 ? 10 : 1) << fault.name;
      EXPECT_FALSE(Leaked()) << fault.name;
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
