/*
 * Runs real imports into a fresh scratch folder and judges them by what is on disk afterwards: the
 * bytes of the target's files, the tree walked from the databases and the hits of a search. What a
 * tree should look like comes from parsing the source text a second time, past the databases, so
 * the two routes check each other; literal titles and counts guard against a mistake common to
 * both. Tests of failure first import a good edition, snapshot the target, provoke the failure and
 * compare the snapshot with what is left. The fixture's folder and its warnings are shared by the
 * imports within one test, so their order matters there.
 */
#include "tools/importer.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classificationdatabases.h"
#include "core/edition.h"
#include "core/utf8.h"
#include "tests/core/shareddata.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"
#include "tests/tools/irregularedition.h"
#include "tools/classificationcheck.h"
#include "tools/classificationcompletion.h"
#include "tools/classificationparser.h"

namespace {

namespace fs = std::filesystem;

std::string SampleDir() { return std::string(ORDOVIS_SOURCE_DIR) + "/data/sample"; }

// Keeps copies of the code and title of each hit, so the results can be compared after the search
// has ended and its databases are closed. Hits add up when one recorder serves several searches; a
// test that compares a whole list takes a new one.
class HitRecorder : public SearchHitSink {
 public:
  void AddHit(const char* code, const char* title) override {
    codes.push_back(code);
    titles.push_back(title);
  }
  std::vector<std::string> codes, titles;
};

// Gives each test its own scratch folder with an empty target in it. Sources that a test makes up
// go beside the target, not into it, so they never show up in TargetFiles().
class ImporterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs::create_directory(target_)); }

  bool Import(const std::string& source, std::string* error,
              ImportCounts* counts = nullptr) {
    ImportRequest request;
    request.source = source;
    request.target = target_;
    ImportCounts ignored;
    // RunImport is handed a counts object even when the test asks for none.
    return RunImport(request, counts ? counts : &ignored, &warnings_, error);
  }

  // A snapshot of the target by file name, for comparison byte for byte. It looks at the top level
  // only and notes a folder as "(folder)", so a change inside a folder goes unseen and needs a
  // check of its own.
  std::map<std::string, std::string> TargetFiles() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(target_)) {
      files[e.path().filename().string()] =
          e.is_regular_file() ? ReadFileString(e.path()) : std::string("(folder)");
    }
    return files;
  }

  // Searches the imported databases for an ISO-8859-1 text.
  std::vector<std::string> Search(const std::string& latin1, HitRecorder* recorder) {
    // The databases are opened anew for each search and closed on return, so a search sees the
    // edition now in the target and holds no file open during the next import.
    ClassificationDatabases databases;
    for (const DatabaseOpening& db :
         databases.Open(target_ + "/", OpeningPolicy::kQueryTree).databases) {
      EXPECT_TRUE(db.opened()) << db.data_file << ": " << db.message;
    }
    databases.Search(Utf8FromLatin1(latin1), *recorder);
    return recorder->codes;
  }

  // The name may lead into a subfolder, but that folder must exist: the stream creates none, and a
  // failed write goes unreported here. The temporary stream closes at the end of the statement, so
  // the bytes are in the file before an import reads it.
  void PutFile(const std::string& name, const std::string& bytes) {
    std::ofstream(fs::path(dir_) / name, std::ios::binary) << bytes;
  }

  // The order of these members counts: the paths below are built from scratch_ when the fixture is
  // constructed, so it has to come first.
  ScratchDir scratch_;
  const std::string dir_ = scratch_.Path();
  const std::string target_ = dir_ + "/target";
  std::vector<std::string> warnings_;  // of the last import
};

// Reads a source without importing it, as the yardstick for the databases. A failure is reported
// with EXPECT, since ASSERT cannot be used in a function that returns a value; the caller then
// goes on with an incomplete classification.
Classification Parse(const std::string& path) {
  ClassificationSource source;
  Classification c;
  std::vector<std::string> warnings;
  std::string error;
  EXPECT_TRUE(LoadClassificationSource(path, &source, &error)) << error;
  // Completion works on what reading produced. When reading fails, the && skips it, so the error
  // shown is still the reader's.
  EXPECT_TRUE(ReadClassificationText(source, "", &c, &warnings, &error) &&
              CompleteClassification(&c, &warnings, &error))
      << error;
  return c;
}

TEST_F(ImporterTest, SampleBecomesTheEightFilesAndWalksAsItsFiles) {
  std::string error;
  ImportCounts counts;
  ASSERT_TRUE(Import(SampleDir(), &error, &counts)) << error;
  EXPECT_EQ(6u, counts.chapters);
  std::map<std::string, std::string> files = TargetFiles();
  // Nothing else: the temporary folder and the journal are gone.
  EXPECT_EQ(10u, files.size());
  // Ten different names, each present, in a folder of ten entries: together with the size above
  // this fixes the exact set. The lock file is among them, as it stays after an import.
  for (const char* name : {"data1.dat", "data1.ndx", "data2.dat", "data2.ndx",
                           "data3.dat", "data3.ndx", "data4.dat", "data4.ndx",
                           "ordovis.manifest", ".ordovis-import.lock"}) {
    EXPECT_EQ(1u, files.count(name)) << name;
  }
  std::vector<std::string> walked;
  ASSERT_TRUE(WalkedTree(target_ + "/", &walked, &error)) << error;
  EXPECT_EQ(ExpectedTree(Parse(SampleDir())), walked);
  // The comparison above would also hold if parser and import decoded the umlauts wrongly in the
  // same way; this title in ISO-8859-1 bytes would not.
  EXPECT_NE(walked.end(),
            std::find(walked.begin(), walked.end(),
                      "U00-U85 - Schl\xFCsselnummern f\xFCr besondere Zwecke (Auswahl)"));
}

// The sample's import records the sample's own name, in the manifest and the details; the same
// files under names of the publisher's that give no year are an edition of no known year.
TEST_F(ImporterTest, TheSampleIsToldFromAnEditionOfNoKnownYear) {
  std::string error;
  ASSERT_TRUE(Import(SampleDir(), &error)) << error;
  ClassificationDatabases databases;
  ASSERT_TRUE(databases.Open(target_ + "/", OpeningPolicy::kBrowser).check);
  EXPECT_TRUE(IsSampleEdition(databases.edition()));
  Edition stored;
  ASSERT_TRUE(databases.LookUpEdition(&stored));
  EXPECT_EQ(kSampleEditionName, stored.name);

  fs::create_directory(dir_ + "/plain");
  for (const char* kind : {"kapitel", "gruppen", "kodes"}) {
    fs::copy_file(SampleDir() + "/sample_" + kind + ".txt", dir_ + "/plain/" + kind + ".txt");
  }
  ASSERT_TRUE(Import(dir_ + "/plain", &error)) << error;
  // The same object is opened a second time, over the sample it held until now: the name and key
  // below must come from the new manifest and not from the first opening.
  ASSERT_TRUE(databases.Open(target_ + "/", OpeningPolicy::kBrowser).check);
  EXPECT_FALSE(IsSampleEdition(databases.edition()));
  EXPECT_EQ("", databases.edition().name);
  EXPECT_FALSE(databases.edition().key.known());
}

// The self-check reads every code's details and the edition back: details
// that differ from the files', or no details database, fail it.
TEST_F(ImporterTest, SelfCheckCoversTheDetails) {
  std::string error;
  ASSERT_TRUE(Import(SampleDir(), &error)) << error;
  Classification c = Parse(SampleDir());
  c.edition.name = kSampleEditionName;  // as the import names the sample
  const std::string dir = target_ + "/";
  // The unchanged classification has to pass first; only then do the refusals below show that the
  // one altered value caused them.
  ASSERT_TRUE(CheckClassificationDatabases(c, dir, &error)) << error;

  Classification other = c;
  // Works only as long as the sample's fourth code is not already restricted to 'W'; otherwise
  // nothing would differ and the check would pass.
  other.codes[3].details.sex = 'W';
  EXPECT_FALSE(CheckClassificationDatabases(other, dir, &error));
  EXPECT_EQ("self-check: " + dir + "data4.dat does not give the details of code \"" +
                c.codes[3].code + "\" as read",
            error);
  // Starts again from the right classification, so that the edition is the only difference and the
  // altered code cannot be what is reported.
  other = c;
  EditionKey key;
  key.year = 2015;
  other.edition = EditionOfKey(key);
  EXPECT_FALSE(CheckClassificationDatabases(other, dir, &error));
  EXPECT_EQ("self-check: " + dir + "data4.dat does not name the edition \"ICD-10-GM 2015\"", error);

  fs::remove(dir + "data4.ndx");
  // Checked against c, which matched before: the missing index alone must make this fail.
  EXPECT_FALSE(CheckClassificationDatabases(c, dir, &error));
  EXPECT_TRUE(fs::exists(dir + "data4.dat"));
  EXPECT_FALSE(fs::exists(dir + "data4.ndx"));  // the check writes nothing
}

// The import writes the alphabetical index's database while it checks the
// edition's: the edition's check reads none of it, whatever it holds so far.
TEST_F(ImporterTest, SelfCheckReadsNoIndexBeingWritten) {
  std::string error;
  ASSERT_TRUE(Import(SampleDir(), &error)) << error;
  Classification c = Parse(SampleDir());
  c.edition.name = kSampleEditionName;
  const std::string dir = target_ + "/";
  // Two stages of a file being written: just created and still empty, then with its first two
  // bytes. The truncation below makes the second round replace the first.
  for (const char* half_written : {"", "\x01\x02"}) {
    for (const char* file : {"data5.dat", "data5.ndx"}) {
      std::ofstream(dir + file, std::ios::binary | std::ios::trunc) << half_written;
    }
    EXPECT_TRUE(CheckClassificationDatabases(c, dir, &error)) << error;
  }
}

TEST_F(ImporterTest, ChapterObjectsCarryTheirRangeAsCode) {
  std::string error;
  ASSERT_TRUE(Import(SampleDir(), &error)) << error;
  std::string data2 = TargetFiles()["data2.dat"];
  // class id 1024, own object address, code "U00-U85" (length 7), title.
  std::string code = std::string("\x07\0\0\0", 4) + "U00-U85";
  // Looking for the length together with the text finds the stored code field, not a mention of
  // the range elsewhere. The length needs the explicit size 4 above, as a plain literal would end
  // at its first zero byte.
  size_t at = data2.find(code);
  ASSERT_NE(std::string::npos, at);
  // The class id and the address take four bytes each before the code. Without this check a match
  // nearer the start of the file would make the unsigned subtraction below wrap around.
  ASSERT_GE(at, 8u);
  size_t object = at - 8;
  EXPECT_EQ(std::string("\x00\x04\x00\x00", 4), data2.substr(object, 4));
  EXPECT_EQ(object, U32At(Bytes(data2.begin(), data2.end()), object + 4));
  std::string title = "Schl\xFCsselnummern f\xFCr besondere Zwecke (Auswahl)";
  // Little-endian length in four bytes. The title has 47 characters of one byte each, so the first
  // byte holds 47 and the rest are zero; a title of more than 255 bytes would need the second one
  // too.
  unsigned char t[4] = {static_cast<unsigned char>(title.size()), 0, 0, 0};
  EXPECT_EQ(std::string(reinterpret_cast<char*>(t), 4) + title,
            data2.substr(at + code.size(), 4 + title.size()));
}

TEST_F(ImporterTest, FailedImportLeavesTheTargetAsItWas) {
  std::string error;
  ASSERT_TRUE(Import(SampleDir(), &error)) << error;
  std::map<std::string, std::string> before = TargetFiles();
  fs::create_directory(dir_ + "/bad");
  PutFile("bad/kapitel.txt", "01;Eins\n");
  PutFile("bad/gruppen.txt", "A00;A09;01;Gruppe\n");
  // The first line sets the layout at 23 fields; the second has one semicolon fewer and so 22.
  // Chapters and groups are well formed, which leaves this line as the reason for the refusal.
  PutFile("bad/kodes.txt", "3;T;X;01;A00;A00;A00;A00;Eins;;;;;;;;;;;;;;\n"
                          "3;T;X;01;A00;A01;A01;A01;Zwei;;;;;;;;;;;;;\n");
  ASSERT_FALSE(Import(dir_ + "/bad", &error));
  EXPECT_EQ(dir_ + "/bad/kodes.txt:2: the line has 22 fields, but the file's layout (line 1) "
                   "has 23",
            error);
  EXPECT_EQ(before, TargetFiles());
}

// Here the failure comes only when the new files are to be moved into place.
TEST_F(ImporterTest, FailedMoveLeavesTheTargetAsItWas) {
  std::string error;
  ASSERT_TRUE(Import(SampleDir(), &error)) << error;
  fs::remove(target_ + "/data3.ndx");
  // A file cannot be renamed over a folder, so the move of the new data3.ndx must fail. The file
  // put inside keeps the folder from being removed as an empty one.
  fs::create_directory(target_ + "/data3.ndx");
  std::ofstream(target_ + "/data3.ndx/keep") << "x";
  std::map<std::string, std::string> before = TargetFiles();
  ASSERT_FALSE(Import(SampleDir(), &error));
  EXPECT_NE(std::string::npos, error.find("/data3.ndx: cannot")) << error;
  EXPECT_EQ(before, TargetFiles());
  // The snapshot shows the folder only by name, so its content is checked separately.
  EXPECT_TRUE(fs::exists(target_ + "/data3.ndx/keep"));
}

// Links planted where an import looks for what killed imports left (a
// temporary folder, and a journal that names one) are not followed: the
// folder they point to keeps its files, the import says what it left alone,
// and its own edition takes the journal's place.
TEST_F(ImporterTest, LinksAmongTheLeftoversAreNotFollowed) {
  std::string error;
  fs::create_directory(dir_ + "/elsewhere");
  PutFile("elsewhere/data1.dat", "not the import's");
  PutFile("elsewhere/ordovis.manifest", "not the import's either");
  PutFile("elsewhere/notes.txt", "someone's notes");
  const std::map<std::string, std::string> elsewhere = {
      {"data1.dat", "not the import's"},
      {"notes.txt", "someone's notes"},
      {"ordovis.manifest", "not the import's either"}};
  fs::create_directory_symlink(dir_ + "/elsewhere", target_ + "/.ordovis-import-left");
  ASSERT_TRUE(Import(SampleDir(), &error)) << error;
  EXPECT_EQ(std::vector<std::string>{target_ + "/.ordovis-import-left: is a symbolic link, not a "
                                               "folder of an import; left alone"},
            warnings_);
  fs::create_directory_symlink(dir_ + "/elsewhere", target_ + "/.ordovis-import-planted");
  // Written by way of the scratch folder, but it lands in the target, where the import looks for a
  // journal.
  PutFile("target/.ordovis-journal", "replace .ordovis-import-planted\n");
  ASSERT_TRUE(Import(SampleDir(), &error)) << error;
  // The first link still lies in the target, yet the journal's warning is the only one expected
  // this time. The count is asserted because the next line reads the first element.
  ASSERT_EQ(1u, warnings_.size());
  EXPECT_NE(std::string::npos,
            warnings_[0].find("an interrupted import is left as it is: " + target_ +
                              "/.ordovis-journal: names " + target_ +
                              "/.ordovis-import-planted, which is a symbolic link"))
      << warnings_[0];
  std::map<std::string, std::string> left;
  for (const auto& e : fs::directory_iterator(dir_ + "/elsewhere")) {
    left[e.path().filename().string()] = ReadFileString(e.path().string());
  }
  EXPECT_EQ(elsewhere, left);
  EXPECT_FALSE(fs::exists(target_ + "/.ordovis-journal"));
  EXPECT_TRUE(fs::is_symlink(target_ + "/.ordovis-import-left"));
  HitRecorder recorder;
  EXPECT_FALSE(Search("", &recorder).empty());
}

// The address space the process has taken, in bytes.
rlim_t AddressSpaceInUse() {
  // The first number in statm is the size of the address space in pages, counted here as 4096
  // bytes each: 10000 pages give 40960000 bytes. If the file cannot be opened or read the result
  // is 0, and a limit built on it is then just the margin added by the caller.
  unsigned long pages = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f != nullptr && std::fscanf(f, "%lu", &pages) != 1) pages = 0;
  if (f != nullptr) std::fclose(f);
  return static_cast<rlim_t>(pages) * 4096;
}

// Memory that runs out while the files are read is a refusal with a
// message like any other, not the end of the program.
TEST_F(ImporterTest, RunningOutOfMemoryIsAnError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#endif
  std::string error;
  ASSERT_TRUE(Import(SampleDir(), &error)) << error;
  const std::map<std::string, std::string> before = TargetFiles();
  fs::create_directory(dir_ + "/large");
  PutFile("large/kapitel.txt", "01;Eins\n");
  PutFile("large/gruppen.txt", "A00;A09;01;Gruppe\n");
  // As large as a file may be (64 MB): a thread of the first import leaves
  // its heap of the C library reserved, which holds a smaller buffer.
  PutFile("large/kodes.txt", std::string(64u << 20, 'x'));
  struct rlimit old_limit;
  ASSERT_EQ(0, getrlimit(RLIMIT_AS, &old_limit));
  struct rlimit limit = old_limit;
  // Measured right before use, with the test's other files already written. The margin of 90 MB
  // has room for one buffer of the 64 MB file, but not for two. Only the soft limit is lowered;
  // the hard one stays, so that the process may raise the soft limit again.
  limit.rlim_cur = AddressSpaceInUse() + (90u << 20);
  ASSERT_EQ(0, setrlimit(RLIMIT_AS, &limit));
  const bool ok = Import(dir_ + "/large", &error);
  // The limit is lifted before anything is judged, because a failing expectation allocates memory
  // for its own message.
  ASSERT_EQ(0, setrlimit(RLIMIT_AS, &old_limit));
  EXPECT_FALSE(ok);
  EXPECT_EQ(target_ + ": not enough memory for the import", error);
  EXPECT_EQ(before, TargetFiles());
}

TEST_F(ImporterTest, FailedFirstImportLeavesTheTargetEmpty) {
  std::string error;
  ASSERT_FALSE(Import(dir_ + "/missing", &error));
  // Empty is meant literally: not even the lock file, which a successful import leaves behind, may
  // remain.
  EXPECT_TRUE(TargetFiles().empty());
  ImportRequest request;
  request.source = SampleDir();
  request.target = dir_ + "/no-such-folder";
  ImportCounts counts;
  ASSERT_FALSE(RunImport(request, &counts, &warnings_, &error));
  EXPECT_EQ(dir_ + "/no-such-folder: no such folder", error);
}

TEST_F(ImporterTest, ReplacesAnEarlierImport) {
  std::string error;
  fs::create_directory(dir_ + "/small");
  // This edition also varies the form of the input: file names in capitals, CODES for KODES, lines
  // ending in CR LF, a chapter numbered 1 instead of 01 and a group that gives no last code.
  PutFile("small/KAPITEL.TXT", "1;Nur eins\r\n");
  PutFile("small/GRUPPEN.TXT", "A00;1;Gruppe\r\n");
  PutFile("small/CODES.TXT", "3;T;X;1;A00;A00;A00;A00;Einziger Kode;;;;;;;;;;;;;;;;;;;;;\r\n");
  ASSERT_TRUE(Import(dir_ + "/small", &error)) << error;
  ASSERT_TRUE(Import(SampleDir(), &error)) << error;
  HitRecorder recorder;
  EXPECT_TRUE(Search("einziger", &recorder).empty());
  // Back from the larger edition to the smaller one. The exact list shows that the new code is
  // found, and the search in small letters matches "Einziger".
  ASSERT_TRUE(Import(dir_ + "/small", &error)) << error;
  HitRecorder again;
  EXPECT_EQ((std::vector<std::string>{"A00"}), Search("einziger", &again));
}

TEST_F(ImporterTest, NamedFilesInCodePage850) {
  // "Übel" and "Müller" in CP850.
  PutFile("k.txt", "01;Kapitel f\x81r \x9A" "bel\r\n");
  PutFile("g.txt", "A00;A09;01;M\x81ller\r\n");
  // The literal is split after \x9A because the letters b and e are hexadecimal digits and would
  // be read as part of the escape.
  PutFile("c.txt", "3;T;X;01;A00;A00;A00;A00;\x9A" "belkeit;;;;;;;;;;;;;;;;;;\r\n");
  ImportRequest request;
  // With the three files named one by one, their names need not tell which is which, and no source
  // folder is set.
  request.chapter_file = dir_ + "/k.txt";
  request.group_file = dir_ + "/g.txt";
  request.code_file = dir_ + "/c.txt";
  request.encoding = "CP850";
  request.target = target_;
  ImportCounts counts;
  std::string error;
  ASSERT_TRUE(RunImport(request, &counts, &warnings_, &error)) << error;
  std::vector<std::string> walked;
  ASSERT_TRUE(WalkedTree(target_ + "/", &walked, &error)) << error;
  // The bytes 81 and 9A of CP850 come out as FC and DC of ISO-8859-1. The chapter's line holds
  // only a number and a title, so its range A00-A09 is taken from its group.
  EXPECT_EQ((std::vector<std::string>{"A00-A09 - Kapitel f\xFCr \xDC" "bel",
                                      "  A00-A09 - M\xFCller", "    A00 - \xDC" "belkeit"}),
            walked);
}

// The oldest editions' shape, with the irregularities of the published
// files: imported with a warning for each, every code under its own group
// and parent, and the self-check agrees with the browser's walk.
TEST_F(ImporterTest, IrregularOldEditionImportsWithWarnings) {
  fs::create_directory(dir_ + "/old");
  irregular_edition::Write(dir_ + "/old");
  std::string error;
  ImportCounts counts;
  ASSERT_TRUE(Import(dir_ + "/old", &error, &counts)) << error;
  EXPECT_EQ(2u, counts.chapters);
  EXPECT_EQ(3u, counts.groups);
  EXPECT_EQ(8u, counts.codes);
  std::vector<std::string> expected_warnings;
  for (const std::string& w : irregular_edition::kWarnings) {
    expected_warnings.push_back(dir_ + "/old/" + w);
  }
  // Compared as lists, so the order of the warnings counts as well as their words.
  EXPECT_EQ(expected_warnings, warnings_);
  std::vector<std::string> walked;
  ASSERT_TRUE(WalkedTree(target_ + "/", &walked, &error)) << error;
  // The tree written out by hand catches a misreading that the import and Parse() share; the
  // comparison after it would not.
  EXPECT_EQ(irregular_edition::kTree, walked);
  EXPECT_EQ(ExpectedTree(Parse(dir_ + "/old")), walked);
}

TEST_F(ImporterTest, SampleHoldsWhatItShouldShow) {
  Classification c = Parse(SampleDir());
  std::map<std::string, int> levels;
  bool star = false, exclamation = false, umlaut = false, u_chapter = false;
  size_t longest = 0;
  for (const ClassificationCode& code : c.codes) {
    // Counting creates the entry for a level; one that never occurs reads as 0 below and fails
    // there.
    ++levels[code.level];
    star = star || code.code.find('*') != std::string::npos;
    exclamation = exclamation || code.code.find('!') != std::string::npos;
    umlaut = umlaut || code.title.find_first_of("\xC4\xD6\xDC\xE4\xF6\xFC\xDF") !=
                           std::string::npos;
    longest = std::max(longest, code.title.size());
  }
  for (const ClassificationChapter& chapter : c.chapters) {
    u_chapter = u_chapter || chapter.code[0] == 'U';
  }
  EXPECT_GT(levels["3"], 0);
  EXPECT_GT(levels["4"], 0);
  EXPECT_GT(levels["5"], 0);
  EXPECT_TRUE(star && exclamation && umlaut && u_chapter);
  EXPECT_GT(longest, 200u);
}

class SharedEditionImportTest : public ImporterTest,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(SharedEditionImportTest, ImportsThe2015Edition) {
  REQUIRE_SHARED_EDITION();
  // The parameter is appended to the shared folder's path, so the folder and the zip archive in it
  // must meet the same expectations.
  std::string source = SharedEditionDir() + GetParam();
  std::string error;
  ImportCounts counts;
  ASSERT_TRUE(Import(source, &error, &counts)) << error;
  EXPECT_EQ(22u, counts.chapters);
  EXPECT_EQ(241u, counts.groups);
  EXPECT_EQ(15761u, counts.codes);

  std::vector<std::string> walked;
  ASSERT_TRUE(WalkedTree(target_ + "/", &walked, &error)) << error;
  EXPECT_EQ(ExpectedTree(Parse(source)), walked);
  // The walk gives one line for each chapter, group and code: 22 + 241 + 15761 = 16024.
  EXPECT_EQ(22u + 241u + 15761u, walked.size());
  EXPECT_EQ("A00-B99 - Bestimmte infekti\xF6se und parasit\xE4re Krankheiten", walked[0]);
  EXPECT_EQ("  A00-A09 - Infekti\xF6se Darmkrankheiten", walked[1]);
  EXPECT_EQ("    A00.- - Cholera", walked[2]);

  HitRecorder cholera;
  EXPECT_EQ((std::vector<std::string>{"A00.-", "A00.0", "A00.1", "A00.9", "Z23.0", "Z27.0"}),
            Search("cholera", &cholera));
  HitRecorder upper;
  EXPECT_EQ(cholera.codes, Search("CHOLERA", &upper));
  HitRecorder uebel;
  Search("\xFC" "bel", &uebel);
  // R11 is titled "Übelkeit und Erbrechen": the small ü searched for has to match the capital one,
  // so ignoring case must work beyond ASCII.
  EXPECT_NE(uebel.codes.end(), std::find(uebel.codes.begin(), uebel.codes.end(), "R11"));
  HitRecorder everything;
  // An empty text hits each code once, and neither chapters nor groups, so the number is that of
  // the codes alone.
  EXPECT_EQ(15761u, Search("", &everything).size());
}

INSTANTIATE_TEST_SUITE_P(FolderAndArchive, SharedEditionImportTest,
                         ::testing::Values("", "/x1gmt2015.zip"));

}  // namespace
