/*
 * Holds a small classification and its alphabetical index as text, and turns them into databases
 * on disk. WriteSampleDatabases parses and completes the classification, writes it, then resolves
 * the index against the codes just parsed and writes the index database into the same folder. Each
 * step needs the result of the one before, so a failure goes to Fail with the error text.
 * SampleDatabasesFolder runs this once per process and hands out the folder.
 */
#include "fuzz/sample_classification.h"

#include "fuzz/fuzz_support.h"
#include "records/icd10indexrun.h"
#include "tools/alphabeticalindex.h"
#include "tools/classificationcompletion.h"
#include "tools/classificationparser.h"
#include "tools/classificationwriter.h"

namespace fuzz {

const char kSampleChapters[] =
    "01;Erdachte Krankheiten des Darmes und der Haut\r\n"
    "02;Erdachte Neubildungen\r\n"
    "22;Schl\xFCsselnummern f\xFCr besondere Zwecke\r\n";

// The texts refer to each other: the third field here is a chapter number from kSampleChapters,
// and each code line repeats the chapter and the first code of its group (A00.0 has 01 and A00).
// Change them together.
const char kSampleGroups[] =
    "A00;A09;01;Erdachte Darmleiden\r\n"
    "B00;B09;01;Erdachte Hautleiden\r\n"
    "C00;C14;02;Erdachte Neubildungen am Mund\r\n"
    "U00;U49;22;Vorl\xE4ufige Zuordnungen\r\n";

// Two literals are split after \xDC and \xFC because a hex escape takes in every hex digit that
// follows: the "be" of "belkeit" would become part of the escape.
const char kSampleCodes[] =
    "3;N;X;01;A00;A00.-;A00;A00;Darmfieber;;;;;;;;;;;;;;;;;;;;;\r\n"
    "4;T;X;01;A00;A00.0;A00.0;A000;Darmfieber, leichte Form;;;;;;;;;;;;;;;;;;;;;\r\n"
    "4;N;X;01;A00;A00.1;A00.1;A001;Darmfieber, schwere Form;;;;;;;;;;;;;;;;;;;;;\r\n"
    "5;T;X;01;A00;A00.10;A00.10;A0010;\xDC" "belkeit bei schwerem Darmfieber;;;;;;;;;;;;;;;;;;;;;\r\n"
    "3;T;X;01;A00;A01;A01;A01;Erdachtes Darmleiden mit einem sehr langen Titel, der weit "
    "\xFC" "ber die Breite einer Zeile hinausgeht und trotzdem vollst\xE4ndig bleibt;;;;;;;;;;;;;;;;;;;;;\r\n"
    "3;N;X;01;B00;B00.-;B00;B00;Erdachter Hautbefall;;;;;;;;;;;;;;;;;;;;;\r\n"
    "4;T;S;01;B00;B00.0*;B00.0;B000;Hautbefall am Auge;;;;;;;;;;;;;;;;;;;;;\r\n"
    "4;T;X;01;B00;B00.1!;B00.1;B001;Hautbefall, Zusatzkode;;;;;;;;;;;;;;;;;;;;;\r\n"
    "3;T;X;02;C00;C00;C00;C00;Erdachte Neubildung der Lippe;;;;;;;;;;;;;;;;;;;;;\r\n"
    "3;N;X;22;U00;U00.-;U00;U00;Vorl\xE4ufig zugeordnete Krankheit;;;;;;;;;;;;;;;;;;;;;\r\n"
    "4;T;X;22;U00;U00.0;U00.0;U000;Vorl\xE4ufig zugeordnet, erste Form;;;;;;;;;;;;;;;;;;;;;\r\n";

// Unlike the three texts above, this one is UTF-8: \xC3\x9C is one letter, \xE2\x80\xA0 the
// dagger. The first line has no code at all, and Z99.9 in the last is not among the codes of
// kSampleCodes.
const char kSampleIndex[] =
    "0|1|1|||||Darmleiden - s. Darmfieber\r\n"
    "1|2|1|A00.0||||Leichtes Darmfieber\r\n"
    "1|3|1|A00.10||||\xC3\x9C" "belkeit bei Darmfieber\r\n"
    "2|4|1|A01\xE2\x80\xA0|B00.0*|||Darmleiden mit Hautbefall am Auge\r\n"
    "5|5|1|||B00.1!||Hautbefall als Zusatz\r\n"
    "6|6|0|C00|||U00.0|Erdachte Neubildung, vorl\xC3\xA4ufig\r\n"
    "1|7|1|Z99.9||||Erfundener Kode\r\n";

void WriteSampleDatabases(const std::string& dir) {
  ClassificationSource source;
  source.chapters = {"kapitel.txt", kSampleChapters};
  source.groups = {"gruppen.txt", kSampleGroups};
  source.codes = {"kodes.txt", kSampleCodes};
  Classification c;
  std::vector<std::string> warnings;
  std::string error;
  // Completion runs only on a classification that parsed; either step leaves its message in error.
  if (!(ReadClassificationText(source, "", &c, &warnings, &error) &&
        CompleteClassification(&c, &warnings, &error))) {
    Fail(("sample does not parse: " + error).c_str());
  }
  if (!WriteClassificationDatabases(c, dir, WriteProgress(), &error)) {
    Fail(("cannot write the sample databases: " + error).c_str());
  }
  AlphabeticalIndex index;
  if (!ReadAlphabeticalIndex({"alpha.txt", kSampleIndex}, "", &index, &warnings, &error)) {
    Fail(("sample index does not parse: " + error).c_str());
  }
  // Both lists follow the order of c.codes: names alone serve to resolve the index, codes with
  // titles go into the index database.
  std::vector<EditionCode> codes;
  std::vector<std::string> names;
  for (const ClassificationCode& code : c.codes) {
    codes.push_back({code.code, code.title});
    names.push_back(code.code);
  }
  // Takes the index by pointer, so it has to come before IndexDatabaseCodes reads it.
  ResolveIndexCodes(names, &index, &warnings);
  if (!WriteIndexDatabase(IndexDatabaseCodes(codes, index), c.edition, dir, &error)) {
    Fail(("cannot write the sample index: " + error).c_str());
  }
}

const std::string& SampleDatabasesFolder() {
  // A static local is initialised once, at the first call, even if threads race for it; later
  // calls return the same string without touching the disk.
  static const std::string sample = [] {
    std::string dir = EmptyScratchFolder("sample");
    WriteSampleDatabases(dir);
    return dir;
  }();
  return sample;
}

}  // namespace fuzz
