/*
 * Checks the stored form of ICD10Code records and how they are found and read back in a database
 * opened without an index. Each test writes records, takes the address that Write leaves in
 * object_address, and goes back to it either as raw file bytes or through ReadObject into a second
 * record. Records filled by hand point at literals or local arrays, while those filled by
 * ReadObject are emptied with clear().
 */
#include "records/icd10code.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/records/record_db.h"
#include "tests/support/filebytes.h"

namespace {

class ICD10CodeTest : public ::testing::Test {
 protected:
  void SetUp() override { db_.Open(0); }

  // Returns size bytes of the object as they stand on disk, using object_address as an offset into
  // the file. Flush has to come first because written data may still be buffered. The range must
  // lie within the file, since the iterators are not checked.
  std::vector<unsigned char> Object(const ICD10Code& code, size_t size) {
    EXPECT_EQ(gxErrNone, db_.db()->Flush());
    std::vector<unsigned char> file = ReadFileBytes(db_.Data());
    return std::vector<unsigned char>(file.begin() + code.object_address,
                                      file.begin() + code.object_address + size);
  }

  RecordDB db_;
};

TEST_F(ICD10CodeTest, NullStringsTakeThirtyFiveBytes) {
  ICD10Code code(&db_.pod);
  code.node_flag = 'N';
  code.extra_flag = 'x';
  // Five null strings take 5 bytes each and the two flags one each, 27 in all. ObjectLength leaves
  // out the 8-byte object header, which makes up the 35.
  EXPECT_EQ(27, code.ObjectLength());
  ASSERT_EQ(gxErrNone, code.Write());
  EXPECT_EQ(35u + 16, db_.db()->BlockLength(code.object_address));
  std::vector<unsigned char> bytes = Object(code, 35);
  // The class id 1024 is 0x0400, low byte first; the object's own address follows it as its id.
  std::vector<unsigned char> expected = {0, 4, 0, 0};
  std::vector<unsigned char> id = LE32(code.object_address);
  expected.insert(expected.end(), id.begin(), id.end());
  for (int i = 0; i < 5; i++) {
    // A null string is stored as length 1 and a single zero byte, not as length 0.
    std::vector<unsigned char> null_string = {1, 0, 0, 0, 0};
    expected.insert(expected.end(), null_string.begin(), null_string.end());
  }
  expected.push_back('N');
  expected.push_back('x');
  EXPECT_EQ(expected, bytes);

  ICD10Code back(&db_.pod);
  ASSERT_EQ(1, back.ReadObject(code.object_address));
  char* strings[] = {back.code, back.title, back.level, back.chapter_code, back.group_code};
  // Null pointers come back as empty strings, so a reader cannot tell the two apart.
  for (char* s : strings) {
    ASSERT_NE(nullptr, s);
    EXPECT_STREQ("", s);
  }
  back.clear();
}

TEST_F(ICD10CodeTest, RoundTripWithFlagsAsLastBytes) {
  // Both flag places get 0 and 0xFF once, so a flag taken for a string end or changed by sign
  // would show.
  const unsigned char flags[][2] = {{'N', 0}, {'T', 'P'}, {0, 0xFF}, {0xFF, 'N'}};
  for (const auto& f : flags) {
    ICD10Code code(&db_.pod);
    code.code = const_cast<char*>("A01.0");
    code.title = const_cast<char*>("Typhus abdominalis");
    code.level = const_cast<char*>("4");
    code.chapter_code = const_cast<char*>("I");
    code.group_code = const_cast<char*>("A00-A09");
    code.node_flag = static_cast<char>(f[0]);
    code.extra_flag = static_cast<char>(f[1]);
    ASSERT_EQ(gxErrNone, code.Write());
    size_t size = code.ObjectLength() + 8;
    // The 30 is the 8-byte header, five 4-byte lengths and two flags; the 32 characters are stored
    // without a closing zero, giving 62.
    EXPECT_EQ(30u + 5 + 18 + 1 + 1 + 7, size);
    std::vector<unsigned char> bytes = Object(code, size);
    EXPECT_EQ(f[0], bytes[size - 2]);
    EXPECT_EQ(f[1], bytes[size - 1]);

    ICD10Code back(&db_.pod);
    ASSERT_EQ(1, back.ReadObject(code.object_address));
    EXPECT_STREQ("A01.0", back.code);
    EXPECT_STREQ("Typhus abdominalis", back.title);
    EXPECT_STREQ("4", back.level);
    EXPECT_STREQ("I", back.chapter_code);
    EXPECT_STREQ("A00-A09", back.group_code);
    EXPECT_EQ(static_cast<char>(f[0]), back.node_flag);
    EXPECT_EQ(static_cast<char>(f[1]), back.extra_flag);
    back.clear();
    EXPECT_EQ(nullptr, back.level);
    EXPECT_EQ(nullptr, back.group_code);
    // clear() drops the strings but leaves the flags as they were read.
    EXPECT_EQ(static_cast<char>(f[0]), back.node_flag);
    EXPECT_EQ(static_cast<char>(f[1]), back.extra_flag);
  }
}

TEST_F(ICD10CodeTest, ReadsInAnyOrderBetweenWrites) {
  const char* codes[] = {"A00", "A00.0", "A00.1", "A00.9", "A01"};
  std::vector<FAU> addresses;
  for (const char* c : codes) {
    ICD10Code code(&db_.pod);
    code.code = const_cast<char*>(c);
    code.title = const_cast<char*>(c);
    // c[3] is the closing zero of a three-character code and the dot of a longer one, so "A00"
    // gets 'N' and "A00.1" gets 'T'. Codes shorter than three characters must not be added to the
    // list.
    code.node_flag = c[3] == 0 ? 'N' : 'T';
    ASSERT_EQ(gxErrNone, code.Write());
    addresses.push_back(code.object_address);
  }
  // In file order, backwards, and each right after a write.
  std::vector<int> order = {0, 1, 2, 3, 4, 4, 3, 2, 1, 0, 2, 0};
  for (size_t i = 0; i < order.size(); i++) {
    if (i >= 10) {
      ICD10Code filler(&db_.pod);
      filler.code = const_cast<char*>("Z");
      ASSERT_EQ(gxErrNone, filler.Write());
    }
    ICD10Code back(&db_.pod);
    ASSERT_EQ(1, back.ReadObject(addresses[order[i]]));
    EXPECT_STREQ(codes[order[i]], back.code);
    EXPECT_STREQ(codes[order[i]], back.title);
    EXPECT_EQ(codes[order[i]][3] == 0 ? 'N' : 'T', back.node_flag);
    back.clear();
  }
}

TEST_F(ICD10CodeTest, FindWithoutIndexPutsBackEveryMember) {
  ICD10Code stored(&db_.pod);
  stored.code = const_cast<char*>("B01");
  ASSERT_EQ(gxErrNone, stored.Write());

  ICD10Code probe(&db_.pod);
  char code[] = "Z99";
  char title[] = "t";
  char level[] = "3";
  probe.code = code;
  probe.title = title;
  probe.level = level;
  probe.node_flag = 'q';
  probe.extra_flag = 'r';
  probe.object_address = 4711;
  EXPECT_EQ(0, probe.Find());
  // These compare pointers, not text: after a failed search the probe must hold the caller's own
  // arrays again, not equal copies.
  EXPECT_EQ(code, probe.code);
  EXPECT_EQ(title, probe.title);
  EXPECT_EQ(level, probe.level);
  EXPECT_EQ(nullptr, probe.chapter_code);
  EXPECT_EQ('q', probe.node_flag);
  EXPECT_EQ('r', probe.extra_flag);
  EXPECT_EQ(4711, probe.object_address);
}

}  // namespace
