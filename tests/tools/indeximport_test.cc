// The import of an edition's alphabetical index: with the edition, or alone
// into a folder that holds it; its codes found in the edition; the index
// database replaced as one with the edition's files and checked; and the
// searches that find codes through it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classificationdatabases.h"
#include "core/classificationmanifest.h"
#include "core/utf8.h"
#include "records/icd10indexrun.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"
#include "tools/classificationcheck.h"
#include "tools/classificationwriter.h"
#include "tools/importer.h"

namespace {

namespace fs = std::filesystem;

// Small indexes of our own for the bundled sample edition, in each layout.
// The 2009-2010 layout, ISO-8859-1, the dagger written '+':
const char kSemicolons[] =
    "0;900001;1;;;;Brechdurchfall - s. Durchfall;\n"
    "1;900002;1;A09;;;Magen-Darm-Grippe;\n"
    "2;900003;1;E10.1+;M14.2*;;Gelenkleiden bei Typ-1-Diabetes;\n"
    "3;900004;0;A02.0;;B95.6!;Salmonellenenteritis durch Staphylokokken;\n"
    "5;900005;1;;;B95.0!;Streptokokken A als Erreger;\n"
    "1;900006;1;X99.9;;;Erfundene Krankheit;\n";
// 7 fields separated by '|', UTF-8 with CRLF, the dagger as '\u2020':
const char kSevenBars[] =
    "0|900001|1||||Brechdurchfall - s. Durchfall\r\n"
    "1|900002|1|A09|||Magen-Darm-Grippe\r\n"
    "2|900003|1|E10.1\xE2\x80\xA0|M14.2*||Gelenkleiden bei Typ-1-Diabetes\r\n"
    "3|900004|0|A02.0||B95.6!|Salmonellenenteritis durch Staphylokokken\r\n"
    "5|900005|1|||B95.0!|Streptokokken A als Erreger\r\n"
    "1|900006|1|X99.9|||Erfundene Krankheit\r\n";
// 8 fields, the second primary code before the text:
const char kEightBars[] =
    "0|900001|1|||||Brechdurchfall - s. Durchfall\r\n"
    "1|900002|1|A09||||Magen-Darm-Grippe\r\n"
    "2|900003|1|E10.1\xE2\x80\xA0|M14.2*|||Gelenkleiden bei Typ-1-Diabetes\r\n"
    "3|900004|0|A02.0||B95.6!||Salmonellenenteritis durch Staphylokokken\r\n"
    "5|900005|1|||B95.0!||Streptokokken A als Erreger\r\n"
    "1|900006|1|X99.9||||Erfundene Krankheit\r\n"
    "6|900007|1|S06.0|||A09|Gehirnersch\xC3\xBCtterung mit Durchfall\r\n";

const char kIndexName[] = "icd10gm2015alpha_edvtxt_20140930.txt";

// Each hit as a line, ISO-8859-1: "code", and for a hit through the index
// "<TAB>text<TAB>codes" after it.
class HitRecorder : public SearchHitSink {
 public:
  void AddHit(const char* code, const char*) override { hits.push_back(code); }
  void AddIndexHit(const char* code, const char*, const char* text, const char* codes) override {
    hits.push_back(std::string(code) + "\t" + text + "\t" + codes);
  }
  std::vector<std::string> hits;
};

class IndexImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sample, in a folder whose name tells the year.
    fs::create_directories(edition_);
    for (const char* name : {"sample_kapitel.txt", "sample_gruppen.txt", "sample_kodes.txt"}) {
      fs::copy_file(std::string(ORDOVIS_SOURCE_DIR) + "/data/sample/" + name,
                    edition_ + "/" + name);
    }
    fs::create_directories(target_);
  }

  std::string PutIndex(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  bool Import(const std::string& source, const std::string& index, std::string* error,
              const std::string& target = "") {
    ImportRequest request;
    request.source = source;
    request.index = index;
    request.target = target.empty() ? target_ : target;
    counts_ = ImportCounts();
    return RunImport(request, &counts_, &warnings_, error);
  }

  std::vector<std::string> Search(const std::string& latin1, const std::string& target = "") {
    ClassificationDatabases databases;
    const OpeningReport report =
        databases.Open((target.empty() ? target_ : target) + "/", OpeningPolicy::kQuerySearch);
    EXPECT_TRUE(report.check) << report.check.message;
    HitRecorder recorder;
    const DatabaseOutcome found = databases.Search(Utf8FromLatin1(latin1), recorder);
    EXPECT_FALSE(found.damaged()) << found.message;
    return recorder.hits;
  }

  std::map<std::string, Bytes> DatabaseFiles(const std::string& target = "") {
    std::map<std::string, Bytes> files;
    for (const auto& e : fs::directory_iterator(target.empty() ? target_ : target)) {
      const std::string name = e.path().filename().string();
      if (name.compare(0, 4, "data") == 0) files[name] = ReadFileBytes(e.path().string());
    }
    return files;
  }

  ScratchDir scratch_;
  const std::string dir_ = scratch_.Path();
  const std::string edition_ = dir_ + "/sample2015";
  const std::string target_ = dir_ + "/target";
  ImportCounts counts_;
  std::vector<std::string> warnings_;
};

TEST_F(IndexImportTest, TheEditionWithItsIndexInEachLayout) {
  const struct {
    const char* layout;
    const char* bytes;
    size_t entries;
  } layouts[] = {{"semicolons", kSemicolons, 6}, {"seven-bars", kSevenBars, 6},
                 {"eight-bars", kEightBars, 7}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.layout);
    const std::string index = PutIndex(std::string(layout.layout) + "/" + kIndexName, layout.bytes);
    std::string error;
    ASSERT_TRUE(Import(edition_, index, &error)) << error;
    EXPECT_EQ(layout.entries, counts_.index_entries);
    EXPECT_EQ(1u, counts_.entries_without_code);
    const std::string missing =
        index + ":6: the edition has no code \"X99.9\"; the entry is kept without it";
    EXPECT_NE(warnings_.end(), std::find(warnings_.begin(), warnings_.end(), missing));
    EXPECT_EQ(index + ": 1 of " + std::to_string(layout.entries) +
                  " entries have a code the edition has not",
              warnings_.back());
    ClassificationManifest manifest;
    ASSERT_EQ(ClassificationManifest::kWhole, manifest.Read(target_ + "/", &error)) << error;
    EXPECT_TRUE(manifest.Names(kIndexDatabase));
    EXPECT_EQ(2015, manifest.edition().key.year);

    EXPECT_EQ((std::vector<std::string>{"A09\tMagen-Darm-Grippe\tA09"}),
              Search("magen darm grippe"));
    // A dagger and its star code: found through the dagger code, given together.
    EXPECT_EQ((std::vector<std::string>{"E10.1-\tGelenkleiden bei Typ-1-Diabetes\tE10.1+ M14.2*"}),
              Search("Gelenkleiden"));
    EXPECT_EQ((std::vector<std::string>{
                  "A02.0\tSalmonellenenteritis durch Staphylokokken\tA02.0 B95.6!"}),
              Search("salmonellenenteritis"));
    // An additional code alone is the code the entry finds.
    EXPECT_EQ((std::vector<std::string>{"B95.0!\tStreptokokken A als Erreger\tB95.0!"}),
              Search("Erreger streptokokken"));
    EXPECT_TRUE(Search("Brechdurchfall").empty());  // a cross-reference
    EXPECT_TRUE(Search("Erfundene").empty());       // a code the edition has not
  }
  // Two primary codes: the entry finds both.
  EXPECT_EQ((std::vector<std::string>{
                "A09\tGehirnersch\xFCtterung mit Durchfall\tS06.0 A09",
                "S06.0\tGehirnersch\xFCtterung mit Durchfall\tS06.0 A09"}),
            Search("Gehirnerschuetterung durchfall"));
}

// The same files give the same index database, byte for byte.
TEST_F(IndexImportTest, TheSameFilesGiveTheSameBytes) {
  const std::string index = PutIndex(kIndexName, kEightBars);
  const std::string other = dir_ + "/other";
  fs::create_directories(other);
  std::string error;
  ASSERT_TRUE(Import(edition_, index, &error)) << error;
  ASSERT_TRUE(Import(edition_, index, &error, other)) << error;
  const std::map<std::string, Bytes> one = DatabaseFiles(), two = DatabaseFiles(other);
  ASSERT_EQ(1u, one.count("data5.dat"));
  ASSERT_EQ(1u, one.count("data5.ndx"));
  EXPECT_EQ(one, two);
}

// A lost index file of the index database is rebuilt by the browser as any
// other, byte for byte the import's own.
TEST_F(IndexImportTest, ALostIndexFileIsRebuiltAsTheImportWroteIt) {
  std::string error;
  ASSERT_TRUE(Import(edition_, PutIndex(kIndexName, kEightBars), &error)) << error;
  const std::string ndx = target_ + "/data5.ndx";
  const Bytes written = ReadFileBytes(ndx);
  fs::remove(ndx);
  ClassificationDatabases databases;
  const OpeningReport report = databases.Open(target_ + "/", OpeningPolicy::kBrowser);
  EXPECT_TRUE(report.check) << report.check.message;
  EXPECT_TRUE(report.Rebuilt(kIndexDatabase));
  EXPECT_TRUE(databases.HasIndex());
  EXPECT_EQ(written, ReadFileBytes(ndx));
  EXPECT_EQ((std::vector<std::string>{"A09\tMagen-Darm-Grippe\tA09"}), Search("grippe"));
}

// An index alone is added to the edition the folder holds, whose databases
// stay as they are; a later one replaces it; the edition imported alone
// again leaves none.
TEST_F(IndexImportTest, AnIndexAloneIsAddedToTheFoldersEdition) {
  std::string error;
  ASSERT_TRUE(Import(edition_, "", &error)) << error;
  std::map<std::string, Bytes> before = DatabaseFiles();
  ASSERT_EQ(0u, before.count("data5.dat"));
  ASSERT_TRUE(Import("", PutIndex(kIndexName, kSevenBars), &error)) << error;
  EXPECT_EQ(6u, counts_.index_entries);
  std::map<std::string, Bytes> after = DatabaseFiles();
  ASSERT_EQ(1u, after.count("data5.dat"));
  for (const auto& [name, bytes] : before) EXPECT_EQ(bytes, after[name]) << name;
  ClassificationManifest manifest;
  ASSERT_EQ(ClassificationManifest::kWhole, manifest.Read(target_ + "/", &error)) << error;
  EXPECT_TRUE(manifest.Names(kIndexDatabase));
  EXPECT_EQ(10u, manifest.entries().size());
  EXPECT_EQ(2015, manifest.edition().key.year);
  EXPECT_EQ((std::vector<std::string>{"A09\tMagen-Darm-Grippe\tA09"}), Search("grippe"));

  ASSERT_TRUE(Import("", PutIndex(std::string("later/") + kIndexName, kEightBars), &error))
      << error;
  EXPECT_EQ(2u, Search("gehirnerschuetterung durchfall").size());
  for (const auto& [name, bytes] : before) EXPECT_EQ(bytes, DatabaseFiles()[name]) << name;

  ASSERT_TRUE(Import(edition_, "", &error)) << error;
  EXPECT_FALSE(fs::exists(target_ + "/data5.dat"));
  EXPECT_FALSE(fs::exists(target_ + "/data5.ndx"));
  EXPECT_TRUE(Search("grippe").empty());
}

// An index alone needs the folder's edition, whole and of its year; else
// the import is refused and the folder left as it was.
TEST_F(IndexImportTest, AnIndexAloneIsRefusedWithoutItsEdition) {
  std::string error;
  const std::string index = PutIndex(kIndexName, kSemicolons);
  EXPECT_FALSE(Import("", index, &error));
  EXPECT_EQ(target_ + ": holds no edition to add the alphabetical index to; import the edition "
                      "with it",
            error);

  ASSERT_TRUE(Import(edition_, "", &error)) << error;
  const std::map<std::string, Bytes> before = DatabaseFiles();
  const std::string of_2016 = PutIndex("icd10gm2016alpha_edvtxt_20150925.txt", kSemicolons);
  EXPECT_FALSE(Import("", of_2016, &error));
  EXPECT_EQ(of_2016 + ": the alphabetical index of 2016 does not belong to the edition of 2015",
            error);
  EXPECT_FALSE(Import(edition_, of_2016, &error));
  EXPECT_EQ(of_2016 + ": the alphabetical index of 2016 does not belong to the edition of 2015",
            error);
  EXPECT_EQ(before, DatabaseFiles());

  // The target's files are those of the kept edition the index is added to.
  const std::string data3 = target_ + "/editions/2015/data3.dat";
  PatchBytes(data3, 200, {static_cast<unsigned char>(ReadFileBytes(data3)[200] ^ 0x01)});
  const std::map<std::string, Bytes> damaged = DatabaseFiles();
  EXPECT_FALSE(Import("", index, &error));
  EXPECT_NE(std::string::npos, error.find(data3)) << error;
  EXPECT_NE(std::string::npos, error.find("changed since the import")) << error;
  EXPECT_EQ(damaged, DatabaseFiles());
}

// A year that cannot be told from the names is warned of; the index is
// imported all the same.
TEST_F(IndexImportTest, AnIndexWhoseYearCannotBeToldIsWarnedOf) {
  const std::string index = PutIndex("verzeichnis.txt", kEightBars);
  std::string error;
  ASSERT_TRUE(Import(edition_, index, &error)) << error;
  EXPECT_NE(warnings_.end(),
            std::find(warnings_.begin(), warnings_.end(),
                      index + ": the year of the alphabetical index cannot be told from its "
                              "name; it is taken as the edition's"));
  EXPECT_EQ(1u, Search("grippe").size());
}

// The sources of a command line told apart and paired: the index by its
// name or its first line, in any order, with the edition of its year (with
// the only edition, also one whose year is not told); an index that goes
// with none is imported alone, after the editions.
TEST_F(IndexImportTest, TheSourcesOfACommandLineToldApartAndPaired) {
  const std::string named = PutIndex(kIndexName, kSemicolons);
  const std::string by_content = PutIndex("verzeichnis.txt", kSevenBars);
  const std::string of_2016 = PutIndex("icd10gm2016alpha_edvtxt_20150925.txt", kSemicolons);
  const std::string edition_2016 = dir_ + "/sample2016";
  const std::string codes = edition_ + "/sample_kodes.txt";
  typedef std::vector<std::pair<std::string, std::string>> Imports;  // source, index
  const struct {
    std::vector<std::string> sources;
    bool files_named;
    Imports imports;
    std::string error;
  } cases[] = {
      {{edition_, named}, false, {{edition_, named}}, ""},
      {{named, edition_}, false, {{edition_, named}}, ""},
      {{by_content, edition_}, false, {{edition_, by_content}}, ""},
      {{named}, false, {{"", named}}, ""},
      {{edition_}, false, {{edition_, ""}}, ""},
      {{named}, true, {{"", named}}, ""},
      {{edition_, edition_2016}, false, {{edition_, ""}, {edition_2016, ""}}, ""},
      {{of_2016, named, edition_2016, edition_}, false,
       {{edition_2016, of_2016}, {edition_, named}}, ""},
      {{of_2016, edition_}, false, {{edition_, ""}, {"", of_2016}}, ""},
      {{named, by_content}, false, {{"", named}, {"", by_content}}, ""},
      {{edition_, named, by_content}, false, {},
       "a second alphabetical index \"" + by_content + "\" for the edition \"" + edition_ +
           "\": one at a time"},
      {{edition_}, true, {},
       "a source and --chapters, --groups and --codes: give one or the other"},
      // The codes file is no index.
      {{codes}, true, {},
       "a source and --chapters, --groups and --codes: give one or the other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sources[0]);
    ImportRequest base;
    if (c.files_named) base.chapter_file = base.group_file = base.code_file = codes;
    std::vector<ImportRequest> imports;
    std::string error;
    const bool planned = PlanImports(c.sources, base, &imports, &error);
    EXPECT_EQ(c.error.empty(), planned);
    if (!planned) {
      EXPECT_EQ(c.error, error);
      continue;
    }
    Imports got;
    for (const ImportRequest& r : imports) {
      got.push_back({r.source, r.index});
      EXPECT_EQ(c.files_named && r.source.empty() && got.size() == 1, !r.code_file.empty());
    }
    EXPECT_EQ(c.imports, got);
  }
}

// The self-check reads the index database back and names the first entry
// that is not as written.
TEST_F(IndexImportTest, TheSelfCheckNamesWhatIsNotAsWritten) {
  std::vector<ICD10IndexCode> written = {{"A09", "Durchfall", {}},
                                         {"B95.0!", "Streptokokken", {}}};
  ICD10IndexEntry entry;
  entry.kind = 1;
  entry.written[kPrimaryField] = "A09";
  entry.text = "Magen-Darm-Grippe";
  written[0].entries.push_back(entry);
  Edition edition;
  edition.name = "ICD-10-GM 2015";
  std::string error;
  ASSERT_TRUE(WriteIndexDatabase(written, edition, target_ + "/", &error)) << error;
  EXPECT_TRUE(CheckIndexDatabase(written, edition, target_ + "/", &error)) << error;

  std::vector<ICD10IndexCode> other = written;
  other[0].entries[0].text = "Magen-Darm-Infekt";
  EXPECT_FALSE(CheckIndexDatabase(other, edition, target_ + "/", &error));
  EXPECT_EQ("self-check: " + target_ + "/data5.dat: the entry \"Magen-Darm-Infekt\" of \"A09\" is "
                                       "read as \"Magen-Darm-Grippe\"",
            error);
  other = written;
  other.push_back({"Z99", "Zuletzt", {}});
  EXPECT_FALSE(CheckIndexDatabase(other, edition, target_ + "/", &error));
  EXPECT_EQ("self-check: " + target_ + "/data5.dat: code \"Z99\" with its title is read as \"\"",
            error);
  Edition another = edition;
  another.name = "ICD-10-GM 2016";
  EXPECT_FALSE(CheckIndexDatabase(written, another, target_ + "/", &error));
  EXPECT_EQ("self-check: " + target_ + "/data5.dat does not name the edition \"ICD-10-GM 2016\"",
            error);
}

}  // namespace
