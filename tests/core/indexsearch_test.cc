// The search of a folder with the alphabetical index, through the core's
// front door: codes found through their titles and through the entries that
// find them, closest first, read from the index database alone; and the
// index database damaged or not as its manifest says, named as any other.
#include "core/indexsearch.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classificationdatabases.h"
#include "core/classificationmanifest.h"
#include "core/editionreplacement.h"
#include "core/utf8.h"
#include "tests/core/testdatabases.h"
#include "tests/support/filebytes.h"

namespace {

namespace fs = std::filesystem;

ICD10IndexEntry Entry(int kind, std::vector<std::string> written, const std::string& text) {
  ICD10IndexEntry e;
  e.kind = kind;
  e.number = 1;
  for (size_t i = 0; i < written.size(); ++i) e.written[i] = written[i];
  e.text = text;
  return e;
}

// Each hit as a line: "code<TAB>title", and for a hit through the index
// "<TAB>text<TAB>codes" after it.
class HitRecorder : public SearchHitSink {
 public:
  void AddHit(const char* code, const char* title) override {
    hits.push_back(std::string(code) + "\t" + title);
  }
  void AddIndexHit(const char* code, const char* title, const char* text,
                   const char* codes) override {
    hits.push_back(std::string(code) + "\t" + title + "\t" + text + "\t" + codes);
  }
  std::vector<std::string> hits;
};

// Codes of the tree whose titles the index database does not share: a
// search of the folder with the index reads the index database alone.
const std::vector<TestCode> kCodes = {
    {"A01.0", "(the code database's A01.0)", "4", "A00-B99", "A00-A09", 'T'},
    {"G01*", "(the code database's G01*)", "3", "G00-G99", "G00-G09", 'T'},
    {"I20.0", "(the code database's I20.0)", "4", "I00-I99", "I20-I25", 'T'},
    {"I21.9", "(the code database's I21.9)", "4", "I00-I99", "I20-I25", 'T'},
    {"Z03.4", "(the code database's Z03.4)", "4", "Z00-Z99", "Z00-Z13", 'T'},
};

// Two runs, the cross-references first.
std::vector<std::vector<ICD10IndexCode>> IndexRuns() {
  return {
      {{"", "", {Entry(0, {}, "Infarktgeschehen - s. Herzinfarkt")}},
       {"A01.0",
        "Typhus abdominalis",
        {Entry(2, {"A01.0+", "G01*"}, "Typhus-Meningitis")}},
       {"G01*", "Meningitis bei bakteriellen Krankheiten", {}}},
      {{"I20.0", "Instabile Angina pectoris", {Entry(1, {"I20.0"}, "Drohender Herzinfarkt")}},
       {"I21.9",
        "Akuter Myokardinfarkt",
        {Entry(1, {"I21.9"}, "Akuter Herzinfarkt"),
         Entry(1, {"I21.9"}, "Herzinfarkt - s.a. Myokardinfarkt")}},
       {"Z03.4", "Beobachtung bei Verdacht auf Herzinfarkt", {}}},
  };
}

class IndexSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteChapters({{"A00-Z99", "Alle"}});
    folder_.WriteGroups({{"A00-A09", "Darm"}});
    folder_.WriteCodes(kCodes);
    runs_ = folder_.WriteIndex("ICD-10-GM 2010", IndexRuns());
  }

  // Opens as the policy says and searches for an ISO-8859-1 text.
  std::vector<std::string> Search(const std::string& latin1,
                                  DatabaseOutcome::What expected = DatabaseOutcome::kDone,
                                  OpeningPolicy policy = OpeningPolicy::kQuerySearch) {
    ClassificationDatabases databases;
    databases.Open(folder_.dir(), policy);
    has_index_ = databases.HasIndex();
    HitRecorder recorder;
    last_ = databases.Search(Utf8FromLatin1(latin1), recorder);
    EXPECT_EQ(expected, last_.what) << latin1 << ": " << last_.message;
    return recorder.hits;
  }

  TestDatabaseFolder folder_;
  std::vector<FAU> runs_;
  DatabaseOutcome last_;  // of the last search
  bool has_index_ = false;
};

TEST_F(IndexSearchTest, TitlesAndEntriesClosestFirst) {
  const std::vector<std::string> herzinfarkt = {
      // The entry that is the text itself, its cross-reference tail aside.
      "I21.9\tAkuter Myokardinfarkt\tHerzinfarkt - s.a. Myokardinfarkt\tI21.9",
      // Holding it whole: a title before an entry.
      "Z03.4\tBeobachtung bei Verdacht auf Herzinfarkt",
      "I20.0\tInstabile Angina pectoris\tDrohender Herzinfarkt\tI20.0",
  };
  for (OpeningPolicy policy : {OpeningPolicy::kQuerySearch, OpeningPolicy::kBrowser}) {
    EXPECT_EQ(herzinfarkt, Search("HERZINFARKT", DatabaseOutcome::kDone, policy));
    EXPECT_TRUE(has_index_);
  }
  // The import's check of the edition leaves the index, which it checks on
  // its own, unread: the codes' titles alone, which do not hold the word.
  EXPECT_TRUE(Search("HERZINFARKT", DatabaseOutcome::kNothing, OpeningPolicy::kSelfCheck).empty());
  EXPECT_FALSE(has_index_);
  // The entry gives its codes together; the star code is no hit of it.
  EXPECT_EQ((std::vector<std::string>{
                "A01.0\tTyphus abdominalis\tTyphus-Meningitis\tA01.0+ G01*"}),
            Search("meningitis typhus"));
  EXPECT_EQ((std::vector<std::string>{"G01*\tMeningitis bei bakteriellen Krankheiten"}),
            Search("bakteriellen"));
  // A cross-reference finds no code, though its text holds the word.
  EXPECT_TRUE(Search("Infarktgeschehen", DatabaseOutcome::kNothing).empty());
}

// Words written as codes may be found in the code alone: every code is
// looked at, and the entries that hold the words.
TEST_F(IndexSearchTest, CodeWordsLookAtEveryCode) {
  EXPECT_EQ((std::vector<std::string>{"I21.9\tAkuter Myokardinfarkt"}), Search("I219"));
  EXPECT_EQ((std::vector<std::string>{"I20.0\tInstabile Angina pectoris",
                                      "I21.9\tAkuter Myokardinfarkt"}),
            Search("i2"));
  EXPECT_EQ((std::vector<std::string>{"G01*\tMeningitis bei bakteriellen Krankheiten"}),
            Search("G01*"));
  EXPECT_TRUE(Search("X99", DatabaseOutcome::kNothing).empty());
}

// The empty text lists the code database's codes in their order, as
// without an index; so does the first rule.
TEST_F(IndexSearchTest, TheEmptyTextAndThePhraseReadTheCodes) {
  ClassificationDatabases databases;
  databases.Open(folder_.dir(), OpeningPolicy::kQuerySearch);
  HitRecorder all, phrase;
  EXPECT_TRUE(databases.Search("", all));
  ASSERT_EQ(kCodes.size(), all.hits.size());
  EXPECT_EQ("A01.0\t(the code database's A01.0)", all.hits[0]);
  EXPECT_TRUE(databases.SearchPhrase("herzinfarkt", phrase).what == DatabaseOutcome::kNothing);
}

// A run that cannot be read, or is not laid out as stored, stops the
// search there and names the index's data file; the hits of the runs
// before are handed on.
TEST_F(IndexSearchTest, ADamagedRunIsNamed) {
  const std::string data5 = folder_.DataPath(kIndexDatabase);
  // The lines' first byte: after the object header (8 bytes), the code
  // (4 + 6), the empty title (4 + 1) and the lines' length (4).
  PatchBytes(data5, runs_[1] + 27, {'X'});
  EXPECT_EQ((std::vector<std::string>{"A01.0\tTyphus abdominalis\tTyphus-Meningitis\tA01.0+ G01*"}),
            Search("typhus meningitis", DatabaseOutcome::kDamaged));
  EXPECT_EQ(data5, last_.file);
  EXPECT_EQ(data5 + ": damaged: the 2. run of the index is not laid out as stored", last_.message);
  folder_.DamageObject(kIndexDatabase, runs_[0]);
  EXPECT_TRUE(Search("typhus meningitis", DatabaseOutcome::kDamaged).empty());
  EXPECT_EQ(data5 + ": damaged: the 1. run of the index cannot be read: Database exception: "
                    "Wrong object type",
            last_.message);
}

// Another database's index in the index's place (the manifest unchecked) is
// damage, not a search without hits.
TEST_F(IndexSearchTest, AnotherDatabasesIndexInItsPlaceIsNamed) {
  const std::string data5_ndx = folder_.dir() + IndexFileName(kIndexDatabase);
  fs::copy_file(folder_.dir() + IndexFileName(kKapitelDatabase), data5_ndx,
                fs::copy_options::overwrite_existing);
  ClassificationDatabases databases;
  databases.Open(folder_.dir(), OpeningPolicy::kQuerySearch, ManifestCheck::kUnchecked);
  ASSERT_TRUE(databases.HasIndex());
  HitRecorder recorder;
  last_ = databases.Search("herzinfarkt", recorder);
  EXPECT_EQ(DatabaseOutcome::kDamaged, last_.what) << last_.message;
  EXPECT_EQ(data5_ndx, last_.file);
  EXPECT_EQ(data5_ndx + ": damaged: a key of a record that is not the index's (class 1024)",
            last_.message);
}

// The window opens the index at its first search, and only while the
// folder still holds the edition it shows: replaced before, the search reads
// the shown edition's codes alone and says so; the new files are not read.
TEST_F(IndexSearchTest, TheWindowSearchesNoIndexOfAnotherEdition) {
  folder_.WriteManifest(2010);
  ClassificationDatabases window;
  ASSERT_TRUE(window.Open(folder_.dir(), OpeningPolicy::kBrowser).check);

  // Another import puts the same files in place again: another edition to
  // the window, which opened the files before.
  const std::string temp = folder_.dir() + kImportFolderPrefix + "test/";
  std::filesystem::create_directory(temp);
  for (const std::string& name : EditionFileNames()) {
    if (std::filesystem::exists(folder_.dir() + name)) {
      std::filesystem::copy_file(folder_.dir() + name, temp + name);
    }
  }
  bool committed = false;
  std::string error;
  ASSERT_TRUE(ReplaceEdition(folder_.dir(), temp, &committed, &error)) << error;

  HitRecorder recorder;
  const DatabaseOutcome found = window.Search("Z034", recorder);
  EXPECT_EQ(DatabaseOutcome::kReplaced, found.what);
  EXPECT_EQ((std::vector<std::string>{"Z03.4\t(the code database's Z03.4)"}), recorder.hits);
  EXPECT_FALSE(window.HasIndex());
}

// Vouched for by the manifest, the index database is checked as any other:
// a file missing or of another size is named when the folder is opened, a
// piece changed when it is read; the search then searches the codes and
// says why the index was left out.
TEST_F(IndexSearchTest, TheManifestVouchesForTheIndex) {
  folder_.WriteManifest(2010);
  ClassificationManifest manifest;
  std::string error;
  ASSERT_EQ(ClassificationManifest::kWhole, manifest.Read(folder_.dir(), &error)) << error;
  ASSERT_TRUE(manifest.Names(kIndexDatabase));
  EXPECT_EQ(3u, Search("herzinfarkt").size());

  const std::string data5 = folder_.DataPath(kIndexDatabase);
  const Bytes bytes = ReadFileBytes(data5);
  PatchBytes(data5, runs_[1] + 40, {static_cast<unsigned char>(bytes[runs_[1] + 40] ^ 0x20)});
  Search("herzinfarkt", DatabaseOutcome::kDamaged);
  EXPECT_EQ(data5, last_.file);
  EXPECT_EQ(0u, last_.message.find(data5 + ": changed since the import")) << last_.message;
  // The file is one piece, read when it is opened: by a query at its start,
  // by the window at its first search.
  {
    ClassificationDatabases databases;
    EXPECT_EQ(data5, databases.Open(folder_.dir(), OpeningPolicy::kQuerySearch).check.file);
  }
  {
    ClassificationDatabases databases;
    EXPECT_FALSE(databases.Open(folder_.dir(), OpeningPolicy::kBrowser).check.damaged());
    HitRecorder recorder;
    const DatabaseOutcome found = databases.Search("herzinfarkt", recorder);
    EXPECT_TRUE(found.damaged());
    EXPECT_EQ(data5, found.file);
  }

  fs::remove(data5);
  ClassificationDatabases databases;
  const OpeningReport report = databases.Open(folder_.dir(), OpeningPolicy::kQuerySearch);
  EXPECT_EQ(data5, report.check.file) << report.check.message;
  EXPECT_FALSE(databases.HasIndex());
  HitRecorder recorder;
  const DatabaseOutcome found = databases.Search("herzinfarkt", recorder);
  EXPECT_TRUE(found.damaged());
  EXPECT_EQ(data5, found.file) << found.message;
}

// A folder without an index works as before: the codes are searched.
TEST(IndexlessSearchTest, TheCodesAreSearched) {
  TestDatabaseFolder folder;
  folder.WriteCodes(kCodes);
  ClassificationDatabases databases;
  databases.Open(folder.dir(), OpeningPolicy::kQuerySearch);
  EXPECT_FALSE(databases.HasIndex());
  HitRecorder recorder;
  EXPECT_TRUE(databases.Search("code database's i21", recorder));
  EXPECT_EQ((std::vector<std::string>{"I21.9\t(the code database's I21.9)"}), recorder.hits);
}

}  // namespace
