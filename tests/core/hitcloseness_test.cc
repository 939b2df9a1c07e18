#include "core/hitcloseness.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/wordmatcher.h"

namespace {

const char kTyp2[] = "Diabetes mellitus, Typ 2";
const char kTyp2Plain[] = "Diabetes mellitus, Typ 2: Ohne Komplikationen";
const char kHerzinfarkt[] = "Herzinfarkt - s.a. Myokardinfarkt oder s.a. Herzmuskelinfarkt";

struct ClosenessCase {
  const char* text;
  const char* code;
  const char* found_through;  // the title, or the index text
  HitSource source;
  Closeness closeness;
};

// Every case is a hit of the word search, as the search asks only for hits.
TEST(HitClosenessTest, TheClassOfEachHit) {
  const ClosenessCase cases[] = {
      // The code the text names; the codes that only begin with it.
      {"E11.9", "E11.9-", kTyp2Plain, kTitleHit, kNamedCode},
      {"e119", "E11.9-", kTyp2Plain, kIndexTextHit, kNamedCode},
      {"E11", "E11.-", kTyp2, kTitleHit, kNamedCode},
      {"G632*", "G63.2*", "Diabetische Polyneuropathie", kTitleHit, kNamedCode},
      {"E119", "E11.90", kTyp2Plain, kTitleHit, kWholeWords},
      {"E11 Diabetes", "E11.-", kTyp2, kTitleHit, kWholeWords},
      {"cholera a0", "A00.-", "Cholera", kTitleHit, kWordParts},  // a piece of the code
      // The text itself: case, spelling, punctuation and a cross-reference tail aside.
      {"Kopfschmerz", "R51", "Kopfschmerz", kTitleHit, kSameText},
      {"KOPFSCHMERZ", "R51", "Kopfschmerz", kTitleHit, kSameText},
      {"uebelkeit und erbrechen", "R11", "\xDC" "belkeit und Erbrechen", kTitleHit, kSameText},
      {"diabetes mellitus typ 2", "E11.-", kTyp2, kTitleHit, kSameText},
      {"Typhus Meningitis", "A01.0", "Typhus-Meningitis", kIndexTextHit, kSameText},
      {"Herzinfarkt", "I21.9", kHerzinfarkt, kIndexTextHit, kSameText},
      {"herzinfarkt", "I21.9", kHerzinfarkt, kTitleHit, kWholeWordsFirst},  // a title has no tail
      {"Abnorm", "X", "Abnorm - s. Art der Krankheit", kIndexTextHit, kSameText},
      {"Suizid", "X", "Suizid - kodiere Art der Verletzung", kIndexTextHit, kSameText},
      // Every word whole, the text's words first.
      {"Diabetes mellitus", "E11.-", kTyp2, kTitleHit, kWholeWordsFirst},
      {"\xFC" "belkeit", "R11", "\xDC" "belkeit und Erbrechen", kTitleHit, kWholeWordsFirst},
      {"Distale Radiusfraktur", "S52.6", "Distale Radiusfraktur mit Ulnafraktur", kIndexTextHit,
       kWholeWordsFirst},
      {"2,5", "X", "2,5 kg", kTitleHit, kWholeWordsFirst},
      // Every word whole.
      {"Herzinfarkt", "Z03.4", "Beobachtung bei Verdacht auf Herzinfarkt", kTitleHit,
       kWholeWords},
      {"Erbrechen \xDC" "belkeit", "R11", "\xDC" "belkeit und Erbrechen", kTitleHit, kWholeWords},
      {"Diabetes Typ 2", "E11.-", kTyp2, kTitleHit, kWholeWords},
      {"Typ 2 Diabetes", "E11.-", kTyp2, kTitleHit, kWholeWords},
      {"2", "E11.-", kTyp2, kTitleHit, kWholeWords},
      {"Radiusfraktur", "S52.50", "Distale Radiusfraktur", kIndexTextHit, kWholeWords},
      {"Fuss", "S90.-", "Verletzung am Fu\xDF", kTitleHit, kWholeWords},
      {"Typ-2", "E11.-", "Diabetes mellitus, Typ-2-Diabetes", kTitleHit, kWholeWords},
      // Some word a part of a word.
      {"Kopfschmerz", "G44.2", "Spannungskopfschmerz", kTitleHit, kWordParts},
      {"Kopfschmerz", "G44.4", "Kopfschmerzen durch Arzneimitteleinwirkung", kIndexTextHit,
       kWordParts},
      {"Radiusfraktur distal", "S52.50", "Distale Radiusfraktur", kIndexTextHit, kWordParts},
      {"Herzinfarkt Myokard", "I21.9", kHerzinfarkt, kIndexTextHit, kWordParts},
      // A word found only in the cross-reference tail, which is no part of the text.
      {"Myokardinfarkt", "I21.9", kHerzinfarkt, kIndexTextHit, kWordParts},
  };
  for (const ClosenessCase& c : cases) {
    WordMatcher matcher(c.text);
    ASSERT_TRUE(matcher.Matches(c.code, c.found_through)) << c.text << " / " << c.found_through;
    EXPECT_EQ(c.closeness, HitCloseness(c.text).Of(c.code, c.found_through, c.source))
        << "\"" << c.text << "\" on " << c.code << " " << c.found_through;
  }
}

// The empty text finds every code, all alike: the code order alone places them.
TEST(HitClosenessTest, TheEmptyTextPutsEveryHitInOneClass) {
  const HitCloseness none("");
  const HitCloseness blanks(" \t ");
  for (const char* title : {"Cholera", "", kTyp2, "A00.-"}) {
    EXPECT_EQ(kWholeWordsFirst, none.Of("A00.-", title, kTitleHit)) << title;
    EXPECT_EQ(kWholeWordsFirst, blanks.Of("E11.-", title, kIndexTextHit)) << title;
  }
}

// The classes as the header defines them, the text split into its word
// runs whole first.
std::vector<std::string> ReferenceRuns(const std::string& text) {
  std::vector<std::string> runs;
  for (size_t i = 0; i < text.size();) {
    if (!WordRunAt(text, i)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && WordRunAt(text, end)) ++end;
    runs.push_back(SearchForm(text.substr(i, end - i)));
    i = end;
  }
  return runs;
}

bool RunsFrom(const std::vector<std::string>& runs, size_t at,
              const std::vector<std::string>& forms) {
  if (at + forms.size() > runs.size()) return false;
  for (size_t i = 0; i < forms.size(); ++i) {
    if (runs[at + i] != forms[i]) return false;
  }
  return true;
}

Closeness ReferenceCloseness(const std::string& words_text, const std::string& text) {
  const std::vector<std::string> runs = ReferenceRuns(text);
  std::vector<std::string> all;
  bool whole = true;
  for (const std::string_view word : SearchWords(words_text)) {
    const std::vector<std::string> forms = ReferenceRuns(std::string(word));
    all.insert(all.end(), forms.begin(), forms.end());
    bool found = forms.empty();
    for (size_t at = 0; at < runs.size() && !found; ++at) found = RunsFrom(runs, at, forms);
    whole = whole && found;
  }
  if (!all.empty() && runs == all) return kSameText;
  if (!whole) return kWordParts;
  return RunsFrom(runs, 0, all) ? kWholeWordsFirst : kWholeWords;
}

// Random hits of few words and letters, against the classes as defined:
// the walk over a text's runs that stops once they are known gives the
// same class as the whole text split first.
TEST(HitClosenessTest, AgreesWithTheDefinitionOnRandomTexts) {
  const std::string letters = "aeus\xE4\xDF" "AU";
  const std::string title_letters = "aeus\xE4\xDF" "AU  ,.-2";
  std::mt19937 random(7);
  auto make = [&](const std::string& from, size_t most) {
    std::string t(random() % (most + 1), ' ');
    for (char& c : t) c = from[random() % from.size()];
    return t;
  };
  int hits = 0;
  for (int n = 0; n < 20000; ++n) {
    const std::string words = make(letters + "  ", 6);
    const std::string title = make(title_letters, 14);
    if (!WordMatcher(words).Matches("Z99", title)) continue;
    ++hits;
    ASSERT_EQ(ReferenceCloseness(words, title), HitCloseness(words).Of("Z99", title, kTitleHit))
        << "\"" << words << "\" in \"" << title << "\"";
  }
  EXPECT_GT(hits, 1000);
}

TEST(WithoutCrossReferenceTest, TheTailFromTheDashOn) {
  const struct {
    const char* text;
    const char* without;
  } cases[] = {
      {kHerzinfarkt, "Herzinfarkt"},
      {"Abusus - s.a. Missbrauch", "Abusus"},
      {"Achsel - s. Achselh\xF6hle", "Achsel"},
      {"Aitken-Fraktur - kodiere kindliche Epiphysenfraktur", "Aitken-Fraktur"},
      {"HPV als Erreger - s.a. Papillomavirus, human", "HPV als Erreger"},
      {"Kopf  - s.", "Kopf"},
      {"Herzinfarkt", "Herzinfarkt"},
      {"Morbus Crohn - s. Enteritis regionalis", "Morbus Crohn"},
      {"Fraktur - geschlossen", "Fraktur - geschlossen"},  // no cross-reference
      {"Infekt - sekund\xE4r", "Infekt - sekund\xE4r"},
      {"Aitken-Fraktur-s.a. X", "Aitken-Fraktur-s.a. X"},
      {" - s.a. Sonstiges", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.without, WithoutCrossReference(c.text)) << c.text;
}

}  // namespace
