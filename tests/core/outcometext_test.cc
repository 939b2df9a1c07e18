/*
 * Pins down the German message DamageText makes from a DatabaseOutcome. One test builds damage
 * from a cause and a file and compares the whole text; the other passes outcomes that are no
 * damage and expects an empty text. The expected strings are ISO-8859-1, one byte per umlaut.
 */
#include "core/outcometext.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Each cause is said in German with its file; every damage ends with what mends it.
TEST(OutcomeTextTest, DamageIsSaidByItsCauseAndFile) {
  const std::string again = "\nEin erneuter Import der Ausgabe stellt die Daten wieder her.";
  // kUnreadable stands here twice because the wording follows the path too: "/d/data4.dat" is a
  // Datei, "/d/" an Ordner.
  const struct {
    DatabaseOutcome::Cause cause;
    const char* file;
    // Literals are split after an escape where the next letter is a hex digit: in "\xE4digt" the d
    // would join the escape.
    const char* text;
  } cases[] = {
      {DatabaseOutcome::kDamagedFile, "/d/data3.ndx",
       "Die Datei /d/data3.ndx\nist besch\xE4" "digt."},
      {DatabaseOutcome::kUnreadable, "/d/data4.dat",
       "Die Datei /d/data4.dat\nkann nicht ge\xF6" "ffnet oder gelesen werden."},
      {DatabaseOutcome::kUnreadable, "/d/", "Der Ordner /d/\nkann nicht gelesen werden."},
      {DatabaseOutcome::kForeign, "/d/data2.dat",
       "Die Datei /d/data2.dat\nist keine Datenbank von Ordovis, sondern die Datei eines anderen "
       "Programms."},
      {DatabaseOutcome::kMissing, "/d/data4.dat",
       "Die Datei /d/data4.dat\nfehlt; der Import der Ausgabe hat sie angelegt."},
      {DatabaseOutcome::kNotAsImported, "/d/data3.ndx",
       "Die Datei /d/data3.ndx\nwurde nach dem Import ver\xE4ndert oder stammt aus einem anderen "
       "Import."},
      {DatabaseOutcome::kNotRebuilt, "/d/data3.ndx",
       "Der Index /d/data3.ndx\nfehlt oder ist besch\xE4" "digt und konnte nicht neu aufgebaut "
       "werden."},
      {DatabaseOutcome::kRebuiltByOthers, "/d/data3.ndx",
       "Der Index /d/data3.ndx\nfehlt oder ist besch\xE4" "digt. Ordovis baut ihn neu auf, wenn es "
       "von einem Benutzer gestartet wird,\nder den Ordner /d/ und seine Dateien schreiben darf."},
  };
  for (const auto& c : cases) {
    const DatabaseOutcome damage = DatabaseOutcome::Damaged(c.file, "english", c.cause);
    EXPECT_EQ(c.text + again, DamageText(damage)) << c.text;
  }
}

TEST(OutcomeTextTest, OnlyDamageIsSaid) {
  DatabaseOutcome replaced;
  // File and message are filled to show that the kind of outcome decides, not whether there is
  // something to say.
  replaced.what = DatabaseOutcome::kReplaced;
  replaced.file = "/d/";
  DatabaseOutcome incomplete;
  incomplete.what = DatabaseOutcome::kIncomplete;
  incomplete.message = "No Index for Kapitel: 0";
  for (const DatabaseOutcome& o : {DatabaseOutcome::Done(), DatabaseOutcome::Nothing(), replaced,
                                   incomplete}) {
    EXPECT_EQ("", DamageText(o)) << o.what;
  }
}

}  // namespace
