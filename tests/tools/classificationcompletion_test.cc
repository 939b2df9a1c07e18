#include "tools/classificationcompletion.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

ClassificationCode Code(const char* level, const char* code, int chapter, int group, int line) {
  ClassificationCode c;
  c.level = level;
  c.code = code;
  c.title = std::string("Titel ") + code;
  c.chapter = chapter;
  c.group = group;
  c.line = line;
  return c;
}

// A model as a reader of one file that holds the whole edition would give
// it: the special chapter first, a group with its last code and chapter,
// one with neither, the codes in the file's order.
Classification OneFileEdition() {
  Classification c;
  c.chapter_file = c.group_file = c.code_file = "edition.xml";
  c.chapters = {{"22", "", "Sonderzwecke", 2}, {"01", "", "Infektionen", 10}};
  c.groups = {{"U00", "U49", "", "Vorl\xE4ufig", 0, 3}, {"A00", "", "", "Darm", -1, 11}};
  c.codes = {Code("4", "U00.0!", 0, 0, 5), Code("3", "U00.-!", 0, 0, 4),
             Code("3", "A01", 1, 1, 14),   Code("3", "A00.-", 1, 1, 12),
             Code("4", "A00.1", 1, 1, 13)};
  return c;
}

TEST(ClassificationCompletionTest, CompletesAModelOfAnyReader) {
  Classification c = OneFileEdition();
  std::vector<std::string> warnings;
  std::string error;
  ASSERT_TRUE(CompleteClassification(&c, &warnings, &error)) << error;
  EXPECT_TRUE(warnings.empty());
  ASSERT_EQ(2u, c.chapters.size());
  EXPECT_EQ("A00-A01", c.chapters[0].code);
  EXPECT_EQ("U00-U49", c.chapters[1].code);
  EXPECT_EQ("A00-A01", c.groups[0].code);
  EXPECT_EQ(0, c.groups[0].chapter);
  EXPECT_EQ(1, c.groups[1].chapter);
  std::vector<std::string> codes;
  std::vector<int> parents;
  for (const ClassificationCode& code : c.codes) {
    codes.push_back(code.code);
    parents.push_back(code.parent);
  }
  EXPECT_EQ((std::vector<std::string>{"A00.-", "A00.1", "A01", "U00.-!", "U00.0!"}), codes);
  EXPECT_EQ((std::vector<int>{-1, 0, -1, -1, 3}), parents);
}

// The messages name the files and lines the model gives, also where the
// text files could not hold the fault: a level the tree has no place for.
TEST(ClassificationCompletionTest, NamesTheModelsFileAndLine) {
  struct {
    const char* name;
    void (*edit)(Classification*);
    const char* error;
  } cases[] = {
      {"LevelWithoutAPlace", [](Classification* c) { c->codes[4].level = "2"; },
       "edition.xml:13: field 1 (level): code \"A00.1\" has the level \"2\", which the tree "
       "does not show"},
      {"CodeOutsideItsGroup", [](Classification* c) { c->codes[0].code = "U50.0!"; },
       "edition.xml:5: field 6 (code): code \"U50.0!\" lies outside the range \"U00-U49\" of "
       "its group (edition.xml:3)"},
  };
  for (const auto& ec : cases) {
    SCOPED_TRACE(ec.name);
    Classification c = OneFileEdition();
    ec.edit(&c);
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_FALSE(CompleteClassification(&c, &warnings, &error));
    EXPECT_EQ(ec.error, error);
  }
}

}  // namespace
