/*
 * Tests the reading of a patient's age, sex and coding section, and how CheckCode judges them
 * against the details of a code. The cases fill a CodeDetails by hand, run CheckCode and compare
 * its findings, mostly through the text of CheckReport and the yes or no of Codable. A field left
 * at its default raises no finding here, so a test sets little beyond what it is about. Expected
 * reports are ISO-8859-1 bytes.
 */
#include "core/plausibilitycheck.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Lets the case tables write a limit as one expression. A plain AgeLimit() in them means no limit
// on that side.
AgeLimit Limit(int value, char unit) {
  AgeLimit a;
  a.value = value;
  a.unit = unit;
  return a;
}

// Everything but the age is set to pass: an end point with use letter P under section 295, and no
// limit of sex. A finding can then come from the age alone, which AgeAllowed relies on.
CodeDetails Ages(AgeLimit low, AgeLimit high, char kind = 'M') {
  CodeDetails d;
  d.terminal = 'T';
  d.usage_295 = 'P';
  d.lowest_age = low;
  d.highest_age = high;
  d.age_error = kind;
  return d;
}

// Allowed means no finding at all, so a may error or a note would count as a refusal too.
// EXPECT_TRUE is used because ASSERT_TRUE returns without a value and does not compile in a
// function returning bool; after a failed parse the check therefore still runs.
bool AgeAllowed(const CodeDetails& d, const char* age) {
  PatientAge a;
  EXPECT_TRUE(ParsePatientAge(age, &a)) << age;
  return CheckCode(d, kSection295, 'W', a).empty();
}

// The number and its unit letter must touch and fill the whole text. 200y and 201y mark the upper
// bound in years.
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
    // The zeros in the refused rows are fillers; value and unit are compared only after a
    // successful parse.
    if (c.ok) {
      EXPECT_EQ(c.value, age.value) << c.text;
      EXPECT_EQ(c.unit, age.unit) << c.text;
    }
  }
}

// The boundaries of the publisher's limits: the lowest is the first age
// allowed, the highest the last completed one.
TEST(PlausibilityCheckTest, AgeBoundaries) {
  // Limit and age may have different units. A highest age runs to the end of its last unit: 55
  // years reach 55 * 12 + 11 = 671 months, and 3 weeks reach 3 * 7 + 6 = 27 days. A lowest age
  // starts with its first day or month: 12 years begin at month 144, so 143m is too young, and 4w
  // is 28 days and meets a limit of 28d.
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

// One code breaks several rules at once, which shows that CheckCode goes on after a must error and
// fixes the order of its findings: use, end point, sex, age, rarity, content. The letter M has two
// meanings here: in sex_error it makes a must error, as the patient argument it is a man.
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
  const std::vector<CheckFinding> findings = CheckCode(d, kSection295, 'M', age);
  EXPECT_EQ("Muss-Fehler: nach \xA7 295 nicht zur Verschl\xFCsselung zugelassen\n"
            "Hinweis: kein kodierbarer Endpunkt\n"
            "Muss-Fehler: nur weiblich\n"
            "Kann-Fehler: Alter 12-55 Jahre\n"
            "Kann-Fehler: in Mitteleuropa sehr selten\n"
            "Kann-Fehler: Schl\xFCsselnummer ohne Inhalt\n",
            CheckReport(findings));
  // One must error is enough to refuse the code, and there are two here; the may errors and the
  // note do not count.
  EXPECT_FALSE(Codable(findings));
}

TEST(PlausibilityCheckTest, MayErrorsLeaveTheCodeCodable) {
  CodeDetails d;
  d.terminal = 'T';
  d.usage_295 = 'P';
  d.sex = 'M';
  d.sex_error = 'K';
  PatientAge age;
  std::vector<CheckFinding> f = CheckCode(d, kSection295, 'W', age);
  // Stops the test on a wrong count, since f[0] below would read past the end of an empty vector.
  ASSERT_EQ(1u, f.size());
  EXPECT_EQ(CheckFinding::kMayError, f[0].kind);
  EXPECT_TRUE(Codable(f));
  // The code is codable, yet the report does not open with the line "zulässig": a may error takes
  // its place. That line appears when there are no findings or only notes.
  EXPECT_EQ("Kann-Fehler: nur m\xE4nnlich\n", CheckReport(f));
  EXPECT_TRUE(CheckCode(d, kSection295, 'M', age).empty());
  EXPECT_EQ("zul\xE4ssig\n", CheckReport({}));
}

// Whether a code may be used is what the use field of the section says; that
// a code is no end point is a note then. Only without a use letter does the
// end point decide.
TEST(PlausibilityCheckTest, TheSectionsUseFieldDecides) {
  // Several rows give the two sections different letters, to show that only the letter of the
  // section asked for is read: V under 295 with Z under 301 is refused for the first and passes
  // with a note for the second. P passes silently, O and Z pass with a note, V is a must error,
  // and 0 stands for no letter.
  struct Case {
    char terminal, usage_295, usage_301;
    CodingSection section;
    const char* report;
    bool codable;
  } const cases[] = {
      {'N', 'P', 'V', kSection295,
       "zul\xE4ssig\nHinweis: kein kodierbarer Endpunkt, nach \xA7 295 aber zugelassen\n", true},
      {'N', 'P', 'V', kSection301,
       "Muss-Fehler: nach \xA7 301 nicht zur Verschl\xFCsselung zugelassen\n"
       "Hinweis: kein kodierbarer Endpunkt\n",
       false},
      {'T', 'P', 'P', kSection301, "zul\xE4ssig\n", true},
      {'T', 'O', 'O', kSection295,
       "zul\xE4ssig\nHinweis: nach \xA7 295 nur als Sternschl\xFCsselnummer\n", true},
      {'N', 'O', 'V', kSection295,
       "zul\xE4ssig\nHinweis: nach \xA7 295 nur als Sternschl\xFCsselnummer\n"
       "Hinweis: kein kodierbarer Endpunkt, nach \xA7 295 aber zugelassen\n",
       true},
      {'T', 'Z', 'Z', kSection301,
       "zul\xE4ssig\nHinweis: nach \xA7 301 nur als Ausrufezeichenschl\xFCsselnummer\n", true},
      {'T', 'V', 'Z', kSection295,
       "Muss-Fehler: nach \xA7 295 nicht zur Verschl\xFCsselung zugelassen\n", false},
      {'T', 'V', 'Z', kSection301,
       "zul\xE4ssig\nHinweis: nach \xA7 301 nur als Ausrufezeichenschl\xFCsselnummer\n", true},
      {'N', 0, 0, kSection295, "Muss-Fehler: kein kodierbarer Endpunkt\n", false},
      {'T', 0, 0, kSection301, "zul\xE4ssig\n", true},
  };
  for (const Case& c : cases) {
    CodeDetails d;
    d.terminal = c.terminal;
    d.usage_295 = c.usage_295;
    d.usage_301 = c.usage_301;
    // Neither sex nor age limits are set in d, so the patient passed here has no influence on the
    // findings.
    const std::vector<CheckFinding> findings = CheckCode(d, c.section, 'W', PatientAge());
    // Each letter is made a string first, because adding two chars would add their numbers. A use
    // letter of 0 becomes a zero byte in the trace.
    const std::string trace = std::string(1, c.terminal) + " " + std::string(1, c.usage_295) +
                              std::string(1, c.usage_301) + " " + std::to_string(c.section);
    EXPECT_EQ(c.report, CheckReport(findings)) << trace;
    EXPECT_EQ(c.codable, Codable(findings)) << trace;
  }
}

// A code for one sex, and patients of each sex practice software records.
TEST(PlausibilityCheckTest, SexLimitsCannotBeCheckedForDiversAndUnknown) {
  // A patient of sex D or X turns a limit of sex into a note, even where the code's error letter
  // is M, so the code stays codable. With 9 in both fields the code has no such limit, and the
  // note is left out as well.
  struct Case {
    char code_sex, kind, patient;
    const char* report;
    bool codable;
  } const cases[] = {
      {'W', 'M', 'W', "zul\xE4ssig\n", true},
      {'W', 'M', 'M', "Muss-Fehler: nur weiblich\n", false},
      {'M', 'K', 'W', "Kann-Fehler: nur m\xE4nnlich\n", true},
      {'W', 'M', 'D',
       "zul\xE4ssig\nHinweis: nur weiblich, bei Geschlecht D (divers) nicht pr\xFC" "fbar\n", true},
      {'M', 'M', 'X',
       "zul\xE4ssig\nHinweis: nur m\xE4nnlich, bei Geschlecht X (unbestimmt) nicht pr\xFC" "fbar\n",
       true},
      {'9', '9', 'D', "zul\xE4ssig\n", true},
      {'9', '9', 'X', "zul\xE4ssig\n", true},
  };
  for (const Case& c : cases) {
    CodeDetails d;
    d.terminal = 'T';
    d.usage_295 = 'P';
    d.sex = c.code_sex;
    d.sex_error = c.kind;
    const std::vector<CheckFinding> findings = CheckCode(d, kSection295, c.patient, PatientAge());
    EXPECT_EQ(c.report, CheckReport(findings)) << c.code_sex << " " << c.patient;
    EXPECT_EQ(c.codable, Codable(findings)) << c.code_sex << " " << c.patient;
  }
}

TEST(PlausibilityCheckTest, ReadsSexesAndSections) {
  for (const char* sex : {"M", "W", "D", "X"}) {
    // Starts at 0 so that a parse which returned true without storing the letter would fail the
    // comparison.
    char read = 0;
    EXPECT_TRUE(ParsePatientSex(sex, &read)) << sex;
    EXPECT_EQ(sex[0], read);
  }
  // Small letters are refused, and so is 9, which the sex field of a code may hold but a patient's
  // sex may not.
  for (const char* sex : {"F", "m", "w", "", "MW", "9"}) {
    char read = 0;
    EXPECT_FALSE(ParsePatientSex(sex, &read)) << sex;
  }
  // 301 is read first because section already holds kSection295; reading 295 afterwards must then
  // change it back, so both calls are seen to store their result.
  CodingSection section = kSection295;
  EXPECT_TRUE(ParseCodingSection("301", &section));
  EXPECT_EQ(kSection301, section);
  EXPECT_TRUE(ParseCodingSection("295", &section));
  EXPECT_EQ(kSection295, section);
  // Only the bare three digits count: a section sign, a trailing blank or a leading zero is
  // refused.
  for (const char* text : {"300", "", "\xA7 295", "295 ", "0295"}) {
    EXPECT_FALSE(ParseCodingSection(text, &section)) << text;
  }
}

}  // namespace
