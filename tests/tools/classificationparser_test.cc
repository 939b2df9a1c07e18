#include "tools/classificationparser.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/shareddata.h"

namespace {

// A small edition of our own: chapter 22 (U codes) is listed last, as the
// published files do, though its codes sort before chapter 21's.
const char kChapters[] =
    "01;Erstes Kapitel\n"
    "02;Zweites Kapitel\n"
    "21;Einundzwanzigstes Kapitel\n"
    "22;Kapitel f\xFCr Sonderzwecke\n";
const char kGroups[] =
    "A00;A09;01;Gruppe A\n"
    "B00;B09;02;Gruppe B\n"
    "Z00;Z09;21;Gruppe Z\n"
    "U00;U49;22;Gruppe U\n";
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

struct Edit {
  int file;  // 0 chapters, 1 groups, 2 codes
  const char* find;
  const char* replace;
};

ClassificationSource MakeSource(const std::vector<Edit>& edits) {
  ClassificationSource s;
  s.chapters = {"kapitel.txt", kChapters};
  s.groups = {"gruppen.txt", kGroups};
  s.codes = {"kodes.txt", kCodes};
  SourceFile* files[] = {&s.chapters, &s.groups, &s.codes};
  for (const Edit& e : edits) {
    std::string& bytes = files[e.file]->bytes;
    size_t at = bytes.find(e.find);
    EXPECT_NE(std::string::npos, at) << e.find;
    if (at != std::string::npos) bytes.replace(at, std::strlen(e.find), e.replace);
  }
  return s;
}

std::vector<std::string> ChapterCodes(const Classification& c) {
  std::vector<std::string> codes;
  for (const auto& ch : c.chapters) codes.push_back(ch.code);
  return codes;
}

TEST(ClassificationParserTest, BuildsTheHierarchyInIndexOrder) {
  Classification c;
  std::string error;
  ASSERT_TRUE(ParseClassification(MakeSource({}), "", &c, &error)) << error;
  EXPECT_EQ((std::vector<std::string>{"A00-A09", "B00-B09", "U00-U49", "Z00-Z09"}),
            ChapterCodes(c));
  EXPECT_EQ("22", c.chapters[2].number);
  EXPECT_EQ("Kapitel f\xFCr Sonderzwecke", c.chapters[2].title);
  ASSERT_EQ(4u, c.groups.size());
  EXPECT_EQ("U00-U49", c.groups[2].code);
  EXPECT_EQ(2, c.groups[2].chapter);
  ASSERT_EQ(9u, c.codes.size());
  std::vector<std::string> order;
  for (const auto& code : c.codes) order.push_back(code.code);
  EXPECT_EQ((std::vector<std::string>{"A00.-", "A00.0", "A00.1-", "A00.10", "A01",
                                      "B00*", "U00.-!", "U00.0!", "Z00"}),
            order);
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
  for (char ch : s.codes.bytes) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  s.codes.bytes = crlf;
  s.chapters.bytes = "\xEF\xBB\xBF" "01;Erstes Kapitel\r\n02;Zweites Kapitel\r\n"
                     "21;Einundzwanzigstes Kapitel\r\n22;Kapitel f\xC3\xBCr Sonderzwecke\r\n";
  Classification a, b;
  std::string error;
  ASSERT_TRUE(ParseClassification(MakeSource({}), "", &a, &error)) << error;
  ASSERT_TRUE(ParseClassification(s, "", &b, &error)) << error;
  ASSERT_EQ(a.codes.size(), b.codes.size());
  for (size_t i = 0; i < a.codes.size(); ++i) {
    EXPECT_EQ(a.codes[i].code, b.codes[i].code);
    EXPECT_EQ(a.codes[i].title, b.codes[i].title);
  }
  EXPECT_EQ(a.chapters[2].title, b.chapters[2].title);
}

TEST(ClassificationParserTest, OlderGroupLayoutsTakeTheRestFromTheCodes) {
  for (const char* groups : {"A00;01;Gruppe A\nB00;02;Gruppe B\nZ00;21;Gruppe Z\nU00;22;Gruppe U\n",
                             "A00;Gruppe A\nB00;Gruppe B\nZ00;Gruppe Z\nU00;Gruppe U\n"}) {
    ClassificationSource s = MakeSource({});
    s.groups.bytes = groups;
    s.chapters.bytes = "1;Erstes Kapitel\n2;Zweites\n21;Z\n22;U\n";
    Classification c;
    std::string error;
    ASSERT_TRUE(ParseClassification(s, "", &c, &error)) << error;
    EXPECT_EQ("A00-A01", c.groups[0].code);
    EXPECT_EQ("Gruppe A", c.groups[0].title);
    EXPECT_EQ(0, c.groups[0].chapter);
    EXPECT_EQ("U00-U00", c.groups[2].code);
    EXPECT_EQ((std::vector<std::string>{"A00-A01", "B00-B00", "U00-U00", "Z00-Z00"}),
              ChapterCodes(c));
  }
}

struct ErrorCase {
  const char* name;
  std::vector<Edit> edits;
  const char* error;  // the whole message, or its start
};

class ValidationTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ValidationTest, NamesFileLineFieldAndProblem) {
  Classification c;
  std::string error;
  ASSERT_FALSE(ParseClassification(MakeSource(GetParam().edits), "", &c, &error));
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
                  "kodes.txt:5: missing fields: the line has 6, a code needs at least 9"},
        ErrorCase{"UnknownLevel", {{2, "3;T;X;01;A00;A01", "6;T;X;01;A00;A01"}},
                  "kodes.txt:5: field 1 (level): unknown level \"6\" (3, 4 or 5 expected)"},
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
                   {2, "3;N;X;01;A00;A00.-", "3;T;X;01;A00;A50;A50;A50;Sp\xE4t\n3;N;X;01;A10;A00.-"},
                   {2, "4;T;X;01;A00;A00.0", "4;T;X;01;A10;A00.0"},
                   {2, "4;N;S;01;A00;A00.1-", "4;N;S;01;A10;A00.1-"},
                   {2, "5;T;S;01;A00;A00.10", "5;T;S;01;A10;A00.10"},
                   {2, "3;T;X;01;A00;A01", "3;T;X;01;A10;A01"}},
                  "kodes.txt:1: field 5 (group): group \"A00-A09\" sorts before group "
                  "\"A10-A19\" but its codes come after: \"A50\" follows \"A01\""},
        ErrorCase{"LevelFourNotAfterItsLevelThree", {{2, "01;A00;A00.0;", "01;A00;A02.0;"}},
                  "kodes.txt:2: field 6 (code): level-4 code \"A02.0\" does not follow its "
                  "level-3 code (the level-3 code before it is \"A01\")"},
        ErrorCase{"LevelFourBeforeAnyLevelThree", {{2, "3;N;X;01;A00;A00.-", "4;N;X;01;A00;A00.-"}},
                  "kodes.txt:1: field 6 (code): level-4 code \"A00.-\" does not follow its "
                  "level-3 code"},
        ErrorCase{"LevelFiveNotAfterItsLevelFour", {{2, "01;A00;A00.10;", "01;A00;A00.20;"}},
                  "kodes.txt:4: field 6 (code): level-5 code \"A00.20\" does not follow its "
                  "level-4 code (the level-4 code before it is \"A00.1-\")"},
        ErrorCase{"CharacterOutsideLatin1", {{2, "Beta;Beta", "Beta \x80;Beta"}},
                  "kodes.txt:5: character U+20AC"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) {
      return std::string(info.param.name);
    });

TEST(SharedEditionParserTest, ReadsThe2015Edition) {
  REQUIRE_SHARED_EDITION();
  ClassificationSource source;
  std::string error;
  ASSERT_TRUE(LoadClassificationSource(SharedEditionDir(), &source, &error)) << error;
  Classification c;
  ASSERT_TRUE(ParseClassification(source, "", &c, &error)) << error;
  EXPECT_EQ(22u, c.chapters.size());
  EXPECT_EQ(241u, c.groups.size());
  EXPECT_EQ(15761u, c.codes.size());
  EXPECT_EQ("A00-B99", c.chapters.front().code);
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
