/*
 * Checks the plausibility rules on hand-made code details, without a database. Limit and Ages
 * build details whose age limits are the one thing that can be violated, and AgeAllowed parses an
 * age text and reports whether CheckCode finds nothing. The other tests set the fields themselves
 * and look at the findings' texts, their order and whether Codable still accepts the code.
 */
#include "core/plausibilitycheck.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

AgeLimit Limit(int value, char unit) {
  AgeLimit a;
  a.value = value;
  a.unit = unit;
  return a;
}

// 'T' and 'P' are the values that raise no finding of their own, so whatever CheckCode reports
// comes from the ages. A default AgeLimit sets no bound on its side.
CodeDetails Ages(AgeLimit low, AgeLimit high, char kind = 'M') {
  CodeDetails d;
  d.terminal = 'T';
  d.usage_295 = 'P';
  d.lowest_age = low;
  d.highest_age = high;
  d.age_error = kind;
  return d;
}

// May-errors count as not allowed too, since one finding of either kind makes the result false. A
// text that does not parse is recorded as a failure, but the check still runs with the default
// age.
bool AgeAllowed(const CodeDetails& d, const char* age) {
  PatientAge a;
  EXPECT_TRUE(ParsePatientAge(age, &a)) << age;
  return CheckCode(d, 'W', a).empty();
}

TEST(PatientAgeTest, ReadsANumberAndItsUnit) {
  struct Case {
    const char* text;
    bool ok;
    int value;
    char unit;
  } cases[] = {
      {"34y", true, 34, 'y'}, {"0d", true, 0, 'd'},  {"3w", true, 3, 'w'},   {"11m", true, 11, 'm'},
      {"200y", true, 200, 'y'}, {"201y", false, 0, 0}, {"y", false, 0, 0},   {"34", false, 0, 0},
      {"34j", false, 0, 0},   {"-3y", false, 0, 0},  {"3 y", false, 0, 0},  {"", false, 0, 0},
      {"99999999d", false, 0, 0},
  };
  for (const Case& c : cases) {
    PatientAge age;
    EXPECT_EQ(c.ok, ParsePatientAge(c.text, &age)) << c.text;
    // Rejected texts leave nothing to compare; the zeros in their rows are only fillers.
    if (c.ok) {
      EXPECT_EQ(c.value, age.value) << c.text;
      EXPECT_EQ(c.unit, age.unit) << c.text;
    }
  }
}

// The boundaries of the publisher's limits: the lowest is the first age
// allowed, the highest the last completed one.
TEST(PlausibilityCheckTest, AgeBoundaries) {
  // Limit and age may have different units, and a highest age lasts until the next whole unit is
  // completed. 671m is 55 * 12 + 11, so 55 years still holds; 27d is three weeks and six days, so
  // a limit of 3w holds, but 28d completes the fourth week.
  struct Case {
    AgeLimit low, high;
    const char* age;
    bool allowed;
  } cases[] = {
      {Limit(12, 'y'), Limit(55, 'y'), "11y", false},
      {Limit(12, 'y'), Limit(55, 'y'), "12y", true},
      {Limit(12, 'y'), Limit(55, 'y'), "55y", true},
      {Limit(12, 'y'), Limit(55, 'y'), "56y", false},
      {Limit(12, 'y'), Limit(55, 'y'), "671m", true},   // 55 years and 11 months
      {Limit(12, 'y'), Limit(55, 'y'), "143m", false},  // 11 years and 11 months
      {Limit(0, 'd'), Limit(365, 'd'), "365d", true},
      {Limit(0, 'd'), Limit(365, 'd'), "366d", false},
      {Limit(0, 'd'), Limit(11, 'm'), "11m", true},  // "111": under one year
      {Limit(0, 'd'), Limit(11, 'm'), "364d", true},
      {Limit(0, 'd'), Limit(11, 'm'), "1y", false},
      {Limit(28, 'd'), AgeLimit(), "27d", false},
      {Limit(28, 'd'), AgeLimit(), "4w", true},
      {Limit(1, 'm'), AgeLimit(), "28d", true},  // "101" begins at day 28
      {Limit(1, 'm'), AgeLimit(), "27d", false},
      {AgeLimit(), Limit(0, 'd'), "0d", true},  // "000": under one completed day
      {AgeLimit(), Limit(0, 'd'), "1d", false},
      {AgeLimit(), Limit(3, 'w'), "27d", true},  // "013": 21 to 27 days
      {AgeLimit(), Limit(3, 'w'), "28d", false},
      {AgeLimit(), AgeLimit(), "200y", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.allowed, AgeAllowed(Ages(c.low, c.high), c.age))
        << c.low.value << c.low.unit << "-" << c.high.value << c.high.unit << " " << c.age;
  }
}

// One patient breaks all the rules at once: a man against 'W', and 60 years against a highest age
// of 55. The lines are compared as a vector, so the order of the findings counts as well as their
// texts, which stay in ISO-8859-1 here.
TEST(PlausibilityCheckTest, EachViolationWithItsKind) {
  CodeDetails d;
  d.terminal = 'N';
  d.usage_295 = 'V';
  d.sex = 'W';
  d.sex_error = 'M';
  d.lowest_age = Limit(12, 'y');
  d.highest_age = Limit(55, 'y');
  d.age_error = 'K';
  d.rare = 'J';
  d.has_content = 'N';
  PatientAge age;
  ASSERT_TRUE(ParsePatientAge("60y", &age));
  std::vector<std::string> lines;
  for (const CheckFinding& f : CheckCode(d, 'M', age)) lines.push_back(CheckFindingText(f));
  EXPECT_EQ((std::vector<std::string>{
                "Muss-Fehler: nicht zur Verschl\xFCsselung zugelassen",
                "Muss-Fehler: kein kodierbarer Endpunkt", "Muss-Fehler: nur weiblich",
                "Kann-Fehler: Alter 12-55 Jahre", "Kann-Fehler: in Mitteleuropa sehr selten",
                "Kann-Fehler: Schl\xFCsselnummer ohne Inhalt"}),
            lines);
  // A single must-error is enough to refuse the code; the three may-errors beside it change
  // nothing.
  EXPECT_FALSE(Codable(CheckCode(d, 'M', age)));
}

// 'M' has two meanings: in sex it is the male patient, in sex_error a must-error, with 'K' for a
// may-error.
TEST(PlausibilityCheckTest, MayErrorsLeaveTheCodeCodable) {
  CodeDetails d;
  d.terminal = 'T';
  d.usage_295 = 'P';
  d.sex = 'M';
  d.sex_error = 'K';
  // Left at its default, because these details set no age limits and the age cannot add a finding.
  PatientAge age;
  std::vector<CheckFinding> f = CheckCode(d, 'W', age);
  // Has to be an ASSERT, as f[0] is read next.
  ASSERT_EQ(1u, f.size());
  EXPECT_FALSE(f[0].must);
  EXPECT_TRUE(Codable(f));
  EXPECT_TRUE(CheckCode(d, 'M', age).empty());
}

}  // namespace
