// FolderLock: an advisory lock (flock) on a folder or a lock file, held
// until Unlock, the destructor, or the end of the process: a program that
// crashes or is killed holds nothing any more.
//
// A shared lock on a folder is what the programs take while they open the
// databases in it; the exclusive one is taken by whoever replaces them. A
// folder is opened for reading only, so readers need no write access; a
// lock file that does not exist is created for an exclusive lock.
#ifndef ORDOVIS_CORE_FOLDERLOCK_H_
#define ORDOVIS_CORE_FOLDERLOCK_H_

#include <functional>
#include <string>

class FolderLock {
 public:
  enum Mode { kShared, kExclusive };

  FolderLock() = default;
  ~FolderLock() { Unlock(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Locks path, waiting while another process holds a lock that conflicts.
  // Returns false with *error (naming path and the system's reason) when
  // path cannot be opened or locked. A lock already held is released first.
  bool Lock(const std::string& path, Mode mode, std::string* error);

  // Like Lock, but returns false at once, with *busy set and no message,
  // when another process holds a conflicting lock.
  bool TryLock(const std::string& path, Mode mode, bool* busy, std::string* error);

  // Like Lock, but waits at most `seconds` (0: not at all): `waiting`, when
  // set, is called once as the wait begins. Returns false with *busy set and
  // no message when the conflicting lock is still held then.
  bool LockWithin(const std::string& path, Mode mode, int seconds,
                  const std::function<void()>& waiting, bool* busy, std::string* error);

  void Unlock();

  bool held() const { return fd_ >= 0; }

 private:
  bool Take(const std::string& path, Mode mode, bool wait, bool* busy, std::string* error);

  int fd_ = -1;
};

#endif  // ORDOVIS_CORE_FOLDERLOCK_H_
