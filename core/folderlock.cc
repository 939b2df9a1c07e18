/*
 * Takes and releases flock locks on a path. The three locking methods differ only in how they call
 * Take, which stores a descriptor in fd_ only once its lock is granted.
 */
#include "core/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

bool FolderLock::Lock(const std::string& path, Mode mode, std::string* error) {
  bool busy = false;
  return Take(path, mode, true, &busy, error);
}

bool FolderLock::TryLock(const std::string& path, Mode mode, bool* busy, std::string* error) {
  return Take(path, mode, false, busy, error);
}

bool FolderLock::LockWithin(const std::string& path, Mode mode, int seconds,
                            const std::function<void()>& waiting, bool* busy,
                            std::string* error) {
  if (Take(path, mode, false, busy, error)) return true;
  // Not busy means the path could not be opened or locked, which waiting would not cure.
  if (!*busy) return false;
  if (waiting) waiting();
  // flock cannot wait for a time: it is asked again, soon at first (a
  // replacement holds the lock for a moment), then every tenth of a second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::chrono::milliseconds pause(5);
  // Pauses run 5, 10, 20, 40, 80, then 100 ms; with 0 seconds the loop is never entered.
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(100));
    if (Take(path, mode, false, busy, error)) return true;
    if (!*busy) return false;
  }
  return false;
}

void FolderLock::Unlock() {
  if (fd_ >= 0) close(fd_);  // closing the last descriptor releases the lock
  // Keeps a second Unlock, such as the destructor's, from closing a reused descriptor number.
  fd_ = -1;
}

bool FolderLock::Take(const std::string& path, Mode mode, bool wait, bool* busy,
                      std::string* error) {
  // flock treats separately opened descriptors as rivals, so a lock still held here could block
  // its own replacement.
  Unlock();
  *busy = false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // O_CREAT comes second because it fails on an existing folder.
  if (fd < 0 && errno == ENOENT && mode == kExclusive) {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  }
  if (fd < 0) {
    *error = path + ": cannot be locked (" + std::strerror(errno) + ")";
    return false;
  }
  int operation = (mode == kShared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
  int result;
  while ((result = flock(fd, operation)) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    // close may overwrite errno.
    int saved = errno;
    close(fd);
    *busy = saved == EWOULDBLOCK;
    if (!*busy) *error = path + ": cannot be locked (" + std::strerror(saved) + ")";
    return false;
  }
  fd_ = fd;
  return true;
}
