/*
 * Checks how ICD10Details lies in the data file and comes back: exact bytes, ages left unset, and
 * the refusal to read an object of another class. Each test writes through one record and reads
 * through a second on the same db_.pod, reaching the object by its object_address or, in the first
 * test, by searching for its code.
 */
#include "records/icd10details.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "records/icd10edition.h"
#include "tests/records/record_db.h"
#include "tests/support/filebytes.h"

namespace {

class ICD10DetailsTest : public ::testing::Test {
 protected:
  void SetUp() override { db_.Open(1); }

  // Flushes first, since a record just written may still be buffered and missing from the file.
  // The range must lie within the file; nothing here checks it.
  std::vector<unsigned char> Object(FAU address, size_t size) {
    EXPECT_EQ(gxErrNone, db_.db()->Flush());
    std::vector<unsigned char> file = ReadFileBytes(db_.Data());
    return std::vector<unsigned char>(file.begin() + address, file.begin() + address + size);
  }

  RecordDB db_;
};

TEST_F(ICD10DetailsTest, FlagsThenTwoAgesAfterTheStrings) {
  ICD10Details d(&db_.pod);
  d.code = const_cast<char*>("O80");
  memcpy(d.letters, "TPOWKMNJN", 10);  // the tenth 0
  d.ages[0] = {12, 'y'};
  d.ages[1] = {365, 'd'};
  // Code 4 + 3 bytes, null title 4 + 1, then ten flags and two ages of 4 + 1 each. The 8 bytes of
  // class id and object id are not counted, so 40 bytes are compared below.
  EXPECT_EQ(7 + 5 + 20, d.ObjectLength());
  ASSERT_EQ(gxErrNone, d.Write());
  std::vector<unsigned char> expected = {1, 4, 0, 0};  // class id 1025
  Bytes id = LE32(d.object_address);
  expected.insert(expected.end(), id.begin(), id.end());
  const std::vector<unsigned char> rest = {
      3,   0,   0,   0,   'O', '8', '0', 1,   0,   0,   0, 0,    // code, empty title
      'T', 'P', 'O', 'W', 'K', 'M', 'N', 'J', 'N', 0,            // the ten flags
      12,  0,   0,   0,   'y', 0x6D, 1,  0,   0,   'd'};         // 12 years, 365 days
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(expected, Object(d.object_address, expected.size()));
  d.code = nullptr;

  ICD10Details back(&db_.pod);
  back.code = const_cast<char*>("O80");
  ASSERT_EQ(1, back.Find());
  // With the lent pointer gone, the code checked below can only come from the file.
  back.code = nullptr;
  ASSERT_EQ(1, back.ReadObject());
  EXPECT_STREQ("O80", back.code);
  EXPECT_STREQ("", back.title);
  EXPECT_EQ(std::string("TPOWKMNJN", 10), std::string(back.letters, 10));
  EXPECT_EQ(12, back.ages[0].value);
  EXPECT_EQ('y', back.ages[0].unit);
  EXPECT_EQ(365, back.ages[1].value);
  EXPECT_EQ('d', back.ages[1].unit);
  back.clear();
}

TEST_F(ICD10DetailsTest, NoLimitIsMinusOne) {
  ICD10Details d(&db_.pod);
  d.code = const_cast<char*>("A00.0");
  ASSERT_EQ(gxErrNone, d.Write());
  d.code = nullptr;
  ICD10Details back(&db_.pod);
  ASSERT_EQ(gxErrNone, back.Read(d.object_address));
  // The test sets no ages, so -1 is what a record without limits stores.
  EXPECT_EQ(-1, back.ages[0].value);
  EXPECT_EQ(-1, back.ages[1].value);
  back.clear();
}

TEST_F(ICD10DetailsTest, EditionBesideTheDetailsEachReadAsItsOwnClass) {
  ICD10Edition e(&db_.pod);
  e.code = const_cast<char*>(kEditionRecordCode);
  e.title = const_cast<char*>("ICD-10-GM 2015");
  e.attribution = const_cast<char*>("Die Erstellung ...");
  ASSERT_EQ(gxErrNone, e.Write());
  e.code = e.title = e.attribution = nullptr;
  ICD10Details d(&db_.pod);
  d.code = const_cast<char*>("A00.0");
  ASSERT_EQ(gxErrNone, d.Write());
  d.code = nullptr;

  ICD10Edition back(&db_.pod);
  ASSERT_EQ(gxErrNone, back.Read(e.object_address));
  EXPECT_STREQ("!", back.code);
  EXPECT_STREQ("ICD-10-GM 2015", back.title);
  EXPECT_STREQ("Die Erstellung ...", back.attribution);
  back.clear();
  EXPECT_EQ(gxErrWrongObjectType, back.Read(d.object_address));
  ICD10Details wrong(&db_.pod);
  EXPECT_EQ(gxErrWrongObjectType, wrong.Read(e.object_address));
  // Each check must pass although the data file also holds an object of the other class.
  EXPECT_EQ(1, wrong.CompareIndex(0));
  EXPECT_EQ(1, back.CompareIndex(0));
}

}  // namespace
