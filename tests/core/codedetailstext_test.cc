/*
 * Checks the German wording of a code's details in three forms: the age range alone, the status
 * line that joins its phrases with commas, and the list of labels and values. Each test starts
 * from a default CodeDetails, sets the fields it needs and compares whole texts, so a changed
 * word, order or separator fails. Umlauts and section signs are expected as single ISO-8859-1
 * bytes, not as UTF-8.
 */
#include "core/codedetailstext.h"

#include <string>

#include <gtest/gtest.h>

namespace {

AgeLimit Limit(int value, char unit) {
  AgeLimit a;
  a.value = value;
  a.unit = unit;
  return a;
}

// Zero days below and 124 years above count as open ends: 0 d to 124 y gives no text, 15 y to 124
// y reads "ab 15 Jahren". An upper limit of 0 d does count and reads "unter 1 Tag". A unit shared
// by both ends is named once, as in "1-3 Wochen".
TEST(CodeDetailsTextTest, AgeRanges) {
  struct Case {
    AgeLimit low, high;
    const char* text;
  } cases[] = {
      {Limit(12, 'y'), Limit(55, 'y'), "Alter 12-55 Jahre"},
      {Limit(15, 'y'), Limit(124, 'y'), "Alter ab 15 Jahren"},
      {Limit(1, 'y'), AgeLimit(), "Alter ab 1 Jahr"},
      {Limit(0, 'd'), Limit(1, 'y'), "Alter bis 1 Jahr"},
      {Limit(0, 'd'), Limit(19, 'y'), "Alter bis 19 Jahre"},
      {Limit(0, 'd'), Limit(11, 'm'), "Alter bis 11 Monate"},
      {Limit(0, 'd'), Limit(0, 'd'), "Alter unter 1 Tag"},
      {Limit(28, 'd'), Limit(17, 'y'), "Alter 28 Tage bis 17 Jahre"},
      {Limit(1, 'w'), Limit(3, 'w'), "Alter 1-3 Wochen"},
      {Limit(0, 'd'), Limit(124, 'y'), ""},
      {AgeLimit(), AgeLimit(), ""},
  };
  for (const Case& c : cases) {
    CodeDetails d;
    d.lowest_age = c.low;
    d.highest_age = c.high;
    EXPECT_EQ(c.text, AgeRangeText(d));
  }
}

TEST(CodeDetailsTextTest, StatusLinePhrasesInOrder) {
  CodeDetails d;
  d.terminal = 'T';
  d.usage_295 = d.usage_301 = 'P';
  d.has_content = 'J';
  EXPECT_EQ("zur Verschl\xFCsselung zugelassen", DetailsStatusText(d));
  d.usage_295 = 'O';
  d.usage_301 = 'O';
  EXPECT_EQ("nur als Sternschl\xFCsselnummer", DetailsStatusText(d));
  // The sex and age errors come from their own fields, 'M' as Muss-Fehler and 'K' as Kann-Fehler;
  // the one after "ohne Inhalt" comes with has_content 'N'.
  d.usage_295 = 'V';
  d.usage_301 = 'Z';
  d.terminal = 'N';
  d.sex = 'W';
  d.sex_error = 'M';
  d.lowest_age = Limit(12, 'y');
  d.highest_age = Limit(55, 'y');
  d.age_error = 'K';
  d.rare = 'J';
  d.has_content = 'N';
  d.notifiable = 'J';
  d.laboratory_exclusion = 'J';
  EXPECT_EQ("nach \xA7 295 nicht zugelassen, nach \xA7 301 nur als "
            "Ausrufezeichenschl\xFCsselnummer, kein kodierbarer Endpunkt, nur weiblich "
            "(Muss-Fehler), Alter 12-55 Jahre (Kann-Fehler), in Mitteleuropa sehr selten, ohne "
            "Inhalt (Kann-Fehler), meldepflichtig nach IfSG, Laborausschlussziffer nach IfSG",
            DetailsStatusText(d));
}

// The use under both sections: once where they agree, each in short where
// they differ.
TEST(CodeDetailsTextTest, StatusLineUseUnderEachSection) {
  struct Case {
    // A use of 0 is one not given and drops out: 0 with 'V' still names section 301, 'O' with 0
    // names no section.
    char terminal, usage_295, usage_301;
    const char* text;
  } const cases[] = {
      {'N', 'P', 'V',
       "nach \xA7 295 zugelassen, nach \xA7 301 nicht zugelassen, kein kodierbarer Endpunkt"},
      {'N', 'O', 'V',
       "nach \xA7 295 nur als Sternschl\xFCsselnummer, nach \xA7 301 nicht zugelassen, kein "
       "kodierbarer Endpunkt"},
      {'N', 'V', 'V', "nicht zur Verschl\xFCsselung zugelassen, kein kodierbarer Endpunkt"},
      {'T', 'Z', 'Z', "nur als Ausrufezeichenschl\xFCsselnummer"},
      {'T', 'P', 'P', "zur Verschl\xFCsselung zugelassen"},
      {'T', 0, 'V', "nach \xA7 301 nicht zugelassen"},
      {'T', 'O', 0, "nur als Sternschl\xFCsselnummer"},
  };
  for (const Case& c : cases) {
    CodeDetails d;
    d.terminal = c.terminal;
    d.usage_295 = c.usage_295;
    d.usage_301 = c.usage_301;
    EXPECT_EQ(c.text, DetailsStatusText(d));
  }
}

// Unlike the status line, a detail not given keeps its line: the unset upper limit reads "keine",
// the unset laboratory field "nicht angegeben".
TEST(CodeDetailsTextTest, InfoLinesLabelEveryDetail) {
  CodeDetails d;
  d.terminal = 'T';
  d.usage_295 = 'P';
  d.usage_301 = 'O';
  d.sex = 'M';
  d.sex_error = 'K';
  d.lowest_age = Limit(30, 'y');
  d.age_error = 'M';
  d.rare = 'N';
  d.has_content = 'J';
  d.notifiable = 'J';
  // laboratory_exclusion: the edition has no such field
  std::string text;
  for (const auto& l : DetailsInfoLines(d)) text += l.first + ": " + l.second + "\n";
  EXPECT_EQ("Kodierbarer Endpunkt: ja\n"
            "Verwendung nach \xA7 295: zur Prim\xE4rverschl\xFCsselung zugelassen\n"
            "Verwendung nach \xA7 301: nur als Sternschl\xFCsselnummer\n"
            "Geschlecht: nur m\xE4nnlich\n"
            "Fehlerart Geschlecht: Kann-Fehler\n"
            "Untere Altersgrenze: 30 Jahre\n"
            "Obere Altersgrenze: keine\n"
            "Fehlerart Alter: Muss-Fehler\n"
            "In Mitteleuropa sehr selten: nein\n"
            "Mit Inhalt belegt: ja\n"
            "IfSG-Meldung: ja\n"
            "IfSG-Labor: nicht angegeben\n",
            text);
}

}  // namespace
