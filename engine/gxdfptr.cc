#include "engine/gxdfptr.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/gxdfault.h"

namespace {

// fopen, after asking the fault hook.
std::FILE* OpenStream(const char* fname, const char* mode) {
  if (gxdFaultCheck(gxdOpOpen) != gxdGoOn) return nullptr;
  return std::fopen(fname, mode);
}

gxdFPTR* NewHandle(std::FILE* fp, int read_only) {
  if (fp == nullptr) return nullptr;
  gxdFPTR* stream = new gxdFPTR;
  stream->fptr = fp;
  stream->position = 0;
  stream->stream_pos = 0;
  stream->stream_writing = 0;
  stream->read_only = read_only;
  stream->window_size = read_only ? gxdFPTRReadOnlyWindowSize : gxdFPTRWindowSize;
  stream->window = new unsigned char[stream->window_size];
  stream->window_start = 0;
  stream->window_length = 0;
  return stream;
}

// Positions the stream for a transfer at address.  A read after a write
// always repositions: the stream needs a positioning call between them.
bool PositionStream(gxdFPTR* stream, std::int64_t address, int writing) {
  if (stream->stream_pos == address && stream->stream_writing == writing) return true;
  if (address > LONG_MAX || std::fseek(stream->fptr, static_cast<long>(address), SEEK_SET) != 0) {
    stream->stream_pos = -1;
    return false;
  }
  stream->stream_pos = address;
  stream->stream_writing = writing;
  return true;
}

// Reads up to bytes bytes at address straight from the stream.
std::size_t StreamRead(gxdFPTR* stream, void* buf, std::size_t bytes, std::int64_t address) {
  // Always repositioned: a stream that met the end of the file stays there.
  stream->stream_pos = -1;
  if (!PositionStream(stream, address, 0)) return 0;
  gxdFaultVerdict fault = gxdFaultCheck(gxdOpRead);
  if (fault == gxdFail) return 0;
  std::size_t want = fault == gxdShorten ? bytes / 2 : bytes;
  errno = 0;
  std::size_t n = std::fread(buf, 1, want, stream->fptr);
  if (n < bytes && !std::ferror(stream->fptr)) errno = 0;  // the end of the file
  stream->stream_pos = n == bytes ? address + static_cast<std::int64_t>(n) : -1;
  return n;
}

// Reads up to bytes bytes at address with pread, past the stream's buffer.
std::size_t DirectRead(gxdFPTR* stream, void* buf, std::size_t bytes, std::int64_t address) {
  unsigned char* out = static_cast<unsigned char*>(buf);
  std::size_t done = 0;
  while (done < bytes) {
    gxdFaultVerdict fault = gxdFaultCheck(gxdOpRead);
    if (fault == gxdFail) break;
    std::size_t want = fault == gxdShorten ? (bytes - done) / 2 : bytes - done;
    ssize_t n = pread(fileno(stream->fptr), out + done, want, static_cast<off_t>(address + done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && want > 0) errno = 0;  // the end of the file
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// A handle that never writes has nothing in the stream to keep in order
// with, so its reads skip the stream and its buffer.
std::size_t FileRead(gxdFPTR* stream, void* buf, std::size_t bytes, std::int64_t address) {
  if (stream->read_only) return DirectRead(stream, buf, bytes, address);
  return StreamRead(stream, buf, bytes, address);
}

// Serves a read that the window does not hold, refilling it as needed.
// Kept out of line so that the caller's usual case stays a few instructions.
[[gnu::noinline]] unsigned long ReadPastWindow(gxdFPTR* stream, void* buf, unsigned long bytes) {
  unsigned char* out = static_cast<unsigned char*>(buf);
  unsigned long done = 0;
  while (done < bytes) {
    std::int64_t pos = stream->position;
    std::int64_t window_end = stream->window_start + static_cast<std::int64_t>(stream->window_length);
    if (pos >= stream->window_start && pos < window_end) {
      std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(window_end - pos, bytes - done));
      std::memcpy(out + done, stream->window + (pos - stream->window_start), n);
      done += n;
      stream->position += static_cast<std::int64_t>(n);
    } else if (bytes - done >= stream->window_size) {
      // Large reads bypass the window.
      std::size_t n = FileRead(stream, out + done, bytes - done, pos);
      done += n;
      stream->position += static_cast<std::int64_t>(n);
      break;
    } else {
      stream->window_start = pos;
      stream->window_length = FileRead(stream, stream->window, stream->window_size, pos);
      if (stream->window_length == 0) break;
    }
  }
  return done;
}

}  // namespace

gxdFPTR* gxdFPTRCreate(const char* fname) {
  if (fname == nullptr) return nullptr;
  return NewHandle(OpenStream(fname, "w+b"), 0);
}

gxdFPTR* gxdFPTROpen(const char* fname, gxDatabaseAccessMode mode) {
  if (fname == nullptr) return nullptr;
  int read_only = mode == gxOpenReadOnly;
  return NewHandle(OpenStream(fname, read_only ? "rb" : "r+b"), read_only);
}

// fclose leaves the stream unusable even when it fails (typically when the
// last output cannot be written), so the handle is freed either way.
int gxdFPTRClose(gxdFPTR* stream) {
  if (stream == nullptr) return 0;
  int injected = stream->stream_writing && gxdFaultCheck(gxdOpWrite) != gxdGoOn;
  int saved = errno;
  int failed = std::fclose(stream->fptr) != 0 || injected;
  if (injected) errno = saved;
  delete[] stream->window;
  delete stream;
  return failed;
}

int gxdFPTRFlush(gxdFPTR* stream) {
  if (stream == nullptr) return 0;
  // Only output still in the stream can fail to be written.
  int pending = stream->stream_writing;
  stream->window_length = 0;
  stream->stream_pos = -1;
  stream->stream_writing = 0;
  if (pending && gxdFaultCheck(gxdOpWrite) != gxdGoOn) return 1;
  return std::fflush(stream->fptr) == 0 ? 0 : 1;
}

unsigned long gxdFPTRRead(gxdFPTR* stream, void* buf, unsigned long bytes) {
  if (stream == nullptr) return 0;
  // The usual case first: all of it in the window.
  std::int64_t offset = stream->position - stream->window_start;
  if (offset >= 0 && static_cast<std::uint64_t>(offset) + bytes <= stream->window_length) {
    std::memcpy(buf, stream->window + offset, bytes);
    stream->position += static_cast<std::int64_t>(bytes);
    return bytes;
  }
  return ReadPastWindow(stream, buf, bytes);
}

// One pread: the header tests call this at every walk step, and it must not
// disturb the window or the stream's buffer.  Only output still pending in
// the stream is written first.
unsigned long gxdFPTRReadFresh(gxdFPTR* stream, void* buf, unsigned long bytes, FAU address) {
  if (stream == nullptr || address < 0) return 0;
  if (stream->stream_writing) {
    stream->stream_pos = -1;
    stream->stream_writing = 0;
    if (std::fflush(stream->fptr) != 0) return 0;
  }
  unsigned long done = static_cast<unsigned long>(DirectRead(stream, buf, bytes, address));
  stream->position = address + static_cast<std::int64_t>(done);
  return done;
}

unsigned long gxdFPTRWrite(gxdFPTR* stream, const void* buf, unsigned long bytes) {
  if (stream == nullptr) return 0;
  std::int64_t pos = stream->position;
  if (!PositionStream(stream, pos, 1)) return 0;
  gxdFaultVerdict fault = gxdFaultCheck(gxdOpWrite);
  if (fault == gxdFail) return 0;
  std::size_t n = std::fwrite(buf, 1, fault == gxdShorten ? bytes / 2 : bytes, stream->fptr);
  if (fault == gxdShorten) errno = ENOSPC;
  stream->stream_pos = n == bytes ? pos + static_cast<std::int64_t>(n) : -1;
  stream->position += static_cast<std::int64_t>(n);

  // Keep the window's copy of the written bytes current.
  std::int64_t window_end = stream->window_start + static_cast<std::int64_t>(stream->window_length);
  std::int64_t from = std::max(pos, stream->window_start);
  std::int64_t to = std::min(pos + static_cast<std::int64_t>(n), window_end);
  if (from < to) {
    std::memcpy(stream->window + (from - stream->window_start), static_cast<const unsigned char*>(buf) + (from - pos),
                static_cast<std::size_t>(to - from));
  }
  return static_cast<unsigned long>(n);
}

int gxdFPTRSeek(gxdFPTR* stream, FAU offset, gxDatabaseSeekMode mode) {
  if (stream == nullptr) return -1;
  std::int64_t target;
  switch (static_cast<int>(mode)) {
    case 0: target = offset; break;
    case 1:
    case 2: target = stream->position + offset; break;
    default: return -1;
  }
  if (target < 0) return -1;
  stream->position = target;
  return 0;
}

FAU gxdFPTRTell(gxdFPTR* stream) {
  if (stream == nullptr || stream->position > INT32_MAX) return -1;
  return static_cast<FAU>(stream->position);
}

int gxdFPTRExists(const char* fname) {
  struct stat buf;
  return (fname != nullptr && stat(fname, &buf) == 0) ? 1 : 0;
}

std::int64_t gxdFPTRFileSize(const char* fname) {
  struct stat buf;
  if (fname == nullptr || stat(fname, &buf) != 0) return -1;
  return static_cast<std::int64_t>(buf.st_size);
}

int gxdFPTRScanFile(const char* fname, void* buf, std::size_t room,
                    int (*take)(void* context, const unsigned char* bytes, std::size_t n),
                    void* context, std::int64_t* size) {
  *size = 0;
  if (gxdFaultCheck(gxdOpOpen) != gxdGoOn) return -1;
  int fd = open(fname, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  int result = fstat(fd, &st) == 0 ? 0 : -1;
  unsigned char* out = static_cast<unsigned char*>(buf);
  bool enough = false;
  // Up to the size it had when opened: the read that finds the end is saved.
  while (result == 0 && !enough && *size < st.st_size) {
    gxdFaultVerdict fault = gxdFaultCheck(gxdOpRead);
    ssize_t n = fault == gxdFail ? -1 : pread(fd, out, fault == gxdShorten ? room / 2 : room, *size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = -1;
    if (n <= 0) break;
    *size += n;
    enough = take(context, out, static_cast<std::size_t>(n)) == 0;
  }
  if (result == 0 && !enough && *size < st.st_size) {
    errno = 0;  // cut short meanwhile
    result = -1;
  }
  int saved = errno;
  close(fd);
  errno = saved;
  return result;
}

int gxdFPTRSyncPath(const char* path) {
  if (gxdFaultCheck(gxdOpSync) != gxdGoOn) return -1;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int result = fsync(fd);
  int saved = errno;
  close(fd);
  errno = saved;
  return result == 0 ? 0 : -1;
}

int gxdFPTRRename(const char* from, const char* to) {
  if (gxdFaultCheck(gxdOpRename) != gxdGoOn) return -1;
  return rename(from, to) == 0 ? 0 : -1;
}

int gxdFPTRRemove(const char* path) {
  if (gxdFaultCheck(gxdOpRemove) != gxdGoOn) return -1;
  return unlink(path) == 0 ? 0 : -1;
}
