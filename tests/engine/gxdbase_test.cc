// Creating, opening, closing, reading and the header accessors.
#include "engine/gxdbase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "engine/gxcrc32.h"
#include "engine_fixture.h"

namespace {

// Covers the life of a gxDatabase from Create or Open through Read and Write to Close. Expected
// addresses are worked out from the header sizes of each revision, and many tests compare the raw
// bytes of the file as well as the return codes. Some open a second object on the same file to
// check which changes it notices. Objects declared in an inner scope are closed by their
// destructor, which writes their headers before the next step reads or patches the file.
class DatabaseTest : public EngineTest {};

// One row for each letter given to Create, with the letter stored in the file and the header sizes
// that follow from it.
struct NewFileCase {
  char letter_in;
  FAU static_size;
  unsigned char letter_stored;
  FAU header_size;
  FAU block_header_size;
};

TEST_F(DatabaseTest, NewFilesOfEveryRevisionAreLaidOutByteForByte) {
  // Lower case is stored as upper case, 0 and a space both store 0, and other unknown letters
  // become E. The file header is 28 bytes, 40 with the 12 byte lock header from B on, and 52 with
  // the 12 byte statistics header of D and E. Block headers take 16 bytes, or 28 in C and D, which
  // add a record lock.
  const NewFileCase cases[] = {
      {0, 0, 0, 28, 16},       {' ', 0, 0, 28, 16},     {'A', 0, 'A', 28, 16}, {'a', 0, 'A', 28, 16},
      {'B', 0, 'B', 40, 16},   {'b', 5, 'B', 40, 16},   {'C', 0, 'C', 40, 28}, {'c', 0, 'C', 40, 28},
      {'D', 0, 'D', 52, 28},   {'d', 3, 'D', 52, 28},   {'E', 0, 'E', 52, 16}, {'e', 0, 'E', 52, 16},
      {'x', 0, 'E', 52, 16},   {'Q', 0, 'E', 52, 16},   {'E', 100, 'E', 52, 16}, {0, 1, 0, 28, 16},
  };
  for (const NewFileCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "letter " << static_cast<int>(c.letter_in) << " static " << c.static_size);
    std::string path = Path("new.gxd");
    gxDatabase db;
    ASSERT_EQ(db.Create(path.c_str(), c.static_size, c.letter_in), gxErrNone);
    EXPECT_EQ(db.IsOK(), 1);
    EXPECT_EQ(db.ReadyForWriting(), 1);
    EXPECT_EQ(static_cast<unsigned char>(db.GetRevLetter()), c.letter_stored);
    EXPECT_EQ(db.FileHeaderSize(), c.header_size);
    EXPECT_EQ(db.BlockHeaderSize(), c.block_header_size);
    EXPECT_EQ(db.StaticArea(), c.static_size);
    ASSERT_EQ(db.Close(), gxErrNone);

    Bytes f = ReadFileBytes(path);
    // An empty heap starts where the file ends, behind the static area. For 'd' with 3 static
    // bytes both end_of_file and heap_start are 52 + 3 = 55.
    FAU size = c.header_size + c.static_size;
    ASSERT_EQ(f.size(), static_cast<std::size_t>(size));
    EXPECT_EQ(I32At(f, 0), 0);     // free_list_head
    EXPECT_EQ(I32At(f, 4), size);  // end_of_file
    EXPECT_EQ(I32At(f, 8), size);  // heap_start
    EXPECT_EQ(I32At(f, 12), 0);    // highest_block
    EXPECT_EQ(std::string(f.begin() + 16, f.begin() + 23), "GXDBASE");
    EXPECT_EQ(f[23], c.letter_stored);
    // The version 4200 is 0x1068, stored low byte first.
    EXPECT_EQ(Slice(f, 24, 4), (Bytes{0x68, 0x10, 0x00, 0x00}));
    // Lock and statistics headers and the static area start out zero.
    for (std::size_t i = 28; i < f.size(); i++) EXPECT_EQ(f[i], 0) << "byte " << i;
    std::remove(path.c_str());
  }
}

TEST_F(DatabaseTest, CreateRefusesANegativeStaticAreaWithoutTouchingTheFile) {
  std::string path = Path("keep.gxd");
  WriteFileBytes(path, Bytes{1, 2, 3});
  gxDatabase db;
  // The size has to be checked before the file is opened for creation, which would already have
  // cut it to nothing.
  EXPECT_EQ(db.Create(path.c_str(), -1), gxErrFileCreate);
  EXPECT_EQ(db.IsOK(), 0);
  EXPECT_EQ(ReadFileBytes(path), (Bytes{1, 2, 3}));
}

TEST_F(DatabaseTest, CreateInAMissingFolderFails) {
  gxDatabase db;
  EXPECT_EQ(db.Create(Path("no/such/dir.gxd").c_str()), gxErrFileCreate);
  EXPECT_EQ(db.IsOK(), 0);
  EXPECT_EQ(db.ReadyForReading(), 0);
  // A failed Create leaves the object in its closed state, without the name that was tried.
  EXPECT_STREQ(db.DatabaseName(), "closed.gxd");
}

TEST_F(DatabaseTest, NewObjectIsClosed) {
  gxDatabase db;
  EXPECT_STREQ(db.DatabaseName(), "closed.gxd");
  // E is the revision before any file has been opened, and also the default for Create.
  EXPECT_EQ(db.GetRevLetter(), 'E');
  EXPECT_EQ(db.IsOK(), 0);
  EXPECT_EQ(db.IsOpen(), 0);
  EXPECT_EQ(db.GetDatabaseError(), gxErrNone);
  // The buffer can stay uninitialized because both calls are refused before they use it.
  char buf[4];
  EXPECT_EQ(db.Read(buf, 4, 0), gxErrFileNotReady);
  // Read and Write report different codes on a closed object: not ready for the one, not writable
  // for the other.
  EXPECT_EQ(db.Write(buf, 4, 0), gxErrFileNotWritable);
  EXPECT_EQ(db.Alloc(10), 0);
  EXPECT_EQ(db.GetDatabaseError(), gxErrFileNotWritable);
  EXPECT_EQ(db.FilePosition(), -1);
  EXPECT_EQ(db.GetDatabaseError(), gxErrFileNotReady);
  EXPECT_EQ(db.Seek(0), gxErrFileNotReady);
  EXPECT_EQ(db.FindFirstObject(0), 0);
  EXPECT_EQ(db.Close(), gxErrNone);
  // The successful Close has replaced the error left by the calls before it.
  EXPECT_STREQ(db.DatabaseExceptionMessage(), "Database exception: No exception reported");
}

TEST_F(DatabaseTest, OpenAMissingFileFails) {
  gxDatabase db;
  EXPECT_EQ(db.Open(Path("missing.gxd").c_str()), gxErrFileOpen);
  EXPECT_EQ(db.GetDatabaseError(), gxErrFileOpen);
  EXPECT_EQ(db.IsOK(), 0);
  EXPECT_EQ(db.ReadyForReading(), 0);
  EXPECT_EQ(db.ReadyForWriting(), 0);
}

TEST_F(DatabaseTest, OpenKeepsTheNameAndHeader) {
  std::string path = Path("a.gxd");
  {
    gxDatabase db;
    ASSERT_EQ(db.Create(path.c_str(), 20, 'D'), gxErrNone);
  }
  gxDatabase db;
  ASSERT_EQ(db.Open(path.c_str(), gxOpenReadOnly), gxErrNone);
  EXPECT_STREQ(db.DatabaseName(), path.c_str());
  EXPECT_EQ(db.GetRevLetter(), 'D');
  EXPECT_EQ(db.GetVersion(), 4200);
  // The caller owns the returned array and must free it with delete[], which unique_ptr<char[]>
  // does.
  std::unique_ptr<char[]> sig(db.GetSignature());
  EXPECT_STREQ(sig.get(), "GXDBASE");
  // The static area lies between the 52 byte header and the heap, so the heap starts at 52 + 20 =
  // 72.
  EXPECT_EQ(db.GetHeapStart(), 72);
  EXPECT_EQ(db.GetEOF(), 72);
  EXPECT_EQ(db.StaticArea(), 20);
  EXPECT_EQ(db.GetHighestBlock(), 0);
  EXPECT_EQ(db.GetDatabaseFreeSpace(), 0);
}

TEST_F(DatabaseTest, WrongSignatureFailsWhateverTheLetterAndVersion) {
  // Each string holds the 7 signature characters followed by the revision letter, 8 bytes that go
  // to offset 16 together.
  struct Case {
    const char* signature;
    std::uint32_t version;
  } cases[] = {{"GXDBASXE", 4200}, {"gxdbaseE", 4200}, {"XXDBASEE", 0}, {"GXDBAS\0E", 4200}};
  for (const Case& c : cases) {
    std::string path = Path("sig.gxd");
    {
      gxDatabase db;
      ASSERT_EQ(db.Create(path.c_str()), gxErrNone);
    }
    // Copying by pointer range keeps the zero byte inside the last signature; a conversion through
    // a C string would stop at it.
    PatchBytes(path, 16, Bytes(c.signature, c.signature + 8));
    PatchU32(path, 24, c.version);
    Bytes before = ReadFileBytes(path);
    gxDatabase db;
    EXPECT_EQ(db.Open(path.c_str()), gxErrWrongFileType) << c.signature;
    EXPECT_EQ(db.IsOK(), 0);
    char buf[4];
    EXPECT_EQ(db.Read(buf, 4, 0), gxErrFileNotReady);
    EXPECT_EQ(db.FindFirstBlock(0), 0);
    EXPECT_EQ(db.Close(), gxErrNone);
    // The comparison covers the destructor's work too, in that Close has already run and left
    // nothing to write.
    EXPECT_EQ(ReadFileBytes(path), before) << "a file that failed the test is closed unwritten";
  }
  // The version is not examined.
  std::string path = Path("ver.gxd");
  {
    gxDatabase db;
    ASSERT_EQ(db.Create(path.c_str()), gxErrNone);
  }
  // An old version number alone does not stop a file from opening, and GetVersion returns what the
  // file holds.
  PatchU32(path, 24, 1);
  gxDatabase db;
  EXPECT_EQ(db.Open(path.c_str()), gxErrNone);
  EXPECT_EQ(db.GetVersion(), 1);
}

TEST_F(DatabaseTest, ShortOrGarbageFilesFailCleanlyAndStayUnwritten) {
  // This is a complete 28 byte header with a good signature. Its letter E promises 52 bytes, so
  // Open fails while reading the rest.
  Bytes header_only(28, 0);
  std::memcpy(header_only.data() + 16, "GXDBASEE", 8);
  header_only[4] = header_only[8] = 52;  // statistics header missing
  Bytes garbage(1000);
  // A fixed pattern keeps the test repeatable. Byte 16 becomes (16 * 37 + 11) mod 256 = 91, not
  // 'G', so the signature test fails; the file is long enough that no read error comes first.
  for (std::size_t i = 0; i < garbage.size(); i++) garbage[i] = static_cast<unsigned char>(i * 37 + 11);
  struct Case {
    Bytes content;
    gxDatabaseError expected;
  } cases[] = {
      {Bytes(), gxErrFileRead},
      {Bytes(10, 0xFE), gxErrFileRead},
      {Bytes(27, 0), gxErrFileRead},
      {header_only, gxErrFileRead},
      {garbage, gxErrWrongFileType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.size());
    std::string path = Path("short.gxd");
    WriteFileBytes(path, c.content);
    gxDatabase db;
    EXPECT_EQ(db.Open(path.c_str(), gxOpenReadWrite), c.expected);
    EXPECT_EQ(db.IsOK(), 0);
    EXPECT_EQ(db.FindFirstObject(0), 0);
    EXPECT_EQ(db.Alloc(10), 0);
    EXPECT_EQ(db.Close(), gxErrNone);
    // Open and the refused Alloc must both leave the file as it was, even though it was opened for
    // writing.
    EXPECT_EQ(ReadFileBytes(path), c.content);
  }
}

TEST_F(DatabaseTest, AccessModeZeroIsReadOnlyEveryOtherReadWrite) {
  std::string path = Path("m.gxd");
  {
    gxDatabase db;
    ASSERT_EQ(db.Create(path.c_str()), gxErrNone);
  }
  // The values are cast so that numbers outside the named modes are tried too; any of them but 0
  // gives write access here.
  for (int mode : {0, 1, 2, 4, 6, 7}) {
    gxDatabase db;
    ASSERT_EQ(db.Open(path.c_str(), static_cast<gxDatabaseAccessMode>(mode)), gxErrNone) << mode;
    EXPECT_EQ(db.ReadyForReading(), 1);
    EXPECT_EQ(db.ReadyForWriting(), mode != 0 ? 1 : 0) << mode;
    // Write takes a plain file address and needs no block there. Offset 60 is past the 52 byte
    // header of this empty database.
    EXPECT_EQ(db.Write("x", 1, 60, 0, 0), mode != 0 ? gxErrNone : gxErrFileNotWritable) << mode;
  }
}

TEST_F(DatabaseTest, ReadOnlyFileOpensOnlyForReading) {
  // Permission bits do not hold root back, so the second Open below would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "root can write any file";
  std::string path = Path("ro.gxd");
  {
    gxDatabase db;
    ASSERT_EQ(db.Create(path.c_str()), gxErrNone);
  }
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  gxDatabase db;
  EXPECT_EQ(db.Open(path.c_str(), gxOpenReadOnly), gxErrNone);
  EXPECT_EQ(db.Open(path.c_str(), gxOpenReadWrite), gxErrFileOpen);
}

TEST_F(DatabaseTest, OpenRaisesEndOfFileToTheFileSize) {
  std::string path = Path("grow.gxd");
  {
    gxDatabase db;
    ASSERT_EQ(db.Create(path.c_str()), gxErrNone);
    // The header, the block header and the object make 52 + 16 + 100 = 168 bytes, so the resize
    // below adds 10 that end_of_file does not know about.
    ASSERT_EQ(db.Alloc(100), 68);
  }
  Bytes f = ReadFileBytes(path);
  f.resize(178, 0xAA);
  WriteFileBytes(path, f);
  gxDatabase db;
  ASSERT_EQ(db.Open(path.c_str()), gxErrNone);
  // A file longer than its header says is accepted and the header is adjusted. The opposite case,
  // an end_of_file beyond the file, is rejected as corrupt.
  EXPECT_EQ(db.GetEOF(), 178);
  EXPECT_EQ(I32At(ReadFileBytes(path), 4), 178) << "the raised header is flushed at once";
}

TEST_F(DatabaseTest, CloseRewritesTheHeadersOfAWritableFileOnly) {
  std::string path = Path("c.gxd");
  {
    gxDatabase db;
    ASSERT_EQ(db.Create(path.c_str()), gxErrNone);
    ASSERT_NE(db.Alloc(10), 0);
  }
  Bytes sound = ReadFileBytes(path);
  {
    gxDatabase db;
    ASSERT_EQ(db.Open(path.c_str(), gxOpenReadOnly), gxErrNone);
    PatchU32(path, 40, 9);  // total_blocks changed behind its back
    EXPECT_EQ(db.Close(), gxErrNone);
    // A read-only object leaves the foreign value in place, because its Close writes no headers.
    EXPECT_EQ(I32At(ReadFileBytes(path), 40), 9);
  }
  // Puts back the count of one block, so that the next object loads the same header that was saved
  // in sound.
  PatchU32(path, 40, 1);
  {
    gxDatabase db;
    ASSERT_EQ(db.Open(path.c_str(), gxOpenReadWrite), gxErrNone);
    PatchU32(path, 40, 9);
    EXPECT_EQ(db.Close(), gxErrNone);
    // Close writes the copy held in memory without looking at the file, so the 9 is replaced by
    // the 1 loaded at Open. A writer therefore wins over changes made to the header in the
    // meantime.
    EXPECT_EQ(ReadFileBytes(path), sound);
    EXPECT_STREQ(db.DatabaseName(), "closed.gxd");
    EXPECT_EQ(db.IsOK(), 0);
  }
}

TEST_F(DatabaseTest, LostOutputIsReportedByFlushWriteAndClose) {
  // On Linux /dev/full can be opened, but output sent to it fails as on a full disk.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  {
    gxDatabase db;
    ASSERT_EQ(db.Create("/dev/full", 0, 'A'), gxErrNone) << "the header still sits in the buffer";
    // Close is the first call that has to empty the buffer, so the loss shows up only here. A
    // caller that ignores its result would not learn that the header was never stored.
    EXPECT_EQ(db.Close(), gxErrFileClose);
    EXPECT_EQ(db.GetDatabaseError(), gxErrFileClose);
    EXPECT_EQ(db.IsOK(), 0) << "the stream is gone all the same";
    EXPECT_STREQ(db.DatabaseName(), "closed.gxd");
    // The failed Close has already released the stream, so a second call has nothing left to do.
    EXPECT_EQ(db.Close(), gxErrNone);
  }
  {
    gxDatabase db;
    ASSERT_EQ(db.Create("/dev/full", 0, 'A'), gxErrNone);
    EXPECT_EQ(db.Flush(), gxErrFileWrite);
  }
  {
    gxDatabase db;
    ASSERT_EQ(db.Create("/dev/full", 0, 'A'), gxErrNone);
    // The fourth argument asks for a flush, which brings the error out in Write itself. With 0
    // there the bytes could wait in the buffer and the call could succeed.
    EXPECT_EQ(db.Write("abc", 3, 40, 1, 0), gxErrFileWrite);
  }
}

TEST_F(DatabaseTest, ReadWriteAndPositions) {
  std::string path = Path("rw.gxd");
  gxDatabase db;
  ASSERT_EQ(db.Create(path.c_str(), 64), gxErrNone);  // static area 52..115
  EXPECT_EQ(db.Write("0123456789", 10, 52, 0, 0), gxErrNone);
  EXPECT_EQ(db.Write("ab", 2, gxCurrAddress, 0, 0), gxErrNone);  // continues at 62
  // 10 bytes from 52 end at 62, and 2 more end at 64. The two zero arguments switch off the flush
  // and the read-back test.
  EXPECT_EQ(db.FilePosition(), 64);
  char buf[12] = {0};
  EXPECT_EQ(db.Read(buf, 4, 54), gxErrNone);
  EXPECT_EQ(std::string(buf, 4), "2345");
  EXPECT_EQ(db.Read(buf, 6, gxCurrAddress), gxErrNone);  // continues at 58
  EXPECT_EQ(std::string(buf, 6), "6789ab");
  // The file changes from reading to writing with no seek by the caller. The two bytes must land
  // at 64, right behind the 6 just read from 58.
  EXPECT_EQ(db.Write("XY", 2, gxCurrAddress, 0, 0), gxErrNone);  // read then write at 64
  EXPECT_EQ(db.Read(buf, 2, 62), gxErrNone);
  EXPECT_EQ(std::string(buf, 2), "ab");
  EXPECT_EQ(db.Read(buf, 2, gxCurrAddress), gxErrNone);
  EXPECT_EQ(std::string(buf, 2), "XY");
  // Reading past the end is a short read.
  EXPECT_EQ(db.Read(buf, 12, 110), gxErrFileRead);
  // Twelve bytes from 110 would end at 122, but the file ends at 116.
  EXPECT_EQ(db.GetDatabaseError(), gxErrFileRead);
  EXPECT_EQ(db.Read(buf, 2, 52), gxErrNone) << "a failed read does not spoil the next";
  EXPECT_EQ(std::string(buf, 2), "01");
  // Written with flush and read-back verification.
  EXPECT_EQ(db.Write("verified", 8, 80, 1, 1), gxErrNone);
  // Continues at 80 + 8 = 88, so the read-back of the write before it must leave the position
  // behind the verified bytes.
  EXPECT_EQ(db.Write("more", 4), gxErrNone);
  EXPECT_EQ(db.Read(buf, 12, 80), gxErrNone);
  EXPECT_EQ(std::string(buf, 12), "verifiedmore");
  ASSERT_EQ(db.Close(), gxErrNone);
  Bytes f = ReadFileBytes(path);
  // Offsets 52 to 115 are the static area, so none of these writes has made the file longer.
  ASSERT_EQ(f.size(), 116u);
  EXPECT_EQ(std::string(f.begin() + 52, f.begin() + 66), "0123456789abXY");
  EXPECT_EQ(std::string(f.begin() + 80, f.begin() + 92), "verifiedmore");
}

TEST_F(DatabaseTest, SeekAndSeekTo) {
  gxDatabase db;
  ASSERT_EQ(db.Create(Path("s.gxd").c_str(), 100), gxErrNone);
  EXPECT_EQ(db.SeekTo(100), 100);
  // gxCurrAddress moves nothing and returns the present position.
  EXPECT_EQ(db.SeekTo(gxCurrAddress), 100);
  EXPECT_EQ(db.Seek(5, gxSeekFromCurrent), gxErrNone);
  EXPECT_EQ(db.FilePosition(), 105);
  // Mode 2 is accepted and counts from the current position: 105 - 5 = 100. Mode 9 on the next
  // seek is refused.
  EXPECT_EQ(db.Seek(-5, static_cast<gxDatabaseSeekMode>(2)), gxErrNone);
  EXPECT_EQ(db.FilePosition(), 100);
  EXPECT_EQ(db.Seek(0, static_cast<gxDatabaseSeekMode>(9)), gxErrFileSeek);
  EXPECT_EQ(db.Seek(-3, gxSeekFromStart), gxErrFileSeek);
  // SeekTo returns the new position, so failure needs a value that cannot be one, and the reason
  // is read from GetDatabaseError.
  EXPECT_EQ(db.SeekTo(-3), -1);
  EXPECT_EQ(db.GetDatabaseError(), gxErrFileSeek);
  EXPECT_EQ(db.SeekTo(0), 0);
  // A successful call clears the error of the one before, so the error has to be read before the
  // next call.
  EXPECT_EQ(db.GetDatabaseError(), gxErrNone);
}

TEST_F(DatabaseTest, ExistsAndFileSize) {
  std::string path = Path("e.gxd");
  EXPECT_EQ(gxDatabase::Exists(path.c_str()), 0);
  EXPECT_EQ(gxDatabase::FileSize(path.c_str()), -1);
  gxDatabase db;
  ASSERT_EQ(db.Create(path.c_str(), 8), gxErrNone);
  // FileSize looks at the file on disk, so the 52 + 8 bytes of header and static area must be
  // written out first.
  ASSERT_EQ(db.Flush(), gxErrNone);
  EXPECT_EQ(gxDatabase::Exists(path.c_str()), 1);
  EXPECT_EQ(gxDatabase::FileSize(path.c_str()), 60);
}

TEST_F(DatabaseTest, HeaderAccessorsSeeChangesMadeByAnotherObject) {
  std::string path = Path("shared.gxd");
  gxDatabase writer;
  ASSERT_EQ(writer.Create(path.c_str()), gxErrNone);
  ASSERT_EQ(writer.Flush(), gxErrNone);
  gxDatabase reader;
  ASSERT_EQ(reader.Open(path.c_str(), gxOpenReadOnly), gxErrNone);
  EXPECT_EQ(reader.GetEOF(), 52);
  EXPECT_EQ(reader.TestFileHeader(), 0);

  // The block for a runs from 52 to 168 with its object at 68. The block for b starts at 168 with
  // its object at 184, which ends at 204.
  FAU a = writer.Alloc(100);
  FAU b = writer.Alloc(20);
  ASSERT_EQ(writer.Delete(a), 1);
  ASSERT_EQ(writer.Flush(), gxErrNone);

  // The result is the number of changed fields; heap_start is still 52 and does not count. The new
  // values are taken over at the same time, so the next call gives 0.
  EXPECT_EQ(reader.TestFileHeader(), 3);  // free list, end of file, highest block
  EXPECT_EQ(reader.TestFileHeader(), 0);
  EXPECT_EQ(reader.GetEOF(), 204);
  EXPECT_EQ(reader.GetHighestBlock(), b - 16);
  EXPECT_EQ(reader.GetDatabaseFreeSpace(), a - 16);
  // A deleted block stays in the total: two blocks exist and one of them is deleted.
  EXPECT_EQ(reader.TotalBlocks(), 2);
  EXPECT_EQ(reader.DeletedBlocks(), 1);

  ASSERT_EQ(writer.UnDelete(a), 1);
  ASSERT_EQ(writer.Flush(), gxErrNone);
  // No TestFileHeader call comes before this one, so the accessor checks the file for itself.
  // UnDelete emptied the free list, which puts its head back to 0.
  EXPECT_EQ(reader.GetDatabaseFreeSpace(), 0) << "one accessor reloads the changed field";
  EXPECT_EQ(reader.DeletedBlocks(), 0);
}

TEST_F(DatabaseTest, AChangedHeaderAlsoRefreshesTheObjectsRead) {
  std::string path = Path("shared.gxd");
  gxDatabase writer;
  ASSERT_EQ(writer.Create(path.c_str()), gxErrNone);
  FAU obj = writer.Alloc(4);
  ASSERT_EQ(writer.Write("old!", 4, obj, 1, 0), gxErrNone);
  ASSERT_EQ(writer.Flush(), gxErrNone);
  gxDatabase reader;
  ASSERT_EQ(reader.Open(path.c_str(), gxOpenReadOnly), gxErrNone);
  char buf[4];
  // This first read may leave the old bytes in the reader's buffer, which is what the second read
  // must not be served from.
  ASSERT_EQ(reader.Read(buf, 4, obj), gxErrNone);
  EXPECT_EQ(std::string(buf, 4), "old!");

  ASSERT_EQ(writer.Write("new!", 4, obj, 0, 0), gxErrNone);
  // The allocation is there to change end_of_file and highest_block. Overwriting an object leaves
  // the file header alone and would give the reader no sign that anything happened.
  ASSERT_NE(writer.Alloc(4), 0);
  ASSERT_EQ(writer.Flush(), gxErrNone);
  EXPECT_GT(reader.TestFileHeader(), 0);
  ASSERT_EQ(reader.Read(buf, 4, obj), gxErrNone);
  EXPECT_EQ(std::string(buf, 4), "new!");
}

TEST_F(DatabaseTest, ReadFreshSeesBytesChangedElsewhere) {
  std::string path = Path("shared.gxd");
  gxDatabase writer;
  ASSERT_EQ(writer.Create(path.c_str()), gxErrNone);
  FAU obj = writer.Alloc(4);
  ASSERT_EQ(writer.Write("old!", 4, obj, 1, 0), gxErrNone);
  gxDatabase reader;
  ASSERT_EQ(reader.Open(path.c_str(), gxOpenReadOnly), gxErrNone);
  char buf[4];
  ASSERT_EQ(reader.Read(buf, 4, obj), gxErrNone);
  ASSERT_EQ(writer.Write("new!", 4, obj, 1, 0), gxErrNone);  // the header stays as it was
  // TestFileHeader could not detect this change, so ReadFresh has to go to the file without
  // relying on the header.
  EXPECT_EQ(reader.ReadFresh(buf, 4, obj), gxErrNone);
  EXPECT_EQ(std::string(buf, 4), "new!");
  ASSERT_EQ(writer.Write("NEW!", 4, obj, 1, 0), gxErrNone);
  EXPECT_EQ(reader.ReadFresh(buf, 2, obj), gxErrNone);
  // Read goes on at obj + 2, where ReadFresh stopped. Stale bytes here would give "NEw!", a mix of
  // both states.
  EXPECT_EQ(reader.Read(buf + 2, 2), gxErrNone) << "reads after it see the file too";
  EXPECT_EQ(std::string(buf, 4), "NEW!");
  EXPECT_EQ(reader.ReadFresh(buf, 4, 1000), gxErrFileRead);
}

TEST_F(DatabaseTest, ObjectLengthFollowsTheRevision) {
  struct Case {
    char letter;
    FAU first_object;
    unsigned long block_length;
  } cases[] = {{'E', 68, 116}, {'D', 80, 132}, {'C', 68, 132}, {'A', 44, 120}, {0, 44, 116}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    gxDatabase db;
    ASSERT_EQ(db.Create(Path("len.gxd").c_str(), 0, c.letter), gxErrNone);
    ASSERT_EQ(db.Alloc(100), c.first_object);
    EXPECT_EQ(db.ObjectLength(gxCurrAddress), 100ul) << "Alloc leaves the file at the object";
    EXPECT_EQ(db.ObjectLength(c.first_object), 100ul);
    EXPECT_EQ(db.BlockLength(c.first_object), c.block_length);
    // 0 is also what an empty object would give, so GetDatabaseError is needed to tell the two
    // apart.
    EXPECT_EQ(db.ObjectLength(c.first_object + 1), 0ul) << "no block header there";
    EXPECT_EQ(db.GetDatabaseError(), gxErrSync);
  }
}

// ReadObject reads block header and object in one pass, for every block
// header size, and only the length when the object does not fit.
TEST_F(DatabaseTest, ReadObjectGivesLengthAndBytesForEveryRevision) {
  for (char letter : {'E', 'D', 'C', 'A', '\0'}) {
    SCOPED_TRACE(letter);
    gxDatabase db;
    ASSERT_EQ(db.Create(Path("obj.gxd").c_str(), 0, letter), gxErrNone);
    FAU first = db.Alloc(10);
    ASSERT_EQ(db.Write("0123456789", 10, first, 0, 0), gxErrNone);
    FAU second = db.Alloc(3);
    ASSERT_EQ(db.Write("abc", 3, second, 0, 0), gxErrNone);

    char buf[16] = {0};
    // Starts at a value that no object here has, so an untouched length would show.
    unsigned long length = 99;
    ASSERT_EQ(db.ReadObject(first, buf, sizeof(buf), &length), gxErrNone);
    EXPECT_EQ(length, 10ul);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    // Room for exactly the object's 3 bytes is enough.
    ASSERT_EQ(db.ReadObject(second, buf, 3, &length), gxErrNone);
    EXPECT_EQ(std::string(buf, 3), "abc");

    char small[4] = {'x', 'x', 'x', 'x'};
    // An object that does not fit is not an error. The caller has to compare length with its room
    // before using the buffer, as nothing was copied.
    ASSERT_EQ(db.ReadObject(first, small, sizeof(small), &length), gxErrNone);
    EXPECT_EQ(length, 10ul) << "too long for the room: the length only";
    EXPECT_EQ(std::string(small, 4), "xxxx");

    EXPECT_EQ(db.ReadObject(first + 1, buf, sizeof(buf), &length), gxErrSync);
    // On failure the length is set to 0, so the 10 from the call before does not linger.
    EXPECT_EQ(length, 0ul);
  }
}

TEST_F(DatabaseTest, ChecksumsOfRevisionsAToD) {
  std::string path = Path("crc.gxd");
  for (char letter : {'A', 'B', 'C', 'D'}) {
    SCOPED_TRACE(letter);
    gxDatabase db;
    ASSERT_EQ(db.Create(path.c_str(), 0, letter), gxErrNone);
    FAU obj = db.Alloc(9);
    ASSERT_NE(obj, 0);
    ASSERT_EQ(db.Write("123456789", 9, obj, 0, 0), gxErrNone);
    // 0xCBF43926 is the well-known CRC-32 check value of the digits 1 to 9, so this ties the
    // engine to the standard checksum and not just to itself.
    EXPECT_EQ(db.CalcChecksum(9, obj, 1), 0xCBF43926u);
    EXPECT_EQ(db.CalcChecksum(9, obj, 0), 0xCBF43926u);
    EXPECT_EQ(db.WriteObjectChecksum(obj), 0xCBF43926u);
    std::uint32_t stored = 0, calculated = 0;
    // Returns 1 when both values agree, and hands them out through the pointers either way.
    EXPECT_EQ(db.ReadObjectChecksum(obj, &stored, &calculated), 1);
    EXPECT_EQ(stored, 0xCBF43926u);
    EXPECT_EQ(calculated, 0xCBF43926u);
    ASSERT_EQ(db.Flush(), gxErrNone);
    Bytes f = ReadFileBytes(path);
    // The checksum is not part of the object: the 9 data bytes end at obj + 9, and 4 more complete
    // the block and the file at obj + 13.
    EXPECT_EQ(Slice(f, static_cast<std::size_t>(obj + 9), 4), LE32(0xCBF43926u)) << "the block's last 4 bytes";
    EXPECT_EQ(f.size(), static_cast<std::size_t>(obj + 13));

    // Write does not update the checksum. It turns the '5' into an 'X', and the stored value stays
    // out of step until WriteObjectChecksum runs again.
    ASSERT_EQ(db.Write("X", 1, obj + 4, 0, 0), gxErrNone);
    EXPECT_EQ(db.ReadObjectChecksum(obj, &stored, &calculated), 0);
    EXPECT_EQ(stored, 0xCBF43926u);
    EXPECT_EQ(calculated, calcCRC32("1234X6789", 9));
  }
}

TEST_F(DatabaseTest, RevisionsWithoutChecksumsWriteNone) {
  std::string path = Path("crc.gxd");
  for (char letter : {'E', '\0'}) {
    gxDatabase db;
    ASSERT_EQ(db.Create(path.c_str(), 0, letter), gxErrNone);
    FAU obj = db.Alloc(9);
    ASSERT_EQ(db.Write("123456789", 9, obj, 1, 0), gxErrNone);
    Bytes before = ReadFileBytes(path);
    // These blocks have no room behind the object, so a stored checksum would overwrite the next
    // block or lengthen the file.
    EXPECT_EQ(db.WriteObjectChecksum(obj), 0u);
    std::uint32_t stored = 7, calculated = 7;
    // Reports a match with both values 0, so callers can test objects of any revision in the same
    // way. The 7s above show that the zeros are really written.
    EXPECT_EQ(db.ReadObjectChecksum(obj, &stored, &calculated), 1);
    EXPECT_EQ(stored, 0u);
    EXPECT_EQ(calculated, 0u);
    ASSERT_EQ(db.Flush(), gxErrNone);
    Bytes after = ReadFileBytes(path);
    EXPECT_EQ(after, before);
  }
}

TEST_F(DatabaseTest, ReopenAnotherFileClosesTheFirst) {
  std::string a = Path("a.gxd");
  std::string b = Path("b.gxd");
  gxDatabase db;
  ASSERT_EQ(db.Create(a.c_str()), gxErrNone);
  ASSERT_NE(db.Alloc(10), 0);
  ASSERT_EQ(db.Create(b.c_str(), 0, 'A'), gxErrNone);
  // The block of 26 bytes raises end_of_file from 52 to 78. Create on an open object must store
  // that header before it turns to the new file, or the allocation would be lost.
  EXPECT_EQ(I32At(ReadFileBytes(a), 4), 78) << "the first file was closed with its header";
  ASSERT_EQ(db.Open(a.c_str()), gxErrNone);
  // The letter A of the second file must not survive, since the header sizes and so the object
  // addresses depend on it.
  EXPECT_EQ(db.GetRevLetter(), 'E');
  EXPECT_EQ(db.TotalBlocks(), 1);
}

}  // namespace
