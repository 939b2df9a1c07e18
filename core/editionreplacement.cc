#include "core/editionreplacement.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/databasecatalogue.h"
#include "core/classificationmanifest.h"
#include "engine/gxdfptr.h"

const char kReplacementJournalName[] = ".ordovis-journal";
const char kImportFolderPrefix[] = ".ordovis-import-";
const char kImportLockName[] = ".ordovis-import.lock";

namespace {

const char kJournalVerb[] = "replace ";
// "replace ", the folder's name and the files' names, with room to spare.
const unsigned long kMostJournalBytes = 1024;
const int kDefaultReaderWaitSeconds = 30;
const long kLongestReaderWait = 24 * 60 * 60;

enum JournalState { kNoJournal, kJournalRead, kJournalRefused };

std::string Reason() { return std::strerror(errno); }

// lstat(2), which follows no link: 0, or the system's reason (ENOENT:
// nothing is there).
int Look(const std::string& path, struct stat* st) {
  return lstat(path.c_str(), st) == 0 ? 0 : errno;
}

// What an entry that is not a file is, for messages.
const char* WhatItIs(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISREG(st.st_mode)) return "a file";
  return "a device";
}

// For a message on an entry that is not what it should be: why it could
// not be examined, or what it is ("is a symbolic link").
std::string Found(int looked, const struct stat& st) {
  if (looked != 0) return "cannot be examined (" + std::string(std::strerror(looked)) + ")";
  return std::string("is ") + WhatItIs(st);
}

bool Sync(const std::string& path, std::string* error) {
  if (gxdFPTRSyncPath(path.c_str()) == 0) return true;
  *error = path + ": cannot be synced to the disk (" + Reason() + ")";
  return false;
}

bool Rename(const std::string& from, const std::string& to, std::string* error) {
  if (gxdFPTRRename(from.c_str(), to.c_str()) == 0) return true;
  *error = to + ": cannot be replaced (" + Reason() + ")";
  return false;
}

bool Remove(const std::string& path, std::string* error) {
  if (gxdFPTRRemove(path.c_str()) == 0) return true;
  *error = path + ": cannot be removed (" + Reason() + ")";
  return false;
}

// A temporary folder's own name: the prefix and a few characters, no path.
bool IsImportFolderName(const std::string& name) {
  size_t prefix = std::strlen(kImportFolderPrefix);
  return name.size() > prefix && name.compare(0, prefix, kImportFolderPrefix) == 0 &&
         name.find('/') == std::string::npos;
}

// The words of a journal's line.
std::vector<std::string> JournalWords(const std::string& line) {
  std::vector<std::string> words;
  for (size_t at = 0; at < line.size();) {
    size_t space = line.find(' ', at);
    if (space == std::string::npos) space = line.size();
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

// Whether the names are each one of the edition's files, once; none names
// all of them (a journal of an older version).
bool TakeJournalNames(std::vector<std::string> words, std::vector<std::string>* names) {
  const std::vector<std::string> known = EditionFileNames();
  if (words.empty()) {
    *names = known;
    return true;
  }
  names->clear();
  for (const std::string& word : words) {
    if (std::find(known.begin(), known.end(), word) == known.end() ||
        std::find(names->begin(), names->end(), word) != names->end()) {
      return false;
    }
    names->push_back(word);
  }
  return true;
}

// Reads dir's journal: its temporary folder's name into *folder and the
// files it names into *names, or why the journal is refused into *error (it
// cannot be read, is not a file, or is damaged).
JournalState ReadJournal(const std::string& dir, std::string* folder,
                         std::vector<std::string>* names, std::string* error) {
  std::string path = dir + kReplacementJournalName;
  struct stat st;
  const int looked = Look(path, &st);
  if (looked == ENOENT) return kNoJournal;
  if (looked != 0 || !S_ISREG(st.st_mode)) {
    *error = path + ": " + Found(looked, st) + (looked == 0 ? ", not a journal; not followed" : "");
    return kJournalRefused;
  }
  gxdFPTR* f = gxdFPTROpen(path.c_str(), gxOpenReadOnly);
  char buf[kMostJournalBytes];
  errno = 0;
  unsigned long n = f != nullptr ? gxdFPTRRead(f, buf, sizeof(buf)) : 0;
  if (f == nullptr || (n < sizeof(buf) && errno != 0)) {
    *error = path + ": cannot be read (" + Reason() + ")";
    gxdFPTRClose(f);
    return kJournalRefused;
  }
  gxdFPTRClose(f);
  std::string text(buf, n);
  size_t verb = std::strlen(kJournalVerb);
  std::vector<std::string> words;
  if (text.size() > verb + 1 && text.compare(0, verb, kJournalVerb) == 0 && text.back() == '\n') {
    words = JournalWords(text.substr(verb, text.size() - verb - 1));
  }
  if (words.empty() || !IsImportFolderName(words[0]) ||
      !TakeJournalNames(std::vector<std::string>(words.begin() + 1, words.end()), names)) {
    *error = path + ": damaged; import the edition again";
    return kJournalRefused;
  }
  *folder = words[0];
  return kJournalRead;
}

// Who may complete a replacement whose temporary folder temp (owned as st
// says) this process cannot look into.
std::string CannotLookInto(const std::string& temp, const struct stat& st, int reason) {
  return temp + ": cannot be looked into (" + std::strerror(reason) +
         "), so the replacement it holds cannot be completed here; its owner (user id " +
         std::to_string(st.st_uid) + ") or root completes it by opening the folder with "
         "ordovis, ordovis-query or ordovis-import";
}

// What steps 2 and 3 for the temporary folder `folder` of dir have to move:
// the names of the files still in it, into *to_move. The folder must be one
// of dir's own (no link), each file a file, either still in it or already
// moved (then it is in dir). Anything that cannot be checked or is something
// else refuses the completion, before anything is moved. A folder that is
// gone had all its files moved (it is removed only after the journal).
bool FilesToMove(const std::string& dir, const std::string& folder,
                 const std::vector<std::string>& names, std::vector<std::string>* to_move,
                 std::string* error) {
  const std::string temp = dir + folder;
  struct stat st;
  int looked = Look(temp, &st);
  const bool gone = looked == ENOENT;
  if (!gone && (looked != 0 || !S_ISDIR(st.st_mode))) {
    *error = dir + kReplacementJournalName + ": names " + temp + ", which " + Found(looked, st) +
             (looked == 0 ? ", not a folder of an import" : "") + "; not followed";
    return false;
  }
  to_move->clear();
  for (const std::string& name : names) {
    struct stat file;
    if (!gone) {
      looked = Look(temp + "/" + name, &file);
      if (looked == 0 && S_ISREG(file.st_mode)) {
        to_move->push_back(name);
        continue;
      }
      if (looked == 0) {
        *error = temp + "/" + name + ": " + Found(looked, file) +
                 ", not a file an import wrote; not moved";
        return false;
      }
      if (looked != ENOENT) {
        *error = CannotLookInto(temp, st, looked);
        return false;
      }
    }
    looked = Look(dir + name, &file);
    if (looked != 0 || !S_ISREG(file.st_mode)) {
      *error = dir + name + ": the replacement named by " + dir + kReplacementJournalName +
               " has it neither in " + temp + " nor in its place; import the edition again";
      return false;
    }
  }
  return true;
}

// The files of databases that dir's manifest does not name: an edition
// imported without a database the one before had (its alphabetical index)
// leaves none of the old one's files behind. A link is removed, not
// followed.
bool RemoveUnvouched(const std::string& dir, std::string* error) {
  ClassificationManifest manifest;
  std::string ignored;
  if (manifest.Read(dir, &ignored) != ClassificationManifest::kWhole) return true;
  for (int i = 0; i < kDatabaseCount; ++i) {
    const ClassificationDatabase which = static_cast<ClassificationDatabase>(i);
    if (manifest.Names(which)) continue;
    for (const char* name : {DataFileName(which), IndexFileName(which)}) {
      struct stat st;
      if (Look(dir + name, &st) == 0 && !Remove(dir + name, error)) return false;
    }
  }
  return true;
}

// Steps 2 and 3 for the files to_move of the temporary folder `folder` of
// dir; the caller holds dir's exclusive lock.
bool Finish(const std::string& dir, const std::string& folder,
            const std::vector<std::string>& to_move, std::string* error) {
  std::string temp = dir + folder + "/";
  for (const std::string& name : to_move) {
    if (!Rename(temp + name, dir + name, error)) return false;
  }
  if (!RemoveUnvouched(dir, error) || !Sync(dir, error) ||
      !Remove(dir + kReplacementJournalName, error) || !Sync(dir, error)) {
    return false;
  }
  std::string ignored;  // a folder left is removed by the next import
  RemoveImportFolder(temp, &ignored);
  return true;
}

// Completes what a journal in dir describes; the caller holds the exclusive
// lock.
bool CompleteLocked(const std::string& dir, std::string* error) {
  std::string folder;
  std::vector<std::string> names, to_move;
  switch (ReadJournal(dir, &folder, &names, error)) {
    case kNoJournal:
      return true;
    case kJournalRead:
      return FilesToMove(dir, folder, names, &to_move, error) &&
             Finish(dir, folder, to_move, error);
    default:
      return false;
  }
}

bool WriteJournal(const std::string& path, const std::string& folder,
                  const std::vector<std::string>& names, std::string* error) {
  std::string text = kJournalVerb + folder;
  for (const std::string& name : names) text += " " + name;
  text += "\n";
  if (gxdFPTRWriteFile(path.c_str(), text.data(), text.size()) != 0) {
    *error = path + ": cannot be written (" + Reason() + ")";
    return false;
  }
  return Sync(path, error);
}

// A folder (or anything but a file) where a file is to go would stop the
// replacement halfway: found before it starts, it changes nothing.
bool NothingInTheWay(const std::string& dir, std::string* error) {
  for (const std::string& name : EditionFileNames()) {
    struct stat st;
    if (lstat((dir + name).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      *error = dir + name + ": cannot be replaced (it is not a file)";
      return false;
    }
  }
  return true;
}

// The last name of a folder path with a trailing "/".
std::string FolderName(const std::string& folder) {
  std::string path = folder.substr(0, folder.size() - 1);
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Takes dir's lock in mode, waiting for an import as `wait` says: false
// with *error, and *timed_out set when the import holds it still (else the
// folder cannot be locked at all).
bool LockWaiting(const std::string& dir, FolderLock::Mode mode, const ReaderWait& wait,
                 FolderLock* lock, bool* timed_out, std::string* error) {
  std::function<void()> waiting;
  if (wait.waiting) waiting = [&wait, &dir] { wait.waiting(dir); };
  if (lock->LockWithin(dir, mode, wait.seconds, waiting, timed_out, error)) return true;
  const std::string seconds =
      std::to_string(wait.seconds) + (wait.seconds == 1 ? " second" : " seconds");
  if (*timed_out && mode == FolderLock::kShared) {
    *error = dir + ": the import into it has not finished within " + seconds +
             ", so the files may be of two editions";
  } else if (*timed_out) {
    *error = dir + ": another program has kept it locked for " + seconds;
  }
  return false;
}

}  // namespace

int ReaderWait::ReaderWaitSeconds() {
  const char* setting = std::getenv("ORDOVIS_WAIT_SECONDS");
  if (setting == nullptr || *setting == 0) return kDefaultReaderWaitSeconds;
  char* end = nullptr;
  long seconds = std::strtol(setting, &end, 10);
  if (*end != 0 || seconds < 0 || seconds > kLongestReaderWait) return kDefaultReaderWaitSeconds;
  return static_cast<int>(seconds);
}

std::vector<std::string> EditionFileNames() {
  std::vector<std::string> names = ClassificationFileNames();
  names.push_back(ClassificationManifest::kFileName);
  return names;
}

bool LockForReading(const std::string& dir, const ReaderWait& wait, FolderLock* lock,
                    std::string* error) {
  std::string ignored;
  // Another import may commit and die between two rounds; a few will do.
  for (int round = 0; round < 3; ++round) {
    bool timed_out = false;
    std::string why;
    if (!LockWaiting(dir, FolderLock::kShared, wait, lock, &timed_out, &why)) {
      if (timed_out) *error = why;
      return !timed_out;
    }
    struct stat st;
    if (Look(dir + kReplacementJournalName, &st) != 0) return true;
    lock->Unlock();
    FolderLock exclusive;
    bool done = LockWaiting(dir, FolderLock::kExclusive, wait, &exclusive, &timed_out, &why) &&
                CompleteLocked(dir, &why);
    exclusive.Unlock();
    if (!done) {
      lock->Lock(dir, FolderLock::kShared, &ignored);
      *error = dir + ": an interrupted import cannot be completed, so the files may be of two "
                     "editions: " + why;
      return false;
    }
  }
  lock->Lock(dir, FolderLock::kShared, &ignored);
  *error = dir + ": the files are being replaced again and again; try again later";
  return false;
}

bool CompleteReplacement(const std::string& dir, std::string* error) {
  FolderLock exclusive;
  return exclusive.Lock(dir, FolderLock::kExclusive, error) && CompleteLocked(dir, error);
}

namespace {

// The edition's files that temp holds, by name.
std::vector<std::string> FilesHeld(const std::string& temp) {
  std::vector<std::string> held;
  struct stat st;
  for (const std::string& name : EditionFileNames()) {
    if (Look(temp + name, &st) == 0) held.push_back(name);
  }
  return held;
}

}  // namespace

bool SyncEditionFiles(const std::string& temp, std::string* error) {
  // The files and the folder that names them, synced together.
  std::vector<std::string> paths;
  for (const std::string& name : FilesHeld(temp)) paths.push_back(temp + name);
  paths.push_back(temp);
  std::vector<const char*> names;
  for (const std::string& path : paths) names.push_back(path.c_str());
  int failed = gxdFPTRSyncPaths(names.data(), static_cast<int>(names.size()));
  if (failed >= 0) {
    *error = paths[failed] + ": cannot be synced to the disk (" + Reason() + ")";
    return false;
  }
  return true;
}

bool ReplaceEdition(const std::string& dir, const std::string& temp, bool* committed,
                    std::string* error) {
  *committed = false;
  const std::vector<std::string> replaced = FilesHeld(temp);
  if (!SyncEditionFiles(temp, error)) return false;
  FolderLock exclusive;
  if (!exclusive.Lock(dir, FolderLock::kExclusive, error) || !NothingInTheWay(dir, error)) {
    return false;
  }
  std::string staged = temp + kReplacementJournalName;
  std::string folder = FolderName(temp);
  if (!WriteJournal(staged, folder, replaced, error) ||
      !Rename(staged, dir + kReplacementJournalName, error)) {
    return false;
  }
  *committed = true;
  std::vector<std::string> to_move;
  return Sync(dir, error) && FilesToMove(dir, folder, replaced, &to_move, error) &&
         Finish(dir, folder, to_move, error);
}

bool CopyEditionFile(const std::string& from, const std::string& to, std::string* error) {
  std::string bytes;
  std::int64_t size = 0;
  char buf[65536];
  auto take = [](void* context, const unsigned char* p, std::size_t n) {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(p), n);
    return 1;
  };
  if (gxdFPTRScanFile(from.c_str(), buf, sizeof(buf), take, &bytes, &size) != 0) {
    *error = from + ": cannot be read (" + (errno != 0 ? Reason() : "it ends early") + ")";
    return false;
  }
  if (gxdFPTRWriteFile(to.c_str(), bytes.data(), bytes.size()) != 0) {
    *error = to + ": cannot be written (" + Reason() + ")";
    return false;
  }
  return true;
}

namespace {

// Makes `to` another name of the file `from`, else a copy of it.
bool LinkOrCopy(const std::string& from, const std::string& to, std::string* error) {
  if (gxdFPTRLink(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV && errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) {
    *error = to + ": cannot be made from " + from + " (" + Reason() + ")";
    return false;
  }
  return CopyEditionFile(from, to, error);
}

}  // namespace

bool ReplaceEditionFrom(const std::string& dir, const std::string& from, bool* committed,
                        std::string* error) {
  *committed = false;
  std::string pattern = dir + kImportFolderPrefix + "XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) {
    *error = dir + ": cannot make a temporary folder (" + Reason() + ")";
    return false;
  }
  const std::string temp = pattern + "/";
  bool ok = true;
  for (const std::string& name : EditionFileNames()) {
    struct stat st;
    const int looked = ok ? Look(from + name, &st) : ENOENT;
    if (looked == ENOENT) continue;
    if (looked != 0 || !S_ISREG(st.st_mode)) {
      *error = from + name + ": " + Found(looked, st) + ", not a file of an edition";
      ok = false;
    } else {
      ok = LinkOrCopy(from + name, temp + name, error);
    }
  }
  ok = ok && ReplaceEdition(dir, temp, committed, error);
  std::string ignored;
  if (!*committed) RemoveImportFolder(temp, &ignored);
  return ok;
}

bool RemoveImportFolder(const std::string& folder, std::string* error) {
  const std::string path = folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
  struct stat st;
  const int looked = Look(path, &st);
  if (looked == ENOENT) return true;
  if (looked != 0 || !S_ISDIR(st.st_mode)) {
    *error = path + ": " + Found(looked, st) +
             (looked == 0 ? ", not a folder of an import; left alone" : "");
    return false;
  }
  std::vector<std::string> names = EditionFileNames();
  names.push_back(kReplacementJournalName);
  bool removed = true;
  for (const std::string& name : names) {
    struct stat file;
    const std::string entry = path + "/" + name;
    // unlink(2) removes a link itself, never what it points to.
    if (Look(entry, &file) == 0 && !S_ISDIR(file.st_mode) && !Remove(entry, error)) removed = false;
  }
  if (rmdir(path.c_str()) == 0) return true;
  if (removed) *error = path + ": cannot be removed (" + Reason() + ")";
  return false;
}
