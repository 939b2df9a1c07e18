/*
 * Pins down, by tables of written codes and wanted results, how a code is reduced to its stem, how
 * parent and level follow from it, and how several codes are joined for billing.
 */
#include "core/codestem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CodeStemTest, MarksAreLeftOutAndTheLevelCounted) {
  // The level counts the letters and digits of the stem, and is 0 outside three to five: A31.80
  // has five, A0 two and A00.123 six. The parent drops the last character, and the point too if
  // that would then end it, so A00.0 gives A00.
  struct {
    const char* code;
    const char* stem;
    const char* parent;
    int level;
  } cases[] = {
      {"A00.-", "A00", "A0", 3},        {"A00", "A00", "A0", 3},
      {"V99!", "V99", "V9", 3},         {"G01*", "G01", "G0", 3},
      {"A00.0", "A00.0", "A00", 4},     {"W49.9!", "W49.9", "W49", 4},
      {"B95.4-!", "B95.4", "B95", 4},   {"A17.0+", "A17.0", "A17", 4},
      {"A31.80", "A31.80", "A31.8", 5}, {"A00.1-", "A00.1", "A00", 4},
      {"A0", "A0", "A", 0},             {"A00.123", "A00.123", "A00.12", 0},
      {"", "", "", 0},                  {".-!", "", "", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.stem, CodeStem(c.code)) << c.code;
    EXPECT_EQ(c.parent, ParentCodeStem(c.code)) << c.code;
    EXPECT_EQ(c.level, CodeLevelFromCharacters(c.code)) << c.code;
  }
  EXPECT_EQ("", CodeStem(nullptr));
  EXPECT_EQ("", ParentCodeStem(nullptr));
}

// The billing form is the publisher's field 7: the code without dash, star and exclamation mark,
// and without the dagger a hit of the alphabetical index writes.
TEST(CodeStemTest, BillingCodesAreWrittenWithoutMarks) {
  const struct {
    std::vector<std::string> codes;
    const char* billing;
  } cases[] = {
      {{"E11.9-"}, "E11.9"},         {{"G01*"}, "G01"},
      {{"O09.4!"}, "O09.4"},         {{"A00.-"}, "A00"},
      {{"B95.4-!"}, "B95.4"},        {{"A02.0"}, "A02.0"},
      {{"A17.0+", "G01*"}, "A17.0 G01"},
      {{"A17.0+", "G01*", "U69.4!"}, "A17.0 G01 U69.4"},
      {{}, ""},                      {{"", "G01*"}, "G01"},
  };
  // An empty code adds no blank: the last case gives G01 alone.
  for (const auto& c : cases) EXPECT_EQ(c.billing, BillingCodes(c.codes)) << c.billing;
}

}  // namespace
