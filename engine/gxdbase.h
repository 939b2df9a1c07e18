// gxDatabase: one block-structured database file.
//
// The file holds a header area (file header, and by revision a file lock
// header and a statistics header), an optional static area owned by the
// creator, and a heap of variable-length blocks up to end_of_file.  Each
// block starts with a block header and carries one object; deleted and
// removed blocks are chained into a free list that allocation reuses.
//
// Every file operation returns a gxDatabaseError (0 for success) and keeps it
// in the object (GetDatabaseError); nothing throws.  Address-returning calls
// return 0 for "none", flag-returning calls 1 for success and 0 for failure.
// The file is untrusted: walks always make progress and end, free-list walks
// are bounded, and reads never write past the caller's buffer.
//
// Not thread-safe; one object is used from one thread.  Several processes may
// share a file: walks and header accessors reload a header changed on disk.
#ifndef ORDOVIS_ENGINE_GXDBASE_H_
#define ORDOVIS_ENGINE_GXDBASE_H_

#include <cstdint>

#include "engine/gxderror.h"
#include "engine/gxdfptr.h"
#include "engine/gxdtypes.h"
#include "engine/gxint32.h"
#include "engine/gxuint32.h"

const int gxMaxNameLength = 1024;
const char gxDefaultFileName[] = "closed.gxd";
const int gxSignatureSize = 8;

const std::int32_t gxDatabaseVersionNumber = 4200;
const double gxDatabaseRevisionNumber = 0.101;
const double gxDatabaseVersion = 4200.101;
const char gxDatabaseRevisionLetter = 'E';

const std::uint32_t gxCheckWord = 0x0000FEFE;

// Block status letters (byte 8 of a block header).
const char gxNormalBlock = 'N';
const char gxDeletedBlock = 'D';
const char gxRemovedBlock = 'R';
const char gxBadBlock = 'B';
const char gxRemoteDeviceBlock = 'V';

// Request letters accepted in byte 9 of a remote device block.
const char gxAddRemoteBlock = 'A';
const char gxChangeRemoteBlock = 'C';
const char gxDeleteRemoteBlock = 'D';
const char gxRequestFailed = 'F';
const char gxKillServer = 'K';
const char gxCloseConnection = 'L';
const char gxRequestBlock = 'R';
const char gxSendBlock = 'S';
const char gxAcknowledgeBlock = 'W';

// The 28 bytes at offset 0.  signature[7] is the revision letter.
struct gxFileHeader {
  gxFileHeader();

  gxINT32 free_list_head;  // first free block, 0 none, -1 list broken
  gxINT32 end_of_file;     // where the next appended block starts
  gxINT32 heap_start;      // address of the first block
  gxINT32 highest_block;   // block that starts highest, 0 without blocks
  char signature[gxSignatureSize];
  gxINT32 version;
};

// The 16 bytes at every block address.  status holds the status letter in
// its low byte (byte 8 of the block).
struct gxBlockHeader {
  gxBlockHeader();

  gxUINT32 check_word;
  gxUINT32 block_length;  // whole block: headers, object bytes, checksum
  gxUINT32 status;
  gxINT32 next_deleted;   // next block on the free list, 0 at its end
};

// The 12 bytes at offset 28 (revisions B to E).
struct gxFileLockHeader {
  gxUINT32 lock_protect;  // 1 while a lock operation rewrites the header
  gxUINT32 read_locks;
  gxUINT32 write_lock;
};

// The 12 bytes after each block header (revisions C and D).
struct gxRecordLockHeader {
  gxUINT32 lock_protect;
  gxUINT32 read_locks;
  gxUINT32 write_lock;
};

// The 12 bytes at offset 40 (revisions D and E).
struct gxFileStatsHeader {
  gxINT32 total_blocks;
  gxINT32 deleted_blocks;
  gxINT32 removed_blocks;
};

static_assert(sizeof(gxFileHeader) == 28, "file header is 28 bytes");
static_assert(sizeof(gxBlockHeader) == 16, "block header is 16 bytes");
static_assert(sizeof(gxFileLockHeader) == 12, "file lock header is 12 bytes");
static_assert(sizeof(gxRecordLockHeader) == 12, "record lock header is 12 bytes");
static_assert(sizeof(gxFileStatsHeader) == 12, "statistics header is 12 bytes");

class gxDatabase {
 public:
  static const char gxSignature[gxSignatureSize];  // "GXDBASEE", 7 compared
  static const std::int32_t gxVersion = gxDatabaseVersionNumber;
  static const std::uint32_t gxInternalCheckWord = gxCheckWord;

  gxDatabase();
  virtual ~gxDatabase();

  gxDatabase(const gxDatabase&) = delete;
  gxDatabase& operator=(const gxDatabase&) = delete;

  // Creates or truncates fname as a new file of the given revision letter
  // (normalised as SetRevisionLetter does) with a zero-filled static area of
  // static_size bytes, and leaves it open for reading and writing.  A
  // negative static_size gives gxErrFileCreate before anything is touched.
  virtual gxDatabaseError Create(const char* fname, FAU static_size = 0,
                                 char revision_letter = gxDatabaseRevisionLetter);
  // Attaches an existing file; mode 0 is read-only, any other read-write.
  // A bad signature gives gxErrWrongFileType, a header whose addresses do not
  // fit the file gxErrFileCorrupt; the file then stays attached but not OK.
  virtual gxDatabaseError Open(const char* fname, gxDatabaseAccessMode mode = gxOpenReadWrite);
  // The same; opened read-only, the file's pieces are checked against vouch
  // as they are read (gxdFPTROpen), the header's first.  The vouch stays the
  // caller's and must outlive the open file.
  gxDatabaseError Open(const char* fname, gxDatabaseAccessMode mode, gxdFileVouch* vouch);
  // Rewrites the headers of a writable file and detaches it.  Returns
  // gxErrFileClose when the headers could not be written or closing lost
  // output; the file is detached all the same.
  virtual gxDatabaseError Close();
  // Writes the headers and flushes the stream of a writable file.
  virtual gxDatabaseError Flush();
  // Returns the object address of a new block of status N whose object has
  // exactly bytes bytes, or 0.  The file is left positioned at that address.
  virtual FAU Alloc(unsigned long bytes, gxDatabaseReclaimMethod method = gxReclaimFirstFit);

  // Detaches without closing the stream (its handle is then no longer
  // owned by anyone).
  gxDatabaseError Release();

  int IsOK() const { return is_ok && is_open; }
  int IsOpen() const { return is_ok && is_open; }
  int ReadyForReading() const { return ready_for_reading; }
  int ReadyForWriting() const { return ready_for_writing; }
  const char* DatabaseName() const { return file_name; }

  static int Exists(const char* fname);
  static std::int64_t FileSize(const char* fname);

  // Reads exactly bytes bytes at address (gxCurrAddress: the current
  // position) into buf.
  gxDatabaseError Read(void* buf, unsigned long bytes, FAU address = gxCurrAddress);
  // Writes exactly bytes bytes; flush flushes the stream afterwards, bit_test
  // reads the bytes back and compares their CRC (gxErrChecksum).
  gxDatabaseError Write(const void* buf, unsigned long bytes, FAU address = gxCurrAddress,
                        int flush = 1, int bit_test = 1);
  // Like Read at an address, but first drops everything buffered, so that
  // this read and the ones after it see changes made through other handles
  // (the lock operations use it).
  gxDatabaseError ReadFresh(void* buf, unsigned long bytes, FAU address);
  gxDatabaseError Seek(FAU offset, gxDatabaseSeekMode mode = gxSeekFromStart);
  FAU SeekTo(FAU address);
  FAU FilePosition();

  gxDatabaseError InitFileHdr();
  gxDatabaseError ReadFileHdr();
  gxDatabaseError WriteFileHdr();
  gxDatabaseError InitFileStatsHdr();
  gxDatabaseError ReadFileStatsHdr();
  gxDatabaseError WriteFileStatsHdr();
  gxDatabaseError ReadBlockHdr(gxBlockHeader& hdr, FAU block_address);
  gxDatabaseError WriteBlockHdr(const gxBlockHeader& hdr, FAU block_address);

  // 1 when the check word, status letter and request letter are valid.
  int TestBlockHeader(const gxBlockHeader& hdr) const;
  // Reloads the header when the copy on disk differs; returns the number of
  // differing addresses (0 when none).
  int TestFileHeader();

  FAU FileHeaderSize() const;
  FAU BlockHeaderSize() const { return HasRecordLock() ? 28 : 16; }
  char GetRevLetter() const { return revision_letter; }
  void SetRevisionLetter(char letter);
  gxINT32 GetVersion() const { return file_header.version; }
  // A new 8-byte array holding the 7 signature letters and a zero; the
  // caller owns it (delete[]).
  char* GetSignature() const;

  // Header fields, reloaded first when the file on disk changed.
  FAU GetDatabaseFreeSpace();
  FAU GetEOF();
  FAU GetHeapStart();
  FAU GetHighestBlock();
  FAU StaticArea();

  // Block walks return a block address, object walks an object address;
  // 0 when there is none.  FindFirst* return the first block (object) at or
  // after offset, 0 meaning the heap start; FindNext* the one after the
  // block found at offset (FindNextBlock answers the last block with
  // itself); FindPrev* the nearest block in use before the object at offset.
  FAU FindFirstBlock(FAU offset = 0);
  FAU FindNextBlock(FAU offset = 0);
  FAU FindPrevBlock(FAU offset);
  FAU FindFirstObject(FAU offset = 0);
  FAU FindNextObject(FAU offset = 0);
  FAU FindPrevObject(FAU offset);

  // Object bytes (block_length) of the block of an object address; 0 when
  // its header cannot be read.
  unsigned long ObjectLength(FAU object_address = gxCurrAddress);
  unsigned long BlockLength(FAU object_address = gxCurrAddress);
  // Reads the block header in front of object_address and then the object
  // itself, sized by it: *length gets ObjectLength(), and when the object
  // fits into room bytes it is read into buf; else only *length is set.
  // Fails like ReadBlockHdr (and then *length is 0) or like Read.
  gxDatabaseError ReadObject(FAU object_address, void* buf, unsigned long room, unsigned long* length);
  // ReadObject without the copy, where the file layer's read window holds
  // the block header and the object whole: *object points at the object's
  // bytes there (valid until the next operation on the file) and *length is
  // their number. Where the window does not hold them, returns gxErrNone
  // with *object null: read the object with ReadObject then. A header that
  // is not a block's fails with gxErrSync, as in ReadObject.
  gxDatabaseError PeekObject(FAU object_address, const char** object, unsigned long* length);

  std::int32_t TotalBlocks();
  std::int32_t NormalBlocks();
  // Blocks on the free list, by status through the pointers (either may be
  // null); -1 when the list is marked broken (revisions without statistics).
  std::int32_t DeletedBlocks(std::int32_t* deleted = nullptr, std::int32_t* removed = nullptr);
  gxINT32 DeleteBlocks(gxINT32* deleted = nullptr, gxINT32* removed = nullptr);

  // The CRC-32 of bytes bytes at address, or 0 when they cannot be read.
  std::uint32_t CalcChecksum(unsigned long bytes, FAU address, int mem_alloc = 1);
  // Revisions A to D: stores the object's CRC in the block's last 4 bytes and
  // returns it; 0 otherwise or on failure.
  gxUINT32 WriteObjectChecksum(FAU object_address);
  // 1 when the stored checksum matches the object bytes (always 1, with
  // both values 0, for revisions without checksums).
  int ReadObjectChecksum(FAU object_address, std::uint32_t* stored = nullptr,
                         std::uint32_t* calculated = nullptr);

  // Puts the block of an object in use on the free list with status D (or R
  // when remove_object is set).  1 on success, 0 otherwise.
  int Delete(FAU object_address, int remove_object = 0);
  int Remove(FAU object_address) { return Delete(object_address, 1); }
  // Brings a deleted (not removed) block back into use.  1 on success.
  int UnDelete(FAU object_address);

  // Advisory locks; nothing in the engine consults them.
  gxDatabaseError InitFileLockHdr(gxFileLockHeader& hdr);
  gxDatabaseError ReadFileLockHdr(gxFileLockHeader& hdr);
  gxDatabaseError WriteFileLockHdr(const gxFileLockHeader& hdr);
  gxDatabaseError LockFile(gxDatabaseLockType l_type = gxWriteLock);
  gxDatabaseError UnlockFile(gxDatabaseLockType l_type = gxWriteLock);
  gxDatabaseError ResetFileLock();
  gxDatabaseError InitRecordLockHdr(gxRecordLockHeader& hdr);
  gxDatabaseError ReadRecordLockHdr(gxRecordLockHeader& hdr, FAU block_address);
  gxDatabaseError WriteRecordLockHdr(const gxRecordLockHeader& hdr, FAU block_address);
  gxDatabaseError LockRecord(gxDatabaseLockType l_type, FAU block_address);
  gxDatabaseError UnlockRecord(gxDatabaseLockType l_type, FAU block_address);
  gxDatabaseError ResetRecordLock(FAU block_address);

  gxDatabaseError GetDatabaseError() const { return error; }
  gxDatabaseError SetDatabaseError(gxDatabaseError err) { return error = err; }
  gxDatabaseError ResetDatabaseError() { return error = gxErrNone; }
  const char* DatabaseExceptionMessage() const { return gxDatabaseExceptionMessage(error); }
  // The system's reason (an errno value) for the last transfer, open, create
  // or close of the file that failed; 0 when none failed or the file simply
  // ended.  Tells a full disk from a sick one.
  int SystemError() const { return system_error; }

 private:
  enum Operation { kNoOperation, kRead, kWrite, kSeek };
  // How a block met on the free list turned out.
  enum FreeBlockState { kFreeBlockOk, kFreeBlockUnreadable, kFreeBlockBadHeader, kFreeBlockBadLink };

  // The layout a revision letter stands for: '0' (zero letter or blank),
  // 'A' (A and every letter this engine does not know), or 'B' to 'E'.
  static char LayoutOf(char letter) {
    if (letter == 0 || letter == ' ') return '0';
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter >= 'B' && letter <= 'E') return letter;
    return 'A';
  }
  static FAU HeaderSizeOf(char letter);
  // The layout of revision_letter, kept beside it: block reads ask for it.
  char Layout() const { return layout; }
  void KeepRevisionLetter(char letter) {
    revision_letter = letter;
    layout = LayoutOf(letter);
  }
  int HasChecksum() const { return Layout() != '0' && Layout() != 'E'; }
  int HasFileLock() const { return Layout() >= 'B' && Layout() <= 'E'; }
  int HasRecordLock() const { return Layout() == 'C' || Layout() == 'D'; }
  int HasStats() const { return Layout() == 'D' || Layout() == 'E'; }
  FAU BlockOverhead() const { return BlockHeaderSize() + (HasChecksum() ? 4 : 0); }

  int HeaderFits(const gxFileHeader& hdr) const;
  // Writes the header Alloc left in memory, keeping the file position.
  gxDatabaseError SettleHeader();
  int ReadDiskHeader(gxFileHeader& disk);
  void ReloadFileHdr(const gxFileHeader& disk);
  void RefreshField(gxINT32 gxFileHeader::*field);
  int IsBlockAt(const unsigned char* bytes, gxBlockHeader& hdr) const;
  FAU StepPast(FAU block_address, const gxBlockHeader& hdr) const;
  FAU BlockAfter(FAU block_address);
  int InHeap(FAU block_address) const;
  gxDatabaseError PositionFor(FAU address, Operation next);

  FAU MaxFreeListLength() const;
  FreeBlockState ReadFreeBlock(FAU block_address, gxBlockHeader& hdr);
  void MarkFreeListCorrupt();
  FAU ReclaimFirstFit(std::uint32_t block_size);
  FAU ReclaimBestFit(std::uint32_t block_size);
  FAU TakeFreeBlock(FAU block, const gxBlockHeader& hdr, FAU prev, gxBlockHeader& prev_hdr,
                    std::uint32_t block_size);
  gxDatabaseError Unlink(FAU prev, gxBlockHeader& prev_hdr, FAU next);
  void CountTaken(const gxBlockHeader& hdr);

  gxDatabaseError ComputeChecksum(unsigned long bytes, FAU address, int mem_alloc, std::uint32_t* crc);

  gxDatabaseError CheckRecordLockAccess(FAU block_address);
  gxDatabaseError ChangeLock(FAU address, gxDatabaseLockType l_type, int lock, gxDatabaseError busy,
                             gxDatabaseError conflict);
  gxDatabaseError ProtectedUpdate(FAU address, FAU field_offset, std::uint32_t value);
  gxDatabaseError CheckBlockAddress(FAU block_address);
  // Keeps errno as the system's reason and sets error to code.
  gxDatabaseError SystemFailure(gxDatabaseError code);

  char file_name[gxMaxNameLength];
  char revision_letter;
  char layout;
  gxFileHeader file_header;
  gxdFPTR* file_handle;
  Operation last_operation;
  gxDatabaseError error;
  int is_ok;
  int is_open;
  int ready_for_reading;
  int ready_for_writing;
  gxFileStatsHeader stats;
  int system_error;
  // Set by Alloc, which leaves the file and statistics headers in memory
  // (an import allocates tens of thousands of blocks in a row): they are
  // written (to the handle's runs, the file at its next flush) before
  // anything reads the file, writes where they lie or writes with a flush,
  // and at Flush and Close.
  int header_pending;
};

#endif  // ORDOVIS_ENGINE_GXDBASE_H_
