#include "core/codedetailsrecord.h"

#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

// Every detail its own value, in the order of the members: terminal, the
// two uses, sex and its error kind, the two age limits and their error
// kind, rare, content, and the two of the infection-protection act (letters
// the publisher does not use, to tell each apart).
CodeDetails AllSet() { return {'T', 'P', 'O', 'W', 'K', {12, 'y'}, {365, 'd'}, 'M', 'N', 'J', 'Z', 'X'}; }

// The places are those of the details databases already written.
TEST(CodeDetailsRecordTest, EachDetailGoesToItsStoredPlaceAndBack) {
  ICD10Details record(nullptr);
  DetailsToRecord(AllSet(), &record);
  EXPECT_EQ("TPOWKMNJZX", std::string(record.letters, ICD10Details::kLetterCount));
  EXPECT_EQ(12, record.ages[0].value);
  EXPECT_EQ('y', record.ages[0].unit);
  EXPECT_EQ(365, record.ages[1].value);
  EXPECT_EQ('d', record.ages[1].unit);
  EXPECT_EQ(AllSet(), DetailsFromRecord(record));
}

TEST(CodeDetailsRecordTest, NoStoredLimitIsNoLimit) {
  ICD10Details record(nullptr);
  record.ages[0] = {-7, 'y'};  // damaged
  CodeDetails d = DetailsFromRecord(record);
  EXPECT_FALSE(d.lowest_age.present());
  EXPECT_EQ(AgeLimit(), d.lowest_age);
  EXPECT_EQ(AgeLimit(), d.highest_age);
  EXPECT_EQ(CodeDetails(), d);
}

// The table holds each of the twelve once: a change of any one is told.
TEST(CodeDetailsRecordTest, DetailsDifferingInOneFieldAreNotEqual) {
  void (*changes[])(CodeDetails*) = {
      [](CodeDetails* d) { d->terminal = 'N'; },
      [](CodeDetails* d) { d->usage_295 = 'V'; },
      [](CodeDetails* d) { d->usage_301 = 'V'; },
      [](CodeDetails* d) { d->sex = 'M'; },
      [](CodeDetails* d) { d->sex_error = 'M'; },
      [](CodeDetails* d) { d->lowest_age.value = 13; },
      [](CodeDetails* d) { d->highest_age.unit = 'w'; },
      [](CodeDetails* d) { d->age_error = 'K'; },
      [](CodeDetails* d) { d->rare = 'J'; },
      [](CodeDetails* d) { d->has_content = 'N'; },
      [](CodeDetails* d) { d->notifiable = 'J'; },
      [](CodeDetails* d) { d->laboratory_exclusion = 'N'; },
  };
  ASSERT_EQ(static_cast<size_t>(kCodeDetailFieldCount), std::size(changes));
  for (size_t i = 0; i < std::size(changes); ++i) {
    CodeDetails d = AllSet();
    changes[i](&d);
    EXPECT_NE(AllSet(), d) << i;
    ICD10Details record(nullptr);
    DetailsToRecord(d, &record);
    EXPECT_EQ(d, DetailsFromRecord(record)) << i;
  }
}

}  // namespace
