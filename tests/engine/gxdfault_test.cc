/*
 * Makes chosen file operations fail and checks what the file layer and the database report. A test
 * arms the hook with a count, an action and a mask of operation kinds, runs operations, then
 * compares results, errno and the hook's counters. The armed state belongs to no handle, so it
 * outlasts the file it was meant for. Arming with count 0 lets operations succeed again, which the
 * tests do before they check what is left on disk.
 */
#include "engine/gxdfault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "engine/gxdbase.h"
#include "engine/gxdfptr.h"
#include "engine_fixture.h"

namespace {

class FaultHookTest : public EngineTest {
 protected:
  // This runs even when a failed ASSERT leaves a test early, so an armed fault cannot reach the
  // next test.
  void TearDown() override {
    gxdFaultArm(0, gxdFaultIOError);
    EngineTest::TearDown();
  }
};

// Each kind of operation has its own bit in the mask, so kinds are combined with |.
const unsigned kReads = 1u << gxdOpRead;
const unsigned kWrites = 1u << gxdOpWrite;

TEST_F(FaultHookTest, TheArmedReadFailsOnceWithItsError) {
  std::string path = Path("f.bin");
  WriteFileBytes(path, Bytes{1, 2, 3, 4});
  gxdFPTR* f = gxdFPTROpen(path.c_str(), gxOpenReadOnly);
  ASSERT_NE(nullptr, f);
  gxdFaultArm(1, gxdFaultIOError, kReads);
  unsigned char buf[4];
  // Successful calls need not reset errno, so it is cleared to show that EIO comes from this read.
  errno = 0;
  EXPECT_EQ(0ul, gxdFPTRRead(f, buf, 4));
  EXPECT_EQ(EIO, errno);
  EXPECT_TRUE(gxdFaultStruck());
  // The full four bytes come back without a seek, so the failed read did not move the position.
  EXPECT_EQ(4ul, gxdFPTRRead(f, buf, 4));  // it strikes once
  EXPECT_EQ(Bytes({1, 2, 3, 4}), Bytes(buf, buf + 4));
  EXPECT_EQ(0, gxdFPTRClose(f));
}

// A disk that stays full: from the armed write on, every write fails, and
// reads go on.
TEST_F(FaultHookTest, FromThenOnEveryArmedOperationFails) {
  std::string path = Path("f.bin");
  // Writes and reads share one count: "a" is operation 1 and passes, the first "b" is operation 2
  // and strikes, and the next two "b" strike as well, which makes 3.
  gxdFaultArm(2, gxdFaultNoSpace, kWrites | kReads, gxdFaultFromThenOn);
  gxdFPTR* f = gxdFPTRCreate(path.c_str());
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(1ul, gxdFPTRWrite(f, "a", 1));
  EXPECT_EQ(0, gxdFaultStruck());
  for (int i = 0; i < 3; ++i) {
    errno = 0;
    EXPECT_EQ(0ul, gxdFPTRWrite(f, "b", 1)) << i;
    EXPECT_EQ(ENOSPC, errno) << i;
  }
  EXPECT_EQ(3, gxdFaultStrikes());
  EXPECT_NE(0, gxdFPTRClose(f));  // its last output cannot go out either
  // Arming again also clears the strikes, so they have to be read before this.
  gxdFaultArm(0, gxdFaultIOError);
  EXPECT_EQ(0, gxdFaultStrikes());
  // The write of "a" reported success but was only held in memory; the failed close lost it, so
  // the file is empty.
  EXPECT_EQ(Bytes{}, ReadFileBytes(path));
}

TEST_F(FaultHookTest, OnlyTheArmedKindsCount) {
  std::string path = Path("f.bin");
  gxdFaultArm(2, gxdFaultIOError, kWrites);
  gxdFPTR* f = gxdFPTRCreate(path.c_str());  // an open: not counted
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(1ul, gxdFPTRWrite(f, "a", 1));
  EXPECT_EQ(0, gxdFaultStruck());
  EXPECT_EQ(0ul, gxdFPTRWrite(f, "b", 1));
  EXPECT_EQ(1, gxdFaultStruck());
  EXPECT_EQ(2, gxdFaultCount());
  EXPECT_EQ(0, gxdFPTRClose(f));
  // The accepted byte goes out at the close, and the struck write leaves nothing behind.
  EXPECT_EQ(Bytes{'a'}, ReadFileBytes(path));
}

// A short write puts down half and reports a full disk; the database tells
// the write error and keeps the system's reason.
TEST_F(FaultHookTest, ShortWriteIsAFullDiskForTheDatabase) {
  std::string path = Path("f.gxd");
  gxDatabase db;
  ASSERT_EQ(gxErrNone, db.Create(path.c_str()));
  EXPECT_EQ(0, db.SystemError());
  const FAU eof = db.GetEOF();
  gxdFaultArm(1, gxdFaultShort, kWrites);
  // Nine digits and the closing zero make 10 bytes, so the short write puts down 5 from eof on.
  char bytes[10] = "123456789";
  EXPECT_EQ(gxErrFileWrite, db.Write(bytes, 10, eof, 0, 0));
  EXPECT_EQ(ENOSPC, db.SystemError());
  gxdFaultArm(0, gxdFaultIOError);
  ASSERT_EQ(gxErrNone, db.Close());
  EXPECT_EQ(static_cast<std::size_t>(eof) + 5, ReadFileBytes(path).size());
}

TEST_F(FaultHookTest, FailedCloseOfPendingOutputIsReported) {
  std::string path = Path("f.gxd");
  gxDatabase db;
  ASSERT_EQ(gxErrNone, db.Create(path.c_str()));
  ASSERT_EQ(gxErrNone, db.Write("x", 1, db.GetEOF(), 0, 0));
  // Armed only after the write of "x" has succeeded, so that the first write counted is one that
  // Close makes.
  gxdFaultArm(1, gxdFaultNoSpace, kWrites);  // the header write at close
  EXPECT_EQ(gxErrFileClose, db.Close());
  EXPECT_EQ(ENOSPC, db.SystemError());
}

TEST_F(FaultHookTest, RenameSyncAndRemoveFailWithTheirError) {
  std::string a = Path("a"), b = Path("b");
  WriteFileBytes(a, Bytes{1});
  // The short action gives EIO on a remove, whereas on a write it reports ENOSPC.
  struct Case {
    gxdFileOperation op;
    gxdFaultAction action;
    int error;
  } const kCases[] = {
      {gxdOpRename, gxdFaultIOError, EIO},
      {gxdOpSync, gxdFaultNoSpace, ENOSPC},
      {gxdOpRemove, gxdFaultShort, EIO},
  };
  for (const Case& c : kCases) {
    gxdFaultArm(1, c.action, 1u << c.op);
    errno = 0;
    int result = c.op == gxdOpRename ? gxdFPTRRename(a.c_str(), b.c_str())
                 : c.op == gxdOpSync ? gxdFPTRSyncPath(a.c_str())
                                     : gxdFPTRRemove(a.c_str());
    EXPECT_EQ(-1, result) << c.op;
    EXPECT_EQ(c.error, errno) << c.op;
    // The next round works on the same file, so a must outlive each failed call.
    EXPECT_TRUE(gxdFPTRExists(a.c_str())) << c.op;  // nothing was done
  }
  gxdFaultArm(0, gxdFaultIOError);
  EXPECT_EQ(0, gxdFPTRSyncPath(a.c_str()));
  EXPECT_EQ(0, gxdFPTRRename(a.c_str(), b.c_str()));
  EXPECT_EQ(0, gxdFPTRRemove(b.c_str()));
  EXPECT_FALSE(gxdFPTRExists(b.c_str()));
}

// Several paths synced at once answer as one call each would, in their
// order: the first that fails is named, and a fault strikes the sync it
// counts to.
TEST_F(FaultHookTest, SyncingSeveralPathsNamesTheFirstThatFails) {
  std::string a = Path("a"), b = Path("b"), missing = Path("missing");
  WriteFileBytes(a, Bytes{1});
  WriteFileBytes(b, Bytes{2});
  std::string folder = a.substr(0, a.rfind('/'));
  const char* all[] = {a.c_str(), folder.c_str(), b.c_str()};
  // -1 means that no path failed, which also holds for an empty list; otherwise the result is the
  // index of the first failure.
  EXPECT_EQ(-1, gxdFPTRSyncPaths(all, 3));
  EXPECT_EQ(-1, gxdFPTRSyncPaths(all, 0));
  // The missing path stands at 1 and 3, and the answer must be 1.
  const char* with_missing[] = {a.c_str(), missing.c_str(), b.c_str(), missing.c_str()};
  errno = 0;
  EXPECT_EQ(1, gxdFPTRSyncPaths(with_missing, 4));
  EXPECT_EQ(ENOENT, errno);
  // With n = 2 the second sync, that of the folder, fails: the result is index 1 and the count
  // stops at 2, so the path after it is not counted.
  for (long n = 1; n <= 3; ++n) {
    gxdFaultArm(n, gxdFaultNoSpace, 1u << gxdOpSync);
    errno = 0;
    EXPECT_EQ(n - 1, gxdFPTRSyncPaths(all, 3)) << n;
    EXPECT_EQ(ENOSPC, errno) << n;
    EXPECT_EQ(n, gxdFaultCount()) << n;
  }
  gxdFaultArm(0, gxdFaultIOError);
}

}  // namespace
