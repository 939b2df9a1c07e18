/*
 * Shows that an ICD10Group is stored byte for byte like an ICD10Kapitel with the same strings,
 * except for the object id, and that a group can be reached through its index key. The first test
 * writes one record of each kind to separate databases and compares the files; the second goes
 * from the first key in the index to the object.
 */
#include "records/icd10group.h"

#include <gtest/gtest.h>

#include <vector>

#include "records/icd10kapitel.h"
#include "tests/records/record_db.h"
#include "tests/support/filebytes.h"

namespace {

TEST(ICD10GroupTest, StoredLikeAChapterApartFromTheAddress) {
  RecordDB groups;
  RecordDB chapters;
  groups.Open(1);
  chapters.Open(1);
  // Shift the chapter to another address so the object ids differ.
  ICD10Kapitel filler(&chapters.pod);
  filler.code = const_cast<char*>("I");
  ASSERT_EQ(gxErrNone, filler.Write());

  ICD10Group group(&groups.pod);
  group.code = const_cast<char*>("A00-A09");
  group.title = const_cast<char*>("Infekti\xf6se Darmkrankheiten");
  ASSERT_EQ(gxErrNone, group.Write());
  ICD10Kapitel chapter(&chapters.pod);
  // The chapter borrows the group's pointers, so both records store the same characters.
  chapter.code = group.code;
  chapter.title = group.title;
  ASSERT_EQ(gxErrNone, chapter.Write());
  ASSERT_NE(group.object_address, chapter.object_address);
  EXPECT_EQ(group.ObjectLength(), chapter.ObjectLength());

  // Closing both databases puts the bytes on disk before the files are read.
  groups.Close();
  chapters.Close();
  std::vector<unsigned char> g = ReadFileBytes(groups.Data());
  std::vector<unsigned char> c = ReadFileBytes(chapters.Data());
  size_t size = group.ObjectLength() + 8;
  std::vector<unsigned char> g_object(g.begin() + group.object_address,
                                      g.begin() + group.object_address + size);
  std::vector<unsigned char> c_object(c.begin() + chapter.object_address,
                                      c.begin() + chapter.object_address + size);
  // Bytes 4 to 7 hold the object id, which equals the address. They are checked here and then cut
  // out, so the class id, the lengths and the strings must all match.
  EXPECT_EQ(static_cast<uint32_t>(group.object_address), U32At(g_object, 4));
  EXPECT_EQ(static_cast<uint32_t>(chapter.object_address), U32At(c_object, 4));
  g_object.erase(g_object.begin() + 4, g_object.begin() + 8);
  c_object.erase(c_object.begin() + 4, c_object.begin() + 8);
  EXPECT_EQ(g_object, c_object);
}

TEST(ICD10GroupTest, RoundTripAndSevenCharacterKey) {
  RecordDB db;
  db.Open(1);
  ICD10Group group(&db.pod);
  group.code = const_cast<char*>("A00-A09");
  group.title = const_cast<char*>("Darm");
  ASSERT_EQ(gxErrNone, group.Write());

  ICD10GroupKey key;
  ICD10GroupKey compare;
  ASSERT_EQ(1, db.pod.Index(0)->FindFirst(key));
  // Seven characters fill the name completely, leaving only the eighth byte for the closing zero.
  EXPECT_STREQ("A00-A09", key.name);
  EXPECT_EQ(group.object_address, key.object_address);
  EXPECT_EQ(1024, key.class_id);

  ICD10Group back(&db.pod);
  ASSERT_EQ(1, back.ReadObject(key.object_address));
  EXPECT_STREQ("A00-A09", back.code);
  EXPECT_STREQ("Darm", back.title);
  back.clear();
}

}  // namespace
