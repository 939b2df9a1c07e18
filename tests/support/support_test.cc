// The shared test helpers: a scratch folder leaves nothing behind, and the
// byte helpers read and write the little-endian layout of the file formats.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"

namespace {

namespace fs = std::filesystem;

TEST(ScratchDirTest, IsAFreshFolderRemovedWithAllItHolds) {
  std::string kept;
  {
    ScratchDir dir;
    // A second folder alive at the same time shows that two objects never share a path.
    ScratchDir other;
    kept = dir.Path();
    ASSERT_TRUE(fs::is_directory(kept));
    EXPECT_TRUE(fs::is_empty(kept));
    EXPECT_NE(kept, other.Path());
    EXPECT_EQ(kept + "/a.dat", dir.File("a.dat"));
    ASSERT_TRUE(fs::create_directories(dir.File("sub/deeper")));
    std::ofstream(dir.File("sub/deeper/x.dat")) << "x";
    // A read-only file in a nested folder must not stop the removal, which needs write permission
    // on the folder and not on the file.
    ASSERT_EQ(0, chmod(dir.File("sub/deeper/x.dat").c_str(), 0400));
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(FileBytesTest, ReadsWritesAndPatchesInPlace) {
  ScratchDir dir;
  std::string path = dir.File("f.dat");
  WriteFileBytes(path, Bytes(10, 0xAA));
  // The value lands low byte first, as 1, 2, 3, 4 at offsets 2 to 5. The next patch hits offset 9,
  // the last byte, and the file must not grow.
  PatchU32(path, 2, 0x04030201);
  PatchBytes(path, 9, {0x55});
  EXPECT_EQ((Bytes{0xAA, 0xAA, 1, 2, 3, 4, 0xAA, 0xAA, 0xAA, 0x55}), ReadFileBytes(path));
  EXPECT_EQ(std::string("\xAA\xAA\x01\x02", 4), ReadFileString(path).substr(0, 4));
  ShrinkFile(path, 3);
  EXPECT_EQ((Bytes{0xAA, 0xAA, 1}), ReadFileBytes(path));
  EXPECT_TRUE(ReadFileBytes(dir.File("missing")).empty());
}

TEST(FileBytesTest, LittleEndianValuesAndSlices) {
  Bytes bytes = {0, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF};
  // Offsets 1 to 4 hold 78 56 34 12, read from the last to the first.
  EXPECT_EQ(0x12345678u, U32At(bytes, 1));
  // The four FF bytes end exactly at the end of the data, 5 + 4 = 9, which is still inside.
  EXPECT_EQ(-1, I32At(bytes, 5));
  EXPECT_EQ((Bytes{0x78, 0x56, 0x34, 0x12}), LE32(0x12345678));
  EXPECT_EQ((Bytes{0x34, 0x12, 0xFF}), Slice(bytes, 3, 3));
}

}  // namespace
