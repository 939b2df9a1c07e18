/*
 * Runs whole searches over small code databases: a test writes the files through
 * TestDatabaseFolder, damages them if it needs to, and only then opens them with
 * ClassificationDatabases. The query goes in as UTF-8, while codes and titles come back in
 * ISO-8859-1. Hits reach a HitRecorder one by one and are compared as a list, so their order
 * counts too. The outcome is checked beside the hits, since it tells a search that found nothing
 * from one stopped by damage.
 */
#include "core/codesearch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classificationdatabases.h"
#include "core/utf8.h"
#include "tests/core/testdatabases.h"

namespace {

// Keeps each hit as code, tab, title in the order delivered. The strings are copied, so the
// pointers need not outlive AddHit. Nothing clears the list: use a new recorder for each search.
class HitRecorder : public SearchHitSink {
 public:
  void AddHit(const char* code, const char* title) override {
    hits.push_back(std::string(code) + "\t" + title);
  }
  std::vector<std::string> hits;
};

// Searches the databases in folder for an ISO-8859-1 text, handed over in
// UTF-8 as the window and ordovis-query do.
std::vector<std::string> SearchFolder(const TestDatabaseFolder& folder, const std::string& latin1,
                                      DatabaseOutcome::What expected) {
  ClassificationDatabases databases;
  databases.Open(folder.dir(), OpeningPolicy::kSelfCheck);
  HitRecorder recorder;
  // A wrong outcome fails the test but does not end it; the hits are still returned for the caller
  // to compare.
  EXPECT_EQ(expected, databases.Search(Utf8FromLatin1(latin1), recorder).what) << latin1;
  return recorder.hits;
}

class SearchTest : public ::testing::Test {
 protected:
  // The records are written out of code order, R11 first, so that hits in the order A00.-, A00.9,
  // Z23.0 can come only from the index.
  void SetUp() override {
    // The literals are split after \xDC and \xFC because a hex escape takes in every hex digit
    // that follows, and the "be" of "belkeit" would be read as two more.
    folder_.WriteCodes({
        {"R11", "\xDC" "belkeit und Erbrechen", "3", "R00-R99", "R10-R19", 'T'},
        {"A00.-", "Cholera", "3", "A00-B99", "A00-A09", 'N'},
        {"Z23.0", "Impfung gegen CHOLERA", "4", "Z00-Z99", "Z20-Z29", 'T'},
        {"A00.9", "Cholera, nicht n\xE4her bezeichnet", "4", "A00-B99", "A00-A09", 'T'},
        {"F42.0", "Gr\xFC" "belzwang", "4", "F00-F99", "F40-F48", 'T'},
        {"E10.-", "Diabetes mellitus", "3", "E00-E90", "E10-E14", 'N'},
    });
  }

  // Demands kDone, so it suits only texts that have a hit; for others call SearchFolder with
  // kNothing.
  std::vector<std::string> Search(const std::string& latin1) {
    return SearchFolder(folder_, latin1, DatabaseOutcome::kDone);
  }

  TestDatabaseFolder folder_;
};

TEST_F(SearchTest, FindsTitlesAndCodesInIndexOrderWhateverTheCase) {
  std::vector<std::string> expected = {"A00.-\tCholera",
                                       "A00.9\tCholera, nicht n\xE4her bezeichnet",
                                       "Z23.0\tImpfung gegen CHOLERA"};
  EXPECT_EQ(expected, Search("cholera"));
  EXPECT_EQ(expected, Search("CHOLERA"));
  EXPECT_EQ(expected, Search("ChOlErA"));
}

// The capital and small umlauts lie 0x20 apart, \xDC and \xFC, but above ASCII, where tolower in
// the "C" locale changes nothing. The folding must therefore not rest on the locale.
TEST_F(SearchTest, UmlautsFoldWhateverTheLocale) {
  std::vector<std::string> both = {"F42.0\tGr\xFC" "belzwang",
                                   "R11\t\xDC" "belkeit und Erbrechen"};
  EXPECT_EQ(both, Search("\xFC" "bel"));
  EXPECT_EQ(both, Search("\xDC" "BEL"));
  EXPECT_EQ((std::vector<std::string>{"A00.9\tCholera, nicht n\xE4her bezeichnet"}),
            Search("N\xC4HER"));
}

TEST_F(SearchTest, PartOfACodeFindsCodesAndTitles) {
  EXPECT_EQ((std::vector<std::string>{"A00.-\tCholera",
                                      "A00.9\tCholera, nicht n\xE4her bezeichnet"}),
            Search("a0"));
  EXPECT_EQ((std::vector<std::string>{"Z23.0\tImpfung gegen CHOLERA"}), Search("z23"));
}

// Search takes every word anywhere, other spellings and codes in any
// notation; SearchPhrase the whole text as one piece.
TEST_F(SearchTest, WordsAndPhrase) {
  const std::string a00 = "A00.-\tCholera";
  const std::string a009 = "A00.9\tCholera, nicht n\xE4her bezeichnet";
  const std::string r11 = "R11\t\xDC" "belkeit und Erbrechen";
  const struct {
    const char* latin1;
    // Expected from Search and from SearchPhrase. "naeher cholera" finds A00.9 by words in either
    // order, but is no unbroken piece of its title. "a00.-" as a word also finds A00.9, as a
    // phrase only the code written just so.
    std::vector<std::string> words, phrase;
  } cases[] = {
      {"cholera", {a00, a009, "Z23.0\tImpfung gegen CHOLERA"},
       {a00, a009, "Z23.0\tImpfung gegen CHOLERA"}},
      {"naeher cholera", {a009}, {}},
      {"Cholera, nicht", {a009}, {a009}},
      {"UEBELKEIT", {r11}, {}},
      {"A009", {a009}, {}},
      {"a00.-", {a00, a009}, {a00}},
  };
  ClassificationDatabases databases;
  databases.Open(folder_.dir(), OpeningPolicy::kSelfCheck);
  for (const auto& c : cases) {
    HitRecorder words, phrase;
    EXPECT_EQ(!c.words.empty(),
              static_cast<bool>(databases.Search(Utf8FromLatin1(c.latin1), words)));
    EXPECT_EQ(!c.phrase.empty(),
              static_cast<bool>(databases.SearchPhrase(Utf8FromLatin1(c.latin1), phrase)));
    EXPECT_EQ(c.words, words.hits) << c.latin1;
    EXPECT_EQ(c.phrase, phrase.hits) << c.latin1;
  }
}

TEST_F(SearchTest, EmptyTextListsEveryCodeAndNoHitGivesZero) {
  EXPECT_EQ(6u, Search("").size());
  EXPECT_TRUE(SearchFolder(folder_, "keine solche krankheit", DatabaseOutcome::kNothing).empty());
}

// The search text comes in UTF-8 and is taken as the titles were stored:
// typographic punctuation in its plain form. A character that no title can
// hold, or bytes that are not UTF-8, find nothing, not even through a '?'.
TEST(SearchTextTest, TextOutsideLatin1IsTakenAsTheTitlesWereStored) {
  TestDatabaseFolder folder;
  // The title holds "Was?" on purpose: if a character that cannot be converted became '?', the
  // query "Was" with a euro sign would wrongly find it. The overlong bytes C0 BF would likewise
  // decode to 0x3F, which is '?'.
  folder.WriteCodes({{"A00.-", "Cholera", "3", "A00-B99", "A00-A09", 'N'},
                      {"X99", "Was? - \"So\" ...", "3", "X00-X99", "X90-X99", 'T'}});
  const struct {
    const char* utf8;
    std::vector<std::string> hits;
  } cases[] = {
      {"A00.\xE2\x80\x93", {"A00.-\tCholera"}},                      // en dash
      {"\xE2\x80\x9E" "so\xE2\x80\x9C \xE2\x80\xA6", {"X99\tWas? - \"So\" ..."}},
      {"\xC3\xBC" "bel", {}},                                         // Latin-1, no hit
      {"Was\xE2\x82\xAC", {}},                                       // euro sign
      {"Was\xF0\x9F\x98\x80", {}},                                   // outside the basic plane
      {"Was\xC3", {}},                                                // cut off
      {"Was\xC0\xBF", {}},                                            // overlong '?'
  };
  ClassificationDatabases databases;
  databases.Open(folder.dir(), OpeningPolicy::kSelfCheck);
  for (const auto& c : cases) {
    HitRecorder recorder;
    EXPECT_EQ(!c.hits.empty(), static_cast<bool>(databases.Search(c.utf8, recorder))) << c.utf8;
    EXPECT_EQ(c.hits, recorder.hits) << c.utf8;
  }
}

// The index's tree header follows the 52-byte file header: key count at +8, root at +20.
const long kKeyCountAt = 52 + 8;
const long kRootAt = 52 + 20;

// A search that meets damage stops there and says where: the hits before stand, the rest is not
// taken for "no more codes".
TEST(SearchDamageTest, ADamagedIndexOrRecordStopsTheSearchAndNamesTheFile) {
  struct Case {
    const char* what;
    bool index;  // damage in data3.ndx, else in data3.dat
    std::vector<std::string> hits;
  };
  const Case cases[] = {
      {"second record unreadable", false, {"A00\tEins"}},
      {"key count one too many", true, {"A00\tEins", "A01\tEins b"}},
      {"key count one too few", true, {"A00\tEins", "A01\tEins b"}},
      {"root node's key count out of range", true, {}},
      {"root outside the file", true, {}},
  };
  for (const Case& c : cases) {
    TestDatabaseFolder folder;
    // Both titles contain "eins", so every record the search reaches is a hit and the hits show
    // how far it came. The positions returned follow the order written: at[1] is the record of
    // A01.
    std::vector<FAU> at = folder.WriteCodes({{"A00", "Eins", "3", "c", "g", 'T'},
                                             {"A01", "Eins b", "3", "c", "g", 'T'}});
    const std::string ndx = folder.IndexPath(kCodeDatabase);
    // A std::string, so that == below compares the text and not the addresses of two literals. A
    // name that matches none of the branches leaves the files whole, and the check for damage then
    // fails.
    const std::string what = c.what;
    if (what == "second record unreadable") folder.DamageObject(kCodeDatabase, at[1]);
    // The index holds two keys. With a count of 3 the keys run out early, with 1 there are more
    // than counted; either way both hits have been delivered and stand, and the outcome reports
    // the mismatch.
    if (what == "key count one too many") PatchU32(ndx, kKeyCountAt, 3);
    if (what == "key count one too few") PatchU32(ndx, kKeyCountAt, 1);
    if (what == "root node's key count out of range") {
      // The value at kRootAt is itself a file position, that of the root node, whose first four
      // bytes are its key count. The patch therefore goes to the place read, not to kRootAt.
      PatchU32(ndx, U32At(ReadFileBytes(ndx), kRootAt), 0x7fffffff);
    }
    if (what == "root outside the file") PatchBytes(ndx, kRootAt + 2, {0x8a});
    ClassificationDatabases databases;
    databases.Open(folder.dir(), OpeningPolicy::kQueryTree);
    HitRecorder recorder;
    const DatabaseOutcome found = databases.Search("eins", recorder);
    EXPECT_TRUE(found.damaged()) << what;
    EXPECT_EQ(c.hits, recorder.hits) << what;
    EXPECT_EQ(c.index ? ndx : folder.DataPath(kCodeDatabase), found.file) << what;
    // 11 is the length of ": damaged: "; what follows it in the message is left open.
    EXPECT_EQ(found.file + ": damaged: ", found.message.substr(0, found.file.size() + 11)) << what;
  }
}

// No codes are written here, so even the empty text, which otherwise lists every code, ends in
// kNothing and not in damage.
TEST(SearchWithoutIndexTest, GivesZero) {
  TestDatabaseFolder empty;
  EXPECT_TRUE(SearchFolder(empty, "", DatabaseOutcome::kNothing).empty());
}

}  // namespace
