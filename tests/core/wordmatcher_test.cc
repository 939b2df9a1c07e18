#include "core/wordmatcher.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/phrasematcher.h"

namespace {

TEST(SearchFormTest, SmallLettersAndUmlautsSpelt) {
  // A literal is split after a hex escape where the next letter is itself a hex digit; otherwise
  // the b and e of "belkeit" would be read as part of the escape.
  const struct {
    const char* latin1;
    const char* form;
  } cases[] = {
      {"\xDC" "belkeit", "uebelkeit"},
      {"\xC4\xD6\xDC \xE4\xF6\xFC \xDF", "aeoeue aeoeue ss"},
      {"STRASSE Stra\xDF" "e", "strasse strasse"},
      {"\xC9" "tat \xC0 \xDE", "\xE9" "tat \xE0 \xFE"},  // other Latin-1 capitals fold
      {"\xD7\xF7\xFF", "\xD7\xF7\xFF"},                  // no letters of a pair
      {"A00.-  E11.9*", "a00.-  e11.9*"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.form, SearchForm(c.latin1)) << c.latin1;
}

// The pairs ae, oe, ue and ss cut the form into pieces and the longest one wins: "aeussere" leaves
// "u" and "ere", so the answer is "ere". A form made of nothing but a pair, such as "ae", gives
// the empty string, which callers have to expect.
TEST(PlainPieceTest, LongestPieceWithoutAPairThatMayStandForAnUmlaut) {
  const struct {
    const char* form;
    const char* piece;
  } cases[] = {
      {"diabetes", "diabetes"}, {"uebelkeit", "belkeit"}, {"fuss", "fu"},
      {"strasse", "stra"},      {"aeussere", "ere"},      {"oesophagus", "sophagus"},
      {"queue", "q"},           {"ae", ""},               {"e119", "e119"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.piece, PlainPiece(c.form)) << c.form;
}

// The stored text comes unfolded, the form already folded. An umlaut or sharp s counts as one
// character of two letters, and a match may not cut it in half: "Zust\xE4nden" folds to
// "zustaenden", where "ende" would start at the second half of the umlaut.
TEST(SpellsSearchFormTest, MatchesBeginAndEndWithWholeCharacters) {
  const struct {
    const char* stored;
    const char* form;
    bool spelt;
  } cases[] = {
      {"\xDC" "belkeit", "uebelkeit", true},
      {"\xDC" "belkeit", "belkeit", true},
      {"\xDC" "belkeit", "ebelkeit", false},  // begins inside the U umlaut
      {"Fu\xDF", "fuss", true},
      {"Fu\xDF", "fus", false},  // ends inside the sharp s
      {"Fuss", "fus", true},
      {"Zust\xE4nden", "ende", false},
      {"Zustaenden", "ende", true},  // written out, every letter is one
      {"Stra\xDF" "e", "strasse", true},
      {"STRASSE", "strasse", true},
      {"\xC4u\xDF" "ere", "aeussere", true},
      {"x", "xa", false},
      {"", "a", false},
      {"", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.spelt, SpellsSearchForm(c.stored, c.form)) << c.stored << " / " << c.form;
  }
}

struct MatchCase {
  const char* text;
  const char* code;
  const char* title;
  bool hit;
};

// Takes a pointer range because the tables are local arrays of different lengths. A failing row is
// reported and the remaining rows still run.
void ExpectMatches(const MatchCase* begin, const MatchCase* end) {
  for (const MatchCase* c = begin; c != end; ++c) {
    WordMatcher matcher(c->text);
    EXPECT_EQ(c->hit, matcher.Matches(c->code, c->title))
        << "\"" << c->text << "\" on " << c->code << " " << c->title;
  }
}

const char kTyp2[] = "Diabetes mellitus, Typ 2";
const char kTyp2Plain[] = "Diabetes mellitus, Typ 2: Ohne Komplikationen";
const char kUebelkeit[] = "\xDC" "belkeit und Erbrechen";

// Each word is looked up on its own, so a repeated "typ" is satisfied by the single one in the
// title. A text without words has nothing that could fail and matches.
TEST(WordMatcherTest, EveryWordInAnyOrderInCodeOrTitle) {
  const MatchCase cases[] = {
      {"cholera", "A00.-", "Cholera", true},
      {"CHOLERA", "A00.-", "Cholera", true},
      {"Diabetes Typ 2", "E11.-", kTyp2, true},
      {"typ 2 diabetes", "E11.-", kTyp2, true},
      {"diabetes typ 3", "E11.-", kTyp2, false},
      {"mellitus typ diabetes 2 typ", "E11.-", kTyp2, true},
      {"E11 diabetes", "E11.9-", kTyp2Plain, true},  // E11 only in the code
      {"cholera a00", "Z23.0", "Impfung gegen Cholera", false},
      {"  typ\t2\xA0 diabetes\n", "E11.-", kTyp2, true},  // blanks of every kind
      {"", "E11.-", kTyp2, true},
      {" \t ", "E11.-", kTyp2, true},
      {"a0", "A00.-", "Cholera", true},  // part of a code, as before
  };
  ExpectMatches(std::begin(cases), std::end(cases));
}

// A word shaped like a code is compared without its punctuation, as a beginning of the stored
// code: "E119" begins E1190, but not the shorter E11 of "E11.-". Words of another shape are looked
// up as plain pieces, so "119" misses "E11.9-" because of the dot.
TEST(WordMatcherTest, CodesInAnyNotation) {
  const MatchCase cases[] = {
      {"E119", "E11.90", kTyp2Plain, true},
      {"e11.9", "E11.90", kTyp2Plain, true},
      {"E11.9", "E11.90", kTyp2Plain, true},
      {"E11.9-", "E11.90", kTyp2Plain, true},
      {"E11.-", "E11.90", kTyp2Plain, true},
      {"E11", "E11.90", kTyp2Plain, true},
      {"e11-", "E11.90", kTyp2Plain, true},
      {"E1190", "E11.90", kTyp2Plain, true},
      {"E119", "E11.9-", kTyp2Plain, true},
      {"E119", "E11.-", kTyp2, false},
      {"E11.91", "E11.90", kTyp2Plain, false},
      {"E111", "E11.-", kTyp2, false},
      {"E11", "E10.9", "Diabetes mellitus, Typ 1", false},
      {"G632*", "G63.2*", "Diabetische Polyneuropathie", true},
      {"U07.1!", "U07.1", "Husten", true},
      {"A17.0+", "A17.0", "Tuberkul\xF6se Meningitis", true},
      {"B954-!", "B95.41!", "Streptokokken, Gruppe C", true},
      {"B95.4!-", "B95.41!", "Streptokokken, Gruppe C", true},
      {"E1", "E10.9", "Diabetes mellitus, Typ 1", true},    // no code: a piece, as before
      {"E119x", "E11.90", kTyp2Plain, false},                 // no code
      {"119", "E11.9-", kTyp2Plain, false},                   // no code
      {"E1.19", "E11.90", kTyp2Plain, false},                 // no code
  };
  ExpectMatches(std::begin(cases), std::end(cases));
}

TEST(WordMatcherTest, AWordOfDigitsIsAWholeNumberOfTheTitle) {
  const char kTyp1Niere[] = "Diabetes mellitus, Typ 1: Mit Nierenkomplikationen";
  const char kFev[] = "Mit akuter Exazerbation: FEV1 >=35 % und <50 % des Sollwertes";
  const MatchCase cases[] = {
      {"2", "E11.-", kTyp2, true},
      {"Diabetes Typ 2", "E11.-", kTyp2, true},
      {"2", "E10.2-", kTyp1Niere, false},  // the 2 of the code
      {"Diabetes Typ 2", "E10.2-", kTyp1Niere, false},
      {"2", "X", "Typ 21", false},
      {"21", "X", "Typ 21", true},
      {"1", "J44.01", kFev, false},  // inside a word
      {"35", "J44.01", kFev, true},  // after a sign
      {"50", "J44.01", kFev, true},
      {"5", "X", "2,5 kg", false},  // inside a decimal
      {"2", "X", "2,5 kg", false},
      {"2,5", "X", "2,5 kg", true},  // no number: found as a piece, as before
      {"11", "X", "Folgen (E11.2)", false},
      {"2", "X", "Folgen (E11.2)", false},
      {"2", "X", "Typ-2-Diabetes", true},
      {"2", "X", "Verbrennung 2. Grades", true},
      {"2", "X", "2", true},
      {"02", "X", "Typ 2", false},
      {"2", "X", "Typ \xBD" "2\xB2", true},  // signs, not letters, beside it
      {"2", "X", "\xC4" "2", false},
      {"1190", "E11.90", kTyp2Plain, false},
      {"E11", "E11.90", kTyp2Plain, true},  // a code, as before
      {"e11.2", "E11.20", kTyp2, true},
  };
  ExpectMatches(std::begin(cases), std::end(cases));
}

TEST(SearchWordsTest, WhatLiesBetweenBlanks) {
  EXPECT_EQ((std::vector<std::string_view>{"typ", "2", "E11.9-"}),
            SearchWords(" typ\t2\xA0\nE11.9- "));
  EXPECT_TRUE(SearchWords(" \t ").empty());
}

// The signs 0xD7 and 0xF7 lie 0x20 apart, just as a capital and its small letter do, yet they are
// no such pair and must not match.
TEST(WordMatcherTest, GermanSpellingBothWaysAndEveryCase) {
  const MatchCase cases[] = {
      {"Uebelkeit", "R11", kUebelkeit, true},
      {"UEBELKEIT", "R11", kUebelkeit, true},
      {"\xFC" "belkeit", "R11", kUebelkeit, true},
      {"\xDC" "BELKEIT", "R11", kUebelkeit, true},
      {"Strasse", "X00", "Unfall auf der Stra\xDF" "e", true},
      {"Stra\xDF" "e", "X00", "Unfall auf der Strasse", true},
      {"STRA\xDF" "E", "X00", "Unfall auf der Strasse", true},
      {"H\xE4mophilus", "A41.3", "Sepsis durch Haemophilus influenzae", true},
      {"Diarrh\xF6", "K58.0", "Reizdarmsyndrom mit Diarrhoe", true},
      {"\xD6SOPHAGITIS", "K20", "\xD6sophagitis", true},
      {"OESOPHAGITIS", "K20", "\xD6sophagitis", true},
      {"\xC4USSERE OHR", "H60.0", "Abszess am \xE4u\xDF" "eren Ohr", true},
      {"\xC9TAT", "X00", "\xE9tat", true},
      {"Ende", "B90.-", "Folgezust\xE4nde der Tuberkulose", false},
      {"vera", "R93.-", "Ver\xE4nderungen", false},
      {"Fus", "S90.-", "Verletzung am Fu\xDF", false},
      {"Fu", "S90.-", "Verletzung am Fu\xDF", true},
      {"\xD7", "X00", "\xF7", false},
  };
  ExpectMatches(std::begin(cases), std::end(cases));
}

// Whether one word is found in text by the rule written the plain way: the
// word's search form equals the forms of some run of the text's characters.
bool ReferenceFound(const std::string& word, const std::string& text) {
  const std::string form = SearchForm(word);
  if (form.empty()) return true;
  for (size_t i = 0; i < text.size(); ++i) {
    std::string run;
    // Folded characters are added until the run is at least as long as the form. It may overshoot:
    // for "fus" on "Fu\xDF" the run goes from "fu" to "fuss", which differs, so this start gives
    // no match.
    for (size_t j = i; run.size() < form.size() && j < text.size(); ++j) {
      run += SearchForm(text.substr(j, 1));
    }
    if (run == form) return true;
  }
  return false;
}

// Random words and titles of the letters that take part in the spelling,
// against the plain rule and against the first rule, which finds less; and
// every hit holds the pieces a search through many lines looks for.
TEST(WordMatcherTest, AgreesWithThePlainRuleOnRandomTexts) {
  const std::string word_letters = "aeosux\xE4\xFC\xDF" "AEU\xDC";
  const std::string title_letters = "aeosux\xE4\xF6\xFC\xDF" "AESU\xC4\xDC ";
  std::mt19937 random(15);
  auto text = [&](const std::string& letters, size_t most) {
    std::string t(random() % (most + 1), ' ');
    for (char& c : t) c = letters[random() % letters.size()];
    return t;
  };
  int hits = 0;
  for (int n = 0; n < 20000; ++n) {
    const std::string word = text(word_letters, 4);
    const std::string title = text(title_letters, 12);
    WordMatcher words(word);
    PhraseMatcher phrase(word);
    const bool found = words.Matches("Z99", title);
    ASSERT_EQ(ReferenceFound(word, title), found) << word << " / " << title;
    if (phrase.Matches("Z99", title)) {
      ASSERT_TRUE(found) << word << " / " << title;
    }
    if (found && words.HasPieceOfCodeOrTitle()) {
      ASSERT_NE(std::string::npos, words.FindPieceOfCodeOrTitle("Z99\x1D" + title)) << word;
    }
    if (words.Matches("", title)) {
      ASSERT_NE(std::string::npos, words.FindPiece(title)) << word << " / " << title;
    }
    hits += found;
  }
  EXPECT_GT(hits, 2000);  // the cases are not all misses
}

// The pieces a search through many lines at once looks for: the rarest of
// any word for index texts, which hold every word themselves; for codes and
// titles the rarest of a word not written as a code, which may be found in
// the code alone.
TEST(WordMatcherTest, ThePiecesEveryHitHolds) {
  const struct {
    const char* text;
    const char* line;
    size_t piece;         // FindPiece in line
    bool code_or_title;   // HasPieceOfCodeOrTitle
    size_t of_code_or_title;  // FindPieceOfCodeOrTitle in line, when there is one
  } cases[] = {
      {"Diabetes E11", "e11 DIABETES", 4, true, 4},
      {"E119 Niere", "Nieren E119", 0, true, 0},
      {"E11.9 I10", "I10 E11.9", 4, false, 0},
      {"Fu\xDF", "Verletzung am Fuss", 14, true, 14},
      {"2", "Typ 2", 4, true, 4},
      {"\xDF", "Stra\xDF" "e", 0, false, 0},  // "ss" has no piece without a pair
      {"", "Cholera", 0, false, 0},
  };
  for (const auto& c : cases) {
    const WordMatcher matcher(c.text);
    EXPECT_EQ(c.piece, matcher.FindPiece(c.line)) << c.text;
    EXPECT_EQ(c.code_or_title, matcher.HasPieceOfCodeOrTitle()) << c.text;
    if (c.code_or_title) {
      EXPECT_EQ(c.of_code_or_title, matcher.FindPieceOfCodeOrTitle(c.line)) << c.text;
    }
  }
  EXPECT_EQ(std::string::npos, WordMatcher("Diabetes").FindPiece("Cholera"));
}

// PhraseMatcher folds case but not spelling or notation: "Uebelkeit" misses the umlaut, "E119"
// misses the dotted code, and "diabetes typ" fails because "mellitus," stands between.
TEST(PhraseMatcherTest, TheWholeTextAsOnePieceWhateverTheCase) {
  const MatchCase cases[] = {
      {"typ 2", "E11.-", kTyp2, true},
      {"TYP 2", "E11.-", kTyp2, true},
      {"diabetes typ", "E11.-", kTyp2, false},
      {"\xDC" "BEL", "R11", kUebelkeit, true},
      {"Uebelkeit", "R11", kUebelkeit, false},
      {"E119", "E11.90", kTyp2Plain, false},
      {"e11.9", "E11.90", kTyp2Plain, true},
      {"", "E11.90", kTyp2Plain, true},
  };
  for (const MatchCase& c : cases) {
    PhraseMatcher matcher(c.text);
    EXPECT_EQ(c.hit, matcher.Matches(c.code, c.title)) << c.text << " on " << c.code;
  }
}

}  // namespace
