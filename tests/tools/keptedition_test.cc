// Keeping editions and transitions in a data folder, and reading a code's
// history and its map across them, on the invented editions of
// keptfixture.h.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classificationdatabases.h"
#include "core/codehistory.h"
#include "core/folderlock.h"
#include "core/keptfolders.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"
#include "tests/tools/keptfixture.h"
#include "tools/importer.h"

namespace {

namespace fs = std::filesystem;

// Imports invented editions of 2017 to 2019 and the transitions between them into a scratch
// folder, then checks what is kept there and what can be read across the years. The fixture writes
// the sources anew for each test, and a test fills the target through Import or ImportAll before
// it looks at anything. The tests of keeping compare snapshots of the folder's files, or the keys
// and the shown edition the folder reports. The tests of reading open a CodeHistory on the filled
// folder and compare histories and mappings, flattened to text, with expected lines.
typedef std::map<std::string, std::string> Files;

// Every file under dir, by its path below it, with its bytes.
Files AllFiles(const std::string& dir) {
  Files files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // The import's lock file is left out at any depth, so that two snapshots differ only by what
    // an import stored and not by its locking.
    if (e.is_regular_file() && e.path().filename() != ".ordovis-import.lock") {
      files[fs::relative(e.path(), dir).string()] = ReadFileString(e.path());
    }
  }
  return files;
}

// The prefix is compared as plain characters, not as a path. "editions/2018/" needs its closing
// slash to mean that folder alone, while "data" takes in the files at the top whose names begin
// so. The keys keep their full path, and a prefix nothing matches gives an empty map.
Files Below(const Files& files, const std::string& prefix) {
  Files below;
  for (const auto& f : files) {
    if (f.first.compare(0, prefix.size(), prefix) == 0) below.insert(f);
  }
  return below;
}

class KeptEditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(target_);
    for (int year : {2017, 2018, 2019}) edition_[year] = kept_fixture::WriteEdition(src_, year);
    // A transition is filed under its later year: transition_[2019] leads from 2018 to 2019 and is
    // kept under the key "2018-2019".
    for (int to : {2018, 2019}) transition_[to] = kept_fixture::WriteTransition(src_, to);
  }

  // A failed import only returns false, so that a test can expect one, but a warning fails the
  // test at once, since these sources should give none. A caller that passes no error or counts
  // gets local ones that are thrown away.
  bool Import(const std::string& source, std::string* error = nullptr,
              ImportCounts* counts = nullptr) {
    ImportRequest request;
    request.source = source;
    request.target = target_;
    ImportCounts ignored;
    std::vector<std::string> warnings;
    std::string message;
    const bool ok = RunImport(request, counts != nullptr ? counts : &ignored, &warnings,
                              error != nullptr ? error : &message);
    // The message is built only when the check fails, so warnings[0] is not read from an empty
    // vector.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    return ok;
  }

  // Returns nothing because ASSERT_TRUE may only be used in a function returning void. The order
  // matters to the tests: 2017 comes after 2019, so a folder that simply showed the last import
  // would show the wrong year.
  void ImportAll() {
    // In no order of years, transitions between the editions.
    for (const std::string& s : {edition_[2018], transition_[2019], edition_[2019],
                                 edition_[2017], transition_[2018]}) {
      std::string error;
      ASSERT_TRUE(Import(s, &error)) << s << ": " << error;
    }
  }

  // Editions come first, then transitions, each in the order the listing gives them. The tests
  // compare with an ordered vector, so they check that order too.
  std::vector<std::string> KeptKeys() {
    std::vector<std::string> keys;
    for (const KeptEdition& e : ListKeptEditions(dir())) keys.push_back(EditionKeyName(e.key));
    for (const KeptTransition& t : ListKeptTransitions(dir())) {
      keys.push_back(TransitionKeyText(t.key));
    }
    return keys;
  }

  // The reading functions and the joined paths take the folder with its closing slash; requests
  // and RemoveKept get target_ without it.
  std::string dir() const { return target_ + "/"; }

  // Must stay the first member: src_ and target_ are initialised from it, and members are
  // initialised in the order of their declaration.
  ScratchDir scratch_;
  const std::string src_ = scratch_.File("sources");
  const std::string target_ = scratch_.File("target");
  std::map<int, std::string> edition_, transition_;
};

TEST_F(KeptEditionTest, EachImportIsKeptAndTheFolderShowsTheNewest) {
  ImportAll();
  EXPECT_EQ((std::vector<std::string>{"2017", "2018", "2019", "2017-2018", "2018-2019"}),
            KeptKeys());
  const std::string newest = dir() + "editions/2019/";
  EXPECT_EQ(ReadFileString(newest + "ordovis.manifest"),
            ReadFileString(dir() + "ordovis.manifest"));
  // The folder's files are the kept edition's own, not copies.
  struct stat a, b;
  ASSERT_EQ(0, stat((newest + "data3.dat").c_str(), &a));
  ASSERT_EQ(0, stat((dir() + "data3.dat").c_str(), &b));
  // stat follows symbolic links, so the same inode number is found whether the two names are
  // joined by a hard or a symbolic link; a copy would have its own.
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(2019, ShownEdition(dir()).key.year);

  // Importing a kept edition again replaces it alone.
  const Files before = AllFiles(target_);
  // The 2018 source is cut down to two codes, one with a new title, so the kept files must come
  // out different. The year shown is still 2019, which is why counts.shown has to be false.
  kept_fixture::WriteFile(edition_[2018] + "/Klassifikationsdateien/icd10gm2018syst_kodes.txt",
                          kept_fixture::CodeLine({"A00", false, "Cholera"}) +
                              kept_fixture::CodeLine({"A00.0", true, "Cholera, neu"}));
  ImportCounts counts;
  ASSERT_TRUE(Import(edition_[2018], nullptr, &counts));
  EXPECT_FALSE(counts.shown);
  const Files after = AllFiles(target_);
  EXPECT_NE(Below(before, "editions/2018/"), Below(after, "editions/2018/"));
  for (const char* other : {"editions/2017/", "editions/2019/", "transitions/", "data"}) {
    EXPECT_EQ(Below(before, other), Below(after, other)) << other;
  }
}

TEST_F(KeptEditionTest, RemovingTheShownEditionShowsTheNewestLeftAndTheLastStays) {
  ImportAll();
  std::string done, error;
  ASSERT_TRUE(RemoveKept(target_, "2019", &done, &error)) << error;
  EXPECT_EQ("the edition 2019", done);
  EXPECT_EQ(ReadFileString(dir() + "editions/2018/ordovis.manifest"),
            ReadFileString(dir() + "ordovis.manifest"));
  // A transition can go while both its editions stay, and 2018-2019 stays although 2019 is gone.
  // Once 2017 is removed too, 2018 is the last edition, and the transition still kept does not
  // make it removable.
  ASSERT_TRUE(RemoveKept(target_, "2017-2018", &done, &error)) << error;
  ASSERT_TRUE(RemoveKept(target_, "2017", &done, &error)) << error;
  EXPECT_EQ((std::vector<std::string>{"2018", "2018-2019"}), KeptKeys());
  EXPECT_FALSE(RemoveKept(target_, "2018", &done, &error));
  EXPECT_NE(std::string::npos, error.find("the only edition kept")) << error;
  EXPECT_FALSE(RemoveKept(target_, "2016", &done, &error));
  EXPECT_NE(std::string::npos, error.find("no edition 2016 is kept (kept: 2018)")) << error;
  // Nothing of a removed folder is left, not even under another name.
  EXPECT_EQ((std::vector<std::string>{"2018"}), FolderEntries(dir() + "editions"));
}

// A folder an older version imported holds its edition alone: the next
// import keeps it as well.
TEST_F(KeptEditionTest, TheEditionOfAnOlderImportIsKeptByTheNext) {
  ASSERT_TRUE(Import(edition_[2018]));
  // Without the kept folders only the files at the top are left, which are those of 2018. The next
  // import is of an earlier year on purpose: 2018 stays the one shown, and it is listed as kept
  // only if that import kept it as well.
  fs::remove_all(dir() + "editions");
  ASSERT_TRUE(Import(edition_[2017]));
  EXPECT_EQ((std::vector<std::string>{"2017", "2018"}), KeptKeys());
  EXPECT_EQ(2018, ShownEdition(dir()).key.year);
}

// A history as ordovis-query prints its items, one a line.
std::string Lines(const CodeLine& line) {
  std::string text;
  for (const HistoryItem& item : line.items) {
    text += std::to_string(item.first_year) + "-" + std::to_string(item.last_year) + " ";
    if (item.what == HistoryItem::kSpan) {
      text += item.code + " " + item.title;
    } else if (item.what == HistoryItem::kGap) {
      text += "gap";
    } else {
      // The value of the kind is the index here, so the names must stand in the order of the
      // enum's values; a kind added there needs its name at the same place.
      const char* kinds[] = {"title", "new", "dropped", "split", "merged", "regrouped",
                             "replaced"};
      text += kinds[static_cast<int>(item.kind)];
      for (const StepLink& l : item.links) {
        // The first mark is for the way forward, the second for the way back. "A00.1>A00.9A-" is
        // automatic from A00.1 to A00.9 but not from A00.9 back, since A00.0 was merged into it as
        // well. A "?" follows a link that is not listed.
        text += " " + l.older + ">" + l.newer + (l.automatic ? "A" : "-") +
                (l.automatic_back ? "A" : "-") + (l.listed ? "" : "?");
      }
    }
    text += "\n";
  }
  return text;
}

// Each code is asked for in an edition that has it, and the history runs both ways from there.
// "a0100" shows that small letters and a missing dot still find A01.00. An unchanged code is one
// span over its years, as A00.1 in 2017-2018, while a new title ends one span and begins another.
TEST_F(KeptEditionTest, HistoriesThroughThreeEditions) {
  ImportAll();
  struct {
    const char* code;
    const char* edition;  // "" for the one shown
    const char* lines;
    const char* brief;
  } cases[] = {
      {"A00.9", "",
       "2017-2017 A00.0 Cholera, klassisch\n"
       "2017-2018 A00.1 Cholera El Tor\n"
       "2017-2018 title A00.0>A00.0AA\n"
       "2018-2018 A00.0 Cholera durch Vibrio cholerae O:1\n"
       "2018-2019 merged A00.0>A00.9A- A00.1>A00.9A-\n"
       "2019-2019 A00.9 Cholera, nicht n\xE4her bezeichnet\n",
       "bis 2018: A00.0, A00.1, 2019 zusammengelegt zu A00.9"},
      {"a0100", "2018",
       "2017-2017 A01.0 Typhus abdominalis\n"
       "2017-2018 split A01.0>A01.00-A A01.0>A01.01-A\n"
       "2018-2019 A01.00 Typhus abdominalis ohne Komplikation\n",
       "bis 2017: A01.0, 2018 geteilt in A01.00, A01.01"},
      {"A02.0", "2017",
       "2017-2017 A02.0 Salmonellenenteritis\n"
       "2017-2018 dropped A02.0>UNDEF--\n",
       "2018 gestrichen"},
      {"A03.0", "2018",
       "2017-2018 A03.0 Shigellose durch S. dysenteriae\n"
       "2018-2019 replaced A03.0>A03.1AA\n"
       "2019-2019 A03.1 Shigellose durch S. flexneri\n",
       "2019 ersetzt durch A03.1"},
      {"A04.0", "",
       "2017-2018 new UNDEF>A04.0--\n"
       "2018-2019 A04.0 Darminfektion durch E. coli\n",
       "neu seit 2018"},
      // A code with subdivisions is in no Umsteiger line: the same code in both code lists.
      {"A01", "2019", "2017-2019 A01 Typhus\n", "unver\xE4ndert 2017-2019"},
  };
  CodeHistory history(dir(), ManifestCheck::kChecked);
  for (const auto& c : cases) {
    EditionKey key;
    if (*c.edition != 0) {
      ASSERT_TRUE(ParseEditionKeyName(c.edition, &key));
    }
    CodeLine line;
    const DatabaseOutcome found = history.History(c.code, key, &line);
    ASSERT_TRUE(found) << c.code << ": " << found.message;
    EXPECT_EQ(c.lines, Lines(line)) << c.code;
    EXPECT_EQ(c.brief, HistoryInBrief(line)) << c.code;
  }
  CodeLine line;
  // A code that no edition has is an outcome of its own, kNothing, and not damage.
  EXPECT_EQ(DatabaseOutcome::kNothing, history.History("B99", EditionKey(), &line).what);
}

// A history waits for an import that holds a kept folder as any reader
// does: it says so, and gives up after the time it is given.
TEST_F(KeptEditionTest, AHistoryWaitsForAnImportThatHoldsATransition) {
  ImportAll();
  std::vector<KeptTransition> kept = ListKeptTransitions(dir());
  ASSERT_FALSE(kept.empty());
  FolderLock import;  // as an import holds the folder while it puts its files in place
  std::string error;
  ASSERT_TRUE(import.Lock(kept[0].dir, FolderLock::kExclusive, &error)) << error;
  CodeHistory history(dir(), ManifestCheck::kChecked);
  ReaderWait wait;
  // One second keeps the test short: the lock is held to the end of the test, so the wait can only
  // run out.
  wait.seconds = 1;
  std::vector<std::string> told;
  wait.waiting = [&told](const std::string& folder) { told.push_back(folder); };
  history.SetReaderWait(wait);
  CodeLine line;
  const DatabaseOutcome found = history.History("A00.9", EditionKey(), &line);
  EXPECT_TRUE(found.damaged());
  EXPECT_NE(std::string::npos, found.message.find("has not finished within 1 second"))
      << found.message;
  // The callback is called once for the whole wait, with the folder of the transition that is
  // held.
  EXPECT_EQ(std::vector<std::string>{kept[0].dir}, told);
}

TEST_F(KeptEditionTest, AGapInTheTransitionsIsNamed) {
  ImportAll();
  std::string done, error;
  ASSERT_TRUE(RemoveKept(target_, "2017-2018", &done, &error)) << error;
  CodeHistory history(dir(), ManifestCheck::kChecked);
  CodeLine line;
  ASSERT_TRUE(history.History("A01.00", EditionKey(), &line));
  // The edition 2017 is still kept, but nothing links it to 2018. The history says "gap" there, so
  // that A01.00 does not pass for a code new in 2018, and the mapping is incomplete instead of
  // empty.
  EXPECT_EQ("2017-2018 gap\n2018-2019 A01.00 Typhus abdominalis ohne Komplikation\n",
            Lines(line));
  CodeMapping mapping;
  const DatabaseOutcome gap = history.Map("A01.0", 2017, 2019, &mapping);
  EXPECT_EQ(DatabaseOutcome::kIncomplete, gap.what);
  EXPECT_NE(std::string::npos, gap.message.find("no transition is kept from 2017 toward 2019"))
      << gap.message;
}

TEST_F(KeptEditionTest, MapsForwardAndBackward) {
  ImportAll();
  struct {
    const char* code;
    int from, to;
    const char* targets;  // "code:A" automatic, "code:-" not
    bool automatic;
    DatabaseOutcome::What what;
  } cases[] = {
      {"A00.0", 2017, 2019, "A00.9:A", true, DatabaseOutcome::kDone},
      {"A01.0", 2017, 2019, "A01.00:- A01.01:-", false, DatabaseOutcome::kDone},
      {"A03.0", 2017, 2019, "A03.1:A", true, DatabaseOutcome::kDone},
      {"A02.0", 2017, 2019, "", false, DatabaseOutcome::kDone},  // dropped
      {"A00.9", 2019, 2017, "A00.0:- A00.1:-", false, DatabaseOutcome::kDone},
      {"A01.01", 2019, 2017, "A01.0:A", true, DatabaseOutcome::kDone},
      {"A04.0", 2019, 2017, "", false, DatabaseOutcome::kDone},  // new in 2018
      {"A031", 2019, 2018, "A03.0:A", true, DatabaseOutcome::kDone},
      {"A03.1", 2019, 2019, "A03.1:A", true, DatabaseOutcome::kDone},
      {"B99.9", 2017, 2019, "", false, DatabaseOutcome::kNothing},
      {"A00.0", 2017, 2020, "", false, DatabaseOutcome::kIncomplete},
  };
  CodeHistory history(dir(), ManifestCheck::kChecked);
  for (const auto& c : cases) {
    CodeMapping mapping;
    const DatabaseOutcome found = history.Map(c.code, c.from, c.to, &mapping);
    EXPECT_EQ(c.what, found.what) << c.code << " " << found.message;
    std::string targets;
    for (const CodeTarget& t : mapping.targets) {
      targets += (targets.empty() ? "" : " ") + t.code + (t.automatic ? ":A" : ":-");
    }
    EXPECT_EQ(c.targets, targets) << c.code << " " << c.from << " " << c.to;
    EXPECT_EQ(c.automatic, mapping.Automatic()) << c.code;
  }
  // An empty list of targets does not tell why it is empty. The dead end does: it names the step,
  // 2017-2018, at which A02.0 was dropped.
  CodeMapping dropped;
  ASSERT_TRUE(history.Map("A02.0", 2017, 2019, &dropped));
  ASSERT_EQ(1u, dropped.dead_ends.size());
  EXPECT_TRUE(dropped.dead_ends[0].dropped);
  EXPECT_EQ("2017-2018", TransitionKeyText(dropped.dead_ends[0].step));
}

}  // namespace
