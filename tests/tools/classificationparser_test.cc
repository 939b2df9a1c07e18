/*
 * Checks how an edition's chapter, group and code files become one tree. MakeSource builds a small
 * edition from three constants and applies edits to it; ReadAndComplete reads it and then sorts,
 * links and checks what was read. Tables of edits cover the faults that are refused and the
 * irregularities that are read with a warning. Further tests repeat the reading for each code file
 * layout, for several encodings and for a generated file large enough to be read in pieces. The
 * constants are shared, so moving or rewording one of their lines changes line numbers and search
 * texts in the tables.
 */
#include "tools/classificationparser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/shareddata.h"
#include "tools/classificationcompletion.h"
#include "tools/codefilelayout.h"

namespace {

// A small edition of our own: chapter 22 (U codes) is listed last, as the
// published files do, though its codes sort before chapter 21's. Its code
// lines get the 30 fields of the 2013-2017 layout by InLayout.
const char kChapters[] =
    "01;Erstes Kapitel\n"
    "02;Zweites Kapitel\n"
    "21;Einundzwanzigstes Kapitel\n"
    "22;Kapitel f\xFCr Sonderzwecke\n";
// The fields are the group's first code, its last code, its chapter and its title. The code file
// names a group by the first code alone, so that has to be unique here.
const char kGroups[] =
    "A00;A09;01;Gruppe A\n"
    "B00;B09;02;Gruppe B\n"
    "Z00;Z09;21;Gruppe Z\n"
    "U00;U49;22;Gruppe U\n";
// Of the first nine fields, field 1 is the level, 4 the chapter, 5 the group, 6 the code and 9 the
// title. The literals are cut after "\xDC" because the following 'b' and 'e' are hexadecimal
// digits and would be taken into the escape.
const char kCodes[] =
    "3;N;X;01;A00;A00.-;A00;A00;Alpha;Alpha;;;V;V\n"
    "4;T;X;01;A00;A00.0;A00.0;A000;Alpha null;Alpha;Alpha null;;P;P\n"
    "4;N;S;01;A00;A00.1-;A00.1;A001;Alpha eins;Alpha;Alpha eins;;V;V\n"
    "5;T;S;01;A00;A00.10;A00.10;A0010;Alpha eins null;Alpha;;;P;P\n"
    "3;T;X;01;A00;A01;A01;A01;Beta;Beta;;;P;P\n"
    "3;T;X;02;B00;B00*;B00;B00;Gamma;Gamma;;;O;O\n"
    "3;T;X;21;Z00;Z00;Z00;Z00;Zeta;Zeta;;;P;P\n"
    "3;N;X;22;U00;U00.-!;U00;U00;\xDC" "bel;\xDC" "bel;;;V;V\n"
    "4;T;X;22;U00;U00.0!;U00.0;U000;\xDC" "bel null;;;;Z;Z\n";

// Each line of `lines` filled up with empty fields to `fields` fields.
std::string InLayout(const std::string& lines, size_t fields) {
  std::string out;
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    // A last line without a line end is read up to the end of the text; it gets its "\n" in the
    // output like the others.
    if (end == std::string::npos) end = lines.size();
    std::string line = lines.substr(start, end - start);
    size_t have = 1 + static_cast<size_t>(std::count(line.begin(), line.end(), ';'));
    // A line has one field more than it has separators. The lines of kCodes have 14 fields, so 16
    // separators are added for a layout of 30. A line that already has enough stays as it is;
    // without that check the unsigned difference would wrap round to a huge count.
    out += line + std::string(fields > have ? fields - have : 0, ';') + "\n";
    start = end + 1;
  }
  return out;
}

// One replacement in one of the three files. The text to find is searched in the code file after
// its lines were filled up to 30 fields, so an edit there can also take away or add separators.
struct Edit {
  int file;  // 0 chapters, 1 groups, 2 codes
  std::string find;
  std::string replace;
};

ClassificationSource MakeSource(const std::vector<Edit>& edits) {
  ClassificationSource s;
  s.chapters = {"kapitel.txt", kChapters};
  s.groups = {"gruppen.txt", kGroups};
  s.codes = {"kodes.txt", InLayout(kCodes, 30)};
  // The order must match the numbers in Edit::file. The pointers lead into s, so the edits change
  // the source that is returned.
  SourceFile* files[] = {&s.chapters, &s.groups, &s.codes};
  // Edits are applied one after the other, each to the result of those before it, and each to the
  // first place where its text occurs. A case that means a later line needs a search text long
  // enough to pass over the earlier ones.
  for (const Edit& e : edits) {
    std::string& bytes = files[e.file]->bytes;
    size_t at = bytes.find(e.find);
    EXPECT_NE(std::string::npos, at) << e.find;
    if (at != std::string::npos) bytes.replace(at, e.find.size(), e.replace);
  }
  return s;
}

// The three files read and what they hold completed, as the import does.
bool ReadAndComplete(const ClassificationSource& s, Classification* c,
                     std::vector<std::string>* warnings, std::string* error) {
  // Completion runs after a successful read and not otherwise, so the error text is that of the
  // first step that failed.
  return ReadClassificationText(s, "", c, warnings, error) &&
         CompleteClassification(c, warnings, error);
}

// A chapter's code is its range, such as "A00-A09", which completion works out from its groups;
// its number, such as "22", is the one the file gives.
std::vector<std::string> ChapterCodes(const Classification& c) {
  std::vector<std::string> codes;
  for (const auto& ch : c.chapters) codes.push_back(ch.code);
  return codes;
}

// With an unedited source the file order and the index order differ in one place: chapter 22 with
// its U codes comes last in the files and third in the result, before chapter 21 with its Z codes.
TEST(ClassificationParserTest, BuildsTheHierarchyInIndexOrder) {
  Classification c;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(ReadAndComplete(MakeSource({}), &c, &warnings, &error)) << error;
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(30u, c.code_layout->field_count);
  EXPECT_EQ((std::vector<std::string>{"A00-A09", "B00-B09", "U00-U49", "Z00-Z09"}),
            ChapterCodes(c));
  EXPECT_EQ("22", c.chapters[2].number);
  EXPECT_EQ("Kapitel f\xFCr Sonderzwecke", c.chapters[2].title);
  ASSERT_EQ(4u, c.groups.size());
  EXPECT_EQ("U00-U49", c.groups[2].code);
  // Chapter, group and parent are positions in the sorted vectors, not numbers from the files. The
  // group of the U codes points to chapter 2, which is the chapter numbered "22".
  EXPECT_EQ(2, c.groups[2].chapter);
  ASSERT_EQ(9u, c.codes.size());
  std::vector<std::string> order;
  for (const auto& code : c.codes) order.push_back(code.code);
  EXPECT_EQ((std::vector<std::string>{"A00.-", "A00.0", "A00.1-", "A00.10", "A01",
                                      "B00*", "U00.-!", "U00.0!", "Z00"}),
            order);
  // A level-3 code hangs directly under its group and has the parent -1. "A00.0" and "A00.1-"
  // point to "A00.-" at position 0, and the level-5 code "A00.10" points to "A00.1-" at position
  // 2.
  EXPECT_EQ(-1, c.codes[0].parent);
  EXPECT_EQ(0, c.codes[1].parent);
  EXPECT_EQ(0, c.codes[2].parent);
  EXPECT_EQ(2, c.codes[3].parent);
  EXPECT_EQ('N', c.codes[2].node_flag);
  EXPECT_EQ('S', c.codes[2].extra_flag);
  EXPECT_EQ('T', c.codes[3].node_flag);
  EXPECT_EQ("5", c.codes[3].level);
  EXPECT_EQ("\xDC" "bel null", c.codes[7].title);
  EXPECT_EQ(2, c.codes[7].chapter);
  EXPECT_EQ(2, c.codes[7].group);
  EXPECT_EQ(6, c.codes[7].parent);
  EXPECT_EQ(9, c.codes[7].line);
}

TEST(ClassificationParserTest, CrlfAndUtf8GiveTheSameResult) {
  ClassificationSource s = MakeSource({});
  std::string crlf;
  // The '\r' is put in before each '\n', which leaves the fields themselves unchanged. The last
  // field of a line must then not keep the '\r'.
  for (char ch : s.codes.bytes) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  s.codes.bytes = crlf;
  // The chapters are in UTF-8 with a byte-order mark while the codes stay in ISO-8859-1, so the
  // encoding has to be recognised for each file on its own.
  s.chapters.bytes = "\xEF\xBB\xBF" "01;Erstes Kapitel\r\n02;Zweites Kapitel\r\n"
                     "21;Einundzwanzigstes Kapitel\r\n22;Kapitel f\xC3\xBCr Sonderzwecke\r\n";
  Classification a, b;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(ReadAndComplete(MakeSource({}), &a, &warnings, &error)) << error;
  ASSERT_TRUE(ReadAndComplete(s, &b, &warnings, &error)) << error;
  ASSERT_EQ(a.codes.size(), b.codes.size());
  for (size_t i = 0; i < a.codes.size(); ++i) {
    EXPECT_EQ(a.codes[i].code, b.codes[i].code);
    EXPECT_EQ(a.codes[i].title, b.codes[i].title);
  }
  // Chapter 2 after sorting is the one with the umlaut in its title, where a wrongly decoded file
  // would show.
  EXPECT_EQ(a.chapters[2].title, b.chapters[2].title);
}

TEST(ClassificationParserTest, OlderGroupLayoutsTakeTheRestFromTheCodes) {
  // The first variant has the first code, the chapter and the title, the second the first code and
  // the title. What a line leaves out comes from the codes of the group: the last code and, in the
  // second variant, the chapter too.
  for (const char* groups : {"A00;01;Gruppe A\nB00;02;Gruppe B\nZ00;21;Gruppe Z\nU00;22;Gruppe U\n",
                             "A00;Gruppe A\nB00;Gruppe B\nZ00;Gruppe Z\nU00;Gruppe U\n"}) {
    ClassificationSource s = MakeSource({});
    s.groups.bytes = groups;
    // The numbers are written "1" and "2" here but "01" and "02" in the code file, so chapters
    // have to match without regard to the leading zero.
    s.chapters.bytes = "1;Erstes Kapitel\n2;Zweites\n21;Z\n22;U\n";
    Classification c;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(ReadAndComplete(s, &c, &warnings, &error)) << error;
    // The codes of this group run from "A00.-" to "A01", which gives the range "A00-A01"; the
    // group file of the other tests says "A00-A09". The U group has codes of U00 alone and becomes
    // "U00-U00".
    EXPECT_EQ("A00-A01", c.groups[0].code);
    EXPECT_EQ("Gruppe A", c.groups[0].title);
    EXPECT_EQ(0, c.groups[0].chapter);
    EXPECT_EQ("U00-U00", c.groups[2].code);
    EXPECT_EQ((std::vector<std::string>{"A00-A01", "B00-B00", "U00-U00", "Z00-Z00"}),
              ChapterCodes(c));
  }
}

// Some faults take several edits. For the groups in another order than their codes, the codes of
// A00 and A01 go to a new group A10-A19, while A00-A09 gets the single code "A50". Sorted by code,
// "A50" follows "A01", but its group sorts before A10-A19. Here "A50" also lies outside A00-A09,
// so the expected message shows that the order is checked before the ranges.
struct ErrorCase {
  const char* name;
  std::vector<Edit> edits;
  const char* error;  // the whole message, or its start
};

class ValidationTest : public ::testing::TestWithParam<ErrorCase> {};

// The error may come from the reading or from the completion; the test does not tell them apart
// and compares the message alone.
TEST_P(ValidationTest, NamesFileLineFieldAndProblem) {
  Classification c;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_FALSE(ReadAndComplete(MakeSource(GetParam().edits), &c, &warnings, &error));
  // A find that gives 0 means that the message begins with the expected text. Some cases, such as
  // the character outside Latin-1, give just the start.
  EXPECT_EQ(0u, error.find(GetParam().error)) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ValidationTest,
    ::testing::Values(
        ErrorCase{"ChapterTitleMissing", {{0, "02;Zweites Kapitel", "02"}},
                  "kapitel.txt:2: field 2 (title): missing"},
        ErrorCase{"GroupTitleMissing", {{1, "B00;B09;02;Gruppe B", "B00"}},
                  "gruppen.txt:2: field 2 (title): missing"},
        ErrorCase{"CodeFieldsMissing", {{2, "A01;A01;A01;Beta;Beta;;;P;P", "A01"}},
                  "kodes.txt:5: the line has 22 fields, but the file's layout (line 1) has 30"},
        ErrorCase{"UnknownLayout", {{2, "Alpha;Alpha;;;V;V", "Alpha;Beta;Alpha;;;V;V"}},
                  "kodes.txt:1: unknown layout of the code file: the line has 31 fields; the "
                  "known layouts have 23, 27, 28 or 30 fields"},
        ErrorCase{"TwoLayoutsInOneFile", {{2, "Alpha null;;P;P;;;", "Alpha null;;P;P;"}},
                  "kodes.txt:2: the line has 28 fields, but the file's layout (line 1) has 30"},
        ErrorCase{"CodeFieldsMissingOnTheFirstLine", {{2, "A00;A00.-;A00;A00;Alpha;Alpha;;;V;V", "A00"}},
                  "kodes.txt:1: unknown layout of the code file: the line has 21 fields; the "
                  "known layouts have 23, 27, 28 or 30 fields"},
        ErrorCase{"UnknownLevel", {{2, "3;T;X;01;A00;A01;A01;A01", "6;T;X;01;A00;A01.ABC;A01;A01"}},
                  "kodes.txt:5: field 1 (level): unknown level \"6\" (3, 4 or 5 expected), and "
                  "the code \"A01.ABC\" has no level of its own"},
        ErrorCase{"CodeTooLong", {{2, "A00;A01;A01;A01", "A00;A01.1234;A01;A01"}},
                  "kodes.txt:5: field 6 (code): \"A01.1234\" is longer than 7 characters"},
        ErrorCase{"CodeEmpty", {{2, "A00;A01;A01;A01", "A00; ;A01;A01"}},
                  "kodes.txt:5: field 6 (code): empty"},
        ErrorCase{"CodesIndexCannotTellApart", {{2, "B00;B00*;", "B00;A01;"}},
                  "kodes.txt:6: field 6 (code): code \"A01\" is defined already on line 5"},
        ErrorCase{"GroupNotDefined", {{2, "02;B00;B00*", "02;B50;B00*"}},
                  "kodes.txt:6: field 5 (group): no group in the group file begins with \"B50\""},
        ErrorCase{"ChapterNotDefined", {{2, "02;B00;B00*", "07;B00;B00*"}},
                  "kodes.txt:6: field 4 (chapter): chapter \"07\" is not defined in the chapter file"},
        ErrorCase{"GroupChapterNotDefined", {{1, "B00;B09;02", "B00;B09;07"}},
                  "gruppen.txt:2: field 3 (chapter): chapter \"07\" is not defined"},
        ErrorCase{"GroupCodeNotThreeCharacters", {{1, "B00;B09;02", "B0;B09;02"}},
                  "gruppen.txt:2: field 1 (first code): \"B0\" is not a three-character code"},
        ErrorCase{"GroupLastCodeNotThreeCharacters", {{1, "B00;B09;02", "B00;B09.9;02"}},
                  "gruppen.txt:2: field 2 (last code): \"B09.9\" is not a three-character code"},
        ErrorCase{"GroupDefinedTwice", {{1, "Z00;Z09;21", "B00;Z09;21"}},
                  "gruppen.txt:3: field 1 (first code): a group beginning with \"B00\" is "
                  "defined already on line 2"},
        ErrorCase{"ChapterDefinedTwice", {{0, "21;Ein", "1;Ein"}},
                  "kapitel.txt:3: field 1 (number): chapter \"1\" is defined already on line 1"},
        ErrorCase{"GroupWithoutCodes", {{1, "Gruppe B\n", "Gruppe B\nB50;B59;02;Leer\n"}},
                  "gruppen.txt:3: field 1 (first code): no code names the group \"B50\""},
        ErrorCase{"ChapterWithoutGroups", {{0, "Zweites Kapitel\n", "Zweites Kapitel\n03;Leer\n"}},
                  "kapitel.txt:3: field 1 (number): chapter \"03\" has no groups"},
        ErrorCase{"CodeInAnotherChapterThanItsGroup", {{2, "3;T;X;01;A00;A01", "3;T;X;02;A00;A01"}},
                  "kodes.txt:5: field 4 (chapter): code \"A01\" names chapter \"02\" but its "
                  "group \"A00\" belongs to chapter \"01\""},
        ErrorCase{"GroupNotContiguous", {{2, "01;A00;A01;A01;A01", "01;A00;B01;B01;B01"}},
                  "kodes.txt:5: field 5 (group): codes of group \"A00-A09\" are not contiguous "
                  "in code order: \"B01\" follows \"B00*\" of group \"B00-B09\""},
        ErrorCase{"GroupsInAnotherOrderThanTheirCodes",
                  {{1, "Gruppe A\n", "Gruppe A\nA10;A19;01;Gruppe A2\n"},
                   {2, "3;N;X;01;A00;A00.-",
                    InLayout("3;T;X;01;A00;A50;A50;A50;Sp\xE4t", 30) + "3;N;X;01;A10;A00.-"},
                   {2, "4;T;X;01;A00;A00.0", "4;T;X;01;A10;A00.0"},
                   {2, "4;N;S;01;A00;A00.1-", "4;N;S;01;A10;A00.1-"},
                   {2, "5;T;S;01;A00;A00.10", "5;T;S;01;A10;A00.10"},
                   {2, "3;T;X;01;A00;A01", "3;T;X;01;A10;A01"}},
                  "kodes.txt:1: field 5 (group): group \"A00-A09\" sorts before group "
                  "\"A10-A19\" but its codes come after: \"A50\" follows \"A01\""},
        ErrorCase{"LevelFourNotAfterItsLevelThree", {{2, "3;T;X;01;A00;A01", "4;T;X;01;A00;A01"}},
                  "kodes.txt:5: field 6 (code): level-4 code \"A01\" does not follow its "
                  "level-3 code (the level-3 code before it is \"A00.-\")"},
        ErrorCase{"LevelFourInAnotherGroupThanItsLevelThree",
                  {{2, "3;T;X;02;B00;B00*",
                    InLayout("4;T;X;02;B00;A01.5;A01.5;A015;Sp\xE4t", 30) + "3;T;X;02;B00;B00*"}},
                  "kodes.txt:6: field 6 (code): level-4 code \"A01.5\" of group \"B00-B09\" has its "
                  "level-3 code \"A01\" in group \"A00-A09\""},
        ErrorCase{"LevelFourBeforeAnyLevelThree", {{2, "3;N;X;01;A00;A00.-", "4;N;X;01;A00;A00.-"}},
                  "kodes.txt:1: field 6 (code): level-4 code \"A00.-\" does not follow its "
                  "level-3 code"},
        ErrorCase{"LevelFiveNotAfterItsLevelFour", {{2, "01;A00;A00.10;", "01;A00;A00.20;"}},
                  "kodes.txt:4: field 6 (code): level-5 code \"A00.20\" does not follow its "
                  "level-4 code (the level-4 code before it is \"A00.1-\")"},
        ErrorCase{"CharacterOutsideLatin1", {{2, "Beta;Beta", "Beta \x80;Beta"}},
                  "kodes.txt:5: character U+20AC"},
        ErrorCase{"NulByteInAField", {{2, "Beta;Beta", std::string("Be\0ta;Beta", 10)}},
                  "kodes.txt:5: field 9: a NUL byte"},
        ErrorCase{"NulByteInAGroupLine", {{1, "B00;B09;02", std::string("B00;B09;02\0", 11)}},
                  "gruppen.txt:2: field 3: a NUL byte"},
        ErrorCase{"CodeOutsideItsGroupsRange", {{2, "01;A00;A01;A01;A01", "01;A00;A10;A10;A10"}},
                  "kodes.txt:5: field 6 (code): code \"A10\" lies outside the range \"A00-A09\" "
                  "of its group (gruppen.txt:1)"},
        ErrorCase{"GroupRangeHoldsACodeOfAnotherChapter", {{1, "A00;A09;01", "A00;B09;01"}},
                  "gruppen.txt:1: field 1 (first code): the range of group \"A00-B09\" of "
                  "chapter \"01\" holds code \"B00*\" of chapter \"02\" (kodes.txt:6)"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) {
      // GoogleTest makes this a part of the test's name, so the name of a case must be unique in
      // its table and made of letters and digits, without blanks.
      return std::string(info.param.name);
    });

// Every field of each layout has one place, after the nine that all share,
// and together they fill the line.
TEST(CodeFileLayoutTest, EachFieldHasItsOwnPlaceAndTheyFillTheLine) {
  for (size_t count : {23u, 27u, 28u, 30u}) {
    const CodeFileLayout* l = CodeFileLayoutWithFields(count);
    ASSERT_NE(nullptr, l) << count;
    EXPECT_EQ(count, l->field_count);
    // The four mortality lists stand side by side, and the layout stores the place of the first;
    // the others are that place plus 1, 2 and 3.
    std::vector<int> places = {l->title_3, l->title_4, l->title_5, l->usage_295,
                               l->usage_301, l->mortality_list_1, l->mortality_list_1 + 1,
                               l->mortality_list_1 + 2, l->mortality_list_1 + 3,
                               l->morbidity_list, l->sex, l->sex_error, l->lowest_age_digits,
                               l->lowest_age_days_years, l->highest_age_digits,
                               l->highest_age_days_years, l->age_error, l->rare,
                               l->has_content, l->notifiable, l->laboratory_exclusion};
    std::set<int> used;
    for (int place : places) {
      // Place 0 marks a field the layout does not have, such as the three titles in the layout of
      // 23 fields, and several fields may share it.
      if (place == 0) continue;
      EXPECT_GT(place, 9) << count;
      EXPECT_TRUE(used.insert(place).second) << count << ": field " << place << " twice";
    }
    // The places are distinct and above 9, so count - 9 of them with count as the highest leave no
    // gap. For 23 fields these are the 14 places from 10 to 23.
    EXPECT_EQ(count - 9, used.size()) << count;
    EXPECT_EQ(static_cast<int>(count), *used.rbegin()) << count;
  }
  // The counts next to known ones must give no layout, which keeps a line with a field too many or
  // too few from being taken for another edition's.
  for (size_t count : {0u, 9u, 22u, 24u, 29u, 31u}) {
    EXPECT_EQ(nullptr, CodeFileLayoutWithFields(count)) << count;
  }
  EXPECT_EQ("23, 27, 28 or 30", KnownCodeFileFieldCounts());
}

// Invented fields after the ninth, as each layout orders them: uses under
// sections 295 and 301, four mortality lists, the morbidity list, sex and
// its error kind, ages and their error kind, rare, has content, and the two
// infection-protection fields.
struct LayoutCase {
  size_t fields;
  const char* editions;
  const char* tail;
};

// The ages have values of different shape, so that a mix-up shows: "011" and "299" for the fields
// with digits, "t007" and "j099" for those with days or years. The layout of 23 fields lacks the
// second kind, that of 28 the first. Each tail has 9 fields less than its layout, from 14 for 23
// to 21 for 30.
const LayoutCase kLayoutCases[] = {
    {23, "2004", "P;P;1-001;2-001;3-001;4-001;001;W;K;011;299;M;J;N"},
    {27, "2005-2012", "P;P;1-001;2-001;3-001;4-001;001;W;K;011;t007;299;j099;M;J;N;J;N"},
    {30, "2013-2017",
     "Drei;Vier;F\xFCnf;P;P;1-001;2-001;3-001;4-001;001;W;K;011;t007;299;j099;M;J;N;J;N"},
    {28, "2018 on", "Drei;Vier;F\xFCnf;P;P;1-001;2-001;3-001;4-001;001;W;K;t007;j099;M;J;N;J;N"},
};

// kCodes with each line cut to its first nine fields and `tail` after them.
std::string CodesWithTail(const char* tail) {
  std::string out, codes = kCodes;
  size_t start = 0;
  while (start < codes.size()) {
    size_t end = codes.find('\n', start);
    size_t cut = start;
    // Nine steps, each to just behind the next ';', leave cut at the start of field 10. The title
    // in field 9 and its separator are kept, so the tail can follow directly. A line with fewer
    // than nine separators would run on into the next one.
    for (int i = 0; i < 9; ++i) cut = codes.find(';', cut) + 1;
    out += codes.substr(start, cut - start) + tail + "\r\n";
    start = end + 1;
  }
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  // The loop takes the fields that have a ';' behind them; the last one has none and is added
  // after it, up to the '\r' or, where there is none, to the end of the line.
  for (size_t semi; (semi = line.find(';', start)) != std::string::npos; start = semi + 1) {
    fields.push_back(line.substr(start, semi - start));
  }
  fields.push_back(line.substr(start, line.find('\r', start) - start));
  return fields;
}

TEST(ClassificationParserTest, EachCodeFileLayoutGivesTheSameTree) {
  Classification expected;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(ReadAndComplete(MakeSource({}), &expected, &warnings, &error)) << error;
  for (const LayoutCase& lc : kLayoutCases) {
    SCOPED_TRACE(lc.fields);
    ClassificationSource s = MakeSource({});
    s.codes.bytes = CodesWithTail(lc.tail);
    Classification c;
    ASSERT_TRUE(ReadAndComplete(s, &c, &warnings, &error)) << error;
    // The same vector goes through the calls for each layout, so a warning that any of them left
    // would be seen here.
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(lc.fields, c.code_layout->field_count);
    EXPECT_STREQ(lc.editions, c.code_layout->editions);
    ASSERT_EQ(expected.codes.size(), c.codes.size());
    for (size_t i = 0; i < c.codes.size(); ++i) {
      EXPECT_EQ(expected.codes[i].code, c.codes[i].code);
      EXPECT_EQ(expected.codes[i].title, c.codes[i].title);
      EXPECT_EQ(expected.codes[i].level, c.codes[i].level);
      EXPECT_EQ(expected.codes[i].parent, c.codes[i].parent);
      EXPECT_EQ(expected.codes[i].group, c.codes[i].group);
    }
    // The layout's field numbers find the fields where the line has them.
    const CodeFileLayout& l = *c.code_layout;
    // The first line is enough, since CodesWithTail gives each line the same tail.
    std::vector<std::string> f = Fields(s.codes.bytes.substr(0, s.codes.bytes.find('\n')));
    ASSERT_EQ(lc.fields, f.size());
    // Fields the layout does not have share the key 0, of which the map keeps one entry. It has to
    // go before the loop, because field numbers count from 1 and positions in f from 0, so key 0
    // would reach before the start of f.
    std::map<int, std::string> want = {
        {l.usage_295, "P"}, {l.usage_301, "P"}, {l.mortality_list_1, "1-001"},
        {l.mortality_list_1 + 3, "4-001"}, {l.morbidity_list, "001"}, {l.sex, "W"},
        {l.sex_error, "K"}, {l.lowest_age_digits, "011"}, {l.lowest_age_days_years, "t007"},
        {l.highest_age_digits, "299"}, {l.highest_age_days_years, "j099"}, {l.age_error, "M"},
        {l.rare, "J"}, {l.has_content, "N"}, {l.notifiable, "J"},
        {l.laboratory_exclusion, "N"}, {l.title_3, "Drei"}, {l.title_5, "F\xFCnf"}};
    want.erase(0);  // fields the layout does not have
    for (const auto& w : want) EXPECT_EQ(w.second, f[w.first - 1]) << "field " << w.first;
  }
}

// Irregularities of the published files: each read with one warning line,
// and the code placed as its own characters say.
struct IrregularCase {
  // The parents and levels name just the codes a case is about; the warnings are the full list, in
  // order.
  const char* name;
  std::vector<Edit> edits;
  std::vector<std::string> warnings;
  std::map<std::string, std::string> parents;  // code -> parent code, "" for the group
  std::map<std::string, std::string> levels;   // code -> level
};

class IrregularityTest : public ::testing::TestWithParam<IrregularCase> {};

TEST_P(IrregularityTest, IsReadWithAWarning) {
  const IrregularCase& ic = GetParam();
  Classification c;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(ReadAndComplete(MakeSource(ic.edits), &c, &warnings, &error)) << error;
  EXPECT_EQ(ic.warnings, warnings);
  std::map<std::string, std::string> parents, levels;
  for (const ClassificationCode& code : c.codes) {
    if (ic.parents.count(code.code)) {
      // A parent below 0 means that the code stands directly under its group, which the tables
      // write as an empty text. Otherwise the position is turned into the parent's code, so the
      // expectations do not depend on how the codes are sorted.
      parents[code.code] = code.parent < 0 ? "" : c.codes[code.parent].code;
    }
    if (ic.levels.count(code.code)) levels[code.code] = code.level;
  }
  // Whole maps are compared, so a code that a case names but that did not get into the result
  // fails as an absent key.
  EXPECT_EQ(ic.parents, parents);
  EXPECT_EQ(ic.levels, levels);
}

INSTANTIATE_TEST_SUITE_P(
    Irregularities, IrregularityTest,
    ::testing::Values(
        IrregularCase{"LevelFieldZero",
                      {{2, "4;T;X;01;A00;A00.0", "0;T;X;01;A00;A00.0"}},
                      {"kodes.txt:2: field 1 (level): level \"0\" is not 3, 4 or 5; code "
                       "\"A00.0\" is taken as level 4, as its characters say"},
                      {{"A00.0", "A00.-"}},
                      {{"A00.0", "4"}}},
        IrregularCase{"LevelFieldEmpty",
                      {{2, "3;T;X;01;A00;A01", ";T;X;01;A00;A01"}},
                      {"kodes.txt:5: field 1 (level): level \"\" is not 3, 4 or 5; code \"A01\" "
                       "is taken as level 3, as its characters say"},
                      {{"A01", ""}},
                      {{"A01", "3"}}},
        IrregularCase{"GroupBeginsWithLevelFourCodes",
                      {{2, InLayout("3;N;X;01;A00;A00.-;A00;A00;Alpha;Alpha;;;V;V", 30), ""}},
                      {"kodes.txt:1: field 6 (code): level-4 code \"A00.0\" has no level-3 code "
                       "\"A00\" in the edition; it is shown directly under its group \"A00-A09\"",
                       "kodes.txt:2: field 6 (code): level-4 code \"A00.1-\" has no level-3 code "
                       "\"A00\" in the edition; it is shown directly under its group \"A00-A09\""},
                      {{"A00.0", ""}, {"A00.1-", ""}, {"A00.10", "A00.1-"}, {"A01", ""}},
                      {}},
        IrregularCase{"LevelFourCodeAfterTheOnlyLevelThreeCodeOfItsGroup",
                      {{2, "4;T;X;22;U00;U00.0!;U00.0;U000;\xDC" "bel null;;;;Z;Z",
                        "4;T;X;22;U00;U00.0!;U00.0;U000;\xDC" "bel null;;;;Z;Z;;;;;;;;;;;;;;;;\n"
                        "4;T;X;22;U00;U07.9!;U07.9;U079;Fremd;;;;Z;Z"}},
                      {"kodes.txt:10: field 6 (code): level-4 code \"U07.9!\" has no level-3 code "
                       "\"U07\" in the edition; it is shown directly under its group \"U00-U49\""},
                      {{"U00.0!", "U00.-!"}, {"U07.9!", ""}},
                      {{"U07.9!", "4"}}},
        IrregularCase{"GroupBeginsWithALevelFourCodeAfterALevelThreeCodeOfAnother",
                      {{1, "Z00;Z09;21", "B10;B19;02;Gruppe B2\nZ00;Z09;21"},
                       {2, "3;T;X;02;B00;B00*;B00;B00;Gamma;Gamma;;;O;O",
                        "3;T;X;02;B00;B00*;B00;B00;Gamma;Gamma;;;O;O;;;;;;;;;;;;;;;;\n"
                        "4;T;X;02;B10;B12.3;B12.3;B123;Zweite;;;;P;P"}},
                      {"kodes.txt:7: field 6 (code): level-4 code \"B12.3\" has no level-3 code "
                       "\"B12\" in the edition; it is shown directly under its group \"B10-B19\""},
                      {{"B00*", ""}, {"B12.3", ""}},
                      {{"B12.3", "4"}}}),
    [](const ::testing::TestParamInfo<IrregularCase>& info) {
      return std::string(info.param.name);
    });

// Latin-1 text in code page 850.
std::string ToCp850(const std::string& latin1) {
  // A letter that is not in this table keeps its ISO-8859-1 byte, which stands for something else
  // in code page 850. A new umlaut or other letter in the constants has to be covered here; at
  // present they use the capital and the small u umlaut.
  const std::map<char, char> kLetters = {{'\xE4', '\x84'}, {'\xF6', '\x94'}, {'\xFC', '\x81'},
                                         {'\xC4', '\x8E'}, {'\xD6', '\x99'}, {'\xDC', '\x9A'},
                                         {'\xDF', '\xE1'}};
  std::string out = latin1;
  for (char& ch : out) {
    auto it = kLetters.find(ch);
    if (it != kLetters.end()) ch = it->second;
  }
  return out;
}

std::string ToUtf8(const std::string& latin1) {
  std::string out;
  for (char ch : latin1) {
    // Where char is signed, a byte such as 0xFC would be negative and pass the test for ASCII
    // below.
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      // An ISO-8859-1 byte is also the character's Unicode number, so two bytes are enough: 0xFC
      // gives 0xC3 from its upper two bits and 0xBC from its lower six.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The edition in each encoding the publisher used, recognised file by file.
TEST(ClassificationParserTest, EveryPublishedEncodingIsRecognised) {
  struct {
    const char* name;
    std::string (*encode)(const std::string&);
    const char* bom;
  } cases[] = {
      {"ISO-8859-1", [](const std::string& s) { return s; }, ""},
      {"code page 850", ToCp850, ""},
      {"UTF-8", ToUtf8, ""},
      {"UTF-8 with byte-order mark", ToUtf8, "\xEF\xBB\xBF"},
  };
  Classification expected;
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(ReadAndComplete(MakeSource({}), &expected, &warnings, &error)) << error;
  for (const auto& ec : cases) {
    SCOPED_TRACE(ec.name);
    ClassificationSource s = MakeSource({});
    // The three files are encoded separately and each gets its own byte-order mark, as they are
    // recognised one by one.
    for (SourceFile* f : {&s.chapters, &s.groups, &s.codes}) f->bytes = ec.bom + ec.encode(f->bytes);
    Classification c;
    ASSERT_TRUE(ReadAndComplete(s, &c, &warnings, &error)) << error;
    EXPECT_EQ("Kapitel f\xFCr Sonderzwecke", c.chapters[2].title);
    ASSERT_EQ(expected.codes.size(), c.codes.size());
    // The titles are compared with those of the ISO-8859-1 source, so each encoding has to end in
    // the same bytes.
    for (size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(expected.codes[i].title, c.codes[i].title);
  }
  // Windows-1252 quotes sit at bytes that are umlauts in code page 850; the
  // file's umlauts at their ISO-8859-1 places tell it apart.
  ClassificationSource s = MakeSource({{2, "Beta;Beta", "\x84" "Beta\x93 und \x84" "Gamma\x94;Beta"}});
  Classification c;
  ASSERT_TRUE(ReadAndComplete(s, &c, &warnings, &error)) << error;
  // The typographic quotes have no place in ISO-8859-1 and come out as the plain '"'. The next
  // check makes sure that the umlaut in the same file was not read as code page 850.
  EXPECT_EQ("\"Beta\" und \"Gamma\"", c.codes[4].title);
  EXPECT_EQ("\xDC" "bel null", c.codes[7].title);
}

// A code file of a full edition's size, which is read in pieces at once:
// `lines` code lines of group A00-A09, a blank line after every 1000th; the
// codes named in `level_zero` have level "0" (a warning each), those in
// `unknown_chapter` chapter 99 (an error each).
// Code line i's code, of level 5: "A00.00", "A00.01", ...
std::string LargeFileCode(int i) {
  char code[8];
  std::snprintf(code, sizeof(code), "A%02d.%02d", i / 100 % 100, i % 100);
  return code;
}

// Puts the faults at chosen code lines, counted from 0; the sets may overlap, so one line can have
// several. The title is in UTF-8, which makes a single 0xFF an invalid byte and not a letter.
SourceFile LargeCodeFile(int lines, const std::set<int>& level_zero,
                         const std::set<int>& unknown_chapter, const std::set<int>& bad_byte = {},
                         const std::set<int>& nul_byte = {}) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const std::string code = LargeFileCode(i);
    // In UTF-8 ("\xC3\x9C" is "\xDC"), with a byte that is none or a NUL in its title where asked.
    const std::string title = std::string("\xC3\x9C") + "ber den Titel " + code +
                              (bad_byte.count(i) ? "\xFF" : "") +
                              (nul_byte.count(i) ? std::string(1, '\0') : "") +
                              ", so lang wie die der Ausgaben";
    // The line is written with its first nine fields and filled up to 30. The NUL is put in as a
    // string of length 1, because a literal would end at it.
    text += InLayout(std::string(level_zero.count(i) ? "0" : "5") + ";T;X;" +
                         (unknown_chapter.count(i) ? "99" : "01") + ";A00;" + code + ";" + code +
                         ";" + code + ";" + title,
                     30);
    if (i % 1000 == 999) text += "\r\n";
  }
  return {"kodes.txt", text};
}

// The file line of code line i of LargeCodeFile.
int LargeFileLine(int i) { return 1 + i + i / 1000; }

// The level comes from the code, which has two characters after the point: "A40.01" is of level 5,
// whatever its first field says.
std::string LevelZeroWarning(int i) {
  return "kodes.txt:" + std::to_string(LargeFileLine(i)) +
         ": field 1 (level): level \"0\" is not 3, 4 or 5; code \"" + LargeFileCode(i) +
         "\" is taken as level 5, as its characters say";
}

// What is read from a large file is what one reading from its start to its
// end gives: every code in the file's order with its line, the warnings in
// that order up to the first error, and the first error in the file.
TEST(ClassificationParserTest, ALargeFileReadsAsFromItsStartToItsEnd) {
  const int kLines = 8000;  // some 1.6 MB, four pieces
  struct Case {
    const char* name;
    std::set<int> level_zero, unknown_chapter, bad_byte, nul_byte;
    bool chapters_broken;
  };
  const Case cases[] = {
      {"WarningsInEveryPiece", {0, 1999, 2000, 4001, 6500, kLines - 1}, {}, {}, {}, false},
      {"ErrorsInTwoPieces", {10, 2500, 6500}, {3999, 7000}, {}, {}, false},
      {"ErrorOnTheLastLine", {5}, {kLines - 1}, {}, {}, false},
      {"ErrorOnTheFirstLine", {7000}, {0}, {}, {}, false},
      // The whole file decodes before anything is read: its decoding is
      // refused first, also in a later piece.
      {"AByteThatIsNoneInALaterPiece", {50}, {100}, {6000}, {}, true},
      {"ANulByteInALaterPiece", {50}, {100}, {}, {5000}, false},
      {"ChaptersRefusedBeforeTheCodes", {50}, {100}, {}, {}, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ClassificationSource s = MakeSource(test.chapters_broken
                                            ? std::vector<Edit>{{0, "02;Zweites Kapitel", "02"}}
                                            : std::vector<Edit>{});
    s.codes = LargeCodeFile(kLines, test.level_zero, test.unknown_chapter, test.bad_byte,
                            test.nul_byte);
    Classification c;
    std::vector<std::string> warnings;
    std::string error;
    // The reader is called without the completion, which would refuse this file: the codes run up
    // to "A79.99" but name the group A00-A09.
    const bool read = ReadClassificationText(s, "", &c, &warnings, &error);
    std::string expected_error;
    // Code lines before first_error are expected to give their warnings. The start value kLines
    // lets them all through, and -1, for a file refused before its code lines are read, lets none
    // through.
    int first_error = kLines;
    if (!test.bad_byte.empty()) {
      expected_error = "kodes.txt:" + std::to_string(LargeFileLine(*test.bad_byte.begin())) +
                       ": invalid UTF-8 byte 0xFF";
      first_error = -1;
    } else if (!test.nul_byte.empty()) {
      expected_error = "kodes.txt:" + std::to_string(LargeFileLine(*test.nul_byte.begin())) +
                       ": field 9: a NUL byte";
      first_error = -1;
    } else if (test.chapters_broken) {
      expected_error = "kapitel.txt:2: field 2 (title): missing";
      first_error = -1;
    } else if (!test.unknown_chapter.empty()) {
      first_error = *test.unknown_chapter.begin();
      expected_error = "kodes.txt:" + std::to_string(LargeFileLine(first_error)) +
                       ": field 4 (chapter): chapter \"99\" is not defined in the chapter file";
    }
    std::vector<std::string> expected_warnings;
    for (int i : test.level_zero) {
      if (i < first_error) expected_warnings.push_back(LevelZeroWarning(i));
    }
    EXPECT_EQ(expected_warnings, warnings);
    if (expected_error.empty()) {
      ASSERT_TRUE(read) << error;
      ASSERT_EQ(static_cast<size_t>(kLines), c.codes.size());
      // Without completion nothing is sorted, so position i must hold code line i. A piece joined
      // in the wrong place would show in the code and in the line.
      for (int i = 0; i < kLines; ++i) {
        ASSERT_EQ(LargeFileCode(i), c.codes[i].code);
        ASSERT_EQ(LargeFileLine(i), c.codes[i].line);
        ASSERT_EQ(0u, c.codes[i].title.find("\xDC" "ber den Titel")) << c.codes[i].title;
      }
    } else {
      EXPECT_FALSE(read);
      EXPECT_EQ(expected_error, error);
    }
  }
}

TEST(SharedEditionParserTest, ReadsThe2015Edition) {
  REQUIRE_SHARED_EDITION();
  ClassificationSource source;
  std::string error;
  ASSERT_TRUE(LoadClassificationSource(SharedEditionDir(), &source, &error)) << error;
  Classification c;
  std::vector<std::string> warnings;
  // The published files go through the same two steps as the small edition, so the order and the
  // ranges below are results of the completion and not of the files' own order.
  ASSERT_TRUE(ReadAndComplete(source, &c, &warnings, &error)) << error;
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(30u, c.code_layout->field_count);
  EXPECT_EQ(22u, c.chapters.size());
  EXPECT_EQ(241u, c.groups.size());
  EXPECT_EQ(15761u, c.codes.size());
  EXPECT_EQ("A00-B99", c.chapters.front().code);
  // Chapter 22 is at position 19 of the 22 chapters, since the chapters are sorted by their codes;
  // the two that begin after U, of which Z00-Z99 is the last, follow it.
  EXPECT_EQ("U00-U99", c.chapters[19].code);
  EXPECT_EQ("22", c.chapters[19].number);
  EXPECT_EQ("Z00-Z99", c.chapters.back().code);
  EXPECT_EQ("Bestimmte infekti\xF6se und parasit\xE4re Krankheiten",
            c.chapters.front().title);
  EXPECT_EQ("A00-A09", c.groups.front().code);
  EXPECT_EQ("A00.-", c.codes.front().code);
  EXPECT_EQ("Cholera", c.codes.front().title);
}

}  // namespace
