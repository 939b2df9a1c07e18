// Allocation, splitting, deletion, removal and restoring, checked on disk.
#include <gtest/gtest.h>

#include "engine/gxdbase.h"
#include "engine/gxdfault.h"
#include "engine_fixture.h"

namespace {

// Each test gets its own file and one database object. An object's position lies one block header
// behind the start of its block, so the tests subtract that header to reach the block: with 16
// bytes, object 68 belongs to block 52.
class AllocTest : public EngineTest {
 protected:
  std::string path_;
  gxDatabase db_;

  void SetUp() override {
    EngineTest::SetUp();
    path_ = Path("alloc.gxd");
  }

  // Revision 'E' has a 52-byte file header, 16-byte block headers, statistics and no checksum, so
  // the first block starts at 52. Calling this again begins a new file under the same path, which
  // the tests that loop over methods rely on.
  void CreateFile(char letter = 'E') { ASSERT_EQ(db_.Create(path_.c_str(), 0, letter), gxErrNone); }

  // The file as it stands after writing the headers out.
  Bytes Disk() {
    // Alloc may leave the file header in memory, so reading the file without this flush could show
    // old values. EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_EQ(db_.Flush(), gxErrNone);
    return ReadFileBytes(path_);
  }

  void ExpectSound() {
    EXPECT_EQ(db_.Flush(), gxErrNone);
    EXPECT_EQ(CheckHeap(path_), "");
  }
};

// Builds the 16 bytes expected at the start of a block: check word, length of the whole block
// including its header, status letter in the low byte of a four-byte field, and position of the
// next free block, all little-endian.
Bytes BlockHeader(std::uint32_t length, char status, std::int32_t next) {
  Bytes b = LE32(0xFEFE);
  Bytes l = LE32(length), s = LE32(static_cast<unsigned char>(status)), n = LE32(static_cast<std::uint32_t>(next));
  b.insert(b.end(), l.begin(), l.end());
  b.insert(b.end(), s.begin(), s.end());
  b.insert(b.end(), n.begin(), n.end());
  return b;
}

TEST_F(AllocTest, FirstAllocationInANewFileWithEveryMethod) {
  for (int method : {0, 1, 2, 7}) {
    SCOPED_TRACE(method);
    CreateFile();
    EXPECT_EQ(db_.Alloc(100, static_cast<gxDatabaseReclaimMethod>(method)), 68);
    EXPECT_EQ(db_.FilePosition(), 68);
    Bytes f = Disk();
    ASSERT_EQ(f.size(), 168u);
    // The file header fields read throughout these tests: 0 free list head, 4 end of file, 8 start
    // of the heap, 12 highest block, 40 total, 44 deleted and 48 removed blocks. Here the end is
    // 52 + 16 + 100 = 168.
    EXPECT_EQ(I32At(f, 0), 0);
    EXPECT_EQ(I32At(f, 4), 168);
    EXPECT_EQ(I32At(f, 8), 52);
    EXPECT_EQ(I32At(f, 12), 52);
    EXPECT_EQ(I32At(f, 40), 1);
    EXPECT_EQ(Slice(f, 52, 16), (Bytes{0xFE, 0xFE, 0, 0, 0x74, 0, 0, 0, 0x4E, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(db_.TotalBlocks(), 1);
    EXPECT_EQ(db_.NormalBlocks(), 1);
  }
}

TEST_F(AllocTest, DeleteThenReuseTheSameBlock) {
  CreateFile();
  FAU obj = db_.Alloc(100);
  ASSERT_EQ(db_.Delete(obj), 1);
  Bytes f = Disk();
  EXPECT_EQ(I32At(f, 0), 52);
  // Byte 60 is the status of block 52, at offset 8, and 64 its link, at offset 12; a link of 0
  // ends the list.
  EXPECT_EQ(f[60], 'D');
  EXPECT_EQ(I32At(f, 64), 0);
  EXPECT_EQ(I32At(f, 44), 1);
  EXPECT_EQ(db_.DeletedBlocks(), 1);
  EXPECT_EQ(db_.NormalBlocks(), 0);
  ExpectSound();

  EXPECT_EQ(db_.Alloc(100, gxReclaimFirstFit), 68);
  f = Disk();
  EXPECT_EQ(I32At(f, 0), 0);
  EXPECT_EQ(I32At(f, 44), 0);
  EXPECT_EQ(I32At(f, 4), 168);
  EXPECT_EQ(Slice(f, 52, 16), BlockHeader(116, 'N', 0));
  ExpectSound();
}

TEST_F(AllocTest, ALargerFreeBlockIsSplit) {
  CreateFile();
  ASSERT_EQ(db_.Delete(db_.Alloc(100)), 1);
  // The request needs 50 + 16 = 66 of the 116 bytes. The other 50 become a block of their own at
  // 52 + 66 = 118, marked 'R' and counted as removed, not as deleted.
  EXPECT_EQ(db_.Alloc(50, gxReclaimFirstFit), 68);
  Bytes f = Disk();
  EXPECT_EQ(Slice(f, 52, 16), BlockHeader(66, 'N', 0));
  EXPECT_EQ(Slice(f, 118, 16), BlockHeader(50, 'R', 0));
  EXPECT_EQ(I32At(f, 0), 118);
  EXPECT_EQ(I32At(f, 4), 168);
  EXPECT_EQ(I32At(f, 40), 2);  // total
  EXPECT_EQ(I32At(f, 44), 0);  // deleted
  EXPECT_EQ(I32At(f, 48), 1);  // removed
  EXPECT_EQ(db_.ObjectLength(68), 50ul);
  ExpectSound();
}

TEST_F(AllocTest, ABlockThatLeavesTooSmallARestIsNotReused) {
  CreateFile();
  ASSERT_EQ(db_.Delete(db_.Alloc(100)), 1);
  // 95 + 16 = 111 would leave 5 bytes, too few for a block header. The new block is appended at
  // 168 instead, its object at 184, and the file ends at 184 + 95 = 279.
  EXPECT_EQ(db_.Alloc(95, gxReclaimFirstFit), 184);
  Bytes f = Disk();
  EXPECT_EQ(I32At(f, 0), 52);
  EXPECT_EQ(I32At(f, 4), 279);
  EXPECT_EQ(I32At(f, 12), 168);
  EXPECT_EQ(Slice(f, 52, 16), BlockHeader(116, 'D', 0));
  ExpectSound();
}

TEST_F(AllocTest, ChecksumRevisionsCountTheChecksumInTheSplitRule) {
  CreateFile('A');
  ASSERT_EQ(db_.Delete(db_.Alloc(100)), 1);  // block of 120 at 28
  // With 4 bytes of checksum the request takes 96 + 16 + 4 = 116 of 120, so it is appended at 148.
  // The next one takes 79 + 20 = 99 and leaves 21 at 28 + 99 = 127.
  EXPECT_EQ(db_.Alloc(96, gxReclaimFirstFit), 164) << "rest 4 cannot hold a header";
  EXPECT_EQ(db_.Alloc(79, gxReclaimFirstFit), 44) << "rest 21 can";
  Bytes f = Disk();
  EXPECT_EQ(Slice(f, 28, 16), BlockHeader(99, 'N', 0));
  EXPECT_EQ(Slice(f, 127, 16), BlockHeader(21, 'R', 0));
  EXPECT_EQ(I32At(f, 0), 127);
  EXPECT_EQ(db_.TotalBlocks(), 3);
  // Starting from -1 shows that both counts are really written. The returned number covers deleted
  // and removed blocks together.
  std::int32_t deleted = -1, removed = -1;
  EXPECT_EQ(db_.DeletedBlocks(&deleted, &removed), 1);
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(removed, 1);
  ExpectSound();
}

TEST_F(AllocTest, NoReclaimNeverTouchesTheFreeList) {
  CreateFile();
  ASSERT_EQ(db_.Delete(db_.Alloc(100)), 1);
  Bytes before = Disk();
  // The free block would fit each request exactly, yet 0 and the unknown values 7 and -1 must all
  // append, so the end is read anew each time.
  for (int method : {0, 7, -1}) {
    FAU end = I32At(Disk(), 4);
    EXPECT_EQ(db_.Alloc(100, static_cast<gxDatabaseReclaimMethod>(method)), end + 16);
  }
  Bytes f = Disk();
  EXPECT_EQ(I32At(f, 0), 52);
  EXPECT_EQ(Slice(f, 52, 116), Slice(before, 52, 116));
  ExpectSound();
}

TEST_F(AllocTest, ExactFitAndSplitBehindAnotherFreeBlockRelink) {
  CreateFile();
  FAU a = db_.Alloc(100);  // block 52, length 116
  FAU b = db_.Alloc(10);   // block 168, length 26
  FAU c = db_.Alloc(20);   // block 194, length 36
  ASSERT_EQ(db_.Delete(a), 1);
  ASSERT_EQ(db_.Delete(b), 1);
  ASSERT_EQ(db_.Remove(c), 1);  // list: 194 -> 168 -> 52
  // The head block 194 has 36 bytes and would leave 10, too few to split, so the search goes on to
  // 168. Taking that block out must point the link of 194 to 52.
  EXPECT_EQ(db_.Alloc(10), b) << "exact fit behind 194";
  Bytes f = Disk();
  EXPECT_EQ(I32At(f, 0), 194);
  EXPECT_EQ(I32At(f, 194 + 12), 52);
  ExpectSound();
  // 60 + 16 = 76 of the 116 bytes are used, and the rest of 40 at 52 + 76 = 128 takes over the
  // block's place in the list.
  EXPECT_EQ(db_.Alloc(60), a) << "split behind 194";
  f = Disk();
  EXPECT_EQ(I32At(f, 194 + 12), 128);
  EXPECT_EQ(Slice(f, 128, 16), BlockHeader(40, 'R', 0));
  EXPECT_EQ(I32At(f, 44), 0);
  EXPECT_EQ(I32At(f, 48), 2);
  ExpectSound();
}

TEST_F(AllocTest, DeleteRemoveAndUnDelete) {
  CreateFile();
  FAU a = db_.Alloc(10);
  FAU b = db_.Alloc(10);
  FAU c = db_.Alloc(10);
  ASSERT_EQ(db_.Delete(a), 1);
  EXPECT_EQ(db_.Delete(a), 0) << "deleting twice does nothing";
  ASSERT_EQ(db_.Remove(b), 1);
  ASSERT_EQ(db_.Delete(c), 1);  // list: c -> b -> a
  Bytes before = Disk();
  EXPECT_EQ(before[static_cast<std::size_t>(b - 16 + 8)], 'R');
  EXPECT_EQ(I32At(before, 44), 2);
  EXPECT_EQ(I32At(before, 48), 1);
  EXPECT_EQ(db_.UnDelete(b), 0) << "a removed block cannot be restored";
  EXPECT_EQ(Disk(), before);
  EXPECT_EQ(db_.UnDelete(a + 1), 0);

  // Block a is the last in the list, so its predecessor b must now carry the end mark 0. Restoring
  // c below changes the list head in the file header instead.
  EXPECT_EQ(db_.UnDelete(a), 1) << "restored from the end of the list";
  Bytes f = Disk();
  EXPECT_EQ(Slice(f, static_cast<std::size_t>(a - 16), 16), BlockHeader(26, 'N', 0));
  EXPECT_EQ(I32At(f, static_cast<std::size_t>(b - 16 + 12)), 0);
  EXPECT_EQ(I32At(f, 44), 1);
  ExpectSound();
  EXPECT_EQ(db_.UnDelete(c), 1) << "restored from the head of the list";
  f = Disk();
  EXPECT_EQ(I32At(f, 0), b - 16);
  EXPECT_EQ(I32At(f, 44), 0);
  EXPECT_EQ(db_.UnDelete(c), 0) << "in use again";
  ExpectSound();
  EXPECT_EQ(db_.NormalBlocks(), 2);
}

TEST_F(AllocTest, DeleteKeepsTheRequestLetterBytes) {
  CreateFile();
  FAU a = db_.Alloc(10);
  ASSERT_EQ(db_.Flush(), gxErrNone);
  PatchBytes(path_, a - 16 + 10, Bytes{0x07});  // byte 10 alone may be set
  // Delete and UnDelete may change only the status letter at offset 8; the byte patched in at
  // offset 10 must survive both.
  ASSERT_EQ(db_.Delete(a), 1);
  Bytes f = Disk();
  EXPECT_EQ(Slice(f, static_cast<std::size_t>(a - 16 + 8), 4), (Bytes{'D', 0, 0x07, 0}));
  ASSERT_EQ(db_.UnDelete(a), 1);
  EXPECT_EQ(Slice(Disk(), static_cast<std::size_t>(a - 16 + 8), 4), (Bytes{'N', 0, 0x07, 0}));
}

TEST_F(AllocTest, ABrokenListStaysMarked) {
  CreateFile();
  FAU a = db_.Alloc(100);
  FAU b = db_.Alloc(100);
  ASSERT_EQ(db_.Flush(), gxErrNone);
  // All ones read as -1, the mark of a broken list. A second database object opens the file after
  // the patch, so it starts from the marked header.
  PatchU32(path_, 0, 0xFFFFFFFFu);
  gxDatabase db;
  ASSERT_EQ(db.Open(path_.c_str()), gxErrNone);
  ASSERT_EQ(db.Delete(a), 1);
  EXPECT_EQ(db.Alloc(100), 300) << "appends while the list is marked broken";
  ASSERT_EQ(db.Delete(b), 1);
  ASSERT_EQ(db.Close(), gxErrNone);
  Bytes f = ReadFileBytes(path_);
  EXPECT_EQ(I32At(f, 0), -1);
  EXPECT_EQ(f[static_cast<std::size_t>(a - 16 + 8)], 'D');
  // Under the mark a deletion still sets the status and the count, but it stores -1 as the link
  // and leaves the head alone. UnDelete then refuses, even though the block is marked 'D'.
  EXPECT_EQ(I32At(f, static_cast<std::size_t>(a - 16 + 12)), -1);
  EXPECT_EQ(I32At(f, 44), 2);
  gxDatabase again;
  ASSERT_EQ(again.Open(path_.c_str()), gxErrNone);
  EXPECT_EQ(again.UnDelete(a), 0);
}

TEST_F(AllocTest, RecordLockRevisionsWriteTheLockHeaderOfEveryBlock) {
  CreateFile('D');
  ASSERT_EQ(db_.Flush(), gxErrNone);
  Bytes garbage(200, 0xAB);
  // Revision 'D' adds a 12-byte lock header and a 4-byte checksum: 28 + 100 + 4 = 132.
  FAU a = db_.Alloc(100);  // block 52 of 132
  ASSERT_EQ(a, 80);
  ASSERT_EQ(db_.Write(garbage.data(), 100, a, 0, 0), gxErrNone);
  ASSERT_EQ(db_.Delete(a), 1);
  ASSERT_EQ(db_.Flush(), gxErrNone);
  PatchBytes(path_, 52 + 16, Bytes(12, 0xCD));  // a stale lock header
  EXPECT_EQ(db_.Alloc(40), a);  // 72 taken, rest 60 at 124
  Bytes f = Disk();
  EXPECT_EQ(Slice(f, 52, 16), BlockHeader(72, 'N', 0));
  EXPECT_EQ(Slice(f, 68, 12), Bytes(12, 0));
  EXPECT_EQ(Slice(f, 124, 16), BlockHeader(60, 'R', 0));
  // The rest's lock header lies inside the old object, which was filled with 0xAB, so the split
  // has to clear it as well as the one of the reused block.
  EXPECT_EQ(Slice(f, 140, 12), Bytes(12, 0));
  EXPECT_EQ(I32At(f, 40), 2);
  ExpectSound();
}

TEST_F(AllocTest, ReadOnlyFilesRefuseChanges) {
  CreateFile();
  FAU a = db_.Alloc(10);
  FAU b = db_.Alloc(10);
  ASSERT_EQ(db_.Delete(b), 1);
  ASSERT_EQ(db_.Close(), gxErrNone);
  Bytes before = ReadFileBytes(path_);
  gxDatabase db;
  ASSERT_EQ(db.Open(path_.c_str(), gxOpenReadOnly), gxErrNone);
  EXPECT_EQ(db.Alloc(10), 0);
  EXPECT_EQ(db.GetDatabaseError(), gxErrFileNotWritable);
  EXPECT_EQ(db.Delete(a), 0);
  EXPECT_EQ(db.GetDatabaseError(), gxErrFileNotWritable);
  // Block b was deleted before the file was closed, so there is something to restore and the
  // refusal comes from the open mode.
  EXPECT_EQ(db.UnDelete(b), 0);
  EXPECT_EQ(db.DeletedBlocks(), 1) << "the refused delete counted nothing";
  EXPECT_EQ(db.Flush(), gxErrNone);
  EXPECT_EQ(db.Close(), gxErrNone);
  EXPECT_EQ(ReadFileBytes(path_), before);
}

TEST_F(AllocTest, AllocationPastTwoGigabytesFails) {
  CreateFile();
  Bytes before = Disk();
  // Adding the 16-byte header wraps 32 bits: 0xFFFFFFF0 + 16 is 0. The second request gives a
  // block of 0x7FFFFFF0, but placed at 52 it would end at 0x80000024, beyond a signed 32-bit
  // position.
  EXPECT_EQ(db_.Alloc(0xFFFFFFF0ul), 0);
  EXPECT_EQ(db_.GetDatabaseError(), gxErrBlockAllocation);
  EXPECT_EQ(db_.Alloc(0x7FFFFFE0ul), 0);  // the block fits 32 bits, the end of file does not
  EXPECT_EQ(db_.GetDatabaseError(), gxErrBlockAllocation);
  EXPECT_EQ(Disk(), before);
}

// Free blocks of object sizes 200, 120, 400, 150 (deleted in that order,
// so the list runs 150, 400, 120, 200), each followed by a block in use.
struct BestFitCase {
  unsigned long request;
  FAU best_fit_takes;   // index into the four, or -1 for an append
  FAU first_fit_takes;
};

TEST_F(AllocTest, BestFitKeepsTheRestInTheLowestThresholdStep) {
  // A step is 25 % of the new block's length including its header. Request 100 makes a block of
  // 116: a rest of 50 is 43 %, step 2, while 300 is 258 %, past the last step at 250 %. First fit
  // ignores the steps and takes the first block in the list that fits exactly or can be split.
  const BestFitCase cases[] = {
      {100, 1, 3},   // rests 50 (step 2), 300 (none), 20 (step 1), 100 (step 4)
      {120, 1, 3},   // exact fit
      {50, 1, 3},    // rests 100 (7), 350 (none), 70 (5), 150 (10)
      {390, -1, -1}, // the 400 block would leave 10: too small to split
      {10, -1, 3},   // every rest above 250 %: best fit appends
      {160, 0, 2},   // rests 40 (step 1) and 240 (step 6); the others are too small
  };
  const unsigned long sizes[] = {200, 120, 400, 150};
  for (const BestFitCase& c : cases) {
    for (int method : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "request " << c.request << " method " << method);
      CreateFile();
      FAU objects[4];
      for (int i = 0; i < 4; i++) {
        objects[i] = db_.Alloc(sizes[i]);
        ASSERT_NE(db_.Alloc(1), 0);
      }
      for (int i = 0; i < 4; i++) ASSERT_EQ(db_.Delete(objects[i]), 1);
      // Taken before the allocation under test, since an append puts its object one block header
      // behind the old end.
      FAU end = I32At(Disk(), 4);
      FAU expect_index = method == gxReclaimBestFit ? c.best_fit_takes : c.first_fit_takes;
      FAU expected = expect_index < 0 ? end + 16 : objects[expect_index];
      EXPECT_EQ(db_.Alloc(c.request, static_cast<gxDatabaseReclaimMethod>(method)), expected);
      EXPECT_EQ(db_.ObjectLength(expected), c.request);
      ExpectSound();
    }
  }
}

// Alloc leaves the file header in memory; whatever reads the file or the
// header, or writes where it lies, sees it as if it had been written, and
// Flush and Close put it into the file.
TEST_F(AllocTest, TheHeaderAllocKeepsInMemoryIsWhatEveryoneSees) {
  CreateFile();
  const FAU first = db_.Alloc(10);
  ASSERT_NE(first, 0);
  // A read straight after the allocation reads the header as it is now.
  Bytes fresh(16);
  ASSERT_EQ(gxErrNone, db_.Read(fresh.data(), 16, 0));
  EXPECT_EQ(static_cast<std::uint32_t>(first + 10), U32At(fresh, 4));
  const FAU eof = db_.GetEOF();  // compares the header on disk with memory
  EXPECT_EQ(first + 10, eof);
  const FAU second = db_.Alloc(10);
  EXPECT_EQ(eof + db_.BlockHeaderSize(), second);
  EXPECT_EQ(second + 10, db_.GetEOF());
  EXPECT_EQ(2, db_.TotalBlocks());
  Bytes header(16);
  ASSERT_EQ(gxErrNone, db_.Read(header.data(), 16, 0));
  EXPECT_EQ(static_cast<std::uint32_t>(second + 10), U32At(header, 4));

  // A write into the header's bytes comes after the header, not before it.
  const FAU third = db_.Alloc(10);
  // The list is empty, so the header's first byte is 0. If the header still in memory were written
  // after this byte, the read below would find 0 instead of 0x7F.
  ASSERT_EQ(gxErrNone, db_.Write("\x7F", 1, 0, 0, 0));
  unsigned char first_byte = 0;
  ASSERT_EQ(gxErrNone, db_.Read(&first_byte, 1, 0));
  EXPECT_EQ(0x7F, first_byte);
  ASSERT_EQ(gxErrNone, db_.Close());
  Bytes disk = ReadFileBytes(path_);
  EXPECT_EQ(static_cast<std::uint32_t>(third + 10), U32At(disk, 4));
  EXPECT_EQ(static_cast<size_t>(third + 10), disk.size());
}

// The header Alloc keeps in memory is written by the read that needs it: a
// failure there fails that read, instead of letting it read a stale header.
TEST_F(AllocTest, AHeaderThatCannotBeWrittenFailsTheReadThatNeedsIt) {
  CreateFile();
  ASSERT_NE(db_.Alloc(10), 0);
  // Armed only after Alloc, for the first write operation. Reading 16 bytes needs no write of its
  // own, so the one that is struck is the pending header.
  gxdFaultArm(1, gxdFaultIOError, 1u << gxdOpWrite);
  Bytes header(16);
  EXPECT_NE(gxErrNone, db_.Read(header.data(), 16, 0));
  EXPECT_EQ(1, gxdFaultStruck());
  // The fault setting does not belong to db_, so it is reset before db_ is torn down and other
  // tests run in the same process.
  gxdFaultArm(0, gxdFaultIOError);
}

}  // namespace
