/*
 * Tests the reading of a code file's detail fields: the two age formats, the column layouts told
 * apart by their number of fields, and the handling of values that are not known. The age parsers
 * are checked directly with tables of texts. The layout tests split an invented line at its
 * semicolons, look up the layout by field count and pass views of the fields to ReadCodeDetails,
 * which fills a CodeDetails and a list of problems.
 */
#include "tools/codedetailsfields.h"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Splits at each semicolon and keeps empty fields, since the field count decides the layout. An
// empty line gives no fields at all.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ';')) fields.push_back(field);
  // getline yields nothing after a final separator, so "a;b;" would give two fields; the third,
  // empty one is added here.
  if (!line.empty() && line.back() == ';') fields.push_back("");
  return fields;
}

// The import hands the fields over as views of its text.
std::vector<std::string_view> Views(const std::vector<std::string>& fields) {
  // The views point into the strings of the argument, which must outlive them and stay unchanged.
  // The tests therefore keep the split fields in a named variable.
  return std::vector<std::string_view>(fields.begin(), fields.end());
}

// The first digit and the range give the unit: 000 to 006 are days, 011 to 013 weeks, 101 to 111
// months, and from 201 years, as the number less 200. So 299 is 99 years, 300 is 100 and 324 is
// 124. The gaps between the ranges are refused, while 999 is accepted and gives -1 without a unit.
TEST(CodeDetailsFieldsTest, ThreeDigitAges) {
  struct Case {
    const char* text;
    bool ok;
    int value;
    char unit;
  } cases[] = {
      {"999", true, -1, 0},   {"000", true, 0, 'd'},  {"006", true, 6, 'd'},  {"007", false, 0, 0},
      {"011", true, 1, 'w'},  {"013", true, 3, 'w'},  {"014", false, 0, 0},   {"100", false, 0, 0},
      {"101", true, 1, 'm'},  {"111", true, 11, 'm'}, {"112", false, 0, 0},   {"200", false, 0, 0},
      {"201", true, 1, 'y'},  {"299", true, 99, 'y'}, {"300", true, 100, 'y'}, {"324", true, 124, 'y'},
      {"325", false, 0, 0},   {"12", false, 0, 0},    {"j012", false, 0, 0},  {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    AgeLimit age;
    EXPECT_EQ(c.ok, ParseThreeDigitAge(c.text, &age)) << c.text;
    // Value and unit are compared only after success; the zeros in the refused rows are fillers.
    if (c.ok) {
      EXPECT_EQ(c.value, age.value) << c.text;
      EXPECT_EQ(c.unit, age.unit) << c.text;
    }
  }
}

// A letter and exactly three digits: t for 0 to 365 days, j for 1 to 124 years, in either case.
// "j01" is too short, and "212", valid in the other format, is refused here.
TEST(CodeDetailsFieldsTest, DaysYearsAges) {
  struct Case {
    const char* text;
    bool ok;
    int value;
    char unit;
  } cases[] = {
      {"9999", true, -1, 0},  {"t000", true, 0, 'd'},   {"t028", true, 28, 'd'}, {"t365", true, 365, 'd'},
      {"t366", false, 0, 0},  {"j001", true, 1, 'y'},   {"j124", true, 124, 'y'}, {"j000", false, 0, 0},
      {"j125", false, 0, 0},  {"T027", true, 27, 'd'},  {"x012", false, 0, 0},    {"212", false, 0, 0},
      {"j01", false, 0, 0},   {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    AgeLimit age;
    EXPECT_EQ(c.ok, ParseDaysYearsAge(c.text, &age)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.value, age.value) << c.text;
      EXPECT_EQ(c.unit, age.unit) << c.text;
    }
  }
}

// One line of our own in each layout, the same details in each as far as
// the layout has them.
struct LayoutCase {
  size_t fields;
  const char* line;
  bool has_ifsg;
  AgeLimit low, high;
};

AgeLimit Limit(int value, char unit) {
  AgeLimit a;
  a.value = value;
  a.unit = unit;
  return a;
}

// The nine leading fields common to all layouts. The final semicolon lets the rest of a line be
// appended directly: 9 + 14 fields make the 23 of the 2004 row.
const char kHead[] = "4;T;X;15;O80;O80.1;O80.1;O801;Erdachte Geburt;";

TEST(CodeDetailsFieldsTest, EachLayout) {
  const LayoutCase cases[] = {
      // 2004: ages in three digits only (028 days are not expressible: 101, a month)
      {23, "P;O;1;2;3;4;5;W;M;101;255;K;J;N", false, Limit(1, 'm'), Limit(55, 'y')},
      // 2005-2012: both formats; the t/j value is taken
      {27, "P;O;1;2;3;4;5;W;M;101;t028;255;j055;K;J;N;J;N", true, Limit(28, 'd'), Limit(55, 'y')},
      // 2013-2017: the titles of the 3-, 4- and 5-character code first
      {30, "Geburt;Erdachte Geburt;;P;O;1;2;3;4;5;W;M;101;t028;255;j055;K;J;N;J;N", true,
       Limit(28, 'd'), Limit(55, 'y')},
      // 2018 on: the t/j format only
      {28, "Geburt;Erdachte Geburt;;P;O;1;2;3;4;5;W;M;t028;j055;K;J;N;J;N", true, Limit(28, 'd'),
       Limit(55, 'y')},
  };
  for (const LayoutCase& c : cases) {
    std::vector<std::string> fields = Split(std::string(kHead) + c.line);
    // Checks the test's own data first: a miscounted line would otherwise be read with the wrong
    // columns.
    ASSERT_EQ(c.fields, fields.size());
    const CodeFileLayout* layout = CodeFileLayoutWithFields(c.fields);
    ASSERT_NE(nullptr, layout);
    CodeDetails d;
    std::vector<DetailsFieldProblem> problems;
    ReadCodeDetails(Views(fields), *layout, &d, &problems);
    EXPECT_TRUE(problems.empty()) << c.fields;
    EXPECT_EQ('T', d.terminal) << c.fields;
    EXPECT_EQ('P', d.usage_295) << c.fields;
    EXPECT_EQ('O', d.usage_301) << c.fields;
    EXPECT_EQ('W', d.sex) << c.fields;
    EXPECT_EQ('M', d.sex_error) << c.fields;
    EXPECT_TRUE(c.low == d.lowest_age) << c.fields << ": " << d.lowest_age.value << d.lowest_age.unit;
    EXPECT_TRUE(c.high == d.highest_age) << c.fields;
    EXPECT_EQ('K', d.age_error) << c.fields;
    EXPECT_EQ('J', d.rare) << c.fields;
    EXPECT_EQ('N', d.has_content) << c.fields;
    // Layouts without these two columns must leave the members at 0 and report no problem.
    EXPECT_EQ(c.has_ifsg ? 'J' : 0, d.notifiable) << c.fields;
    EXPECT_EQ(c.has_ifsg ? 'N' : 0, d.laboratory_exclusion) << c.fields;
  }
}

TEST(CodeDetailsFieldsTest, UnknownValuesAreLeftOutAndReported) {
  // Counted from 1, the fields after the nine of the head are three empty titles (10 to 12), then
  // X as field 13, Q as 20, the ages as 22 to 25 and "?" as 28. These are the numbers expected in
  // the report.
  std::vector<std::string> fields =
      Split(std::string(kHead) + ";;;X;p;1;2;3;4;5;Q;M;101;t999;888;junk;9; J ;?;;N");
  CodeDetails d;
  std::vector<DetailsFieldProblem> problems;
  ReadCodeDetails(Views(fields), *CodeFileLayoutWithFields(30), &d, &problems);
  // Joining the problems into one text checks their number, order and wording in a single
  // comparison. An age pair gives at most one entry: t999 is not listed because 101 is usable, and
  // for the highest age only "junk" is, not 888.
  std::string reported;
  for (const DetailsFieldProblem& p : problems) {
    reported += std::to_string(p.field) + " " + p.name + " \"" + p.value + "\"\n";
  }
  EXPECT_EQ("13 use under section 295 \"X\"\n"
            "20 sex \"Q\"\n"
            "25 highest age \"junk\"\n"
            "28 has content \"?\"\n",
            reported);
  EXPECT_EQ(0, d.usage_295);
  EXPECT_EQ(0, d.sex);
  EXPECT_TRUE(Limit(1, 'm') == d.lowest_age);  // t999 is no day count: 101 is taken
  EXPECT_FALSE(d.highest_age.present());        // neither format reads
  EXPECT_EQ('P', d.usage_301);                  // whatever its case
  EXPECT_EQ('J', d.rare);                       // blanks around a value do not matter
  EXPECT_EQ(0, d.notifiable);                   // empty: not given, not reported
}

}  // namespace
