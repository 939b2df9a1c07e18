// Advisory file and record locks, checked in the lock headers on disk.
#include <gtest/gtest.h>

#include "engine/gxdbase.h"
#include "engine_fixture.h"

namespace {

// Checks locks through the three 32-bit words they leave on disk. The file lock header sits at
// offset 28, and in revisions C and D each block has its own at 16 bytes into the block header.
// LockBytes reads the file while db_ is still open and without a Flush, so the tests also require
// that a lock call has reached the disk when it returns.
class LockTest : public EngineTest {
 protected:
  std::string path_;
  gxDatabase db_;

  void SetUp() override {
    EngineTest::SetUp();
    path_ = Path("lock.gxd");
  }

  // lock_protect, read_locks, write_lock at offset.
  Bytes LockBytes(long offset) { return Slice(ReadFileBytes(path_), static_cast<std::size_t>(offset), 12); }
  // Builds the expected 12 bytes in little-endian order, ready to compare with LockBytes.
  static Bytes Lock(std::uint32_t protect, std::uint32_t readers, std::uint32_t writer) {
    Bytes b = LE32(protect), r = LE32(readers), w = LE32(writer);
    b.insert(b.end(), r.begin(), r.end());
    b.insert(b.end(), w.begin(), w.end());
    return b;
  }
};

TEST_F(LockTest, FileLockSequence) {
  ASSERT_EQ(db_.Create(path_.c_str()), gxErrNone);
  EXPECT_EQ(db_.LockFile(gxReadLock), gxErrNone);
  EXPECT_EQ(db_.LockFile(gxReadLock), gxErrNone);
  EXPECT_EQ(LockBytes(28), Lock(0, 2, 0));
  // Readers shut out a writer even when they belong to the same object; both read locks must be
  // released first.
  EXPECT_EQ(db_.LockFile(gxWriteLock), gxErrFileLock);
  EXPECT_EQ(db_.UnlockFile(gxReadLock), gxErrNone);
  EXPECT_EQ(db_.UnlockFile(gxReadLock), gxErrNone);
  EXPECT_EQ(LockBytes(28), Lock(0, 0, 0));
  // The count stays at 0 here. Wrapping to 0xFFFFFFFF would look like a file full of readers.
  EXPECT_EQ(db_.UnlockFile(gxReadLock), gxErrNone) << "a third unlock does nothing";
  EXPECT_EQ(LockBytes(28), Lock(0, 0, 0));

  EXPECT_EQ(db_.LockFile(gxWriteLock), gxErrNone);
  EXPECT_EQ(LockBytes(28), Lock(0, 0, 1));
  // The write lock is not recursive: its own holder is refused a second one, and a read lock as
  // well.
  EXPECT_EQ(db_.LockFile(gxWriteLock), gxErrFileLock);
  EXPECT_EQ(db_.LockFile(gxReadLock), gxErrFileLock);
  EXPECT_EQ(db_.UnlockFile(gxWriteLock), gxErrNone);
  EXPECT_EQ(db_.UnlockFile(gxWriteLock), gxErrNone);
  EXPECT_EQ(LockBytes(28), Lock(0, 0, 0));
  gxFileLockHeader hdr;
  EXPECT_EQ(db_.ReadFileLockHdr(hdr), gxErrNone);
  EXPECT_EQ(hdr.read_locks, 0u);
}

TEST_F(LockTest, InvalidLockType) {
  ASSERT_EQ(db_.Create(path_.c_str()), gxErrNone);
  EXPECT_EQ(db_.LockFile(static_cast<gxDatabaseLockType>(7)), gxErrInvalidLockType);
  EXPECT_EQ(db_.UnlockFile(static_cast<gxDatabaseLockType>(7)), gxErrInvalidLockType);
  EXPECT_EQ(LockBytes(28), Lock(0, 0, 0));
}

TEST_F(LockTest, ProtectFlagBlocksUntilReset) {
  ASSERT_EQ(db_.Create(path_.c_str()), gxErrNone);
  ASSERT_EQ(db_.LockFile(gxReadLock), gxErrNone);
  // Pending output goes to disk first, so that it cannot land on top of the patch.
  ASSERT_EQ(db_.Flush(), gxErrNone);
  PatchU32(path_, 28, 1);  // a process stopped in the middle of an update
  // The patch is noticed without reopening, so LockFile takes the lock header from the file and
  // not from a copy in memory.
  EXPECT_EQ(db_.LockFile(gxReadLock), gxErrFileLockHeader);
  EXPECT_EQ(db_.UnlockFile(gxReadLock), gxErrFileLockHeader);
  EXPECT_EQ(db_.ResetFileLock(), gxErrNone);
  // The reset clears the reader taken before the patch along with the protect flag, so it discards
  // locks that are still held.
  EXPECT_EQ(LockBytes(28), Lock(0, 0, 0));
  EXPECT_EQ(db_.LockFile(gxWriteLock), gxErrNone);
}

TEST_F(LockTest, ReadLockCountDoesNotWrap) {
  ASSERT_EQ(db_.Create(path_.c_str()), gxErrNone);
  ASSERT_EQ(db_.Flush(), gxErrNone);
  PatchU32(path_, 32, 0xFFFFFFFFu);
  // One more reader would wrap the count to 0, and a writer could then get in beside the readers.
  EXPECT_EQ(db_.LockFile(gxReadLock), gxErrFileLock);
  EXPECT_EQ(LockBytes(28), Lock(0, 0xFFFFFFFFu, 0));
}

TEST_F(LockTest, RevisionsWithoutLockHeadersDoNothing) {
  // These file headers end at 28, exactly where the first block begins. A lock header written
  // there would overwrite that block's header.
  for (char letter : {'\0', 'A'}) {
    ASSERT_EQ(db_.Create(path_.c_str(), 0, letter), gxErrNone);
    FAU obj = db_.Alloc(10);
    ASSERT_EQ(db_.Flush(), gxErrNone);
    Bytes before = ReadFileBytes(path_);
    EXPECT_EQ(db_.LockFile(gxWriteLock), gxErrNone);
    // The lock type is not examined in these revisions, so even 7 succeeds.
    EXPECT_EQ(db_.LockFile(static_cast<gxDatabaseLockType>(7)), gxErrNone);
    EXPECT_EQ(db_.UnlockFile(gxReadLock), gxErrNone);
    EXPECT_EQ(db_.ResetFileLock(), gxErrNone);
    EXPECT_EQ(db_.LockRecord(gxWriteLock, obj - 16), gxErrNone);
    gxFileLockHeader hdr;
    // A value other than 0 shows that ReadFileLockHdr clears the struct instead of leaving it as
    // it was.
    hdr.read_locks = 5;
    EXPECT_EQ(db_.ReadFileLockHdr(hdr), gxErrNone);
    EXPECT_EQ(hdr.read_locks, 0u);
    ASSERT_EQ(db_.Flush(), gxErrNone);
    EXPECT_EQ(ReadFileBytes(path_), before);
  }
}

TEST_F(LockTest, RecordLocksOnRevisionEDoNothing) {
  ASSERT_EQ(db_.Create(path_.c_str()), gxErrNone);
  FAU obj = db_.Alloc(10);
  ASSERT_EQ(db_.Flush(), gxErrNone);
  Bytes before = ReadFileBytes(path_);
  // Revision E block headers end after 16 bytes, where C and D keep the lock. Writing one here
  // would overwrite the object's own 10 bytes.
  EXPECT_EQ(db_.LockRecord(gxWriteLock, obj - 16), gxErrNone);
  EXPECT_EQ(db_.UnlockRecord(gxWriteLock, obj - 16), gxErrNone);
  EXPECT_EQ(db_.ResetRecordLock(obj - 16), gxErrNone);
  gxRecordLockHeader hdr;
  EXPECT_EQ(db_.ReadRecordLockHdr(hdr, obj - 16), gxErrNone);
  EXPECT_EQ(db_.WriteRecordLockHdr(hdr, obj - 16), gxErrNone);
  ASSERT_EQ(db_.Flush(), gxErrNone);
  EXPECT_EQ(ReadFileBytes(path_), before);
}

TEST_F(LockTest, RecordLockSequence) {
  for (char letter : {'C', 'D'}) {
    SCOPED_TRACE(letter);
    ASSERT_EQ(db_.Create(path_.c_str(), 0, letter), gxErrNone);
    FAU obj = db_.Alloc(10);
    FAU block = obj - 28;
    // In revision C the first block is at 40, so its lock is at 56 and its object at 68.
    long lock_at = block + 16;
    EXPECT_EQ(db_.LockRecord(gxReadLock, block), gxErrNone);
    EXPECT_EQ(db_.LockRecord(gxReadLock, block), gxErrNone);
    EXPECT_EQ(LockBytes(lock_at), Lock(0, 2, 0));
    EXPECT_EQ(db_.LockRecord(gxWriteLock, block), gxErrRecordLock);
    EXPECT_EQ(db_.UnlockRecord(gxReadLock, block), gxErrNone);
    EXPECT_EQ(db_.UnlockRecord(gxReadLock, block), gxErrNone);
    EXPECT_EQ(db_.UnlockRecord(gxReadLock, block), gxErrNone);
    EXPECT_EQ(db_.LockRecord(gxWriteLock, block), gxErrNone);
    EXPECT_EQ(LockBytes(lock_at), Lock(0, 0, 1));
    EXPECT_EQ(db_.LockRecord(gxReadLock, block), gxErrRecordLock);
    // The block is write locked at this point, yet the invalid type is what gets reported.
    EXPECT_EQ(db_.LockRecord(static_cast<gxDatabaseLockType>(2), block), gxErrInvalidLockType);
    ASSERT_EQ(db_.Flush(), gxErrNone);
    // Sets lock_protect, which blocks even the release of the lock until ResetRecordLock clears
    // it.
    PatchU32(path_, lock_at, 1);
    EXPECT_EQ(db_.UnlockRecord(gxWriteLock, block), gxErrRecordLockHeader);
    EXPECT_EQ(db_.ResetRecordLock(block), gxErrNone);
    EXPECT_EQ(LockBytes(lock_at), Lock(0, 0, 0));
    EXPECT_EQ(LockBytes(28), Lock(0, 0, 0)) << "the file lock is untouched";
    // Record lock calls take a block address and test for a block header there before they touch
    // the lock.
    EXPECT_EQ(db_.LockRecord(gxReadLock, block + 1), gxErrSync) << "no block there";
    gxRecordLockHeader hdr;
    EXPECT_EQ(db_.ReadRecordLockHdr(hdr, block + 1), gxErrSync);
  }
}

TEST_F(LockTest, ReadOnlyFileCannotTakeALock) {
  ASSERT_EQ(db_.Create(path_.c_str()), gxErrNone);
  ASSERT_EQ(db_.Close(), gxErrNone);
  ASSERT_EQ(db_.Open(path_.c_str(), gxOpenReadOnly), gxErrNone);
  // Even a read lock has to store its count in the file, so it needs write access.
  EXPECT_EQ(db_.LockFile(gxReadLock), gxErrFileNotWritable);
  EXPECT_EQ(LockBytes(28), Lock(0, 0, 0));
}

}  // namespace
