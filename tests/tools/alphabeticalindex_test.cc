/*
 * Checks how an alphabetical index is read from bytes and how its codes are then looked up in an
 * edition. Many cases take one of three small constant indexes, change one spot through Edited,
 * run ReadIndex and compare entries, warnings or the whole error text. CodesOf turns an entry's
 * codes into one string, so that role, order and spelling are compared together. The constants are
 * shared by the tests: line numbers in the expected messages and the pieces of text Edited
 * searches for depend on their exact lines. The last test compares totals and sample entries of a
 * published index.
 */
#include "tools/alphabeticalindex.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/shareddata.h"
#include "tests/support/filebytes.h"

namespace {

// Small indexes of our own, one in each layout. The 2009-2010 layout, in
// ISO-8859-1:
const char kSemicolons[] =
    "0;700001;1;;;;Ohrger\xE4usch - s.a. Tinnitus | Ohrensausen;\n"
    "1;700002;1;H93.1;;;Tinnitus beidseits;\n"
    "2;700003;0;A01.0+;G01*;;Meningitis bei Typhus abdominalis;\n"
    "4;700005;1;A41.9+;J17.0*;R65.1!;Lungenentz\xFCndung bei Sepsis;\n";
// 7 fields separated by '|', UTF-8, LF:
const char kSevenBars[] =
    "0|800001|1||||Ohrger\xC3\xA4usch - s.a. Tinnitus\n"
    "1|800002|1|H93.1|||Tinnitus beidseits\n"
    "2|800003|0|A01.0+|G01*||Meningitis bei Typhus abdominalis\n"
    "4|800005|1|A41.9\xE2\x80\xA0|J17.0*|R65.1!|Lungenentz\xC3\xBCndung bei Sepsis\n";
// 8 fields, the second primary code before the text; UTF-8 with CRLF, the
// dagger as the index writes it there. Every kind of coding.
const char kEightBars[] =
    "0|900001|1|||||Ohrger\xC3\xA4usch - s.a. Tinnitus\r\n"
    "1|900002|1|H93.1||||Tinnitus beidseits\r\n"
    "2|900003|0|A01.0\xE2\x80\xA0|G01*|||Meningitis bei Typhus abdominalis\r\n"
    "\r\n"
    "3|900004|1|A09.9||E86||Brechdurchfall mit Austrocknung\r\n"
    "4|900005|1|A41.9\xE2\x80\xA0|J17.0*|R65.1!||Lungenentz\xC3\xBCndung bei Sepsis\r\n"
    "5|900006|1|||B96.5!||Pseudomonas als Erreger\r\n"
    "6|900007|1|S52.50|||S62.0|Fraktur von Speiche und Kahnbein\r\n";

// The outputs of one read, held by value so that a test can keep several side by side, as the
// comparison of line ends and encodings does with five.
struct Read {
  bool ok = false;
  AlphabeticalIndex index;
  std::vector<std::string> warnings;
  std::string error;
};

// The bytes are read under the name "index.txt", which is why the expected messages begin with it.
// A call that names no encoding leaves it to be recognised from the bytes.
Read ReadIndex(const std::string& bytes, const std::string& encoding = "") {
  Read r;
  r.ok = ReadAlphabeticalIndex({"index.txt", bytes}, encoding, &r.index, &r.warnings, &r.error);
  return r;
}

// The bytes with the first `find` replaced by `replace`.
std::string Edited(std::string bytes, const std::string& find, const std::string& replace) {
  const size_t at = bytes.find(find);
  // When the text to replace is not there, the test fails but goes on with the unchanged bytes. A
  // change to one of the constants therefore shows up here, with the searched text, before the
  // comparison that it upsets.
  EXPECT_NE(std::string::npos, at) << find;
  if (at != std::string::npos) bytes.replace(at, find.size(), replace);
  return bytes;
}

// An entry's codes as "role:code" pairs: P primary, D dagger, S star, A additional,
// 2 second primary.
std::string CodesOf(const IndexEntry& entry) {
  // The role's numeric value picks the letter, so the order of this string must follow the order
  // of the role values, from 0 for P to 4 for 2. A new role needs its letter here at the same
  // place.
  const char roles[] = "PDSA2";
  std::string s;
  for (const IndexCode& c : entry.codes) {
    // The blank goes before each pair but the first: an entry with a dagger and a star code gives
    // "D:A01.0+ S:G01*", one without codes the empty string.
    s += (s.empty() ? "" : " ") + std::string(1, roles[c.role]) + ":" + c.code;
  }
  return s;
}

// The three constants say nearly the same in different layouts and encodings, so one set of
// expectations serves them. Texts come out in ISO-8859-1 whatever the file had (0xC3 0xA4 becomes
// 0xE4), and the UTF-8 dagger sign of a code becomes '+'.
TEST(AlphabeticalIndexTest, EveryLayoutIsRecognisedFromTheBytes) {
  const struct {
    const char* bytes;
    char separator;
    size_t fields;
    size_t entries;
    const char* first_text;
  } cases[] = {
      // A '|' in a text of the first line does not make it the other layout.
      {kSemicolons, ';', 7, 4, "Ohrger\xE4usch - s.a. Tinnitus | Ohrensausen"},
      {kSevenBars, '|', 7, 4, "Ohrger\xE4usch - s.a. Tinnitus"},
      {kEightBars, '|', 8, 7, "Ohrger\xE4usch - s.a. Tinnitus"},
  };
  for (const auto& c : cases) {
    const Read r = ReadIndex(c.bytes);
    ASSERT_TRUE(r.ok) << r.error;
    // The text after << is evaluated when the check fails and not otherwise, so warnings[0] is not
    // read from an empty vector.
    EXPECT_TRUE(r.warnings.empty()) << r.warnings[0];
    ASSERT_NE(nullptr, r.index.layout);
    EXPECT_EQ(c.separator, r.index.layout->separator) << c.bytes;
    EXPECT_EQ(c.fields, r.index.layout->fields) << c.bytes;
    ASSERT_EQ(c.entries, r.index.entries.size()) << c.bytes;
    const IndexEntry& first = r.index.entries[0];
    EXPECT_EQ(0, first.kind);
    EXPECT_EQ("", CodesOf(first));
    EXPECT_EQ(c.first_text, first.text);
    EXPECT_TRUE(first.printed);
    const IndexEntry& dagger = r.index.entries[2];
    EXPECT_EQ("D:A01.0+ S:G01*", CodesOf(dagger));
    EXPECT_FALSE(dagger.printed);
    EXPECT_EQ(3, dagger.line);
    EXPECT_EQ("Meningitis bei Typhus abdominalis", dagger.text);
    // In the index with 8 fields an entry of kind 3 stands before the sepsis entry, which moves it
    // from index 3 to index 4.
    const IndexEntry& sepsis = r.index.entries[c.entries == 4 ? 3 : 4];
    EXPECT_EQ("D:A41.9+ S:J17.0* A:R65.1!", CodesOf(sepsis));
    EXPECT_EQ("Lungenentz\xFCndung bei Sepsis", sepsis.text);
  }
}

TEST(AlphabeticalIndexTest, EachKindOfCodingWithItsCodes) {
  const Read r = ReadIndex(kEightBars);
  ASSERT_TRUE(r.ok) << r.error;
  const struct {
    int kind;
    long number;
    int line;
    const char* codes;
  } expected[] = {
      {0, 900001, 1, ""},
      {1, 900002, 2, "P:H93.1"},
      {2, 900003, 3, "D:A01.0+ S:G01*"},
      {3, 900004, 5, "P:A09.9 A:E86"},  // after a blank line
      {4, 900005, 6, "D:A41.9+ S:J17.0* A:R65.1!"},
      {5, 900006, 7, "A:B96.5!"},
      {6, 900007, 8, "P:S52.50 2:S62.0"},
  };
  // The loop indexes both lists with the same i, so a different number of entries has to end the
  // test here.
  ASSERT_EQ(std::size(expected), r.index.entries.size());
  for (size_t i = 0; i < std::size(expected); ++i) {
    const IndexEntry& e = r.index.entries[i];
    EXPECT_EQ(expected[i].kind, e.kind) << i;
    EXPECT_EQ(expected[i].number, e.number) << i;
    EXPECT_EQ(expected[i].line, e.line) << i;
    EXPECT_EQ(expected[i].codes, CodesOf(e)) << i;
  }
  EXPECT_EQ("Fraktur von Speiche und Kahnbein", r.index.entries[6].text);
}

TEST(AlphabeticalIndexTest, LineEndsByteOrderMarkAndANamedEncodingReadAlike) {
  const Read plain = ReadIndex(kEightBars);
  std::string lf = kEightBars;
  // The search starts again from the front after each erase and ends when no '\r' is left, which
  // turns the CRLF constant into one with plain LF.
  for (size_t at; (at = lf.find('\r')) != std::string::npos;) lf.erase(at, 1);
  const Read unix_ends = ReadIndex(lf);
  const Read bom = ReadIndex("\xEF\xBB\xBF" + std::string(kEightBars));
  const Read named = ReadIndex(kSemicolons, "ISO-8859-1");
  const Read recognised = ReadIndex(kSemicolons);
  for (const Read* r : {&plain, &unix_ends, &bom, &named, &recognised}) {
    ASSERT_TRUE(r->ok) << r->error;
  }
  ASSERT_EQ(plain.index.entries.size(), unix_ends.index.entries.size());
  ASSERT_EQ(plain.index.entries.size(), bom.index.entries.size());
  for (size_t i = 0; i < plain.index.entries.size(); ++i) {
    EXPECT_EQ(plain.index.entries[i].text, unix_ends.index.entries[i].text);
    EXPECT_EQ(plain.index.entries[i].text, bom.index.entries[i].text);
    EXPECT_EQ(CodesOf(plain.index.entries[i]), CodesOf(bom.index.entries[i]));
  }
  // Entry 3 is compared because its text has an umlaut, the byte 0xFC, which a wrongly recognised
  // encoding would change; a text in plain ASCII would look the same either way.
  EXPECT_EQ(named.index.entries[3].text, recognised.index.entries[3].text);
}

TEST(AlphabeticalIndexTest, ErrorsNameFileLineAndField) {
  // The common end of the messages about a wrong number of fields. The closing ';' is not counted
  // as a field: "1;700002;1;H93.1;;;Tinnitus beidseits;" has 7, and one ';' less after the code
  // leaves 6.
  const std::string layout =
      ", but the file's layout (line 1) has 7 fields separated by ';' and a closing ';'";
  const struct {
    std::string bytes;
    std::string error;
  } cases[] = {
      {Edited(kSemicolons, "H93.1;;;", "H93.1;;"), "index.txt:2: the line has 6 fields" + layout},
      {Edited(kSemicolons, "beidseits;", "beidseits"),
       "index.txt:2: the line has 7 fields and no closing ';'" + layout},
      {Edited(kSemicolons, "beidseits;", "beidseits;;"),
       "index.txt:2: the line has 8 fields" + layout},
      {Edited(kSemicolons, "1;700002", "7;700002"),
       "index.txt:2: field 1 (kind): unknown kind of coding \"7\" (0 to 6 expected)"},
      {Edited(kSemicolons, "1;700002", " ;700002"),
       "index.txt:2: field 1 (kind): unknown kind of coding \"\" (0 to 6 expected)"},
      {Edited(kSemicolons, "1;700002", "11;700002"),
       "index.txt:2: field 1 (kind): unknown kind of coding \"11\" (0 to 6 expected)"},
      {Edited(kSemicolons, "700002", "70000x"),
       "index.txt:2: field 2 (number): \"70000x\" is not a number"},
      {Edited(kSemicolons, "700002", "-700002"),
       "index.txt:2: field 2 (number): \"-700002\" is not a number"},
      {Edited(kSemicolons, "700002", "7000020000"),
       "index.txt:2: field 2 (number): \"7000020000\" is not a number"},
      {Edited(kSemicolons, "700002;1", "700002;2"),
       "index.txt:2: field 3 (print flag): unknown print flag \"2\" (0 or 1 expected)"},
      {Edited(kSemicolons, "700002;1", "700002;"),
       "index.txt:2: field 3 (print flag): unknown print flag \"\" (0 or 1 expected)"},
      {Edited(kSemicolons, "H93.1", "H93.1234"),
       "index.txt:2: field 4 (primary code): \"H93.1234\" is longer than 7 characters"},
      {Edited(kSemicolons, "G01*", "G01.123*"),
       "index.txt:3: field 5 (star code): \"G01.123*\" is longer than 7 characters"},
      {Edited(kSemicolons, "Tinnitus beidseits", " "), "index.txt:2: field 7 (text): empty"},
      {Edited(kSemicolons, "Tinnitus beidseits", std::string("Tinnitus\0beidseits", 18)),
       "index.txt:2: field 7 (text): a NUL byte"},
      {Edited(kSemicolons, "700003", std::string("7\0", 2)),
       "index.txt:3: field 2 (number): a NUL byte"},
      {Edited(kSemicolons, "Tinnitus beidseits", "Tinnitus\tbeidseits"),
       "index.txt:2: field 7 (text): a control character (0x09)"},
      {Edited(kSevenBars, "H93.1", "H93\x1F.1"),
       "index.txt:2: field 4 (primary code): a control character (0x1F)"},
      {Edited(kSemicolons, "0;700001;1;;;;", "0,700001,1,,,,"),
       "index.txt:1: unknown layout of the alphabetical index: the line has 2 fields separated "
       "by ';', 2 fields by '|'; the known "
       "layouts have 7 fields separated by ';' and a closing ';', or 7 fields separated by '|', "
       "or 8 fields separated by '|'"},
      {Edited(kSevenBars, "1|800002|1|H93.1|||", "1|800002|1|H93.1||||"),
       "index.txt:2: the line has 8 fields, but the file's layout (line 1) has 7 fields separated "
       "by '|'"},
      {Edited(kEightBars, "|900002|1|H93.1||||", "|900002|1|H93.1|||"),
       "index.txt:2: the line has 7 fields, but the file's layout (line 1) has 8 fields separated "
       "by '|'"},
      {Edited(kEightBars, "beidseits", "beid\xFFseits"), "index.txt:2: invalid UTF-8 byte 0xFF"},
      {Edited(kSemicolons, "0;700001;1;;;;", std::string("0;700001;\0;;;|", 14)),
       "index.txt:1: a NUL byte"},
      {"", "index.txt:1: no entries in the file"},
      {"\n  \r\n\t\n", "index.txt:1: no entries in the file"},
  };
  for (const auto& c : cases) {
    const Read r = ReadIndex(c.bytes);
    EXPECT_FALSE(r.ok) << c.bytes;
    // The whole message is compared, so a change of wording in the reader has to be repeated in
    // the table above.
    EXPECT_EQ(c.error, r.error);
  }
}

TEST(AlphabeticalIndexTest, AKindWhoseCodesDoNotFitItIsReadWithAWarning) {
  const std::string read = "; the entry is read as its fields say";
  // The kind stays as the file gives it and the codes stay in the fields where they were found. In
  // the last case the code moves from field 6 to field 4, which leaves field 6 empty as well, yet
  // one warning is expected: the one for the code that is too many.
  const struct {
    std::string bytes;
    int line;
    std::string warning;
    std::string codes;  // of the entry on that line
  } cases[] = {
      {Edited(kSemicolons, "1;700002;1;H93.1;", "1;700002;1;;"), 2,
       "index.txt:2: field 4 (primary code): empty, but kind 1 (one code) has one" + read, ""},
      {Edited(kSemicolons, "0;700001;1;;", "0;700001;1;H93.1;"), 1,
       "index.txt:1: field 4 (primary code): \"H93.1\", but kind 0 (a cross-reference) has none" +
           read,
       "P:H93.1"},
      {Edited(kSemicolons, "A01.0+;G01*;", "A01.0+;;"), 3,
       "index.txt:3: field 5 (star code): empty, but kind 2 (a dagger code and its star code) has "
       "one" + read,
       "D:A01.0+"},
      {Edited(kSemicolons, "1;700002;1;H93.1;;;", "1;700002;1;H93.1;;Z99.9;"), 2,
       "index.txt:2: field 6 (additional code): \"Z99.9\", but kind 1 (one code) has none" + read,
       "P:H93.1 A:Z99.9"},
      {Edited(kSemicolons, "1;700002", "6;700002"), 2,
       "index.txt:2: field 1 (kind): kind 6 (two primary codes) has a second primary code, which "
       "the file's layout has no field for" + read,
       "P:H93.1"},
      {Edited(kEightBars, "1|900002|1|H93.1||||", "1|900002|1|H93.1|||H93.2|"), 2,
       "index.txt:2: field 7 (second primary code): \"H93.2\", but kind 1 (one code) has none" +
           read,
       "P:H93.1 2:H93.2"},
      {Edited(kEightBars, "5|900006|1|||B96.5!", "5|900006|1|B96.5!||"), 7,
       "index.txt:7: field 4 (primary code): \"B96.5!\", but kind 5 (an additional code alone) "
       "has none" + read,
       "P:B96.5!"},
  };
  for (const auto& c : cases) {
    const Read r = ReadIndex(c.bytes);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(1u, r.warnings.size()) << c.warning;
    EXPECT_EQ(c.warning, r.warnings[0]);
    for (const IndexEntry& e : r.index.entries) {
      if (e.line == c.line) {
        EXPECT_EQ(c.codes, CodesOf(e)) << c.warning;
      }
    }
  }
}

// Blanks and tabs around a field are no part of it.
TEST(AlphabeticalIndexTest, TabsAroundAFieldAreNoPartOfIt) {
  // A tab within a text is an error, as the case with 0x09 among the errors shows. The blanks and
  // tabs at the ends must therefore be gone before control characters are looked for.
  const Read r = ReadIndex(Edited(kSemicolons, ";Tinnitus beidseits;", ";\tTinnitus beidseits\t;"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ("Tinnitus beidseits", r.index.entries[1].text);
}

// Separators alone do not decide: the edition's lines below use ';' too but have another number of
// fields. Blank lines and a byte-order mark before the first entry must not hide an index.
TEST(AlphabeticalIndexTest, AnIndexIsToldByItsFirstLine) {
  const struct {
    std::string bytes;
    bool index;
  } cases[] = {
      {kSemicolons, true},
      {kSevenBars, true},
      {kEightBars, true},
      {"\xEF\xBB\xBF" + std::string(kEightBars), true},
      {"\r\n\n  \n" + std::string(kSevenBars), true},
      // An edition's code, group and chapter lines.
      {"3;N;X;01;A00;A00.-;A00;A00;Cholera;V;V;1-002;2-001;3-003;4-002;001;9;9;999;9999;999;9999;"
       "9;J;J;J;J\r\n",
       false},
      {"A00;A09;01;Infekti\xF6se Darmkrankheiten\r\n", false},
      {"01;Bestimmte infekti\xF6se und parasit\xE4re Krankheiten\r\n", false},
      {"PK\x03\x04", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.index, LooksLikeAlphabeticalIndex(c.bytes)) << c.bytes;
}

// Each code is found in the edition by its letters and digits, whatever
// marks the index and the edition give it; an entry with a code the edition
// has not is named with its line.
TEST(AlphabeticalIndexTest, CodesAreFoundInTheEdition) {
  // Not const, unlike the results in the other tests, because resolving writes the edition's
  // spelling into the stored member of each code.
  Read r = ReadIndex(kEightBars);
  ASSERT_TRUE(r.ok) << r.error;
  const std::vector<std::string> edition = {"A01.0", "A09.9", "A41.9", "B96.5!", "E86",
                                            "G01*",  "H93.1", "J17.0*", "R65.1!", "S52.50"};
  std::vector<std::string> warnings;
  // The result counts entries, not codes. Here one entry lacks "S62.0"; "A01.0+" and "A41.9+" are
  // found although the edition writes them without the '+'.
  EXPECT_EQ(1u, ResolveIndexCodes(edition, &r.index, &warnings));
  EXPECT_EQ((std::vector<std::string>{
                "index.txt:8: the edition has no code \"S62.0\"; the entry is kept without it"}),
            warnings);
  const struct {
    int line;
    std::vector<std::string> stored;
  } expected[] = {
      {1, {}},
      {2, {"H93.1"}},
      {3, {"A01.0", "G01*"}},
      {5, {"A09.9", "E86"}},
      {6, {"A41.9", "J17.0*", "R65.1!"}},
      {7, {"B96.5!"}},
      {8, {"S52.50", ""}},
  };
  for (const auto& e : expected) {
    std::vector<std::string> stored;
    for (const IndexEntry& entry : r.index.entries) {
      if (entry.line != e.line) continue;
      for (const IndexCode& code : entry.codes) stored.push_back(code.stored);
    }
    EXPECT_EQ(e.stored, stored) << e.line;
  }
  warnings.clear();
  EXPECT_EQ(6u, ResolveIndexCodes({}, &r.index, &warnings));  // all but the cross-reference
  EXPECT_EQ("index.txt:6: the edition has no codes \"A41.9+\", \"J17.0*\" and \"R65.1!\"; the "
            "entry is kept without them",
            warnings[3]);
}

// Gives the first entry with exactly this text, or nullptr. The pointer leads into the index's own
// vector and is valid as long as that is neither changed nor destroyed.
const IndexEntry* EntryWithText(const AlphabeticalIndex& index, const std::string& text) {
  for (const IndexEntry& e : index.entries) {
    if (e.text == text) return &e;
  }
  return nullptr;
}

TEST(AlphabeticalIndexTest, ThePublishedIndexOf2010) {
  REQUIRE_SHARED_INDEX_2010();
  const Read r = ReadIndex(ReadFileString(SharedIndex2010File()));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.size() << " warnings, the first: " << r.warnings[0];
  EXPECT_EQ(';', r.index.layout->separator);
  ASSERT_EQ(76135u, r.index.entries.size());
  std::map<int, int> kinds;
  int printed = 0;
  for (const IndexEntry& e : r.index.entries) {
    ++kinds[e.kind];
    printed += e.printed;
  }
  // The counts add up to the 76135 entries. Kind 6 is absent, and the layout with ';' has no field
  // for its second primary code.
  EXPECT_EQ((std::map<int, int>{{0, 309}, {1, 71468}, {2, 3586}, {3, 372}, {4, 14}, {5, 386}}),
            kinds);
  EXPECT_EQ(62118, printed);
  // The last entry's line equals the number of entries, so the file has one entry on each line and
  // no blank line between them.
  EXPECT_EQ(76135, r.index.entries.back().line);
  const struct {
    const char* text;
    int kind;
    const char* codes;
  } entries[] = {
      {"Herzinfarkt - s.a. Myokardinfarkt oder s.a. Herzmuskelinfarkt", 1, "P:I21.9"},
      {"Distale Radiusfraktur", 1, "P:S52.50"},
      {"Bluthochdruck", 1, "P:I10.90"},
      {"Typhus-Meningitis", 2, "D:A01.0+ S:G01*"},
      {"Pneumonie bei Sepsis", 4, "D:A41.9+ S:J17.0* A:R65.1!"},
      {"Akute Diarrhoe mit Exsikkose", 3, "P:A09.9 A:E86"},
      {"Acinetobacter als Erreger", 5, "A:B96.5!"},
      {"Abusus - s.a. Missbrauch", 0, ""},
      {"Achsel - s. Achselh\xF6hle", 0, ""},
      {"Rudiment\xE4rer Herzinfarkt", 1, "P:I25.29"},
  };
  for (const auto& expected : entries) {
    const IndexEntry* e = EntryWithText(r.index, expected.text);
    // A text that is not found has to end the test here, since the next checks go through the
    // pointer.
    ASSERT_NE(nullptr, e) << expected.text;
    EXPECT_EQ(expected.kind, e->kind) << expected.text;
    EXPECT_EQ(expected.codes, CodesOf(*e)) << expected.text;
  }
}

}  // namespace
