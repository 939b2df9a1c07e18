// gxdFPTR: the engine's file layer, one buffered stdio stream opened in
// binary mode.  The handle remembers the stream position after every
// successful call, so callers can skip positioning calls that would not
// move the stream.
#ifndef ORDOVIS_ENGINE_GXDFPTR_H_
#define ORDOVIS_ENGINE_GXDFPTR_H_

#include <cstdint>
#include <cstdio>

#include "engine/gxdtypes.h"

struct gxdFPTR {
  std::FILE* fptr;
  std::int64_t position;  // stream position, -1 when not known
};

// Creates or truncates fname for reading and writing ("w+b").  Returns a new
// handle, or null.
gxdFPTR* gxdFPTRCreate(const char* fname);

// Mode 0 opens for reading ("rb"), any other mode for reading and writing
// ("r+b").  Returns a new handle, or null.
gxdFPTR* gxdFPTROpen(const char* fname, gxDatabaseAccessMode mode);

// Closes the stream and frees the handle.  Returns 0 on success or for a null
// handle, 1 when closing fails (the handle is then kept).
int gxdFPTRClose(gxdFPTR* stream);

// Returns 0 on success or for a null handle, 1 on failure.
int gxdFPTRFlush(gxdFPTR* stream);

// Return the number of bytes transferred (0 for a null handle).
unsigned long gxdFPTRRead(gxdFPTR* stream, void* buf, unsigned long bytes);
unsigned long gxdFPTRWrite(gxdFPTR* stream, const void* buf, unsigned long bytes);

// Mode 0 seeks from the start, modes 1 and 2 from the current position.
// Returns 0 on success; -1 on failure, for a null handle or another mode.
int gxdFPTRSeek(gxdFPTR* stream, FAU offset, gxDatabaseSeekMode mode);

// The current position, or -1 (also for a null handle and for a position
// that a file address cannot express).
FAU gxdFPTRTell(gxdFPTR* stream);

// 1 when the file system knows fname, else 0.
int gxdFPTRExists(const char* fname);

// The size of fname in bytes, or -1 when it cannot be examined.
std::int64_t gxdFPTRFileSize(const char* fname);

#endif  // ORDOVIS_ENGINE_GXDFPTR_H_
