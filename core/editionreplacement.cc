#include "core/editionreplacement.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/databasecatalogue.h"
#include "core/classificationmanifest.h"
#include "engine/gxdfptr.h"

const char kReplacementJournalName[] = ".ordovis-journal";
const char kImportFolderPrefix[] = ".ordovis-import-";
const char kImportLockName[] = ".ordovis-import.lock";

namespace {

const char kJournalVerb[] = "replace ";
// "replace " + the folder's name + a line feed, with room to spare.
const unsigned long kMostJournalBytes = 256;

enum JournalState { kNoJournal, kJournalNamesFolder, kJournalNotUnderstood, kJournalUnreadable };

std::string Reason() { return std::strerror(errno); }

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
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

// The journal's temporary folder into *folder.
JournalState ReadJournal(const std::string& dir, std::string* folder, std::string* error) {
  std::string path = dir + kReplacementJournalName;
  if (!Exists(path)) return kNoJournal;
  gxdFPTR* f = gxdFPTROpen(path.c_str(), gxOpenReadOnly);
  char buf[kMostJournalBytes];
  unsigned long n = f != nullptr ? gxdFPTRRead(f, buf, sizeof(buf)) : 0;
  if (f == nullptr || (n < sizeof(buf) && errno != 0)) {
    *error = path + ": cannot be read (" + Reason() + ")";
    gxdFPTRClose(f);
    return kJournalUnreadable;
  }
  gxdFPTRClose(f);
  std::string text(buf, n);
  size_t verb = std::strlen(kJournalVerb);
  if (text.size() < verb + 1 || text.compare(0, verb, kJournalVerb) != 0 || text.back() != '\n') {
    return kJournalNotUnderstood;
  }
  *folder = text.substr(verb, text.size() - verb - 1);
  return IsImportFolderName(*folder) ? kJournalNamesFolder : kJournalNotUnderstood;
}

// The files of databases that dir's manifest does not name: an edition
// imported without a database the one before had (its alphabetical index)
// leaves none of the old one's files behind.
bool RemoveUnvouched(const std::string& dir, std::string* error) {
  ClassificationManifest manifest;
  std::string ignored;
  if (manifest.Read(dir, &ignored) != ClassificationManifest::kWhole) return true;
  for (ClassificationDatabase which : CatalogueDatabases()) {
    if (manifest.Names(which)) continue;
    for (const char* name : {DataFileName(which), IndexFileName(which)}) {
      if (Exists(dir + name) && !Remove(dir + name, error)) return false;
    }
  }
  return true;
}

// Steps 2 and 3 for the files in the temporary folder `folder` of dir; the
// caller holds dir's exclusive lock. A file already moved is not in the
// temporary folder any more; a temporary folder that is gone had all its
// files moved (it is removed only after the journal).
bool Finish(const std::string& dir, const std::string& folder, std::string* error) {
  std::string temp = dir + folder + "/";
  for (const std::string& name : EditionFileNames()) {
    if (Exists(temp + name) && !Rename(temp + name, dir + name, error)) return false;
  }
  if (!RemoveUnvouched(dir, error) || !Sync(dir, error) ||
      !Remove(dir + kReplacementJournalName, error) || !Sync(dir, error)) {
    return false;
  }
  RemoveImportFolder(temp);
  return true;
}

// Completes what a journal in dir describes; the caller holds the exclusive
// lock. A journal that is not understood is dropped when `drop` is set.
bool CompleteLocked(const std::string& dir, bool drop, std::string* error) {
  std::string folder;
  switch (ReadJournal(dir, &folder, error)) {
    case kNoJournal:
      return true;
    case kJournalNamesFolder:
      return Finish(dir, folder, error);
    case kJournalNotUnderstood:
      if (drop) return Remove(dir + kReplacementJournalName, error) && Sync(dir, error);
      *error = dir + kReplacementJournalName + ": damaged; import the edition again";
      return false;
    default:
      return false;
  }
}

bool WriteJournal(const std::string& path, const std::string& folder, std::string* error) {
  std::string text = kJournalVerb + folder + "\n";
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

}  // namespace

std::vector<std::string> EditionFileNames() {
  std::vector<std::string> names = ClassificationFileNames();
  names.push_back(ClassificationManifest::kFileName);
  return names;
}

bool LockForReading(const std::string& dir, FolderLock* lock, std::string* error) {
  std::string ignored;
  // Another import may commit and die between two rounds; a few will do.
  for (int round = 0; round < 3; ++round) {
    if (!lock->Lock(dir, FolderLock::kShared, &ignored)) return true;
    if (!Exists(dir + kReplacementJournalName)) return true;
    lock->Unlock();
    FolderLock exclusive;
    std::string why;
    bool done = exclusive.Lock(dir, FolderLock::kExclusive, &why) && CompleteLocked(dir, false, &why);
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
  return exclusive.Lock(dir, FolderLock::kExclusive, error) && CompleteLocked(dir, true, error);
}

bool ReplaceEdition(const std::string& dir, const std::string& temp, bool* committed,
                    std::string* error) {
  *committed = false;
  // The files and the folder that names them, synced together.
  std::vector<std::string> paths;
  for (const std::string& name : EditionFileNames()) {
    if (Exists(temp + name)) paths.push_back(temp + name);
  }
  paths.push_back(temp);
  std::vector<const char*> names;
  for (const std::string& path : paths) names.push_back(path.c_str());
  int failed = gxdFPTRSyncPaths(names.data(), static_cast<int>(names.size()));
  if (failed >= 0) {
    *error = paths[failed] + ": cannot be synced to the disk (" + Reason() + ")";
    return false;
  }
  FolderLock exclusive;
  if (!exclusive.Lock(dir, FolderLock::kExclusive, error) || !NothingInTheWay(dir, error)) {
    return false;
  }
  std::string staged = temp + kReplacementJournalName;
  std::string folder = FolderName(temp);
  if (!WriteJournal(staged, folder, error) || !Rename(staged, dir + kReplacementJournalName, error)) {
    return false;
  }
  *committed = true;
  return Sync(dir, error) && Finish(dir, folder, error);
}

void RemoveImportFolder(const std::string& folder) {
  std::string dir = folder.back() == '/' ? folder : folder + "/";
  if (DIR* d = opendir(dir.c_str())) {
    std::string ignored;
    while (struct dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
        Remove(dir + e->d_name, &ignored);
      }
    }
    closedir(d);
  }
  rmdir(dir.c_str());
}
