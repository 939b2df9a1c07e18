/*
 * Keeps a file of variable-length blocks: a file header, a static area that belongs to the owner,
 * then a heap where each block has its own header and an object. Alloc takes a block from the free
 * list or appends one, Delete puts blocks on that list, and the Find methods walk the heap by
 * block lengths or by scanning for check words. Read, Write and Seek keep last_operation right for
 * the stream and settle a header that Alloc left pending. Walks first compare the header in memory
 * with the one on disk, since another handle may have changed it. Results of failures stay in
 * error.
 */
#include "engine/gxdbase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/gxcrc32.h"

// Only the first seven bytes identify the file. InitFileHdr puts the revision letter in the
// eighth, so comparing all eight would refuse files of other revisions.
const char gxDatabase::gxSignature[gxSignatureSize] = {'G', 'X', 'D', 'B', 'A', 'S', 'E', 'E'};

namespace {

// The lock header takes bytes 28 to 39 and the statistics bytes 40 to 51, which gives the sizes
// 28, 40 and 52 in HeaderSizeOf.
const FAU kFileLockOffset = 28;
const FAU kStatsOffset = 40;
const int kCompareSignatureSize = 7;
const FAU kScanChunk = 4096;      // forward block scan
const FAU kBackScanChunk = 4000;  // backward block scan
const unsigned long kChecksumChunk = 65536;

char StatusLetter(const gxBlockHeader& hdr) {
  return static_cast<char>(hdr.status.PackBits() & 0xFF);
}

void SetStatusLetter(gxBlockHeader& hdr, char letter) {
  // Only the low byte changes; the upper 24 bits, which TestBlockHeader also looks at, stay as
  // they were read.
  hdr.status = (hdr.status.PackBits() & 0xFFFFFF00u) | static_cast<unsigned char>(letter);
}

void Decrement(gxINT32& counter) {
  // A count read from a damaged file may be too small, so it stops at zero instead of going
  // negative.
  if (counter > 0) counter--;
}

}  // namespace

gxFileHeader::gxFileHeader() { std::memset(signature, 0, sizeof(signature)); }

// Alloc and TakeFreeBlock rely on these defaults and set only what differs: a fresh header is
// already a normal block with a good check word and no link.
gxBlockHeader::gxBlockHeader() : check_word(gxCheckWord), block_length(0), status(gxNormalBlock), next_deleted(0) {}

gxDatabase::gxDatabase()
    : revision_letter(gxDatabaseRevisionLetter),
      layout(LayoutOf(gxDatabaseRevisionLetter)),
      file_handle(nullptr),
      last_operation(kNoOperation),
      error(gxErrNone),
      is_ok(0),
      is_open(0),
      ready_for_reading(0),
      ready_for_writing(0),
      system_error(0),
      header_pending(0) {
  std::strcpy(file_name, gxDefaultFileName);
}

gxDatabase::~gxDatabase() { Close(); }

// ---------------------------------------------------------------------------
// Revision layout

FAU gxDatabase::HeaderSizeOf(char letter) {
  // Create adds this size to the static area, and HeaderFits takes it as the lowest address the
  // heap may start at, so a changed size here moves both.
  switch (LayoutOf(letter)) {
    case 'B':
    case 'C': return 40;
    case 'D':
    case 'E': return 52;
    default: return 28;
  }
}

FAU gxDatabase::FileHeaderSize() const { return HeaderSizeOf(revision_letter); }

void gxDatabase::SetRevisionLetter(char letter) {
  // Letters are taken in either case, 0 and a blank both give letter 0, and anything unknown
  // becomes E, so no input is refused.
  switch (letter) {
    case 0:
    case ' ': KeepRevisionLetter(0); break;
    case 'A':
    case 'a': KeepRevisionLetter('A'); break;
    case 'B':
    case 'b': KeepRevisionLetter('B'); break;
    case 'C':
    case 'c': KeepRevisionLetter('C'); break;
    case 'D':
    case 'd': KeepRevisionLetter('D'); break;
    default: KeepRevisionLetter('E'); break;
  }
}

char* gxDatabase::GetSignature() const {
  // The array holds seven letters and a terminator. It passes to the caller, who frees it with
  // delete[].
  char* sig = new char[gxSignatureSize];
  std::memcpy(sig, file_header.signature, kCompareSignatureSize);
  sig[kCompareSignatureSize] = 0;
  return sig;
}

// ---------------------------------------------------------------------------
// Opening and closing

int gxDatabase::Exists(const char* fname) { return gxdFPTRExists(fname); }

std::int64_t gxDatabase::FileSize(const char* fname) { return gxdFPTRFileSize(fname); }

gxDatabaseError gxDatabase::Open(const char* fname, gxDatabaseAccessMode mode) {
  return Open(fname, mode, nullptr);
}

gxDatabaseError gxDatabase::Open(const char* fname, gxDatabaseAccessMode mode,
                                 gxdFileVouch* vouch) {
  // An object holds one file at a time. A file still open is closed first, and when that loses
  // output the new file is not opened.
  if (file_handle != nullptr) {
    gxDatabaseError err = Close();
    if (err != gxErrNone) return err;
  }
  int writable = mode != gxOpenReadOnly;
  ready_for_reading = 1;
  ready_for_writing = writable;
  file_handle = gxdFPTROpen(fname, writable ? gxOpenReadWrite : gxOpenReadOnly, vouch);
  if (file_handle == nullptr) {
    ready_for_reading = ready_for_writing = 0;
    return SystemFailure(gxErrFileOpen);
  }
  is_open = is_ok = 1;
  std::strncpy(file_name, fname, gxMaxNameLength - 1);
  file_name[gxMaxNameLength - 1] = 0;
  last_operation = kWrite;

  // A header that cannot be read or trusted leaves the file attached but not
  // OK, so that nothing is read from it and Close writes nothing into it.
  gxDatabaseError err = ReadFileHdr();
  if (err != gxErrNone) {
    is_ok = 0;
    return err;
  }
  if (std::memcmp(file_header.signature, gxSignature, kCompareSignatureSize) != 0) {
    is_ok = 0;
    return error = gxErrWrongFileType;
  }
  // A negative size leaves out the comparisons with the real length. Otherwise an end_of_file
  // beyond it means that part of the heap is not there, and the file is refused.
  std::int64_t size = gxdFPTRFileSize(fname);
  FAU eof = file_header.end_of_file;
  if (!HeaderFits(file_header) || (size >= 0 && eof > size)) {
    is_ok = 0;
    return error = gxErrFileCorrupt;
  }
  // A file longer than its header says is taken at its real length: with end_of_file 1000 and 1200
  // bytes on disk, the heap now ends at 1200. New blocks are then appended behind the tail and not
  // over it. A length above INT32_MAX would not fit an address. When the file is open for reading
  // only, Flush writes nothing and just the copy in memory changes.
  if (size >= 0 && size <= INT32_MAX && eof < size) {
    file_header.end_of_file = static_cast<FAU>(size);
    err = Flush();
    if (err != gxErrNone) return err;
  }
  return error = gxErrNone;
}

gxDatabaseError gxDatabase::Close() {
  if (file_handle != nullptr) {
    // A header that cannot be written, or output lost when the stream is
    // closed, is reported; the stream is gone either way.
    int lost = IsOK() && ready_for_writing && WriteFileHdr() != gxErrNone;
    if (gxdFPTRClose(file_handle) != 0) {
      system_error = errno;
      lost = 1;
    }
    // Release clears error, so the loss has to be recorded after it.
    Release();
    if (lost) return error = gxErrFileClose;
  }
  return Release();
}

gxDatabaseError gxDatabase::SystemFailure(gxDatabaseError code) {
  // Has to run right after the failing call, before another library call can overwrite errno.
  system_error = errno;
  return error = code;
}

gxDatabaseError gxDatabase::Release() {
  // Resets members only and closes nothing: Close has closed the stream before it calls this.
  std::strcpy(file_name, gxDefaultFileName);
  file_handle = nullptr;
  is_ok = is_open = ready_for_reading = ready_for_writing = 0;
  header_pending = 0;
  last_operation = kNoOperation;
  return error = gxErrNone;
}

gxDatabaseError gxDatabase::Create(const char* fname, FAU static_size, char revision_letter_in) {
  // Checked before anything is truncated: the heap must start at an address.
  const FAU kLargestHeader = 52;
  // Taking off the largest header, whatever the revision, keeps the sum for heap_start below from
  // overflowing.
  if (static_size < 0 || static_size > INT32_MAX - kLargestHeader) {
    return error = gxErrFileCreate;
  }
  if (file_handle != nullptr) {
    gxDatabaseError err = Close();
    if (err != gxErrNone) return err;
  }
  file_handle = gxdFPTRCreate(fname);
  if (file_handle == nullptr) {
    is_ok = is_open = ready_for_reading = ready_for_writing = 0;
    header_pending = 0;
    return SystemFailure(gxErrFileCreate);
  }
  is_open = is_ok = ready_for_reading = ready_for_writing = 1;
  std::strncpy(file_name, fname, gxMaxNameLength - 1);
  file_name[gxMaxNameLength - 1] = 0;
  SetRevisionLetter(revision_letter_in);
  // The revision letter must be set first, because it decides the header size: a static area of
  // 100 bytes in an E file puts the heap at 152.
  file_header.heap_start = static_size + FileHeaderSize();
  last_operation = kRead;
  return InitFileHdr();
}

// ---------------------------------------------------------------------------
// Headers

gxDatabaseError gxDatabase::InitFileHdr() {
  file_header.free_list_head = 0;
  // An empty heap starts and ends at the same address; FindFirstBlock answers 0 on seeing that.
  file_header.end_of_file = file_header.heap_start;
  file_header.highest_block = 0;
  std::memcpy(file_header.signature, gxSignature, kCompareSignatureSize);
  file_header.signature[kCompareSignatureSize] = revision_letter;
  file_header.version = gxVersion;
  InitFileStatsHdr();

  gxDatabaseError err = WriteFileHdr();
  if (err != gxErrNone) return err;
  if (HasFileLock()) {
    gxFileLockHeader lock;
    err = WriteFileLockHdr(lock);
    if (err != gxErrNone) return err;
  }
  if (file_header.heap_start > FileHeaderSize()) {
    // Makes the file cover the static area; its content belongs to the owner.
    unsigned char zero = 0;
    // With heap_start 152 the byte goes to 151. Without it the file could be shorter than its own
    // end_of_file, which Open refuses as corrupt.
    err = Write(&zero, 1, file_header.heap_start - 1, 0, 0);
    if (err != gxErrNone) return err;
  }
  return error = gxErrNone;
}

gxDatabaseError gxDatabase::ReadFileHdr() {
  gxDatabaseError err = Read(&file_header, sizeof(gxFileHeader), 0);
  if (err != gxErrNone) return err;
  // The letter comes first because it decides whether the file has statistics to read.
  KeepRevisionLetter(file_header.signature[kCompareSignatureSize]);
  return ReadFileStatsHdr();
}

gxDatabaseError gxDatabase::WriteFileHdr() {
  // Cleared before the write: Write at address 0 would otherwise find the flag set and call
  // SettleHeader, which comes back here, without end.
  header_pending = 0;
  gxDatabaseError err = Write(&file_header, sizeof(gxFileHeader), 0, 0, 0);
  if (err != gxErrNone) return err;
  return WriteFileStatsHdr();
}

gxDatabaseError gxDatabase::InitFileStatsHdr() {
  stats = gxFileStatsHeader();
  return error = gxErrNone;
}

gxDatabaseError gxDatabase::ReadFileStatsHdr() {
  // In a revision without statistics the counters still change in memory, but WriteFileStatsHdr
  // does not store them, and TotalBlocks and DeletedBlocks count by walking instead.
  if (!HasStats()) return InitFileStatsHdr();
  return Read(&stats, sizeof(gxFileStatsHeader), kStatsOffset);
}

gxDatabaseError gxDatabase::WriteFileStatsHdr() {
  if (!HasStats()) return error = gxErrNone;
  return Write(&stats, sizeof(gxFileStatsHeader), kStatsOffset, 0, 0);
}

gxDatabaseError gxDatabase::ReadBlockHdr(gxBlockHeader& hdr, FAU block_address) {
  gxDatabaseError err = Read(&hdr, sizeof(gxBlockHeader), block_address);
  if (err != gxErrNone) return err;
  if (!TestBlockHeader(hdr)) return error = gxErrSync;
  return error = gxErrNone;
}

gxDatabaseError gxDatabase::WriteBlockHdr(const gxBlockHeader& hdr, FAU block_address) {
  return Write(&hdr, sizeof(gxBlockHeader), block_address, 0, 0);
}

int gxDatabase::TestBlockHeader(const gxBlockHeader& hdr) const {
  if (hdr.check_word != gxCheckWord) return 0;
  // The status is judged as four bytes. 0x0000004E is the letter 'N' without a request and passes;
  // 0x0101004E has both upper bytes set and fails. When the second byte holds a request, the
  // letter must be that of a remote device block and the request one of the list below.
  std::uint32_t status = hdr.status;
  unsigned char letter = status & 0xFF;
  unsigned char request = (status >> 8) & 0xFF;
  if (((status >> 16) & 0xFF) != 0 && ((status >> 24) & 0xFF) != 0) return 0;
  if (request == 0) {
    switch (letter) {
      case 'B': case 'D': case 'N': case 'R': return 1;
      default: return 0;
    }
  }
  if (letter != gxRemoteDeviceBlock) return 0;
  switch (request) {
    case 'A': case 'C': case 'D': case 'F': case 'K': case 'L': case 'R': case 'S': case 'W': return 1;
    default: return 0;
  }
}

// A header read from the file is followed only when its addresses lie where
// a sound file puts them.
int gxDatabase::HeaderFits(const gxFileHeader& hdr) const {
  if (std::memcmp(hdr.signature, gxSignature, kCompareSignatureSize) != 0) return 0;
  FAU heap = hdr.heap_start;
  FAU eof = hdr.end_of_file;
  FAU highest = hdr.highest_block;
  FAU free_head = hdr.free_list_head;
  if (heap < HeaderSizeOf(hdr.signature[kCompareSignatureSize]) || eof < heap) return 0;
  // Zero means that there is no such block and is let through. In an empty heap, where eof equals
  // heap, no other address can pass.
  if (highest != 0 && (highest < heap || highest >= eof)) return 0;
  if (free_head != 0 && free_head != gxFSListCorrupt && (free_head < heap || free_head >= eof)) return 0;
  return 1;
}

gxDatabaseError gxDatabase::ReadFresh(void* buf, unsigned long bytes, FAU address) {
  if (!IsOK() || !ready_for_reading) return error = gxErrFileNotReady;
  // Flushing makes the stream give up what it has read ahead, so that a lock changed by another
  // process is seen as it stands in the file.
  if (gxdFPTRFlush(file_handle) != 0) return SystemFailure(gxErrFileWrite);
  return Read(buf, bytes, address);
}

gxDatabaseError gxDatabase::SettleHeader() {
  // The header write moves the stream, while Read and Write have already positioned it for their
  // own bytes, so the position is put back. This seek is also the positioning call that the stream
  // needs between the header write and a read.
  const FAU position = gxdFPTRTell(file_handle);
  gxDatabaseError err = WriteFileHdr();
  gxdFPTRSeek(file_handle, position, gxSeekFromStart);
  return err;
}

// Reads the file header as it stands on disk without dropping the read
// window, which every walk step would otherwise refill.  A failed read is
// not reported.
int gxDatabase::ReadDiskHeader(gxFileHeader& disk) {
  if (!IsOK() || !ready_for_reading) return 0;
  // A pending header is newer than the one on disk. If it were not written first, the comparison
  // would take the old copy for a change by another handle, and ReloadFileHdr would throw the
  // latest allocation away.
  if (header_pending && SettleHeader() != gxErrNone) return 0;
  last_operation = kRead;
  return gxdFPTRReadFresh(file_handle, &disk, sizeof(gxFileHeader), 0) == sizeof(gxFileHeader);
}

// Another handle changed the header: what was read before may be stale too.
void gxDatabase::ReloadFileHdr(const gxFileHeader& disk) {
  // A header that does not fit is not taken over: the copy in memory stays in use and error alone
  // tells of it. One that fits is read again whole, with the revision letter and the statistics,
  // even when a single field differed.
  if (!HeaderFits(disk)) {
    error = gxErrFileCorrupt;
    return;
  }
  gxdFPTRFlush(file_handle);
  ReadFileHdr();
}

int gxDatabase::TestFileHeader() {
  gxFileHeader disk;
  if (!ReadDiskHeader(disk)) return 0;
  // The result is the number of differing fields. It is 0 as well when the disk header could not
  // be read, so 0 does not prove that the two agree. Statistics are not compared.
  int differences = (disk.free_list_head != file_header.free_list_head) +
                    (disk.end_of_file != file_header.end_of_file) +
                    (disk.heap_start != file_header.heap_start) +
                    (disk.highest_block != file_header.highest_block);
  if (differences > 0) ReloadFileHdr(disk);
  return differences;
}

void gxDatabase::RefreshField(gxINT32 gxFileHeader::*field) {
  gxFileHeader disk;
  if (!ReadDiskHeader(disk)) return;
  if (disk.*field != file_header.*field) ReloadFileHdr(disk);
}

FAU gxDatabase::GetDatabaseFreeSpace() {
  // The answer is the address of the first free block and not an amount of space: 0 for an empty
  // list, gxFSListCorrupt for one marked broken.
  RefreshField(&gxFileHeader::free_list_head);
  return file_header.free_list_head;
}

FAU gxDatabase::GetEOF() {
  RefreshField(&gxFileHeader::end_of_file);
  return file_header.end_of_file;
}

FAU gxDatabase::GetHeapStart() {
  RefreshField(&gxFileHeader::heap_start);
  return file_header.heap_start;
}

FAU gxDatabase::GetHighestBlock() {
  RefreshField(&gxFileHeader::highest_block);
  return file_header.highest_block;
}

FAU gxDatabase::StaticArea() {
  RefreshField(&gxFileHeader::heap_start);
  return file_header.heap_start - FileHeaderSize();
}

// ---------------------------------------------------------------------------
// Reading, writing and positioning

// The stream needs a positioning call between a write and a read, and
// between a read and a write; seeking is cheap (the file layer keeps the
// position itself).
gxDatabaseError gxDatabase::PositionFor(FAU address, Operation next) {
  if (address != gxCurrAddress) return Seek(address, gxSeekFromStart);
  // At the current address only a change of direction costs a seek. After a seek, or when the same
  // kind of operation repeats, the stream may simply go on.
  if (last_operation == (next == kRead ? kWrite : kRead)) return Seek(0, gxSeekFromCurrent);
  return gxErrNone;
}

gxDatabaseError gxDatabase::Read(void* buf, unsigned long bytes, FAU address) {
  if (!IsOK() || !ready_for_reading) return error = gxErrFileNotReady;
  gxDatabaseError err = PositionFor(address, kRead);
  if (err != gxErrNone) return err;
  // Stands after the positioning because SettleHeader returns to the position it finds.
  if (header_pending && (err = SettleHeader()) != gxErrNone) return err;
  last_operation = kRead;
  if (gxdFPTRRead(file_handle, buf, bytes) != bytes) return SystemFailure(gxErrFileRead);
  return error = gxErrNone;
}

// A write inside the heap leaves a pending header waiting, so filling a new object does not cost a
// header write. A flushing write, or one that lands below heap_start, settles it first. With
// bit_test the bytes are read back and compared.
gxDatabaseError gxDatabase::Write(const void* buf, unsigned long bytes, FAU address, int flush, int bit_test) {
  if (!IsOK() || !ready_for_writing) return error = gxErrFileNotWritable;
  gxDatabaseError err = PositionFor(address, kWrite);
  if (err != gxErrNone) return err;
  // A flushing write leaves the file up to date, the header Alloc holds too.
  if (header_pending && (flush || gxdFPTRTell(file_handle) < file_header.heap_start) &&
      (err = SettleHeader()) != gxErrNone) {
    return err;
  }
  FAU where = address;
  // The write moves the stream, so the starting address is noted beforehand for reading back.
  if (bit_test && where == gxCurrAddress) {
    where = FilePosition();
    if (where < 0) return error;
  }
  last_operation = kWrite;
  if (gxdFPTRWrite(file_handle, buf, bytes) != bytes) return SystemFailure(gxErrFileWrite);
  if (flush) {
    if (gxdFPTRFlush(file_handle) != 0) return SystemFailure(gxErrFileWrite);
    err = Seek(0, gxSeekFromCurrent);
    if (err != gxErrNone) return err;
  }
  if (bit_test) {
    std::uint32_t on_disk = 0;
    // Reading back ends where the write ended, so the stream stands at the same place with the
    // test as without it. For zero bytes both checksums are 0.
    err = ComputeChecksum(bytes, where, 1, &on_disk);
    if (err != gxErrNone) return err;
    if (on_disk != calcCRC32(buf, static_cast<unsigned>(bytes))) return error = gxErrChecksum;
  }
  return error = gxErrNone;
}

gxDatabaseError gxDatabase::Seek(FAU offset, gxDatabaseSeekMode mode) {
  if (!IsOK()) return error = gxErrFileNotReady;
  if (gxdFPTRSeek(file_handle, offset, mode) != 0) return error = gxErrFileSeek;
  // After a seek either a read or a write may follow, so the earlier direction is forgotten.
  last_operation = kSeek;
  return error = gxErrNone;
}

FAU gxDatabase::SeekTo(FAU address) {
  if (address == gxCurrAddress) return FilePosition();
  if (Seek(address, gxSeekFromStart) != gxErrNone) return -1;
  return FilePosition();
}

FAU gxDatabase::FilePosition() {
  if (!IsOK()) {
    error = gxErrFileNotReady;
    return -1;
  }
  FAU pos = gxdFPTRTell(file_handle);
  if (pos < 0) error = gxErrFilePosition;
  return pos;
}

gxDatabaseError gxDatabase::Flush() {
  // A file that is not open for writing has nothing to store, and this counts as success.
  // Otherwise the header is written even when it is not pending.
  if (!IsOK() || !ready_for_writing) return error = gxErrNone;
  gxDatabaseError err = WriteFileHdr();
  if (err != gxErrNone) return err;
  if (gxdFPTRFlush(file_handle) != 0) return SystemFailure(gxErrFileWrite);
  return Seek(0, gxSeekFromCurrent);
}

// ---------------------------------------------------------------------------
// Walking the blocks

int gxDatabase::InHeap(FAU block_address) const {
  // 64 bits keep an address near INT32_MAX from overflowing when the header size is added. The
  // whole block header must fit: heap 52, end 100 and a 16-byte header admit 52 to 84.
  std::int64_t a = block_address;
  FAU heap = file_header.heap_start;
  FAU eof = file_header.end_of_file;
  return a >= heap && a + BlockHeaderSize() <= eof;
}

// A position holds a block when its 16 bytes pass the header test and the
// length at least covers the header; a shorter length would stall a walk.
int gxDatabase::IsBlockAt(const unsigned char* bytes, gxBlockHeader& hdr) const {
  // Copied because a position in the scan buffer need not be aligned for the header's fields.
  std::memcpy(&hdr, bytes, sizeof(gxBlockHeader));
  return TestBlockHeader(hdr) && hdr.block_length >= static_cast<std::uint32_t>(BlockHeaderSize());
}

// The address after a block, never before it and never past the file.
FAU gxDatabase::StepPast(FAU block_address, const gxBlockHeader& hdr) const {
  // With a 16-byte header, a block at 1000 with length 0 steps to 1016, and one with length
  // 4000000000 to end_of_file. The sum needs 64 bits.
  std::int64_t length = std::max<std::int64_t>(hdr.block_length, BlockHeaderSize());
  std::int64_t next = block_address + length;
  return static_cast<FAU>(std::min<std::int64_t>(next, file_header.end_of_file));
}

FAU gxDatabase::FindFirstBlock(FAU offset) {
  TestFileHeader();
  FAU heap = file_header.heap_start;
  FAU eof = file_header.end_of_file;
  if (heap == eof) return 0;
  if (offset != 0 && offset >= eof) return 0;
  // The offset need not be the address of a block: the scan starts there, or at the heap's start
  // when the offset lies below it.
  std::int64_t p = offset < heap ? heap : offset;
  unsigned char buf[kScanChunk];
  const std::int64_t header = BlockHeaderSize();
  while (IsOK() && p + header < eof) {
    // Positions p..last can start a block; each needs its 16 bytes.
    std::int64_t last = eof - header - 1;
    // Each round tests count positions but reads 15 bytes more, so a header that starts near the
    // end of a chunk is seen whole. With heap 52, end 10000 and a 16-byte header, last is 9983;
    // the first round reads 4096 bytes at 52 and tests 4081 positions, and the next starts at
    // 4133. No read passes the end of the heap.
    std::int64_t count = std::min<std::int64_t>(last - p + 1, kScanChunk - 15);
    if (Read(buf, static_cast<unsigned long>(count + 15), static_cast<FAU>(p)) != gxErrNone) return 0;
    for (std::int64_t i = 0; i < count; i++) {
      gxBlockHeader hdr;
      if (buf[i] != 0xFE || buf[i + 1] != 0xFE) continue;
      if (IsBlockAt(buf + i, hdr)) {
        // Leaves the stream at the block found and not at the end of the chunk.
        if (Seek(static_cast<FAU>(p + i), gxSeekFromStart) != gxErrNone) return 0;
        return static_cast<FAU>(p + i);
      }
    }
    p += count;
  }
  return 0;
}

FAU gxDatabase::FindFirstObject(FAU offset) {
  FAU block = FindFirstBlock(offset);
  gxBlockHeader hdr;
  while (block != 0 && ReadBlockHdr(hdr, block) == gxErrNone) {
    if (StatusLetter(hdr) == gxNormalBlock) return block + BlockHeaderSize();
    FAU next = StepPast(block, hdr);
    if (next >= file_header.end_of_file) return 0;
    // A scan from the next address, not a plain step, so bytes between blocks that hold no header
    // are passed over.
    block = FindFirstBlock(next);
  }
  return 0;
}

FAU gxDatabase::FindNextBlock(FAU offset) {
  TestFileHeader();
  if (file_header.heap_start == file_header.end_of_file) return 0;
  FAU current = FindFirstBlock(offset);
  gxBlockHeader hdr;
  if (current == 0 || ReadBlockHdr(hdr, current) != gxErrNone) return 0;
  // With one block at 52 of 48 bytes and the heap ending at 100, next is 100 and the answer is 52
  // again, so a caller has to notice that the address no longer grows. 0 means that no block was
  // found or that a header failed.
  std::int64_t next = static_cast<std::int64_t>(current) + static_cast<std::uint32_t>(hdr.block_length);
  if (next >= static_cast<FAU>(file_header.end_of_file)) return current;
  if (ReadBlockHdr(hdr, static_cast<FAU>(next)) != gxErrNone) return 0;
  return static_cast<FAU>(next);
}

// The block that follows block, or 0 when none follows or its header fails.
FAU gxDatabase::BlockAfter(FAU block) {
  gxBlockHeader hdr;
  if (ReadBlockHdr(hdr, block) != gxErrNone) return 0;
  FAU next = StepPast(block, hdr);
  if (next >= file_header.end_of_file) return 0;
  if (ReadBlockHdr(hdr, next) != gxErrNone) return 0;
  return next;
}

// Like FindNextBlock, the object of the first block in use after the block
// found at offset.  It steps from block to block itself: FindNextBlock
// answers the last block with itself, which would never end a walk.
FAU gxDatabase::FindNextObject(FAU offset) {
  FAU block = FindFirstBlock(offset);
  if (block == 0) return 0;
  gxBlockHeader hdr;
  for (block = BlockAfter(block); block != 0; block = BlockAfter(block)) {
    // BlockAfter hands back the address alone, so the header is read again for its letter.
    if (ReadBlockHdr(hdr, block) != gxErrNone) return 0;
    if (StatusLetter(hdr) == gxNormalBlock) return block + BlockHeaderSize();
  }
  return 0;
}

FAU gxDatabase::FindPrevBlock(FAU offset) {
  TestFileHeader();
  FAU heap = file_header.heap_start;
  if (heap == file_header.end_of_file || offset == 0) return 0;
  // For an object's address p is its own block, and the search starts below it: with a 16-byte
  // header, object 168 gives p 152 and the first candidate 148. When p is the heap's start,
  // nothing can lie before it.
  std::int64_t p = static_cast<std::int64_t>(offset) - BlockHeaderSize();
  if (p <= heap || p > static_cast<FAU>(file_header.end_of_file)) return 0;
  std::vector<unsigned char> buf(kBackScanChunk);
  // Candidates run from top down to heap; each chunk holds the 4 bytes of
  // every candidate in it, so check words across chunk borders are seen.
  std::int64_t top = p - 4;
  while (top >= heap && IsOK()) {
    // With top 10000 and a low heap start, low is 6004 and the chunk covers 6004 to 10003. The
    // next top is 6003, whose four bytes end at 6006 and so overlap this chunk by three.
    std::int64_t low = std::max<std::int64_t>(heap, top + 4 - kBackScanChunk);
    if (Read(buf.data(), static_cast<unsigned long>(top + 4 - low), static_cast<FAU>(low)) != gxErrNone) return 0;
    for (std::int64_t q = top; q >= low; q--) {
      const unsigned char* b = buf.data() + (q - low);
      int check_word = b[0] == 0xFE && b[1] == 0xFE && b[2] == 0 && b[3] == 0;
      if (!check_word && q != heap) continue;
      unsigned char bytes[sizeof(gxBlockHeader)];
      gxBlockHeader hdr;
      // The header is read on its own, since its 16 bytes may run past the chunk. A failed read
      // passes over this candidate only, and a block that is not in normal use is passed over too.
      if (Read(bytes, sizeof(bytes), static_cast<FAU>(q)) != gxErrNone) continue;
      if (IsBlockAt(bytes, hdr) && StatusLetter(hdr) == gxNormalBlock) return static_cast<FAU>(q);
    }
    top = low - 1;
  }
  return 0;
}

FAU gxDatabase::FindPrevObject(FAU offset) {
  FAU block = FindPrevBlock(offset);
  return block == 0 ? 0 : block + BlockHeaderSize();
}

unsigned long gxDatabase::BlockLength(FAU object_address) {
  if (object_address == gxCurrAddress) object_address = FilePosition();
  if (object_address < 0) return 0;
  gxBlockHeader hdr;
  // 0 stands for a failure, which error names. The length is returned as the header gives it,
  // without a comparison with the end of the heap.
  if (ReadBlockHdr(hdr, object_address - BlockHeaderSize()) != gxErrNone) return 0;
  return hdr.block_length;
}

unsigned long gxDatabase::ObjectLength(FAU object_address) {
  unsigned long length = BlockLength(object_address);
  unsigned long overhead = static_cast<unsigned long>(BlockOverhead());
  // A length below the overhead gives 0; the unsigned subtraction would otherwise wrap to a huge
  // number.
  return length < overhead ? 0 : length - overhead;
}

gxDatabaseError gxDatabase::ReadObject(FAU object_address, void* buf, unsigned long room,
                                       unsigned long* length) {
  *length = 0;
  if (object_address == gxCurrAddress) object_address = FilePosition();
  if (object_address < 0) return error;
  gxBlockHeader hdr;
  gxDatabaseError err = ReadBlockHdr(hdr, object_address - BlockHeaderSize());
  if (err != gxErrNone) return err;
  unsigned long block_length = hdr.block_length;
  unsigned long overhead = static_cast<unsigned long>(BlockOverhead());
  *length = block_length < overhead ? 0 : block_length - overhead;
  // An object too large for the buffer is no error: nothing is read and *length tells the size
  // needed. The caller must compare *length with room before using buf.
  if (*length > room) return error = gxErrNone;
  // Revisions with record locks keep the lock between header and object;
  // otherwise the object follows in the same read window.
  return Read(buf, *length, object_address);
}

gxDatabaseError gxDatabase::PeekObject(FAU object_address, const char** object,
                                       unsigned long* length) {
  *object = nullptr;
  *length = 0;
  // Gives a pointer to bytes the stream already holds instead of copying them. A null *object
  // together with gxErrNone means that the object cannot be had this way, and the caller has to
  // use ReadObject.
  if (!IsOK() || !ready_for_reading) return error = gxErrFileNotReady;
  // A header Alloc holds goes into the file first: ReadObject does that.
  if (header_pending || object_address == gxCurrAddress || object_address < BlockHeaderSize()) {
    return gxErrNone;
  }
  const unsigned char* at =
      gxdFPTRPeek(file_handle, object_address - BlockHeaderSize(), sizeof(gxBlockHeader));
  if (at == nullptr) return gxErrNone;
  // A peek counts as a read, so that a write at the current address is preceded by a seek.
  last_operation = kRead;
  gxBlockHeader hdr;
  // Copied out, so that nothing depends on the first pointer once the second peek is made.
  std::memcpy(&hdr, at, sizeof(hdr));
  if (!TestBlockHeader(hdr)) return error = gxErrSync;
  unsigned long block_length = hdr.block_length;
  unsigned long overhead = static_cast<unsigned long>(BlockOverhead());
  unsigned long n = block_length < overhead ? 0 : block_length - overhead;
  at = gxdFPTRPeek(file_handle, object_address, n);
  if (at == nullptr) return gxErrNone;
  *object = reinterpret_cast<const char*>(at);
  *length = n;
  return error = gxErrNone;
}

// ---------------------------------------------------------------------------
// Counting

std::int32_t gxDatabase::TotalBlocks() {
  TestFileHeader();
  if (HasStats()) return stats.total_blocks;
  std::int32_t count = 0;
  FAU p = FindFirstBlock(0);
  unsigned char bytes[sizeof(gxBlockHeader)];
  while (p != 0 && p < file_header.end_of_file && Read(bytes, sizeof(bytes), p) == gxErrNone) {
    gxBlockHeader hdr;
    if (IsBlockAt(bytes, hdr)) {
      count++;
      p = StepPast(p, hdr);
    } else {
      // p has just failed the block test, so the scan can find only a later block or none, and the
      // loop moves on.
      p = FindFirstBlock(p);
    }
  }
  return count;
}

std::int32_t gxDatabase::NormalBlocks() {
  std::int32_t total = TotalBlocks();
  std::int32_t free_blocks = DeletedBlocks();
  // A negative number means that the free list is broken and the free blocks are unknown; the
  // total is then returned as it is. Otherwise 10 blocks with 3 free give 7, in unsigned
  // arithmetic because damaged counts could overflow.
  if (free_blocks < 0) return total;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(total) - static_cast<std::uint32_t>(free_blocks));
}

std::int32_t gxDatabase::DeletedBlocks(std::int32_t* deleted, std::int32_t* removed) {
  TestFileHeader();
  if (HasStats()) {
    if (deleted) *deleted = stats.deleted_blocks;
    if (removed) *removed = stats.removed_blocks;
    // Counts read from a damaged file may be anything: add without overflow.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(stats.deleted_blocks.PackBits()) +
                                     static_cast<std::uint32_t>(stats.removed_blocks.PackBits()));
  }
  if (deleted) *deleted = 0;
  if (removed) *removed = 0;
  FAU current = file_header.free_list_head;
  if (current == gxFSListCorrupt) return -1;
  std::int32_t count = 0;
  FAU limit = MaxFreeListLength();
  while (current != 0) {
    if (current == gxFSListCorrupt) return -1;
    gxBlockHeader hdr;
    FreeBlockState state = ReadFreeBlock(current, hdr);
    // A failed read says nothing about the list, so the count so far is returned and the list is
    // not marked. A broken list is marked; this call then answers 0 for a bad link and -1 for a
    // bad header or a loop.
    if (state == kFreeBlockUnreadable) return count;
    if (state != kFreeBlockOk || count >= limit) {
      MarkFreeListCorrupt();
      return state == kFreeBlockBadLink ? 0 : -1;
    }
    count++;
    if (StatusLetter(hdr) == gxDeletedBlock) {
      if (deleted) (*deleted)++;
    } else if (removed) {
      (*removed)++;
    }
    current = hdr.next_deleted;
  }
  return count;
}

gxINT32 gxDatabase::DeleteBlocks(gxINT32* deleted, gxINT32* removed) {
  std::int32_t d = 0;
  std::int32_t r = 0;
  // Deletes nothing, whatever the name says: it passes on the counts of DeletedBlocks in the
  // file's integer type.
  std::int32_t total = DeletedBlocks(&d, &r);
  if (deleted) *deleted = d;
  if (removed) *removed = r;
  return total;
}

// ---------------------------------------------------------------------------
// The free list

// No list in a sound file is longer than the number of the smallest blocks
// the heap can hold; a walk that goes on longer has met a loop.
FAU gxDatabase::MaxFreeListLength() const {
  // Heap 52, end 1652 and a 16-byte header give 1600 / 16 + 1 = 101.
  std::int64_t heap = static_cast<std::int64_t>(file_header.end_of_file) - file_header.heap_start;
  return static_cast<FAU>(heap / BlockHeaderSize() + 1);
}

gxDatabase::FreeBlockState gxDatabase::ReadFreeBlock(FAU block_address, gxBlockHeader& hdr) {
  // The address is checked before anything is read there. The callers treat the results
  // differently: after kFreeBlockUnreadable they stop and leave the list alone, while any other
  // failure makes them mark the list as corrupt.
  if (!InHeap(block_address)) return kFreeBlockBadHeader;
  if (!IsOK() || Read(&hdr, sizeof(gxBlockHeader), block_address) != gxErrNone) return kFreeBlockUnreadable;
  if (!TestBlockHeader(hdr)) return kFreeBlockBadHeader;
  char letter = StatusLetter(hdr);
  // A block that links to itself is the shortest loop and is caught here; longer loops are caught
  // by the callers' limit on steps.
  if ((letter != gxDeletedBlock && letter != gxRemovedBlock) || hdr.next_deleted == block_address) {
    return kFreeBlockBadLink;
  }
  std::uint32_t length = hdr.block_length;
  std::int64_t end = static_cast<std::int64_t>(block_address) + length;
  if (length < static_cast<std::uint32_t>(BlockOverhead()) || end > static_cast<FAU>(file_header.end_of_file)) {
    return kFreeBlockBadHeader;
  }
  return kFreeBlockOk;
}

void gxDatabase::MarkFreeListCorrupt() {
  // Once the list is marked, the two reclaim methods and UnDelete give up at once, and Alloc
  // appends instead. The error that was set before is kept over the header write. In a file open
  // for reading only, the mark exists in memory alone.
  file_header.free_list_head = gxFSListCorrupt;
  gxDatabaseError saved = error;
  if (ready_for_writing) WriteFileHdr();
  error = saved;
}

void gxDatabase::CountTaken(const gxBlockHeader& hdr) {
  Decrement(StatusLetter(hdr) == gxDeletedBlock ? stats.deleted_blocks : stats.removed_blocks);
}

// Makes prev (or the list head when prev is 0) point at next.
gxDatabaseError gxDatabase::Unlink(FAU prev, gxBlockHeader& prev_hdr, FAU next) {
  // The list head is part of the file header, whose write takes the statistics along. Further down
  // the list only the header of prev changes, so the statistics are written on their own.
  if (prev == 0) {
    file_header.free_list_head = next;
    return WriteFileHdr();
  }
  prev_hdr.next_deleted = next;
  gxDatabaseError err = WriteBlockHdr(prev_hdr, prev);
  if (err != gxErrNone) return err;
  return WriteFileStatsHdr();
}

// Takes a free block off the list for a block of block_size bytes: whole
// when it fits exactly, else split, the rest staying on the list as an R
// block in its place.
FAU gxDatabase::TakeFreeBlock(FAU block, const gxBlockHeader& hdr, FAU prev, gxBlockHeader& prev_hdr,
                              std::uint32_t block_size) {
  CountTaken(hdr);
  FAU next = hdr.next_deleted;
  if (hdr.block_length != block_size) {
    // A free block at 1000 of 200 bytes, asked for 80, leaves a rest at 1080 of 120 bytes. The
    // rest takes over the old link, and Unlink makes prev point at 1080. The taken block has left
    // its counter and the rest joins the removed ones, so the total grows by one. Alloc writes the
    // header of the taken block itself.
    gxBlockHeader rest;
    rest.block_length = hdr.block_length - block_size;
    rest.status = static_cast<std::uint32_t>(gxRemovedBlock);
    rest.next_deleted = next;
    next = block + static_cast<FAU>(block_size);
    if (next > file_header.highest_block) file_header.highest_block = next;
    stats.total_blocks++;
    stats.removed_blocks++;
    // The rest gets its header before anything points at it, so a failure here leaves the links of
    // the list as they were.
    if (WriteBlockHdr(rest, next) != gxErrNone) return 0;
    if (HasRecordLock()) {
      gxRecordLockHeader lock;
      if (Write(&lock, sizeof(lock), next + 16, 0, 0) != gxErrNone) return 0;
    }
  }
  if (Unlink(prev, prev_hdr, next) != gxErrNone) return 0;
  return block;
}

FAU gxDatabase::ReclaimFirstFit(std::uint32_t block_size) {
  if (file_header.free_list_head == gxFSListCorrupt) return 0;
  // The rest of a split must be larger than the overhead alone. With block_size 80 and an overhead
  // of 20, a length of 80 is taken whole, 81 to 100 are passed over, and 101 leaves a rest of 21
  // with one byte for an object.
  std::uint64_t split_above = static_cast<std::uint64_t>(block_size) + BlockOverhead();
  FAU current = file_header.free_list_head;
  FAU prev = 0;
  gxBlockHeader prev_hdr;
  FAU limit = MaxFreeListLength();
  for (FAU steps = 0; current != 0; steps++) {
    gxBlockHeader hdr;
    FreeBlockState state = ReadFreeBlock(current, hdr);
    if (state == kFreeBlockUnreadable) return 0;
    if (state != kFreeBlockOk || steps >= limit) {
      MarkFreeListCorrupt();
      return 0;
    }
    std::uint64_t length = static_cast<std::uint32_t>(hdr.block_length);
    if (length == block_size || length > split_above) {
      return TakeFreeBlock(current, hdr, prev, prev_hdr, block_size);
    }
    prev = current;
    // The header is kept with its address, so that Unlink can rewrite prev without reading it
    // again.
    prev_hdr = hdr;
    current = hdr.next_deleted;
  }
  return 0;
}

// Best fit takes an exact fit at once.  Of the blocks that can be split it
// keeps the one whose rest lies in the lowest step of the thresholds
// t_k = block_size * k / 4, k = 1..10 (25 % to 250 % of the block size); the
// first such block on the list wins a tie.  A rest above 250 % is no
// candidate: the block is then appended rather than cut from a far larger one.
FAU gxDatabase::ReclaimBestFit(std::uint32_t block_size) {
  if (file_header.free_list_head == gxFSListCorrupt) return 0;
  std::uint64_t split_above = static_cast<std::uint64_t>(block_size) + BlockOverhead();
  FAU current = file_header.free_list_head;
  FAU prev = 0;
  gxBlockHeader prev_hdr;
  FAU best = 0;
  int best_step = 11;
  FAU best_prev = 0;
  gxBlockHeader best_hdr;
  gxBlockHeader best_prev_hdr;
  FAU limit = MaxFreeListLength();
  for (FAU steps = 0; current != 0; steps++) {
    gxBlockHeader hdr;
    FreeBlockState state = ReadFreeBlock(current, hdr);
    if (state == kFreeBlockUnreadable) return 0;
    if (state != kFreeBlockOk || steps >= limit) {
      MarkFreeListCorrupt();
      return 0;
    }
    std::uint64_t length = static_cast<std::uint32_t>(hdr.block_length);
    if (length == block_size) return TakeFreeBlock(current, hdr, prev, prev_hdr, block_size);
    if (length > split_above) {
      std::uint64_t rest = length - block_size;
      // For a block_size of 100, a rest of 30 is above 25 but not above 50 and gets step 2, and a
      // rest of 250 gets step 10. A rest of 251 leaves the loop with 11, which is not below the
      // starting value of best_step, so it is not kept.
      int step = 1;
      while (step <= 10 && rest > static_cast<std::uint64_t>(block_size) * step / 4) step++;
      if (step < best_step) {
        best = current;
        best_step = step;
        best_hdr = hdr;
        best_prev = prev;
        // The headers are copied because the walk goes on and overwrites hdr and prev_hdr.
        best_prev_hdr = prev_hdr;
      }
    }
    prev = current;
    prev_hdr = hdr;
    current = hdr.next_deleted;
  }
  if (best == 0) return 0;
  return TakeFreeBlock(best, best_hdr, best_prev, best_prev_hdr, block_size);
}

// ---------------------------------------------------------------------------
// Allocation

FAU gxDatabase::Alloc(unsigned long bytes, gxDatabaseReclaimMethod method) {
  if (!IsOK() || !ready_for_writing) {
    error = gxErrFileNotWritable;
    return 0;
  }
  FAU overhead = BlockOverhead();
  // Keeps block_size within 31 bits: with an overhead of 20 the limit is 2147483627 bytes. The
  // room left in the heap is tested further down.
  if (bytes > static_cast<unsigned long>(INT32_MAX - overhead)) {
    error = gxErrBlockAllocation;
    return 0;
  }
  std::uint32_t block_size = static_cast<std::uint32_t>(bytes) + static_cast<std::uint32_t>(overhead);

  FAU block = 0;
  // A method other than these two leaves the list alone. Both answer 0 when nothing fits or the
  // list turns out broken, and the block is then appended.
  if (file_header.free_list_head != 0) {
    if (method == gxReclaimFirstFit) block = ReclaimFirstFit(block_size);
    if (method == gxReclaimBestFit) block = ReclaimBestFit(block_size);
  }
  if (!IsOK()) return 0;
  if (block == 0) {
    // Addresses are 32 bits: the heap ends at 2^31 - 1.
    std::int64_t new_eof = static_cast<std::int64_t>(file_header.end_of_file) + block_size;
    if (new_eof > INT32_MAX) {
      error = gxErrBlockAllocation;
      return 0;
    }
    unsigned char zero = 0;
    // One byte at the new end stretches the file before the header in memory changes, so a failed
    // write leaves end_of_file as it was. With the end at 1000, 50 bytes asked and an overhead of
    // 20, the byte goes to 1069, the block starts at 1000 and the heap ends at 1070.
    if (Write(&zero, 1, static_cast<FAU>(new_eof - 1), 0, 0) != gxErrNone) return 0;
    block = file_header.end_of_file;
    file_header.end_of_file = static_cast<FAU>(new_eof);
    stats.total_blocks++;
    file_header.highest_block = block;
  }

  gxBlockHeader hdr;
  hdr.block_length = block_size;
  if (WriteBlockHdr(hdr, block) != gxErrNone) return 0;
  if (HasRecordLock()) {
    gxRecordLockHeader lock;
    if (Write(&lock, sizeof(lock), block + 16, 0, 0) != gxErrNone) return 0;
  }
  if (block > file_header.highest_block) file_header.highest_block = block;
  // The file header on disk is still the old one; the next Read, flushing write, Flush or Close
  // stores it. If the program stops before that, an appended block leaves a file longer than its
  // header says, which Open accepts.
  header_pending = 1;
  FAU object = block + BlockHeaderSize();
  // The stream is left at the object, so the caller can write it at gxCurrAddress. Its bytes are
  // not cleared, and no checksum is stored: in revisions that have one, WriteObjectChecksum has to
  // follow the content.
  if (Seek(object, gxSeekFromStart) != gxErrNone) return 0;
  return object;
}

// ---------------------------------------------------------------------------
// Deletion

// Blocks are changed only inside the heap, never in the header or static
// area, whatever address a caller or a damaged file supplies.
gxDatabaseError gxDatabase::CheckBlockAddress(FAU block_address) {
  if (!IsOK()) return error = gxErrFileNotReady;
  if (!InHeap(block_address)) return error = gxErrBadObjectAddress;
  return gxErrNone;
}

int gxDatabase::Delete(FAU object_address, int remove_object) {
  // Object address 0, which Alloc returns on failure, gives a negative block address and is
  // refused by the heap check.
  FAU block = object_address - BlockHeaderSize();
  if (CheckBlockAddress(block) != gxErrNone) return 0;
  gxBlockHeader hdr;
  if (ReadBlockHdr(hdr, block) != gxErrNone) return 0;
  // A second deletion of the same object finds another letter and returns 0, so the block cannot
  // be put on the list twice.
  if (StatusLetter(hdr) != gxNormalBlock) return 0;
  if (!ready_for_writing) {
    error = gxErrFileNotWritable;
    return 0;
  }
  // UnDelete brings back only blocks with the deleted letter; a removed one stays free. Alloc may
  // reuse either.
  SetStatusLetter(hdr, remove_object ? gxRemovedBlock : gxDeletedBlock);
  if (remove_object) {
    stats.removed_blocks++;
  } else {
    stats.deleted_blocks++;
  }
  // The block goes to the front of the list: with the head at 500, deleting block 1000 gives it
  // the link 500 and makes 1000 the head. Its header is written before the head, so that the head
  // does not point at a block without its link.
  hdr.next_deleted = file_header.free_list_head;
  if (WriteBlockHdr(hdr, block) != gxErrNone) return 0;
  // A list marked broken stays marked; the block is then not linked.
  if (file_header.free_list_head != gxFSListCorrupt) file_header.free_list_head = block;
  WriteFileHdr();
  return 1;
}

int gxDatabase::UnDelete(FAU object_address) {
  FAU block = object_address - BlockHeaderSize();
  if (CheckBlockAddress(block) != gxErrNone) return 0;
  gxBlockHeader hdr;
  if (ReadBlockHdr(hdr, block) != gxErrNone) return 0;
  if (StatusLetter(hdr) != gxDeletedBlock) return 0;
  if (!ready_for_writing) {
    error = gxErrFileNotWritable;
    return 0;
  }
  FAU current = file_header.free_list_head;
  if (current == gxFSListCorrupt) return 0;
  FAU prev = 0;
  gxBlockHeader prev_hdr;
  FAU limit = MaxFreeListLength();
  // The list is linked one way, so the walk is needed to find the block's predecessor. A block
  // that is not met on the list is not restored.
  for (FAU steps = 0; current != 0; steps++) {
    gxBlockHeader list_hdr;
    FreeBlockState state = ReadFreeBlock(current, list_hdr);
    if (state == kFreeBlockUnreadable) return 0;
    if (state != kFreeBlockOk || steps >= limit) {
      MarkFreeListCorrupt();
      return 0;
    }
    if (current == block) {
      Decrement(stats.deleted_blocks);
      // The block leaves the list first and becomes normal afterwards. A normal block that is
      // still linked would be read as kFreeBlockBadLink and get the whole list marked as corrupt.
      if (Unlink(prev, prev_hdr, list_hdr.next_deleted) != gxErrNone) return 0;
      SetStatusLetter(list_hdr, gxNormalBlock);
      list_hdr.next_deleted = 0;
      return WriteBlockHdr(list_hdr, block) == gxErrNone ? 1 : 0;
    }
    prev = current;
    prev_hdr = list_hdr;
    current = list_hdr.next_deleted;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Checksums

gxDatabaseError gxDatabase::ComputeChecksum(unsigned long bytes, FAU address, int mem_alloc, std::uint32_t* crc) {
  // The preset, and the inversion at the end, make the result equal to that of the buffer form of
  // calcCRC32. With mem_alloc the bytes are read in pieces, otherwise one by one without a buffer;
  // the value is the same.
  std::uint32_t reg = 0xFFFFFFFFu;
  if (mem_alloc) {
    // Read in pieces: the length may come from a damaged block header.
    std::vector<unsigned char> buf(std::min(bytes, kChecksumChunk));
    FAU where = address;
    while (bytes > 0) {
      // 150000 bytes are read as 65536, 65536 and 18928. The first read positions the stream and
      // the others go on from there.
      unsigned long n = std::min(bytes, kChecksumChunk);
      gxDatabaseError err = Read(buf.data(), n, where);
      if (err != gxErrNone) return err;
      for (unsigned long i = 0; i < n; i++) reg = calcCRC32(buf[i], reg);
      bytes -= n;
      where = gxCurrAddress;
    }
  } else {
    gxDatabaseError err = Seek(address, gxSeekFromStart);
    if (err != gxErrNone) return err;
    for (unsigned long i = 0; i < bytes; i++) {
      unsigned char c;
      err = Read(&c, 1, gxCurrAddress);
      if (err != gxErrNone) return err;
      reg = calcCRC32(c, reg);
    }
  }
  *crc = reg ^ 0xFFFFFFFFu;
  return error = gxErrNone;
}

std::uint32_t gxDatabase::CalcChecksum(unsigned long bytes, FAU address, int mem_alloc) {
  if (!IsOK()) {
    error = gxErrFileNotReady;
    return 0;
  }
  std::uint32_t crc = 0;
  // 0 is also a possible checksum, for instance that of zero bytes, so a caller tells a failure by
  // error.
  if (ComputeChecksum(bytes, address, mem_alloc, &crc) != gxErrNone) return 0;
  return crc;
}

gxUINT32 gxDatabase::WriteObjectChecksum(FAU object_address) {
  // The object must be written in full before this is called, and after any later change it must
  // be called again. 0 is returned on failure and also for a revision without checksums.
  if (!HasChecksum()) return 0;
  FAU block = object_address - BlockHeaderSize();
  if (CheckBlockAddress(block) != gxErrNone) return 0;
  unsigned long length = BlockLength(object_address);
  if (length < static_cast<unsigned long>(BlockOverhead())) return 0;
  // The length comes from the block header and may be damaged. Without this test the checksum
  // could be written beyond the end of the heap.
  if (static_cast<std::int64_t>(block) + static_cast<std::int64_t>(length) > static_cast<FAU>(file_header.end_of_file)) {
    error = gxErrFileCorrupt;
    return 0;
  }
  unsigned long n = length - BlockOverhead();
  std::uint32_t crc = 0;
  if (ComputeChecksum(n, object_address, 1, &crc) != gxErrNone) return 0;
  gxUINT32 stored(crc);
  // The checksum lies right behind the object: for 50 bytes at 1016 it is stored at 1066.
  if (Write(&stored, sizeof(stored), object_address + static_cast<FAU>(n), 0, 0) != gxErrNone) return 0;
  return stored;
}

int gxDatabase::ReadObjectChecksum(FAU object_address, std::uint32_t* stored, std::uint32_t* calculated) {
  if (!HasChecksum()) {
    if (stored) *stored = 0;
    if (calculated) *calculated = 0;
    return 1;
  }
  unsigned long length = BlockLength(object_address);
  if (length < static_cast<unsigned long>(BlockOverhead())) return 0;
  unsigned long n = length - BlockOverhead();
  std::uint32_t crc = 0;
  if (ComputeChecksum(n, object_address, 1, &crc) != gxErrNone) return 0;
  gxUINT32 on_disk;
  if (Read(&on_disk, sizeof(on_disk), object_address + static_cast<FAU>(n)) != gxErrNone) return 0;
  if (stored) *stored = on_disk;
  if (calculated) *calculated = crc;
  // 0 means a mismatch or a failure. After a failure *stored and *calculated keep what they held,
  // because they are set only once both values are known.
  return on_disk == crc ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Advisory locks

gxDatabaseError gxDatabase::InitFileLockHdr(gxFileLockHeader& hdr) {
  hdr = gxFileLockHeader();
  return error = gxErrNone;
}

gxDatabaseError gxDatabase::ReadFileLockHdr(gxFileLockHeader& hdr) {
  if (!HasFileLock()) return InitFileLockHdr(hdr);
  return ReadFresh(&hdr, sizeof(hdr), kFileLockOffset);
}

gxDatabaseError gxDatabase::WriteFileLockHdr(const gxFileLockHeader& hdr) {
  if (!HasFileLock()) return error = gxErrNone;
  return Write(&hdr, sizeof(hdr), kFileLockOffset, 1, 0);
}

// Writes one lock field between raising and lowering lock_protect.  The
// updates are flushed so that cooperating processes can see them.
gxDatabaseError gxDatabase::ProtectedUpdate(FAU address, FAU field_offset, std::uint32_t value) {
  // While this word is 1, ChangeLock answers busy to whoever reads the header. If the second write
  // fails, the word stays raised until ResetFileLock or ResetRecordLock writes a fresh header.
  gxUINT32 protect(1);
  gxDatabaseError err = Write(&protect, sizeof(protect), address, 1, 0);
  if (err != gxErrNone) return err;
  gxUINT32 field(value);
  err = Write(&field, sizeof(field), address + field_offset, 1, 0);
  if (err != gxErrNone) return err;
  protect = 0;
  return Write(&protect, sizeof(protect), address, 1, 0);
}

// Takes (lock non-zero) or releases a lock of l_type in the lock header at
// address.
gxDatabaseError gxDatabase::ChangeLock(FAU address, gxDatabaseLockType l_type, int lock, gxDatabaseError busy,
                                       gxDatabaseError conflict) {
  // Serves the file lock and the record locks alike, so both headers must keep one layout:
  // lock_protect at 0, the readers at 4, the writer at 8. It does not wait; on busy or conflict
  // the caller has to try again.
  gxFileLockHeader hdr;
  gxDatabaseError err = ReadFresh(&hdr, sizeof(hdr), address);
  if (err != gxErrNone) return err;
  if (hdr.lock_protect != 0) return error = busy;
  const FAU kReadLocks = 4;
  const FAU kWriteLock = 8;
  if (l_type == gxReadLock) {
    std::uint32_t readers = hdr.read_locks;
    if (lock) {
      // Readers share the lock and a writer shuts them out. At 0xFFFFFFFF one more reader would
      // wrap the count to 0, as if nobody were reading.
      if (hdr.write_lock != 0 || readers == 0xFFFFFFFFu) return error = conflict;
      return ProtectedUpdate(address, kReadLocks, readers + 1);
    }
    // Releasing a lock that nobody holds succeeds without a write; subtracting from 0 would wrap
    // the count.
    if (readers == 0) return error = gxErrNone;
    return ProtectedUpdate(address, kReadLocks, readers - 1);
  }
  if (l_type == gxWriteLock) {
    if (lock) {
      // A writer must be alone: a single reader or another writer is enough to refuse it.
      if (hdr.read_locks != 0 || hdr.write_lock != 0) return error = conflict;
      return ProtectedUpdate(address, kWriteLock, 1);
    }
    if (hdr.write_lock == 0) return error = gxErrNone;
    return ProtectedUpdate(address, kWriteLock, 0);
  }
  return error = gxErrInvalidLockType;
}

gxDatabaseError gxDatabase::LockFile(gxDatabaseLockType l_type) {
  // A revision without a lock header reports success although nothing is locked. Read and Write do
  // not look at the locks either, so they work only among programs that ask for them.
  if (!HasFileLock()) return error = gxErrNone;
  return ChangeLock(kFileLockOffset, l_type, 1, gxErrFileLockHeader, gxErrFileLock);
}

gxDatabaseError gxDatabase::UnlockFile(gxDatabaseLockType l_type) {
  if (!HasFileLock()) return error = gxErrNone;
  return ChangeLock(kFileLockOffset, l_type, 0, gxErrFileLockHeader, gxErrFileLock);
}

gxDatabaseError gxDatabase::ResetFileLock() {
  // The fields are overwritten whatever they hold, so locks that others have taken are dropped as
  // well.
  gxFileLockHeader hdr;
  return WriteFileLockHdr(hdr);
}

gxDatabaseError gxDatabase::InitRecordLockHdr(gxRecordLockHeader& hdr) {
  hdr = gxRecordLockHeader();
  return error = gxErrNone;
}

// The lock header of a block is reached only through a block that passes the
// header test.
gxDatabaseError gxDatabase::CheckRecordLockAccess(FAU block_address) {
  gxDatabaseError err = CheckBlockAddress(block_address);
  if (err != gxErrNone) return err;
  gxBlockHeader hdr;
  return ReadBlockHdr(hdr, block_address);
}

gxDatabaseError gxDatabase::ReadRecordLockHdr(gxRecordLockHeader& hdr, FAU block_address) {
  if (!HasRecordLock()) return InitRecordLockHdr(hdr);
  gxDatabaseError err = CheckRecordLockAccess(block_address);
  if (err != gxErrNone) return err;
  // The lock header follows the 16 bytes of the block header. The record lock methods take the
  // address of the block and not that of the object, unlike Delete and UnDelete.
  return ReadFresh(&hdr, sizeof(hdr), block_address + 16);
}

gxDatabaseError gxDatabase::WriteRecordLockHdr(const gxRecordLockHeader& hdr, FAU block_address) {
  if (!HasRecordLock()) return error = gxErrNone;
  gxDatabaseError err = CheckRecordLockAccess(block_address);
  if (err != gxErrNone) return err;
  return Write(&hdr, sizeof(hdr), block_address + 16, 1, 0);
}

gxDatabaseError gxDatabase::LockRecord(gxDatabaseLockType l_type, FAU block_address) {
  if (!HasRecordLock()) return error = gxErrNone;
  gxDatabaseError err = CheckRecordLockAccess(block_address);
  if (err != gxErrNone) return err;
  return ChangeLock(block_address + 16, l_type, 1, gxErrRecordLockHeader, gxErrRecordLock);
}

gxDatabaseError gxDatabase::UnlockRecord(gxDatabaseLockType l_type, FAU block_address) {
  if (!HasRecordLock()) return error = gxErrNone;
  gxDatabaseError err = CheckRecordLockAccess(block_address);
  if (err != gxErrNone) return err;
  return ChangeLock(block_address + 16, l_type, 0, gxErrRecordLockHeader, gxErrRecordLock);
}

gxDatabaseError gxDatabase::ResetRecordLock(FAU block_address) {
  // Like ResetFileLock this does not ask who holds the lock, but the address must still lead to a
  // block with a good header.
  gxRecordLockHeader hdr;
  return WriteRecordLockHdr(hdr, block_address);
}
