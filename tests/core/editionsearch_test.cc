// The search on the full 2015 edition, imported into a temporary folder:
// the table of searches through the core, and one word against the first
// rule for a sample of the edition's own words; and the table of the 2010
// edition with its alphabetical index.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/classificationdatabases.h"
#include "core/phrasematcher.h"
#include "core/utf8.h"
#include "core/wordmatcher.h"
#include "tests/core/editionsearches.h"
#include "tests/core/importededition.h"
#include "tests/support/filebytes.h"

namespace {

class CodeRecorder : public SearchHitSink {
 public:
  void AddHit(const char* code, const char* title) override {
    codes.push_back(code);
    records.push_back({code, title});
  }
  std::vector<std::string> codes;
  std::vector<std::pair<std::string, std::string>> records;  // ISO-8859-1
};

class EditionSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { edition_ = new ImportedEdition("edition-search"); }
  static void TearDownTestSuite() {
    delete edition_;
    edition_ = nullptr;
  }

  void SetUp() override {
    REQUIRE_SHARED_EDITION();
    ASSERT_TRUE(edition_->imported()) << edition_->error();
    for (const DatabaseOpening& db :
         databases_.Open(edition_->dir(), OpeningPolicy::kQueryTree).databases) {
      ASSERT_TRUE(db.opened()) << db.data_file << ": " << db.message;
    }
  }

  static ImportedEdition* edition_;
  ClassificationDatabases databases_;
};

ImportedEdition* EditionSearchTest::edition_ = nullptr;

TEST_F(EditionSearchTest, TableOfSearches) {
  const std::vector<EditionSearch> searches = ReadEditionSearches();
  ASSERT_FALSE(searches.empty());
  for (const EditionSearch& search : searches) {
    CodeRecorder words, phrase;
    databases_.Search(search.text, words);
    databases_.SearchPhrase(search.text, phrase);
    if (search.as_phrase) {
      EXPECT_EQ(search.phrase_hits, phrase.codes.size()) << search.text;
      EXPECT_EQ(phrase.codes, words.codes) << search.text;
    } else {
      EXPECT_EQ(search.codes, words.codes) << search.text;
    }
  }
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the word may be found other than as it is written: it holds a
// letter that has another spelling, or a pair that spells one, or it may be
// read as a code.
bool HasOtherSpelling(const std::string& latin1) {
  const std::string form = SearchForm(latin1);
  const bool code = latin1.size() >= 3 && IsLetter(latin1[0]) && IsDigit(latin1[1]) &&
                    IsDigit(latin1[2]);
  return code || latin1.find_first_of("\xC4\xD6\xDC\xE4\xF6\xFC\xDF") != std::string::npos ||
         form.find("ae") != std::string::npos || form.find("oe") != std::string::npos ||
         form.find("ue") != std::string::npos || form.find("ss") != std::string::npos;
}

// A text of one word finds at least what the first rule finds, and exactly
// that unless the word has another spelling; a number finds at most that,
// only the titles that hold it whole: tried with every 16th of the
// edition's own words (split at blanks) and codes.
TEST_F(EditionSearchTest, OneWordFindsWhatTheFirstRuleFinds) {
  CodeRecorder all;
  databases_.Search("", all);
  ASSERT_EQ(15761u, all.records.size());
  std::vector<std::string> words;
  for (const auto& [code, title] : all.records) {
    words.push_back(code);
    for (size_t start = 0, end; start < title.size(); start = end + 1) {
      end = std::min(title.find_first_of(" \xA0", start), title.size());
      if (end > start) words.push_back(title.substr(start, end - start));
    }
  }
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  int same = 0, more = 0, fewer = 0;
  for (size_t i = 0; i < words.size(); i += 16) {
    WordMatcher by_words(words[i]);
    PhraseMatcher by_phrase(words[i]);
    const bool number = std::all_of(words[i].begin(), words[i].end(), IsDigit);
    int extra = 0, left_out = 0;
    for (const auto& [code, title] : all.records) {
      const bool found = by_words.Matches(code, title);
      const bool by_first_rule = by_phrase.Matches(code, title);
      if (number) {
        ASSERT_TRUE(by_first_rule || !found) << words[i] << " found " << code;
      } else {
        ASSERT_TRUE(found || !by_first_rule) << words[i] << " lost " << code;
      }
      extra += found && !by_first_rule;
      left_out += by_first_rule && !found;
    }
    if (!number && !HasOtherSpelling(words[i])) {
      ASSERT_EQ(0, extra) << words[i];
    }
    (left_out > 0 ? fewer : extra == 0 ? same : more) += 1;
  }
  EXPECT_GT(same, 1000);
  EXPECT_GT(more, 50);  // codes with a dash find their subdivisions
  EXPECT_GT(fewer, 0);  // numbers of codes, in longer numbers and in words
}

// Read-only, the code files are checked a piece at a time as the search reads them: a byte
// changed after the import in a piece in the middle of the data file stops the search there and
// names the file as the check does, the hits before standing; a lookup that reads other pieces
// is answered. The browser's opening checks the files whole first.
TEST_F(EditionSearchTest, APieceChangedAfterTheImportIsFoundWhereItIsRead) {
  char tmpl[] = "/tmp/ordovis-edition-piece-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  const std::string copy = std::string(tmpl) + "/";
  std::filesystem::copy(edition_->dir(), copy, std::filesystem::copy_options::recursive);
  const std::string data3 = copy + "data3.dat";
  const long middle = static_cast<long>(std::filesystem::file_size(data3) / 2);
  PatchBytes(data3, middle, {static_cast<unsigned char>(ReadFileBytes(data3)[middle] ^ 0x01)});
  {
    ClassificationDatabases databases;
    const OpeningReport report = databases.Open(copy, OpeningPolicy::kQuerySearch);
    for (const DatabaseOpening& db : report.databases) EXPECT_TRUE(db.opened()) << db.message;
    EXPECT_TRUE(report.check) << report.check.message;
    CodeRecorder all;
    const DatabaseOutcome found = databases.Search("", all);
    EXPECT_TRUE(found.damaged());
    EXPECT_GT(all.codes.size(), 1000u);
    EXPECT_LT(all.codes.size(), 15000u);
    EXPECT_EQ(data3, found.file);
    EXPECT_EQ(0u, found.message.find(data3 + ": changed since the import")) << found.message;
    std::string code, title;
    const DatabaseOutcome looked_up = databases.LookUpCode("A00.0", &code, &title);
    EXPECT_TRUE(looked_up);
    EXPECT_EQ("", looked_up.file);
  }
  {
    // The browser checks the files it reads whole before it opens them.
    ClassificationDatabases databases;
    const OpeningReport report = databases.Open(copy, OpeningPolicy::kBrowser);
    EXPECT_EQ(0u, report.check.message.find(data3 + ": changed since the import"))
        << report.check.message;
  }
  std::filesystem::remove_all(copy);
}

// ---------------------------------------------------------------- with the index

// Each hit of a search: its code, and the entry of the index it was found
// through (UTF-8; empty for a hit through its code or title).
class FirstHits : public SearchHitSink {
 public:
  void AddHit(const char* code, const char*) override { hits.push_back({code, "", ""}); }
  void AddIndexHit(const char* code, const char*, const char* text, const char* codes) override {
    hits.push_back({code, Utf8FromLatin1(text), Utf8FromLatin1(codes)});
  }
  struct Hit {
    std::string code, text, codes;
  };
  std::vector<Hit> hits;
};

class IndexSearchTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    edition_ = new ImportedEdition(
        "edition-index-search", SharedEdition2010Archive(), SharedIndex2010File(),
        SharedFilePresent(SharedEdition2010Archive()) && SharedFilePresent(SharedIndex2010File()));
  }
  static void TearDownTestSuite() {
    delete edition_;
    edition_ = nullptr;
  }

  static ImportedEdition* edition_;
};

ImportedEdition* IndexSearchTableTest::edition_ = nullptr;

TEST_F(IndexSearchTableTest, TheFirstHitOfEachSearch) {
  REQUIRE_SHARED_EDITION_2010();
  REQUIRE_SHARED_INDEX_2010();
  ASSERT_TRUE(edition_->imported()) << edition_->error();
  ClassificationDatabases databases;
  const OpeningReport report = databases.Open(edition_->dir(), OpeningPolicy::kBrowser);
  ASSERT_TRUE(report.check) << report.check.message;
  ASSERT_TRUE(databases.HasIndex());
  const std::vector<IndexSearch> searches = ReadIndexSearches();
  ASSERT_FALSE(searches.empty());
  for (const IndexSearch& search : searches) {
    FirstHits found;
    EXPECT_TRUE(databases.Search(search.text, found)) << search.text;
    ASSERT_FALSE(found.hits.empty()) << search.text;
    EXPECT_EQ(search.first, found.hits[0].code) << search.text;
    EXPECT_EQ(search.index_text, found.hits[0].text) << search.text;
    EXPECT_EQ(search.index_codes, found.hits[0].codes) << search.text;
    for (const FirstHits::Hit& hit : found.hits) {
      for (const std::string& excluded : search.excluded) {
        EXPECT_NE(0u, hit.code.find(excluded)) << search.text << " found " << hit.code;
      }
    }
    // Each code once.
    std::vector<std::string> codes;
    for (const FirstHits::Hit& hit : found.hits) codes.push_back(hit.code);
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes.end(), std::adjacent_find(codes.begin(), codes.end())) << search.text;
  }
}

}  // namespace
