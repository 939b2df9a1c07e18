// Walking blocks and objects forwards and backwards, and counting them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gxdbase.h"
#include "engine_fixture.h"

namespace {

// Checks how a gxDatabase finds blocks and objects in its file in both directions, and how it
// counts them. Most tests begin with BuildStandardFile, which lays out six blocks of known sizes
// and states, so that expected answers can be given as fixed addresses or as offsets from a_ to
// f_. An object's address is 16 bytes past its block's header; the block calls answer with header
// addresses, the object calls with object addresses, and 0 means nothing was found. The later
// tests damage the closed file to tell counts kept in the file header from counts made by walking.
class WalkTest : public EngineTest {
 protected:
  gxDatabase db_;
  std::string path_;
  // Objects of the standard file: N, D, R, N, N, D.
  FAU a_, b_, c_, d_, e_, f_;

  void SetUp() override {
    EngineTest::SetUp();
    path_ = Path("walk.gxd");
  }

  // All six blocks are allocated before any is given up, so they lie one after another in the
  // order of a_ to f_. Delete gives the D blocks and Remove the R block. The flush at the end lets
  // CheckHeap read the file by its path. An ASSERT that fails here leaves only this helper; the
  // calling test goes on.
  void BuildStandardFile(char letter = 'E') {
    ASSERT_EQ(db_.Create(path_.c_str(), 0, letter), gxErrNone);
    a_ = db_.Alloc(10);
    b_ = db_.Alloc(20);
    c_ = db_.Alloc(30);
    d_ = db_.Alloc(40);
    e_ = db_.Alloc(5);
    f_ = db_.Alloc(8);
    ASSERT_EQ(db_.Delete(b_), 1);
    ASSERT_EQ(db_.Remove(c_), 1);
    ASSERT_EQ(db_.Delete(f_), 1);
    ASSERT_EQ(db_.Flush(), gxErrNone);
  }
};

TEST_F(WalkTest, StandardFileAddresses) {
  BuildStandardFile();
  // The heap starts at 52 and a header takes 16 bytes, so the first object is at 52 + 16 = 68. Its
  // 10 bytes end at 78, where the next header starts, which puts the second object at 78 + 16 =
  // 94.
  EXPECT_EQ(a_, 68);
  EXPECT_EQ(b_, 94);
  EXPECT_EQ(c_, 130);
  EXPECT_EQ(d_, 176);
  EXPECT_EQ(e_, 232);
  EXPECT_EQ(f_, 253);
  EXPECT_EQ(db_.GetEOF(), 261);
  EXPECT_EQ(CheckHeap(path_), "");
}

TEST_F(WalkTest, FindFirstObjectVisitsEveryObjectInUseOnce) {
  BuildStandardFile();
  std::vector<FAU> seen;
  for (FAU obj = db_.FindFirstObject(0); obj != 0; obj = db_.FindFirstObject(obj)) {
    seen.push_back(obj);
    // Ends the loop if the walk ever stops moving forward; only three objects are expected.
    ASSERT_LT(seen.size(), 10u);
  }
  EXPECT_EQ(seen, (std::vector<FAU>{a_, d_, e_}));
}

TEST_F(WalkTest, FindFirstObjectSkipsADeletedFirstBlock) {
  ASSERT_EQ(db_.Create(path_.c_str()), gxErrNone);
  EXPECT_EQ(db_.FindFirstObject(0), 0) << "no blocks";
  EXPECT_EQ(db_.FindFirstBlock(0), 0);
  FAU a = db_.Alloc(10);
  FAU b = db_.Alloc(10);
  ASSERT_EQ(db_.Delete(a), 1);
  EXPECT_EQ(db_.FindFirstObject(0), b);
}

TEST_F(WalkTest, FindFirstBlock) {
  BuildStandardFile();
  EXPECT_EQ(db_.FindFirstBlock(0), 52);
  EXPECT_EQ(db_.FilePosition(), 52) << "left at the block found";
  EXPECT_EQ(db_.FindFirstBlock(52), 52);
  EXPECT_EQ(db_.FindFirstBlock(a_), b_ - 16) << "from inside an object to the next block";
  EXPECT_EQ(db_.FindFirstBlock(e_), f_ - 16);
  EXPECT_EQ(db_.FindFirstBlock(f_), 0);
  EXPECT_EQ(db_.FindFirstBlock(261), 0);
  EXPECT_EQ(db_.FindFirstBlock(5000), 0);
  EXPECT_EQ(db_.FindFirstBlock(10), 52) << "the header area is never scanned";
}

TEST_F(WalkTest, ScanStopsAtAnythingThatLooksLikeAHeader) {
  BuildStandardFile();
  // A header in miniature: the check word FE FE, the length 20 in the low byte at offset 4, and
  // the state N at offset 8. It lies wholly inside D's 40 bytes, so a scan from d_ meets it before
  // E's header, and its object would start at d_ + 4 + 16.
  Bytes fake = {0xFE, 0xFE, 0, 0, 20, 0, 0, 0, 'N', 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(db_.Write(fake.data(), 16, d_ + 4, 0, 0), gxErrNone);
  EXPECT_EQ(db_.FindFirstBlock(d_), d_ + 4);
  EXPECT_EQ(db_.FindFirstObject(d_), d_ + 20);
}

TEST_F(WalkTest, FindNextBlockAndObject) {
  BuildStandardFile();
  EXPECT_EQ(db_.FindNextBlock(52), b_ - 16);
  // Address 0 first resolves to the block at 52, so the answer is the same as for 52 itself.
  EXPECT_EQ(db_.FindNextBlock(0), b_ - 16);
  EXPECT_EQ(db_.FindNextBlock(a_), c_ - 16) << "the block after the one found from the object";
  EXPECT_EQ(db_.FindNextBlock(f_ - 16), f_ - 16) << "the last block answers itself";
  EXPECT_EQ(db_.FindNextBlock(f_), 0);

  EXPECT_EQ(db_.FindNextObject(a_ - 16), d_) << "past a deleted and a removed block";
  EXPECT_EQ(db_.FindNextObject(d_ - 16), e_);
  EXPECT_EQ(db_.FindNextObject(e_ - 16), 0) << "only a deleted block follows";
  EXPECT_EQ(db_.FindNextObject(f_), 0);
}

TEST_F(WalkTest, FindNextBlockOfAnEmptyFile) {
  ASSERT_EQ(db_.Create(path_.c_str()), gxErrNone);
  EXPECT_EQ(db_.FindNextBlock(0), 0);
  EXPECT_EQ(db_.FindNextObject(0), 0);
  EXPECT_EQ(db_.FindPrevBlock(100), 0);
}

TEST_F(WalkTest, FindPrevBlockAndObject) {
  BuildStandardFile();
  EXPECT_EQ(db_.FindPrevBlock(e_), d_ - 16);
  EXPECT_EQ(db_.FindPrevObject(e_), d_);
  EXPECT_EQ(db_.FindPrevObject(d_), a_) << "past a removed and a deleted block";
  EXPECT_EQ(db_.FindPrevObject(a_), 0);
  EXPECT_EQ(db_.FindPrevObject(0), 0);
  // The argument is taken as an object address, 16 bytes past a header: 277 stands for a block at
  // 261, exactly the end of the file, while 278 stands for 262 and is refused.
  EXPECT_EQ(db_.FindPrevObject(261 + 16), e_) << "from the end of the file";
  EXPECT_EQ(db_.FindPrevObject(261 + 17), 0) << "beyond the end of the file";
}

// The backward scan reads chunks of 4000 bytes; the wanted block's check
// word is put on and around the chunk borders.
TEST_F(WalkTest, BackwardScanSeesCheckWordsAcrossChunkBorders) {
  for (int border : {4000, 7997}) {
    for (int k = -5; k <= 5; k++) {
      SCOPED_TRACE(testing::Message() << "border " << border << " offset " << k);
      ASSERT_EQ(db_.Create(path_.c_str()), gxErrNone);
      FAU w = db_.Alloc(10);                   // deleted, at the heap start
      FAU x = db_.Alloc(30);                   // the block to find: 46 bytes
      // The distance from X's header to Z's is X's 46 bytes plus Y's 16-byte header and its data,
      // so this size makes it border + k. For border 4000 and k = -5, Y gets 3933 bytes: 46 + 16 +
      // 3933 = 3995. Y is deleted so that the scan has to go past it to X.
      FAU y = db_.Alloc(static_cast<unsigned long>(border + k - 46 - 16));  // deleted
      FAU z = db_.Alloc(10);
      ASSERT_EQ(db_.Delete(w), 1);
      ASSERT_EQ(db_.Delete(y), 1);
      ASSERT_EQ((z - 16) - (x - 16), border + k);
      EXPECT_EQ(db_.FindPrevObject(z), x);
    }
  }
}

TEST_F(WalkTest, CountsOfEveryRevision) {
  for (char letter : {'\0', 'A', 'B', 'C', 'D', 'E'}) {
    SCOPED_TRACE(static_cast<int>(letter));
    BuildStandardFile(letter);
    EXPECT_EQ(db_.TotalBlocks(), 6);
    // Starting from -1 shows that the call really fills both in; its result is their sum.
    std::int32_t deleted = -1, removed = -1;
    EXPECT_EQ(db_.DeletedBlocks(&deleted, &removed), 3);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(removed, 1);
    gxINT32 gdeleted, gremoved;
    EXPECT_EQ(db_.DeleteBlocks(&gdeleted, &gremoved), 3);
    EXPECT_EQ(gdeleted, 2);
    EXPECT_EQ(gremoved, 1);
    EXPECT_EQ(db_.NormalBlocks(), 3);
    EXPECT_EQ(CheckHeap(path_), "");
  }
}

TEST_F(WalkTest, StatisticsRevisionsCountWithoutReadingBlocks) {
  for (char letter : {'D', 'E'}) {
    BuildStandardFile(letter);
    ASSERT_EQ(db_.Close(), gxErrNone);
    // Spoil every block header: the counts still come from the header.
    Bytes f = ReadFileBytes(path_);
    // Everything from the heap start at 52 is overwritten, and the file header before it stays
    // whole. FindFirstObject finding nothing below proves that no block can be read any more.
    for (std::size_t i = 52; i < f.size(); i++) f[i] = 0x11;
    WriteFileBytes(path_, f);
    ASSERT_EQ(db_.Open(path_.c_str(), gxOpenReadOnly), gxErrNone);
    EXPECT_EQ(db_.TotalBlocks(), 6);
    EXPECT_EQ(db_.DeletedBlocks(), 3);
    EXPECT_EQ(db_.FindFirstObject(0), 0);
  }
}

TEST_F(WalkTest, OtherRevisionsCountByWalking) {
  BuildStandardFile('A');
  ASSERT_EQ(db_.Close(), gxErrNone);
  // Only the check word is zeroed. The walk then passes over B and picks up again at C's header,
  // so five of the six blocks are counted.
  PatchBytes(path_, b_ - 16, Bytes{0, 0});  // B's header no longer passes
  ASSERT_EQ(db_.Open(path_.c_str(), gxOpenReadOnly), gxErrNone);
  EXPECT_EQ(db_.TotalBlocks(), 5);
}

}  // namespace
