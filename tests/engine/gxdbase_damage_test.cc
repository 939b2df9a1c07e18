// Damaged and hostile files: every case must end in an error code or a
// sound result, never a hang, a crash or a write outside the heap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "engine/gxdbase.h"
#include "engine_fixture.h"

namespace {

// Damages database files on disk and checks what the engine reports when it meets the damage. The
// usual path is that Build makes a sound file and closes it, PatchU32 overwrites one header field,
// and a fresh gxDatabase opens the result. The patch needs the closed file, because Close writes
// the headers. Offsets follow the layout: block headers of revisions A, B and E take 16 bytes,
// with the length at 4, the status at 8 and the free list link at 12.
class DamageTest : public EngineTest {
 protected:
  std::string path_;

  void SetUp() override {
    EngineTest::SetUp();
    path_ = Path("damaged.gxd");
  }

  // A file of the given revision with count objects of 10 bytes in use; the
  // objects listed in deleted are then deleted in that order.
  std::vector<FAU> Build(char letter, int count, const std::vector<int>& deleted) {
    // ASSERT macros return void and cannot be used in a function with a result, so a failed step
    // here is recorded and Build goes on.
    gxDatabase db;
    std::vector<FAU> objects;
    EXPECT_EQ(db.Create(path_.c_str(), 0, letter), gxErrNone);
    for (int i = 0; i < count; i++) objects.push_back(db.Alloc(10));
    for (int i : deleted) EXPECT_EQ(db.Delete(objects[static_cast<std::size_t>(i)]), 1);
    EXPECT_EQ(db.Close(), gxErrNone);
    return objects;
  }

  // Passing an object back to FindFirstObject yields the one after it, and 0 ends the walk. The
  // cap of 100 turns a walk that stalls into a failed comparison instead of a hung test.
  static std::vector<FAU> AllObjects(gxDatabase& db) {
    std::vector<FAU> seen;
    for (FAU obj = db.FindFirstObject(0); obj != 0 && seen.size() < 100; obj = db.FindFirstObject(obj)) {
      seen.push_back(obj);
    }
    return seen;
  }
};

// A length below the 16 byte block header cannot lead to the next block: adding 0 gives the same
// block again and adding 5 lands inside it. The walks have to search on for the next valid header,
// so object 1 drops out while 2 and 3 are still found.
TEST_F(DamageTest, ShortBlockLengthsDoNotStallWalks) {
  for (std::uint32_t length : {0u, 1u, 5u, 15u}) {
    for (char letter : {'A', 'E'}) {
      SCOPED_TRACE(testing::Message() << "length " << length << " revision " << letter);
      std::vector<FAU> obj = Build(letter, 4, {});
      PatchU32(path_, obj[1] - 16 + 4, length);
      gxDatabase db;
      ASSERT_EQ(db.Open(path_.c_str(), gxOpenReadOnly), gxErrNone);
      EXPECT_EQ(AllObjects(db), (std::vector<FAU>{obj[0], obj[2], obj[3]}));
      FAU block = db.FindFirstBlock(0);
      for (int steps = 0; block != 0; steps++) {
        ASSERT_LT(steps, 10);
        FAU next = db.FindNextBlock(block);
        // FindNextBlock can return the block it was given when it finds no next one, so only a
        // higher address counts as progress.
        block = next > block ? next : 0;
      }
      int steps = 0;
      // FindNextObject takes a block address, hence the step back over the 16 byte header.
      for (FAU o = db.FindNextObject(0); o != 0; o = db.FindNextObject(o - 16)) ASSERT_LT(++steps, 10);
      EXPECT_EQ(db.FindPrevObject(obj[3]), obj[2]);
      EXPECT_EQ(db.FindPrevObject(obj[2]), obj[0]);
      if (letter == 'A') {
        // Revision A has no statistics header, so this count comes from the heap itself and misses
        // the damaged block.
        EXPECT_EQ(db.TotalBlocks(), 3);
      }
      EXPECT_EQ(db.ObjectLength(obj[1]), 0u);
    }
  }
}

// The length is 4294967280, or -16 if read as signed. The object search still gets past block 1,
// but TotalBlocks stops there with 2.
TEST_F(DamageTest, HugeBlockLengthEndsTheWalk) {
  std::vector<FAU> obj = Build('A', 4, {});
  PatchU32(path_, obj[1] - 16 + 4, 0xFFFFFFF0u);
  gxDatabase db;
  ASSERT_EQ(db.Open(path_.c_str(), gxOpenReadOnly), gxErrNone);
  EXPECT_EQ(AllObjects(db), (std::vector<FAU>{obj[0], obj[1], obj[2], obj[3]}));
  EXPECT_EQ(db.TotalBlocks(), 2);
  EXPECT_EQ(db.FindNextBlock(obj[1] - 16), obj[1] - 16);
}

// Damage to the free list: each case must leave the list marked broken
// (free_list_head -1) and the allocation appended.
struct ListDamage {
  const char* what;
  int block;            // which of the deleted blocks to patch (by deletion order)
  long field;           // offset in its header
  std::int64_t value;   // -2: the block address itself; -3: the last deleted block
};

TEST_F(DamageTest, BrokenFreeListsAreMarkedAndNeverFollowedForever) {
  // Four objects of 10 bytes in revision E give 26 byte blocks at 52, 78, 104 and 130 and a file
  // of 156 bytes. The link 20 therefore lies inside the 52 byte file header, and 100000 lies past
  // the end.
  const ListDamage cases[] = {
      {"loop through three blocks", 0, 12, -3},
      {"link to itself", 1, 12, -2},
      {"link into the header", 0, 12, 20},
      {"link past the end", 0, 12, 100000},
      {"length past the end", 1, 4, 100000},
      {"length below a header", 1, 4, 3},
      {"status in use", 1, 8, 'N'},
      {"header test fails", 1, 0, 0x1234},
  };
  for (const ListDamage& c : cases) {
    for (int method : {2, 1}) {
      SCOPED_TRACE(testing::Message() << c.what << ", method " << method);
      // Deleted in order 0, 1, 2: the list runs 2 -> 1 -> 0.
      std::vector<FAU> obj = Build('E', 4, {0, 1, 2});
      FAU block = obj[static_cast<std::size_t>(c.block)] - 16;
      // The codes -2 and -3 can be resolved only here, once Build has returned the addresses.
      std::int64_t value = c.value == -2 ? block : c.value == -3 ? obj[2] - 16 : c.value;
      PatchU32(path_, block + c.field, static_cast<std::uint32_t>(value));
      std::int64_t size = static_cast<std::int64_t>(ReadFileBytes(path_).size());

      gxDatabase db;
      ASSERT_EQ(db.Open(path_.c_str()), gxErrNone);
      // The request needs 116 bytes and a sound deleted block has 26, so no early fit hides the
      // damage. A claimed length of 100000 would look large enough, and reusing that block would
      // overwrite its neighbours. The new object belongs at 156 + 16 = 172.
      EXPECT_EQ(db.Alloc(100, static_cast<gxDatabaseReclaimMethod>(method)), size + 16);
      EXPECT_EQ(db.GetDatabaseFreeSpace(), gxFSListCorrupt);
      ASSERT_EQ(db.Close(), gxErrNone);
      Bytes f = ReadFileBytes(path_);
      EXPECT_EQ(I32At(f, 0), -1);
      EXPECT_EQ(static_cast<std::int64_t>(f.size()), size + 116) << "nothing written past the appended block";
    }
  }
}

TEST_F(DamageTest, UnDeleteAndCountingStopOnALoop) {
  // List 3 -> 2 -> 1 -> 0; block 1 is made to point back at 3.
  std::vector<FAU> obj = Build('A', 5, {0, 1, 2, 3});
  PatchU32(path_, obj[1] - 16 + 12, static_cast<std::uint32_t>(obj[3] - 16));
  {
    gxDatabase db;
    ASSERT_EQ(db.Open(path_.c_str()), gxErrNone);
    // Revision A stores no deleted count, so DeletedBlocks has to follow the links and meets the
    // loop.
    EXPECT_EQ(db.DeletedBlocks(), -1);
    EXPECT_EQ(db.GetDatabaseFreeSpace(), gxFSListCorrupt);
  }
  // The destructor has closed the file at the end of the scope above, so the mark is on disk by
  // now.
  EXPECT_EQ(I32At(ReadFileBytes(path_), 0), -1);

  obj = Build('E', 5, {0, 1, 2, 3});
  PatchU32(path_, obj[1] - 16 + 12, static_cast<std::uint32_t>(obj[3] - 16));
  gxDatabase db;
  ASSERT_EQ(db.Open(path_.c_str()), gxErrNone);
  EXPECT_EQ(db.UnDelete(obj[0]), 0) << "block 0 is no longer reachable";
  EXPECT_EQ(db.GetDatabaseFreeSpace(), gxFSListCorrupt);
  ASSERT_EQ(db.Close(), gxErrNone);
  Bytes f = ReadFileBytes(path_);
  EXPECT_EQ(I32At(f, 0), -1);
  EXPECT_EQ(f[static_cast<std::size_t>(obj[0] - 16 + 8)], 'D');
}

TEST_F(DamageTest, CountingMarksABadLinkAsTheFormatSays) {
  std::vector<FAU> obj = Build('B', 3, {0, 1});
  PatchU32(path_, obj[1] - 16 + 12, static_cast<std::uint32_t>(obj[1] - 16));  // links to itself
  gxDatabase db;
  ASSERT_EQ(db.Open(path_.c_str()), gxErrNone);
  // A link to itself gives 0 on the first count and marks the list; the next count then gives -1.
  // The longer loop in the test above gives -1 at once.
  EXPECT_EQ(db.DeletedBlocks(), 0);
  EXPECT_EQ(db.GetDatabaseFreeSpace(), gxFSListCorrupt);
  EXPECT_EQ(db.DeletedBlocks(), -1);
}

struct HeaderDamage {
  const char* what;
  long offset;
  std::uint32_t value;
};

TEST_F(DamageTest, HeaderAddressesThatDoNotFitTheFileAreReported) {
  // Three 26 byte blocks after the 52 byte header end the file at 130, so 500, 1000 and 5000 are
  // all outside. As signed addresses 0xFFFFFFF0 is -16 and 0xFFFFFF00 is -256.
  const HeaderDamage cases[] = {
      {"end of file past the file", 4, 1000},
      {"negative end of file", 4, 0xFFFFFFF0u},
      {"heap start inside the header", 8, 10},
      {"heap start past the end of file", 8, 500},
      {"free list head past the end", 0, 5000},
      {"free list head inside the header", 0, 20},
      {"highest block past the end", 12, 5000},
      {"negative highest block", 12, 0xFFFFFF00u},
  };
  for (const HeaderDamage& c : cases) {
    SCOPED_TRACE(c.what);
    Build('E', 3, {1});
    PatchU32(path_, c.offset, c.value);
    Bytes before = ReadFileBytes(path_);
    gxDatabase db;
    EXPECT_EQ(db.Open(path_.c_str()), gxErrFileCorrupt);
    EXPECT_EQ(db.IsOK(), 0);
    EXPECT_EQ(db.FindFirstObject(0), 0);
    EXPECT_EQ(db.Alloc(10), 0);
    EXPECT_EQ(db.Close(), gxErrNone);
    // Close must not write headers back after a failed open, or it would alter the damaged file.
    EXPECT_EQ(ReadFileBytes(path_), before);
  }
}

TEST_F(DamageTest, HugeStatisticsAreCountedWithoutOverflow) {
  Build('E', 2, {});
  PatchU32(path_, 40, 0x80000000u);  // total_blocks
  PatchU32(path_, 44, 0x7FFFFFFFu);  // deleted_blocks
  PatchU32(path_, 48, 0x7FFFFFFFu);  // removed_blocks
  gxDatabase db;
  ASSERT_EQ(db.Open(path_.c_str(), gxOpenReadOnly), gxErrNone);
  // The result equals the two patched counts added in 32 bits: 0x7FFFFFFF twice is 0xFFFFFFFE,
  // which is -2.
  EXPECT_EQ(db.DeletedBlocks(), -2);
  EXPECT_EQ(db.TotalBlocks(), INT32_MIN);
  EXPECT_EQ(db.NormalBlocks(), INT32_MIN);
}

TEST_F(DamageTest, ChangedHeaderThatDoesNotFitIsNotReloaded) {
  Build('E', 2, {});
  gxDatabase reader;
  ASSERT_EQ(reader.Open(path_.c_str(), gxOpenReadOnly), gxErrNone);
  PatchU32(path_, 8, 3);  // heap_start inside the header
  EXPECT_EQ(reader.GetHeapStart(), 52);
  EXPECT_EQ(reader.GetDatabaseError(), gxErrFileCorrupt);
  // The refused header was not taken over, so the field still differs and is counted again.
  EXPECT_EQ(reader.TestFileHeader(), 1);
  EXPECT_EQ(reader.GetHeapStart(), 52);
  EXPECT_EQ(reader.FindFirstObject(0), 68);
}

TEST_F(DamageTest, BlocksOutsideTheHeapAreNeverChanged) {
  // The static area belongs to the file's owner and may hold anything,
  // also bytes that pass the block header test.
  gxDatabase db;
  ASSERT_EQ(db.Create(path_.c_str(), 64, 'C'), gxErrNone);  // heap at 104
  Bytes fake = {0xFE, 0xFE, 0, 0, 60, 0, 0, 0, 'N', 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(db.Write(fake.data(), 16, 50, 0, 0), gxErrNone);
  ASSERT_EQ(db.Flush(), gxErrNone);
  Bytes before = ReadFileBytes(path_);
  // Revision C has 28 byte block headers, so a block at 50 would have its object at 78, below the
  // heap start.
  FAU fake_object = 50 + 28;
  EXPECT_EQ(db.Delete(fake_object), 0);
  EXPECT_EQ(db.GetDatabaseError(), gxErrBadObjectAddress);
  EXPECT_EQ(db.UnDelete(fake_object), 0);
  EXPECT_EQ(db.WriteObjectChecksum(fake_object), 0u);
  EXPECT_EQ(db.LockRecord(gxWriteLock, 50), gxErrBadObjectAddress);
  EXPECT_EQ(db.ResetRecordLock(50), gxErrBadObjectAddress);
  // Stepping back 28 bytes from 8 gives a negative block address.
  EXPECT_EQ(db.Delete(8), 0);
  EXPECT_EQ(db.Delete(-100), 0);
  ASSERT_EQ(db.Flush(), gxErrNone);
  EXPECT_EQ(ReadFileBytes(path_), before);
}

TEST_F(DamageTest, ChecksumOfABlockRunningPastTheEndIsRefused) {
  std::vector<FAU> obj = Build('D', 2, {});
  // The checksum is the last 4 bytes of the block, so this length would put it at 94 + 5000 - 4 =
  // 5090, far past the end of the file at 136.
  PatchU32(path_, obj[1] - 28 + 4, 5000);
  Bytes before = ReadFileBytes(path_);
  gxDatabase db;
  ASSERT_EQ(db.Open(path_.c_str()), gxErrNone);
  EXPECT_EQ(db.WriteObjectChecksum(obj[1]), 0u);
  EXPECT_EQ(db.ReadObjectChecksum(obj[1]), 0);
  ASSERT_EQ(db.Close(), gxErrNone);
  EXPECT_EQ(ReadFileBytes(path_), before);
}

TEST_F(DamageTest, EndOfFileNearTwoGigabytes) {
  Build('E', 0, {});
  const std::uint32_t eof = 0x7FFFFFFFu - 50;
  PatchU32(path_, 4, eof);
  // The file has to grow before Open, which rejects an end_of_file beyond the real size.
  if (truncate(path_.c_str(), eof) != 0) GTEST_SKIP() << "no sparse 2 GiB file here";
  gxDatabase db;
  ASSERT_EQ(db.Open(path_.c_str()), gxErrNone);
  // The 116 bytes needed would pass the largest 32-bit address, 50 bytes away. A block of 26 still
  // fits and leaves 24, so the last Alloc(10) fails too.
  EXPECT_EQ(db.Alloc(100), 0);
  EXPECT_EQ(db.GetDatabaseError(), gxErrBlockAllocation);
  EXPECT_EQ(db.GetEOF(), static_cast<FAU>(eof));
  EXPECT_EQ(db.Alloc(10), static_cast<FAU>(eof + 16));
  EXPECT_EQ(db.GetEOF(), static_cast<FAU>(eof + 26));
  EXPECT_EQ(db.Alloc(10), 0);
  ASSERT_EQ(db.Close(), gxErrNone);
  EXPECT_EQ(gxDatabase::FileSize(path_.c_str()), static_cast<std::int64_t>(eof) + 26);
}

}  // namespace
