// The details of real codes of the full 2015 edition, imported into a
// temporary folder: the table of edition2015details.h through the core.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classificationdatabases.h"
#include "core/codedetailstext.h"
#include "core/plausibilitycheck.h"
#include "core/utf8.h"
#include "tests/core/edition2015details.h"
#include "tests/core/importededition.h"

namespace {

// GoogleTest keeps the TEST_P and the TEST_F tests of this fixture in two suites, so the static
// set-up and tear-down run once for each and edition_ is shared only within a suite. databases_ is
// new for every test. A TEST_F here must not call GetParam(), as it has no parameter.
class EditionDetailsTest : public ::testing::TestWithParam<EditionDetailsCase> {
 protected:
  static void SetUpTestSuite() { edition_ = new ImportedEdition("edition-details"); }
  static void TearDownTestSuite() {
    delete edition_;
    edition_ = nullptr;
  }

  void SetUp() override {
    REQUIRE_SHARED_EDITION();
    ASSERT_TRUE(edition_->imported()) << edition_->error();
    for (const DatabaseOpening& db :
         databases_.Open(edition_->dir(), OpeningPolicy::kQueryCode).databases) {
      ASSERT_TRUE(db.opened()) << db.data_file << ": " << db.message;
    }
  }

  static ImportedEdition* edition_;
  ClassificationDatabases databases_;
};

ImportedEdition* EditionDetailsTest::edition_ = nullptr;

TEST_P(EditionDetailsTest, DetailsAndCheckAsThePublisherSays) {
  const EditionDetailsCase& c = GetParam();
  std::string stored;
  // The written form is resolved first, as the details are looked up by the stored one: R950 is
  // found as R95.0, G01 as G01*.
  ASSERT_TRUE(databases_.FindStoredCode(c.written, &stored));
  EXPECT_EQ(c.stored, stored);
  CodeDetails details;
  ASSERT_TRUE(databases_.LookUpDetails(stored, &details));
  // The core's text is ISO-8859-1 and the table's UTF-8, hence the conversion before comparing.
  EXPECT_EQ(c.status, Utf8FromLatin1(DetailsStatusText(details)));
  PatientAge age;
  ASSERT_TRUE(ParsePatientAge(c.age, &age));
  CodingSection section = kSection295;
  ASSERT_TRUE(ParseCodingSection(std::to_string(c.section), &section));
  std::vector<CheckFinding> findings = CheckCode(details, section, c.sex, age);
  EXPECT_EQ(c.check, Utf8FromLatin1(CheckReport(findings)));
  // A must-error makes the code not codable, a can-error does not: E66.00 at 17 years has status
  // 1, O80 for a man keeps 0.
  EXPECT_EQ(c.check_status == 0, Codable(findings));
}

INSTANTIATE_TEST_SUITE_P(Edition2015, EditionDetailsTest, ::testing::ValuesIn(kEdition2015Details),
                         [](const ::testing::TestParamInfo<EditionDetailsCase>& info) {
                           // GoogleTest wants unique names without blanks or punctuation, so these
                           // are dropped: "women only, too young" becomes womenonlytooyoung. Rows
                           // that differ in nothing else would clash.
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p) {
                             // isalnum is undefined for a negative char, hence the cast.
                             if (isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

TEST_F(EditionDetailsTest, EditionAndAttributionFromTheFileNames) {
  Edition edition;
  ASSERT_TRUE(databases_.LookUpEdition(&edition));
  EXPECT_EQ("ICD-10-GM 2015", edition.name);
  EXPECT_EQ("ICD-10-GM 2015", databases_.edition().name);
  EXPECT_EQ(2015, databases_.edition().key.year);
  EXPECT_EQ("Die Erstellung erfolgt unter Verwendung der maschinenlesbaren Fassung des Deutschen "
            "Instituts f\u00fcr Medizinische Dokumentation und Information (DIMDI).",
            Utf8FromLatin1(edition.attribution));
}

TEST_F(EditionDetailsTest, TheIndexesOfTheFourDatabasesAreWhole) {
  const OpeningReport report = databases_.Open(edition_->dir(), OpeningPolicy::kBrowser);
  ASSERT_EQ(3u, report.databases.size());  // the details when first needed
  for (const DatabaseOpening& db : report.databases) ASSERT_TRUE(db.opened()) << db.message;
  const DatabaseOutcome indexes = databases_.CheckIndexes();
  EXPECT_TRUE(indexes) << indexes.message;
}

TEST_F(EditionDetailsTest, UnknownCodesAreNotFound) {
  std::string stored;
  // E1 begins stored codes and E11.99 differs from E11.90 in one digit, yet neither may be found:
  // a near match is not enough.
  for (const char* code : {"E11.99", "Q", "XYZ", "E1", "A00.00.0", ""}) {
    EXPECT_FALSE(databases_.FindStoredCode(code, &stored)) << code;
  }
}

}  // namespace
