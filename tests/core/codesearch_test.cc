#include "core/codesearch.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/classificationfiles.h"
#include "tests/core/testdatabases.h"

namespace {

class HitRecorder : public SearchHitSink {
 public:
  void AddHit(const char* code, const char* title) override {
    hits.push_back(std::string(code) + "\t" + title);
  }
  std::vector<std::string> hits;
};

TEST(FoldCaseTest, FoldsAsciiAndLatin1CapitalsOnly) {
  EXPECT_EQ("abcxyz", FoldCase("ABCxyz"));
  EXPECT_EQ("\xE4\xF6\xFC\xE0\xFE", FoldCase("\xC4\xD6\xDC\xC0\xDE"));
  // The multiplication sign, sharp s and y with diaeresis stay.
  EXPECT_EQ("\xD7\xDF\xFF", FoldCase("\xD7\xDF\xFF"));
  EXPECT_EQ("a00.- [1]", FoldCase("A00.- [1]"));
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.WriteCodes({
        {"R11", "\xDC" "belkeit und Erbrechen", "3", "R00-R99", "R10-R19", 'T'},
        {"A00.-", "Cholera", "3", "A00-B99", "A00-A09", 'N'},
        {"Z23.0", "Impfung gegen CHOLERA", "4", "Z00-Z99", "Z20-Z29", 'T'},
        {"A00.9", "Cholera, nicht n\xE4her bezeichnet", "4", "A00-B99", "A00-A09", 'T'},
        {"F42.0", "Gr\xFC" "belzwang", "4", "F00-F99", "F40-F48", 'T'},
        {"E10.-", "Diabetes mellitus", "3", "E00-E90", "E10-E14", 'N'},
    });
  }

  std::vector<std::string> Search(const std::string& text, int expected_result) {
    POD codedb;
    OpenClassificationDatabase(codedb, folder_.DataPath(kCodeDatabase),
                               folder_.IndexPath(kCodeDatabase), kCodeDatabase);
    HitRecorder recorder;
    EXPECT_EQ(expected_result, SearchCodes(codedb, text, recorder)) << text;
    return recorder.hits;
  }

  TestDatabaseFolder folder_;
};

TEST_F(SearchTest, FindsTitlesAndCodesInIndexOrderWhateverTheCase) {
  std::vector<std::string> expected = {"A00.-\tCholera",
                                       "A00.9\tCholera, nicht n\xE4her bezeichnet",
                                       "Z23.0\tImpfung gegen CHOLERA"};
  EXPECT_EQ(expected, Search("cholera", 1));
  EXPECT_EQ(expected, Search("CHOLERA", 1));
  EXPECT_EQ(expected, Search("ChOlErA", 1));
}

TEST_F(SearchTest, UmlautsFoldWhateverTheLocale) {
  std::vector<std::string> both = {"F42.0\tGr\xFC" "belzwang",
                                   "R11\t\xDC" "belkeit und Erbrechen"};
  EXPECT_EQ(both, Search("\xFC" "bel", 1));
  EXPECT_EQ(both, Search("\xDC" "BEL", 1));
  EXPECT_EQ((std::vector<std::string>{"A00.9\tCholera, nicht n\xE4her bezeichnet"}),
            Search("N\xC4HER", 1));
}

TEST_F(SearchTest, PartOfACodeFindsCodesAndTitles) {
  EXPECT_EQ((std::vector<std::string>{"A00.-\tCholera",
                                      "A00.9\tCholera, nicht n\xE4her bezeichnet"}),
            Search("a0", 1));
  EXPECT_EQ((std::vector<std::string>{"Z23.0\tImpfung gegen CHOLERA"}), Search("z23", 1));
}

TEST_F(SearchTest, EmptyTextListsEveryCodeAndNoHitGivesZero) {
  EXPECT_EQ(6u, Search("", 1).size());
  EXPECT_TRUE(Search("keine solche krankheit", 0).empty());
}

TEST_F(SearchTest, UnreadableRecordIsSkipped) {
  TestDatabaseFolder other;
  std::vector<FAU> at = other.WriteCodes({{"A00", "Eins", "3", "c", "g", 'T'},
                                          {"A01", "Eins b", "3", "c", "g", 'T'}});
  other.DamageObject(kCodeDatabase, at[0]);
  POD codedb;
  OpenClassificationDatabase(codedb, other.DataPath(kCodeDatabase),
                             other.IndexPath(kCodeDatabase), kCodeDatabase);
  HitRecorder recorder;
  EXPECT_EQ(1, SearchCodes(codedb, "eins", recorder));
  EXPECT_EQ((std::vector<std::string>{"A01\tEins b"}), recorder.hits);
}

// The match tests the first two bytes of eight places at once: the text
// found at every place of a title, whichever case its first two letters
// have, cut off at its end, and next to bytes that differ from its first
// one in bit 0x20 only.
TEST(SearchPlacesTest, FindsTheTextAtEveryPlaceAndNothingElse) {
  std::vector<std::pair<std::string, std::string>> rows;  // code, title
  std::vector<std::string> expected;
  for (int n = 0; n < 18; ++n) {
    std::string filler(static_cast<size_t>(n), '.');
    char code[8];
    std::snprintf(code, sizeof(code), "C%02d", n);
    rows.push_back({code, filler + (n % 2 ? "dIabeteS" : "DiABETES") + std::string(17 - n, '.')});
    expected.push_back(rows.back().first + "\t" + rows.back().second);
    std::snprintf(code, sizeof(code), "D%02d", n);
    rows.push_back({code, filler + "$iabete"});
    std::snprintf(code, sizeof(code), "E%02d", n);
    rows.push_back({code, filler + "@x" + filler + "\xC4x"});
  }
  std::vector<TestCode> codes;
  for (const auto& row : rows) {
    codes.push_back({row.first.c_str(), row.second.c_str(), "4", "A", "B", 'T'});
  }
  TestDatabaseFolder folder;
  folder.WriteCodes(codes);
  POD codedb;
  ASSERT_EQ(gxErrNone, OpenClassificationDatabase(codedb, folder.DataPath(kCodeDatabase),
                                                  folder.IndexPath(kCodeDatabase),
                                                  kCodeDatabase));
  HitRecorder diabetes, backquote, umlaut, second_umlaut;
  EXPECT_EQ(1, SearchCodes(codedb, "diabetes", diabetes));
  EXPECT_EQ(expected, diabetes.hits);
  EXPECT_EQ(0, SearchCodes(codedb, "`x", backquote));  // '@' is no capital
  EXPECT_EQ(1, SearchCodes(codedb, "\xE4X", umlaut));
  EXPECT_EQ(18u, umlaut.hits.size());
  EXPECT_EQ(1, SearchCodes(codedb, "X\xE4", second_umlaut));  // only "@x\xC4x"
  EXPECT_EQ((std::vector<std::string>{"E00\t@x\xC4x"}), second_umlaut.hits);
}

TEST(SearchWithoutIndexTest, GivesZero) {
  TestDatabaseFolder empty;
  POD codedb;
  EXPECT_NE(gxErrNone, OpenClassificationDatabase(codedb, empty.DataPath(kCodeDatabase),
                                                  empty.IndexPath(kCodeDatabase),
                                                  kCodeDatabase));
  HitRecorder recorder;
  EXPECT_EQ(0, SearchCodes(codedb, "", recorder));
  EXPECT_TRUE(recorder.hits.empty());
}

}  // namespace
