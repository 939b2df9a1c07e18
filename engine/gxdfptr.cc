#include "engine/gxdfptr.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <utility>
#include <vector>

#include "engine/gxcrc32c.h"
#include "engine/gxdfault.h"

static_assert(gxdFPTRPieceSize == gxdFPTRReadOnlyWindowSize,
              "a vouched piece fills a read-only window");

namespace {

// open(2), after asking the fault hook. A named pipe would keep the
// opening waiting for a writer (O_NONBLOCK, which changes nothing for a
// regular file, lets it go on) and then reads as no file does: it is
// refused (EINVAL), as is a folder (EISDIR). A device is taken as it is
// (a test takes /dev/full for a full disk).
int OpenFile(const char* fname, int flags) {
  if (gxdFaultCheck(gxdOpOpen) != gxdGoOn) return -1;
  int fd;
  do {
    fd = open(fname, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  const int refused = fstat(fd, &st) != 0 ? errno
                      : S_ISDIR(st.st_mode)  ? EISDIR
                      : S_ISFIFO(st.st_mode) ? EINVAL
                                             : 0;
  if (refused == 0) return fd;
  close(fd);
  errno = refused;
  return -1;
}

gxdFPTR* NewHandle(int fd, int read_only) {
  if (fd < 0) return nullptr;
  gxdFPTR* stream = new gxdFPTR;
  stream->fd = fd;
  stream->position = 0;
  stream->read_only = read_only;
  stream->window_size = read_only ? gxdFPTRReadOnlyWindowSize : gxdFPTRWindowSize;
  stream->window = new unsigned char[stream->window_size];
  stream->window_start = 0;
  stream->window_length = 0;
  stream->run_bytes = read_only ? nullptr : new unsigned char[gxdFPTRRuns * gxdFPTRRunSize];
  for (int i = 0; i < gxdFPTRRuns; ++i) {
    gxdFPTRRun& run = stream->runs[i];
    run.bytes = read_only ? nullptr : stream->run_bytes + i * gxdFPTRRunSize;
    run.start = 0;
    run.length = 0;
    run.last_use = 0;
  }
  stream->pending = 0;
  stream->writes = 0;
  stream->last_run = 0;
  stream->file_writes = 0;
  stream->vouch = nullptr;
  stream->piece_checked = nullptr;
  stream->spare = nullptr;
  stream->spare_start = 0;
  stream->spare_length = 0;
  stream->left_start = -1;
  stream->keeps_spare = 0;
  return stream;
}

// Gives a read-only handle the pieces of its file's vouch.
void TakeVouch(gxdFPTR* stream, gxdFileVouch* vouch) {
  if (stream == nullptr || vouch == nullptr || !stream->read_only) return;
  stream->vouch = vouch;
  // An index's nodes bring its pieces back into the window again and again.
  stream->piece_checked = new unsigned char[vouch->count + 1]();
  stream->spare = new unsigned char[stream->window_size];
}

// fsync of the file or folder at path: 0, or -1 with errno set.
int SyncFile(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  int result = fsync(fd);
  int saved = errno;
  close(fd);
  errno = saved;
  return result == 0 ? 0 : -1;
}

// One path of gxdFPTRSyncPaths, synced on a thread of its own.
struct SyncJob {
  const char* path = nullptr;
  pthread_t thread;
  bool started = false;
  int result = 0;
  int error = 0;
};

void* RunSyncJob(void* argument) {
  SyncJob* job = static_cast<SyncJob*>(argument);
  job->result = SyncFile(job->path);
  job->error = errno;
  return nullptr;
}

std::int64_t End(const gxdFPTRRun& run) { return run.start + static_cast<std::int64_t>(run.length); }

bool Overlaps(const gxdFPTRRun& run, std::int64_t address, std::size_t length) {
  return run.length > 0 && run.start < address + static_cast<std::int64_t>(length) &&
         address < End(run);
}

// Whether a write of length bytes at address continues the run or lands
// inside it, and fits its room.
bool Absorbs(const gxdFPTRRun& run, std::int64_t address, std::size_t length) {
  return run.length > 0 && address >= run.start && address <= End(run) &&
         static_cast<std::size_t>(address - run.start) + length <= gxdFPTRRunSize;
}

// Writes all bytes at address; false with errno set when that fails.
bool WriteAll(gxdFPTR* stream, const unsigned char* bytes, std::size_t length,
              std::int64_t address) {
  while (length > 0) {
    ++stream->file_writes;
    ssize_t n = pwrite(stream->fd, bytes, length, static_cast<off_t>(address));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
    address += n;
  }
  return true;
}

// Puts a run into the file.  The run is freed also when that fails: the
// caller reports the failure, and a run kept would fail again.
bool WriteRun(gxdFPTR* stream, gxdFPTRRun& run) {
  if (run.length == 0) return true;
  std::size_t length = run.length;
  run.length = 0;
  stream->pending -= length;
  return WriteAll(stream, run.bytes, length, run.start);
}

// Puts every run into the file; false when one of them failed.
bool WriteRuns(gxdFPTR* stream) {
  bool written = true;
  for (gxdFPTRRun& run : stream->runs) {
    if (!WriteRun(stream, run)) written = false;
  }
  return written;
}

// Lays the runs over bytes read from address: they are what the file holds
// once the runs are written.  Runs never overlap, so their order does not
// matter.
void LayRunsOver(const gxdFPTR* stream, unsigned char* bytes, std::size_t length,
                 std::int64_t address) {
  for (const gxdFPTRRun& run : stream->runs) {
    if (!Overlaps(run, address, length)) continue;
    std::int64_t from = std::max(address, run.start);
    std::int64_t to = std::min(address + static_cast<std::int64_t>(length), End(run));
    std::memcpy(bytes + (from - address), run.bytes + (from - run.start),
                static_cast<std::size_t>(to - from));
  }
}

// Where the file will end once the runs are written, if they reach beyond
// file_end.
std::int64_t RunsEnd(const gxdFPTR* stream, std::int64_t file_end) {
  std::int64_t end = file_end;
  for (const gxdFPTRRun& run : stream->runs) {
    if (run.length > 0) end = std::max(end, End(run));
  }
  return end;
}

// Reads up to bytes bytes at address from the file with pread, with the
// runs laid over them.  Where the file ends before a run does, the run's
// bytes count too (and a gap up to it reads as zeros, as it will once the
// run is written): this handle reads the file as it will be.
std::size_t FileRead(gxdFPTR* stream, void* buf, std::size_t bytes, std::int64_t address) {
  unsigned char* out = static_cast<unsigned char*>(buf);
  std::size_t done = 0;
  bool at_end = false;
  while (done < bytes) {
    gxdFaultVerdict fault = gxdFaultCheck(gxdOpRead);
    if (fault == gxdFail) break;
    std::size_t want = fault == gxdShorten ? (bytes - done) / 2 : bytes - done;
    ssize_t n = pread(stream->fd, out + done, want, static_cast<off_t>(address + done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 && want > 0) {
      errno = 0;  // the end of the file
      at_end = fault == gxdGoOn;
    }
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (stream->pending == 0) return done;
  const std::int64_t file_end = address + static_cast<std::int64_t>(done);
  const std::int64_t runs_end = RunsEnd(stream, file_end);
  if (at_end && runs_end > file_end) {
    std::size_t upto = static_cast<std::size_t>(std::min<std::int64_t>(runs_end - address, bytes));
    std::memset(out + done, 0, upto - done);
    done = upto;
  }
  LayRunsOver(stream, out, done, address);
  return done;
}

// Readies the window for the piece at start. A file read from front to
// back moves its window on in place and never touches the spare's memory
// (fresh memory costs a page fault a page). Once a read goes back to the
// piece the window just left, as an index's nodes do, a piece left for one
// elsewhere stays at hand in the spare window, and comes back by a swap.
void ChooseWindow(gxdFPTR* stream, std::int64_t start) {
  const bool holds_piece = stream->window_length > 0;
  if (holds_piece && start == stream->left_start) stream->keeps_spare = 1;
  const std::int64_t window_end =
      stream->window_start + static_cast<std::int64_t>(stream->window_length);
  if (stream->keeps_spare || (holds_piece && start != window_end)) {
    std::swap(stream->window, stream->spare);
    std::swap(stream->window_start, stream->spare_start);
    std::swap(stream->window_length, stream->spare_length);
  } else if (holds_piece) {
    stream->left_start = stream->window_start;
  }
}

// Fills the window with the vouched piece that holds pos and checks it.
// False, the window empty, past the vouched end (errno 0, as at the end of
// a file), when reading fails, or when the piece is not as vouched (errno
// EBADMSG).
bool FillPiece(gxdFPTR* stream, std::int64_t pos) {
  const std::uint64_t index = static_cast<std::uint64_t>(pos) / gxdFPTRPieceSize;
  const std::int64_t start = static_cast<std::int64_t>(index * gxdFPTRPieceSize);
  ChooseWindow(stream, start);
  if (stream->window_length > 0 && stream->window_start == start) return true;
  stream->window_length = 0;
  const gxdFileVouch& vouch = *stream->vouch;
  if (pos < 0 || pos >= vouch.size || index >= vouch.count) {
    errno = 0;
    return false;
  }
  const std::size_t want = static_cast<std::size_t>(
      std::min<std::int64_t>(gxdFPTRPieceSize, vouch.size - start));
  errno = 0;
  const std::size_t n = FileRead(stream, stream->window, want, start);
  if (n < want && errno != 0) return false;  // a failed read, not a changed file
  if (n < want ||
      (!stream->piece_checked[index] && calcCRC32C(stream->window, n) != vouch.crcs[index])) {
    stream->vouch->broken = 1;
    errno = EBADMSG;
    return false;
  }
  stream->piece_checked[index] = 1;
  stream->window_start = start;
  stream->window_length = n;
  return true;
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
    } else if (stream->vouch != nullptr) {
      if (!FillPiece(stream, pos)) break;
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

// Whether run, which a write into target overlaps, can become part of
// target: it lies after target's start and the two fit one run's room.  The
// engine allocates a block by writing its last byte first and then fills it
// from the front; the fill reaches that byte's run from the run before it.
bool Joins(const gxdFPTRRun& target, const gxdFPTRRun& run) {
  return run.start >= target.start &&
         static_cast<std::size_t>(End(run) - target.start) <= gxdFPTRRunSize;
}

// Moves run's bytes into target, which the write about to go into target
// connects to run, and frees run.
void MergeRun(gxdFPTR* stream, gxdFPTRRun& target, gxdFPTRRun& run) {
  std::size_t offset = static_cast<std::size_t>(run.start - target.start);
  std::memcpy(target.bytes + offset, run.bytes, run.length);
  std::size_t new_length = std::max(target.length, offset + run.length);
  stream->pending -= run.length;
  stream->pending += new_length - target.length;
  target.length = new_length;
  run.length = 0;
}

// Takes length bytes at address into a run: the one they continue or land
// in, else a free one, else the one used longest ago, written out first.
// Other runs they overlap join that run when they fit its room, else go
// into the file first, so that runs never overlap.  False when writing a
// run out failed.
bool BufferWrite(gxdFPTR* stream, const unsigned char* bytes, std::size_t length,
                 std::int64_t address) {
  // Most writes land in the run written last; one that stays inside it
  // cannot touch another run.
  gxdFPTRRun* target = &stream->runs[stream->last_run];
  const std::int64_t end = address + static_cast<std::int64_t>(length);
  if (!Absorbs(*target, address, length)) {
    target = nullptr;
    for (gxdFPTRRun& run : stream->runs) {
      if (Absorbs(run, address, length)) {
        target = &run;
        break;
      }
    }
  }
  if (target == nullptr || end > End(*target)) {
    bool written = true;
    for (gxdFPTRRun& run : stream->runs) {
      if (&run == target || !Overlaps(run, address, length)) continue;
      if (target != nullptr && Joins(*target, run)) {
        MergeRun(stream, *target, run);
      } else if (!WriteRun(stream, run)) {
        written = false;
      }
    }
    if (target == nullptr) {
      target = &stream->runs[0];
      for (gxdFPTRRun& run : stream->runs) {
        if (run.length == 0 || (target->length > 0 && run.last_use < target->last_use)) target = &run;
        if (target->length == 0) break;
      }
      if (!WriteRun(stream, *target)) written = false;
      target->start = address;
    }
    if (!written) return false;
  }
  std::size_t offset = static_cast<std::size_t>(address - target->start);
  std::memcpy(target->bytes + offset, bytes, length);
  std::size_t new_length = std::max(target->length, offset + length);
  stream->pending += new_length - target->length;
  target->length = new_length;
  target->last_use = ++stream->writes;
  stream->last_run = static_cast<int>(target - stream->runs);
  return true;
}

}  // namespace

gxdFPTR* gxdFPTRCreate(const char* fname) {
  if (fname == nullptr) return nullptr;
  return NewHandle(OpenFile(fname, O_RDWR | O_CREAT | O_TRUNC), 0);
}

gxdFPTR* gxdFPTROpen(const char* fname, gxDatabaseAccessMode mode, gxdFileVouch* vouch) {
  if (fname == nullptr) return nullptr;
  int read_only = mode == gxOpenReadOnly;
  gxdFPTR* stream = NewHandle(OpenFile(fname, read_only ? O_RDONLY : O_RDWR), read_only);
  TakeVouch(stream, vouch);
  return stream;
}

// The handle is freed also when writing its last output or closing fails.
int gxdFPTRClose(gxdFPTR* stream) {
  if (stream == nullptr) return 0;
  int failed = 0;
  if (stream->pending > 0) {
    failed = gxdFaultCheck(gxdOpWrite) != gxdGoOn || !WriteRuns(stream);
  }
  int saved = errno;
  if (close(stream->fd) != 0 && !failed) {
    failed = 1;
    saved = errno;
  }
  errno = saved;
  delete[] stream->window;
  delete[] stream->run_bytes;
  delete[] stream->piece_checked;
  delete[] stream->spare;
  delete stream;
  return failed;
}

int gxdFPTRFlush(gxdFPTR* stream) {
  if (stream == nullptr) return 0;
  // What is vouched for does not change: its pieces at hand stay fresh.
  if (stream->vouch == nullptr) {
    stream->window_length = 0;
    stream->spare_length = 0;
  }
  if (stream->pending == 0) return 0;
  if (gxdFaultCheck(gxdOpWrite) != gxdGoOn) {
    for (gxdFPTRRun& run : stream->runs) run.length = 0;
    stream->pending = 0;
    return 1;
  }
  return WriteRuns(stream) ? 0 : 1;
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

const unsigned char* gxdFPTRPeek(gxdFPTR* stream, FAU address, unsigned long bytes) {
  if (stream == nullptr) return nullptr;
  std::int64_t offset = address - stream->window_start;
  if (offset < 0 || static_cast<std::uint64_t>(offset) + bytes > stream->window_length) return nullptr;
  stream->position = address + static_cast<std::int64_t>(bytes);
  return stream->window + offset;
}

// One pread: the header tests call this at every walk step, and it must not
// disturb the window or the runs.
unsigned long gxdFPTRReadFresh(gxdFPTR* stream, void* buf, unsigned long bytes, FAU address) {
  if (stream == nullptr || address < 0) return 0;
  if (stream->vouch != nullptr) {
    // What is vouched for does not change: checked bytes are fresh.
    stream->position = address;
    return gxdFPTRRead(stream, buf, bytes);
  }
  unsigned long done = static_cast<unsigned long>(FileRead(stream, buf, bytes, address));
  stream->position = address + static_cast<std::int64_t>(done);
  return done;
}

unsigned long gxdFPTRWrite(gxdFPTR* stream, const void* buf, unsigned long bytes) {
  if (stream == nullptr || stream->read_only) return 0;
  std::int64_t pos = stream->position;
  gxdFaultVerdict fault = gxdFaultCheck(gxdOpWrite);
  if (fault == gxdFail) return 0;
  std::size_t n = fault == gxdShorten ? bytes / 2 : bytes;
  const unsigned char* bytes_in = static_cast<const unsigned char*>(buf);
  if (n > gxdFPTRRunSize) {
    // Too large for a run: straight into the file, after the runs.
    if (!WriteRuns(stream) || !WriteAll(stream, bytes_in, n, pos)) return 0;
  } else if (!BufferWrite(stream, bytes_in, n, pos)) {
    return 0;
  }
  if (fault == gxdShorten) errno = ENOSPC;
  stream->position += static_cast<std::int64_t>(n);

  // Keep the window's copy of the written bytes current.
  std::int64_t window_end = stream->window_start + static_cast<std::int64_t>(stream->window_length);
  std::int64_t from = std::max(pos, stream->window_start);
  std::int64_t to = std::min(pos + static_cast<std::int64_t>(n), window_end);
  if (from < to) {
    std::memcpy(stream->window + (from - stream->window_start), bytes_in + (from - pos),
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
  // Not kept waiting by a named pipe: it reads as the empty file it is.
  int fd = open(fname, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

int gxdFPTRWriteFile(const char* fname, const void* bytes, std::size_t n) {
  gxdFPTR* f = gxdFPTRCreate(fname);
  if (f == nullptr) return -1;
  bool ok = gxdFPTRWrite(f, bytes, n) == n;
  int saved = errno;
  if (gxdFPTRClose(f) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  errno = saved;
  return ok ? 0 : -1;
}

int gxdFPTRSyncPath(const char* path) {
  if (gxdFaultCheck(gxdOpSync) != gxdGoOn) return -1;
  return SyncFile(path);
}

int gxdFPTRSyncPaths(const char* const* paths, int count) {
  if (count <= 0) return -1;
  int faulted = count;
  int fault_errno = 0;
  for (int i = 0; i < count && faulted == count; ++i) {
    if (gxdFaultCheck(gxdOpSync) != gxdGoOn) {
      faulted = i;
      fault_errno = errno;
    }
  }
  std::vector<SyncJob> jobs(static_cast<size_t>(faulted));
  for (int i = 0; i < faulted; ++i) {
    jobs[i].path = paths[i];
    // Without a thread the path is synced here and now.
    jobs[i].started = pthread_create(&jobs[i].thread, nullptr, RunSyncJob, &jobs[i]) == 0;
    if (!jobs[i].started) RunSyncJob(&jobs[i]);
  }
  int failed = -1;
  for (int i = 0; i < faulted; ++i) {
    if (jobs[i].started) pthread_join(jobs[i].thread, nullptr);
    if (failed < 0 && jobs[i].result != 0) failed = i;
  }
  if (failed >= 0) {
    errno = jobs[failed].error;
    return failed;
  }
  if (faulted == count) return -1;
  errno = fault_errno;
  return faulted;
}

int gxdFPTRRename(const char* from, const char* to) {
  if (gxdFaultCheck(gxdOpRename) != gxdGoOn) return -1;
  return rename(from, to) == 0 ? 0 : -1;
}

int gxdFPTRLink(const char* from, const char* to) {
  if (gxdFaultCheck(gxdOpRename) != gxdGoOn) return -1;
  return link(from, to) == 0 ? 0 : -1;
}

int gxdFPTRRemove(const char* path) {
  if (gxdFaultCheck(gxdOpRemove) != gxdGoOn) return -1;
  return unlink(path) == 0 ? 0 : -1;
}
