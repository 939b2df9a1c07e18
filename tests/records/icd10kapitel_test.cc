/*
 * Checks the exact block that a stored ICD10Kapitel occupies and that its strings survive a round
 * trip, whether null, empty, short or thousands of characters long. Each test writes through one
 * record and reads through a second one at the address the first received, so nothing is compared
 * with values left in memory. The database is opened with an index.
 */
#include "records/icd10kapitel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/records/record_db.h"
#include "tests/support/filebytes.h"

namespace {

class ICD10KapitelTest : public ::testing::Test {
 protected:
  void SetUp() override { db_.Open(1); }

  // The bytes of the block that holds the object at address: 16 header
  // bytes, then the object.
  std::vector<unsigned char> Block(FAU address) {
    EXPECT_EQ(gxErrNone, db_.db()->Flush());
    std::vector<unsigned char> file = ReadFileBytes(db_.Data());
    // The block starts 16 bytes before the object, and its length field lies 4 bytes in. That
    // length counts the header too: 37 stands for 16 + 21.
    uint32_t length = U32At(file, address - 16 + 4);
    return std::vector<unsigned char>(file.begin() + address - 16,
                                      file.begin() + address - 16 + length);
  }

  RecordDB db_;
};

TEST_F(ICD10KapitelTest, StoredChapterExample) {
  ICD10Kapitel chapter(&db_.pod);
  chapter.code = const_cast<char*>("IV");
  chapter.title = const_cast<char*>("Xyz");
  // Each string is a 4-byte length and its characters: (4 + 2) + (4 + 3).
  EXPECT_EQ(13, chapter.ObjectLength());
  ASSERT_EQ(gxErrNone, chapter.Write());
  FAU a = chapter.object_address;
  std::vector<unsigned char> block = Block(a);
  std::vector<unsigned char> expected = {0xFE, 0xFE, 0, 0, 37, 0, 0, 0, 'N', 0, 0, 0, 0, 0, 0, 0,
                                         0x00, 0x04, 0, 0};
  std::vector<unsigned char> id = LE32(a);
  expected.insert(expected.end(), id.begin(), id.end());
  std::vector<unsigned char> rest = {2, 0, 0, 0, 'I', 'V', 3, 0, 0, 0, 'X', 'y', 'z'};
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(expected, block);
  EXPECT_EQ(21u, block.size() - 16);
}

TEST_F(ICD10KapitelTest, EmptyAndNullTitlesReadBackEmpty) {
  ICD10Kapitel empty(&db_.pod);
  empty.code = const_cast<char*>("XVIII");
  empty.title = const_cast<char*>("");
  ASSERT_EQ(gxErrNone, empty.Write());
  std::vector<unsigned char> block = Block(empty.object_address);
  // An empty title is just a length of 0, with no byte after it.
  ASSERT_EQ(16u + 8 + 4 + 5 + 4, block.size());
  // The code length is at 16 + 8 = 24, and the title length follows the five characters of "XVIII"
  // at 24 + 4 + 5 = 33.
  EXPECT_EQ(5u, U32At(block, 24));
  EXPECT_EQ(0u, U32At(block, 33));

  ICD10Kapitel null_title(&db_.pod);
  null_title.code = const_cast<char*>("XIX");
  ASSERT_EQ(gxErrNone, null_title.Write());
  block = Block(null_title.object_address);
  ASSERT_EQ(16u + 8 + 7 + 5, block.size());
  // With the three characters of "XIX" the title length moves to 31. A null title has length 1
  // there and its zero byte at 35.
  EXPECT_EQ(1u, U32At(block, 31));
  EXPECT_EQ(0, block[35]);

  const FAU addresses[] = {empty.object_address, null_title.object_address};
  const char* codes[] = {"XVIII", "XIX"};
  for (int i = 0; i < 2; i++) {
    ICD10Kapitel back(&db_.pod);
    ASSERT_EQ(1, back.ReadObject(addresses[i]));
    EXPECT_STREQ(codes[i], back.code);
    ASSERT_NE(nullptr, back.title);
    EXPECT_STREQ("", back.title);
    back.clear();
  }
}

TEST_F(ICD10KapitelTest, LongTitleRoundTrip) {
  std::string title(5000, 't');
  // A last character unlike the rest shows up a title that was cut short or shifted.
  title[4999] = '!';
  ICD10Kapitel chapter(&db_.pod);
  chapter.code = const_cast<char*>("XXI");
  chapter.title = &title[0];
  ASSERT_EQ(gxErrNone, chapter.Write());
  ICD10Kapitel back(&db_.pod);
  ASSERT_EQ(1, back.ReadObject(chapter.object_address));
  EXPECT_EQ(title, back.title);
  back.clear();
}

TEST_F(ICD10KapitelTest, RoundTripAndClear) {
  ICD10Kapitel chapter(&db_.pod);
  chapter.code = const_cast<char*>("XXII");
  chapter.title = const_cast<char*>("Schl\xfcsselnummern f\xfcr besondere Zwecke");
  ASSERT_EQ(gxErrNone, chapter.Write());

  ICD10Kapitel back(&db_.pod);
  ASSERT_EQ(1, back.ReadObject(chapter.object_address));
  EXPECT_STREQ(chapter.code, back.code);
  EXPECT_STREQ(chapter.title, back.title);
  EXPECT_EQ(chapter.object_address, back.object_address);
  back.clear();
  EXPECT_EQ(nullptr, back.code);
  EXPECT_EQ(nullptr, back.title);
  // A second clear() on an already emptied record must do no harm.
  back.clear();
  EXPECT_EQ(nullptr, back.code);
}

}  // namespace
