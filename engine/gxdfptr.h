// gxdFPTR: the engine's file layer, one file descriptor with a read window
// and a write buffer of its own.
//
// The handle keeps the file position itself: seeking only moves that
// position, and bytes move with pread and pwrite at an address, so no
// transfer costs a positioning call.  Reads are served from a read window of
// the handle, filled a large piece at a time, so that reading small records
// and nodes costs no system call while they lie in the window.  A handle
// opened for reading only keeps its window smaller: fresh memory costs a
// page fault a page, and a search that reads a whole index and data file
// pays less for a few more reads.  Writes collect in a few runs of bytes,
// each a piece of the file at an address: a write that continues a run or
// lands inside it goes there, any other starts a run of its own, and the
// run used longest ago goes into the file to make room.  An import appends
// records at the end of the file, writes the file header again and again,
// and inserts sorted keys into the right-hand nodes of a B-tree: a handful
// of places, each written many times before it is put into the file once.
// The window is kept current by every write, and bytes read from the file
// have the runs laid over them, so the handle always reads what it wrote.
// gxdFPTRFlush writes the runs and empties the window (a vouched handle keeps
// it), so the next read sees what other handles wrote to the file.
#ifndef ORDOVIS_ENGINE_GXDFPTR_H_
#define ORDOVIS_ENGINE_GXDFPTR_H_

#include <cstdint>
#include <cstdio>

#include "engine/gxdtypes.h"

// A piece of output not yet in the file.
struct gxdFPTRRun {
  unsigned char* bytes;     // room for gxdFPTRRunSize bytes
  std::int64_t start;       // file address of bytes[0]
  std::size_t length;       // 0: the run is free
  std::uint64_t last_use;   // when a write last went into it
};

const int gxdFPTRRuns = 8;
const std::size_t gxdFPTRRunSize = 16384;

// A read-only handle on a file vouched for (gxdFileVouch) reads it a whole
// piece at a time and checks each piece against its CRC-32C as it reads it.
const std::size_t gxdFPTRPieceSize = 32768;

// What vouches for one file: its size, and the CRC-32C of each piece of
// gxdFPTRPieceSize bytes from its start (the last piece ends with the file;
// count is their number). It belongs to the caller, who keeps it, and the
// CRCs it points at, until every handle opened with it is closed; a handle
// that finds a piece not as vouched sets `broken`, so that the caller can
// name the file whatever step failed with it.
struct gxdFileVouch {
  std::int64_t size = 0;
  const std::uint32_t* crcs = nullptr;
  std::size_t count = 0;
  int broken = 0;
};

struct gxdFPTR {
  int fd;
  std::int64_t position;       // the handle's file position
  int read_only;               // opened for reading only
  unsigned char* window;       // the read window
  std::size_t window_size;     // its room: one of the two sizes below
  std::int64_t window_start;   // file address of window[0]
  std::size_t window_length;   // valid bytes in the window
  unsigned char* run_bytes;    // the runs' room (null for reading only)
  gxdFPTRRun runs[gxdFPTRRuns];
  std::size_t pending;         // bytes in all runs
  std::uint64_t writes;        // writes so far, the runs' clock
  int last_run;                // the run written last
  std::uint64_t file_writes;   // pwrite calls so far: what batching saves
  gxdFileVouch* vouch;         // what vouches for the file, or null (the caller's)
  unsigned char* piece_checked;  // 1 for each piece found as vouched
  unsigned char* spare;        // a piece left for one elsewhere (see FillPiece)
  std::int64_t spare_start;
  std::size_t spare_length;    // 0: none
  std::int64_t left_start;     // the piece the window last moved on from, or -1
  int keeps_spare;             // 1 once reads went back to that piece
};

const std::size_t gxdFPTRWindowSize = 65536;
const std::size_t gxdFPTRReadOnlyWindowSize = 32768;

// Creates or truncates fname for reading and writing ("w+b").  Returns a new
// handle, or null.  Here and in gxdFPTROpen a named pipe is refused at once
// (errno EINVAL), instead of waiting for a writer, and a folder (EISDIR).
gxdFPTR* gxdFPTRCreate(const char* fname);

// Mode 0 opens for reading ("rb"), any other mode for reading and writing
// ("r+b").  Returns a new handle, or null.
//
// A handle opened for reading only with a vouch takes the file's pieces
// along: every piece is read whole into the window and checked before any
// of its bytes are handed out (once: the file is taken not to change while
// it is open, as it is when checked whole before it is opened; once reads
// go back to a piece just left, the piece left stays at hand), reads that
// would pass by the window go through it, and a piece that is not as
// vouched (or the file's end before the vouched size) fails the read with
// errno EBADMSG and sets the vouch's `broken`. For checking files a program
// reads in part, or once: checking them whole first would read them twice.
// A handle for reading and writing ignores the vouch.
gxdFPTR* gxdFPTROpen(const char* fname, gxDatabaseAccessMode mode, gxdFileVouch* vouch = nullptr);

// Writes pending output, closes the file and frees the handle, also when
// that fails.  Returns 0 on success or for a null handle, 1 when closing
// failed, for instance because pending output was lost (errno tells why).
int gxdFPTRClose(gxdFPTR* stream);

// Writes pending output and drops the read window (a vouched handle keeps
// it: its file is taken not to change).  Returns 0 on success or for a null
// handle, 1 on failure (errno tells why).
int gxdFPTRFlush(gxdFPTR* stream);

// Return the number of bytes transferred (0 for a null handle); the position
// advances by that number.  A write that had to put earlier output into the
// file and could not transfers nothing.
unsigned long gxdFPTRRead(gxdFPTR* stream, void* buf, unsigned long bytes);
unsigned long gxdFPTRWrite(gxdFPTR* stream, const void* buf, unsigned long bytes);

// The bytes [address, address + bytes) where the read window holds them
// all (as gxdFPTRRead would read them), or null when it does not: nothing is
// read or copied. On success the position ends after them, as after a read.
// The bytes stay valid until the next read, write, flush or close of the
// handle. For readers of many small objects that lie in the window anyway.
const unsigned char* gxdFPTRPeek(gxdFPTR* stream, FAU address, unsigned long bytes);

// Reads up to bytes bytes at address as they stand in the file now, past
// the window, with this handle's pending output laid over them (as if it
// had been written first); the position ends after them.  For noticing what
// other handles changed.
unsigned long gxdFPTRReadFresh(gxdFPTR* stream, void* buf, unsigned long bytes, FAU address);

// Mode 0 seeks from the start, modes 1 and 2 from the current position.
// Returns 0 on success; -1 for a position before the start, a null handle
// or another mode.
int gxdFPTRSeek(gxdFPTR* stream, FAU offset, gxDatabaseSeekMode mode);

// The current position, or -1 (also for a null handle and for a position
// that a file address cannot express).
FAU gxdFPTRTell(gxdFPTR* stream);

// 1 when the file system knows fname, else 0.
int gxdFPTRExists(const char* fname);

// The size of fname in bytes, or -1 when it cannot be examined.
std::int64_t gxdFPTRFileSize(const char* fname);

// Reads the file fname from its start to the size it has when opened, a
// piece of at most `room` bytes at a time into buf, and hands each piece to
// take(context, buf, n);
// a take that returns 0 ends the reading early (not a failure).  Without a
// handle and its window: for checking files in one pass.  Returns 0 with
// *size the bytes read, or -1 with errno set (0 when the file ends before
// the size it had when opened). A named pipe or a device is opened without
// waiting and read as its size says: as empty.
int gxdFPTRScanFile(const char* fname, void* buf, std::size_t room,
                    int (*take)(void* context, const unsigned char* bytes, std::size_t n),
                    void* context, std::int64_t* size);

// Creates or truncates fname and writes the n bytes at bytes into it, then
// closes it (not synced). Returns 0, or -1 with errno set. For the small
// text files written beside the databases.
int gxdFPTRWriteFile(const char* fname, const void* bytes, std::size_t n);

// Operations on named files and folders, for replacing files safely.  Each
// returns 0 on success, -1 with errno set on failure.
// Makes what was written to a file, or a folder's entries, durable (fsync).
int gxdFPTRSyncPath(const char* path);
// gxdFPTRSyncPath for count paths at once: the fault hook is asked for each
// in turn, then their fsyncs run side by side, so that the file system
// commits them together instead of one after the other. Returns -1 when
// every path was synced, else the index of the first that failed (errno
// tells why); the paths before a fault are synced all the same.
int gxdFPTRSyncPaths(const char* const* paths, int count);
// rename(2): replaces `to` in one step.
int gxdFPTRRename(const char* from, const char* to);
// link(2): `to`, which must not exist, becomes another name of the file
// `from` (counted by the fault hook as a rename).
int gxdFPTRLink(const char* from, const char* to);
// Removes a file.
int gxdFPTRRemove(const char* path);

#endif  // ORDOVIS_ENGINE_GXDFPTR_H_
