#include "core/rankedhits.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/wordmatcher.h"

namespace {

std::vector<std::string> Codes(const std::vector<const RankedHit*>& hits) {
  std::vector<std::string> codes;
  for (const RankedHit* hit : hits) codes.push_back(hit->code);
  return codes;
}

TEST(RankedHitsTest, EachCodeOnceAtItsBestPlace) {
  RankedHits hits;
  hits.Offer("Z03.4", kWholeWords, kIndexTextHit, "Abkl\xE4rung bei Verdacht auf Herzinfarkt");
  hits.Offer("I25.29", kWordParts, kTitleHit, "Sonstige Formen");
  hits.Offer("I21.9", kWholeWords, kIndexTextHit, "Akuter Herzinfarkt");
  hits.Offer("I21.9", kSameText, kIndexTextHit, "Herzinfarkt - s.a. Myokardinfarkt");
  hits.Offer("I21.9", kWholeWords, kIndexTextHit, "Zustand nach Herzinfarkt");
  hits.Offer("Z03.4", kWholeWords, kTitleHit, "Beobachtung bei Verdacht auf Herzinfarkt");
  hits.Offer("I20.0", kWholeWords, kIndexTextHit, "Drohender Herzinfarkt");
  hits.Offer("A00.0", kWholeWords, kIndexTextHit, "Erstes");
  hits.Offer("A00.0", kWholeWords, kIndexTextHit, "Zweites");
  hits.Offer("I25.29", kWordParts, kIndexTextHit, "Herzinfarktschwiele");
  ASSERT_EQ(5u, hits.size());
  const std::vector<const RankedHit*> ordered = hits.InOrder();
  EXPECT_EQ((std::vector<std::string>{"I21.9", "Z03.4", "A00.0", "I20.0", "I25.29"}),
            Codes(ordered));
  EXPECT_EQ("Herzinfarkt - s.a. Myokardinfarkt", ordered[0]->text);
  EXPECT_EQ(kSameText, ordered[0]->closeness);
  EXPECT_EQ(kTitleHit, ordered[1]->source);  // the title before an index text at its closeness
  EXPECT_EQ("Beobachtung bei Verdacht auf Herzinfarkt", ordered[1]->text);
  EXPECT_EQ("Erstes", ordered[2]->text);  // of two alike, the first offered
  EXPECT_EQ(kTitleHit, ordered[4]->source);
  EXPECT_EQ("Sonstige Formen", ordered[4]->text);
}

TEST(RankedHitsTest, CodeOrderIsTheByteOrderOfTheCodes) {
  RankedHits hits;
  for (const char* code : {"Z99", "A00.1", "A00.-", "A00.0", "B95.41!", "B95.4-!", "A00"}) {
    hits.Offer(code, kWholeWords, kTitleHit, "x");
  }
  EXPECT_EQ((std::vector<std::string>{"A00", "A00.-", "A00.0", "A00.1", "B95.4-!", "B95.41!",
                                      "Z99"}),
            Codes(hits.InOrder()));
}

// A search done by hand over a few codes and index entries, as the search
// through the index will do it: each hit's closeness, then the ranked list.
TEST(RankedHitsTest, TheClosestHitsOfASearchComeFirst) {
  const struct {
    const char* code;
    const char* text;
    HitSource source;
  } records[] = {
      {"F45.40", "Anhaltende somatoforme Schmerzst\xF6rung", kTitleHit},
      {"G44.2", "Spannungskopfschmerz", kTitleHit},
      {"G44.4", "Arzneimittelinduzierter Kopfschmerz, anderenorts nicht klassifiziert",
       kTitleHit},
      {"G44.8", "Sonstige n\xE4her bezeichnete Kopfschmerzsyndrome", kTitleHit},
      {"R51", "Kopfschmerz", kTitleHit},
      {"F45.40", "Kopfschmerzen nichtorganischen Ursprungs", kIndexTextHit},
      {"G44.4", "Kopfschmerzen durch Arzneimitteleinwirkung", kIndexTextHit},
      {"R51", "Kopfschmerz - s.a. Zephalgie", kIndexTextHit},
      {"G44.2", "Kopfschmerz vom Spannungstyp", kIndexTextHit},
      {"G43.0", "Migr\xE4ne ohne Aura", kTitleHit},
  };
  WordMatcher matcher("kopfschmerz");
  HitCloseness closeness("kopfschmerz");
  RankedHits hits;
  for (const auto& r : records) {
    if (!matcher.Matches(r.code, r.text)) continue;
    hits.Offer(r.code, closeness.Of(r.code, r.text, r.source), r.source, r.text);
  }
  const std::vector<const RankedHit*> ordered = hits.InOrder();
  // R51 the text itself; G44.2 through an index text that begins with it; G44.4 holding it;
  // two parts of words, the title first.
  EXPECT_EQ((std::vector<std::string>{"R51", "G44.2", "G44.4", "G44.8", "F45.40"}),
            Codes(ordered));
  EXPECT_EQ(kTitleHit, ordered[0]->source);  // title and index text alike: the title
  EXPECT_EQ("Kopfschmerz vom Spannungstyp", ordered[1]->text);
  EXPECT_EQ(kWholeWords, ordered[2]->closeness);
  EXPECT_EQ(kIndexTextHit, ordered[4]->source);
}

}  // namespace
