#include "engine/gxdfptr.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace {

class FilePointerTest : public EngineTest {};

TEST_F(FilePointerTest, CreateWriteSeekRead) {
  std::string path = Path("f.bin");
  gxdFPTR* f = gxdFPTRCreate(path.c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(gxdFPTRWrite(f, "abcdef", 6), 6ul);
  EXPECT_EQ(gxdFPTRTell(f), 6);
  EXPECT_EQ(gxdFPTRSeek(f, 1, gxSeekFromStart), 0);
  char buf[3] = {0};
  EXPECT_EQ(gxdFPTRRead(f, buf, 2), 2ul);
  EXPECT_EQ(std::string(buf, 2), "bc");
  // Modes 1 and 2 both move from the current position.
  EXPECT_EQ(gxdFPTRSeek(f, 1, gxSeekFromCurrent), 0);
  EXPECT_EQ(gxdFPTRTell(f), 4);
  EXPECT_EQ(gxdFPTRSeek(f, -2, static_cast<gxDatabaseSeekMode>(2)), 0);
  EXPECT_EQ(gxdFPTRTell(f), 2);
  EXPECT_EQ(gxdFPTRSeek(f, 0, static_cast<gxDatabaseSeekMode>(3)), -1);
  EXPECT_EQ(gxdFPTRSeek(f, -10, gxSeekFromStart), -1);
  // A short read transfers what there is.
  ASSERT_EQ(gxdFPTRSeek(f, 4, gxSeekFromStart), 0);
  char rest[10];
  EXPECT_EQ(gxdFPTRRead(f, rest, 10), 2ul);
  EXPECT_EQ(gxdFPTRTell(f), 6);
  EXPECT_EQ(gxdFPTRFlush(f), 0);
  EXPECT_EQ(gxdFPTRClose(f), 0);
  EXPECT_EQ(ReadFileBytes(path), (Bytes{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST_F(FilePointerTest, OpenModes) {
  std::string path = Path("f.bin");
  WriteFileBytes(path, Bytes{1, 2, 3});
  gxdFPTR* ro = gxdFPTROpen(path.c_str(), gxOpenReadOnly);
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(gxdFPTRWrite(ro, "x", 1), 0ul);
  EXPECT_EQ(gxdFPTRClose(ro), 0);
  gxdFPTR* rw = gxdFPTROpen(path.c_str(), static_cast<gxDatabaseAccessMode>(6));
  ASSERT_NE(rw, nullptr);
  EXPECT_EQ(gxdFPTRWrite(rw, "x", 1), 1ul);
  EXPECT_EQ(gxdFPTRClose(rw), 0);
  EXPECT_EQ(ReadFileBytes(path), (Bytes{'x', 2, 3}));
  EXPECT_EQ(gxdFPTROpen(Path("missing").c_str(), gxOpenReadOnly), nullptr);
}

TEST_F(FilePointerTest, NullHandles) {
  char buf[4];
  EXPECT_EQ(gxdFPTRClose(nullptr), 0);
  EXPECT_EQ(gxdFPTRFlush(nullptr), 0);
  EXPECT_EQ(gxdFPTRRead(nullptr, buf, 4), 0ul);
  EXPECT_EQ(gxdFPTRWrite(nullptr, buf, 4), 0ul);
  EXPECT_EQ(gxdFPTRSeek(nullptr, 0, gxSeekFromStart), -1);
  EXPECT_EQ(gxdFPTRTell(nullptr), -1);
}

TEST_F(FilePointerTest, ExistsAndFileSize) {
  std::string path = Path("f.bin");
  EXPECT_EQ(gxdFPTRExists(path.c_str()), 0);
  EXPECT_EQ(gxdFPTRFileSize(path.c_str()), -1);
  WriteFileBytes(path, Bytes(1234, 7));
  EXPECT_EQ(gxdFPTRExists(path.c_str()), 1);
  EXPECT_EQ(gxdFPTRFileSize(path.c_str()), 1234);
}

}  // namespace
