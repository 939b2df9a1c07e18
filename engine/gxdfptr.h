// gxdFPTR: the engine's file layer, one buffered stdio stream opened in
// binary mode.
//
// The handle keeps the file position itself: seeking only moves that
// position, and the stream is positioned when bytes are transferred (this
// also gives the stream its positioning call between reads and writes).
// Reads are served from a read window of the handle, filled a large piece at
// a time, so that reading small records and nodes costs no system call while
// they lie in the window.  A handle opened for reading only fills its window
// straight from the file, past the stream, and keeps it smaller: fresh
// memory costs a page fault a page, and a search that reads a whole index
// and data file pays less for a few more reads.  Writes go through the
// stream and update the window.  gxdFPTRFlush empties the window and the
// stream's buffers, so the next read sees what other handles wrote to the
// file.
#ifndef ORDOVIS_ENGINE_GXDFPTR_H_
#define ORDOVIS_ENGINE_GXDFPTR_H_

#include <cstdint>
#include <cstdio>

#include "engine/gxdtypes.h"

struct gxdFPTR {
  std::FILE* fptr;
  std::int64_t position;       // the handle's file position
  std::int64_t stream_pos;     // where the stream stands, -1 when it must be positioned
  int stream_writing;          // the stream's last transfer was a write
  int read_only;               // opened for reading only
  unsigned char* window;       // the read window
  std::size_t window_size;     // its room: one of the two sizes below
  std::int64_t window_start;   // file address of window[0]
  std::size_t window_length;   // valid bytes in the window
};

const std::size_t gxdFPTRWindowSize = 65536;
const std::size_t gxdFPTRReadOnlyWindowSize = 32768;

// Creates or truncates fname for reading and writing ("w+b").  Returns a new
// handle, or null.
gxdFPTR* gxdFPTRCreate(const char* fname);

// Mode 0 opens for reading ("rb"), any other mode for reading and writing
// ("r+b").  Returns a new handle, or null.
gxdFPTR* gxdFPTROpen(const char* fname, gxDatabaseAccessMode mode);

// Closes the stream and frees the handle, also when closing fails (the
// stream is then unusable).  Returns 0 on success or for a null handle, 1
// when closing failed, for instance because pending output was lost.
int gxdFPTRClose(gxdFPTR* stream);

// Writes pending output and drops buffered input.  Returns 0 on success or
// for a null handle, 1 on failure.
int gxdFPTRFlush(gxdFPTR* stream);

// Return the number of bytes transferred (0 for a null handle); the position
// advances by that number.
unsigned long gxdFPTRRead(gxdFPTR* stream, void* buf, unsigned long bytes);
unsigned long gxdFPTRWrite(gxdFPTR* stream, const void* buf, unsigned long bytes);

// Reads up to bytes bytes at address as they stand in the file now, past
// the window and the stream's buffers (pending output is written first);
// the position ends after them.  For noticing what other handles changed.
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
// the size it had when opened).
int gxdFPTRScanFile(const char* fname, void* buf, std::size_t room,
                    int (*take)(void* context, const unsigned char* bytes, std::size_t n),
                    void* context, std::int64_t* size);

// Operations on named files and folders, for replacing files safely.  Each
// returns 0 on success, -1 with errno set on failure.
// Makes what was written to a file, or a folder's entries, durable (fsync).
int gxdFPTRSyncPath(const char* path);
// rename(2): replaces `to` in one step.
int gxdFPTRRename(const char* from, const char* to);
// Removes a file.
int gxdFPTRRemove(const char* path);

#endif  // ORDOVIS_ENGINE_GXDFPTR_H_
