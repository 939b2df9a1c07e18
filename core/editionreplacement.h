// How an edition's files are replaced so that a folder always holds one
// whole edition, whatever happens: a crash, a power cut, a full or failing
// disk, two imports at once, a program opening the files meanwhile.
//
// The files go together: the database files of the catalogue and the
// manifest (of an edition's folder, or of a transition's,
// databasecatalogue.h). An import writes the new ones into a temporary
// folder inside the target folder (named ".ordovis-import-" and six
// characters), a repair of an index only the files it rebuilds and the
// manifest, and makes them durable (fsync of each file and of that
// folder). Then, holding the target folder's exclusive lock:
//   1. the journal ".ordovis-journal", one line "replace <temporary folder>
//      <file> <file> ...", naming the folder and the files it holds, is
//      written in the temporary folder, synced, renamed into the target
//      folder, and the target folder synced: from here on the new edition is
//      committed (a journal of an older version names no files: it replaces
//      every one);
//   2. each file is renamed from the temporary folder over its old one, and
//      the files of a database the new manifest does not name are removed
//      (the old edition's alphabetical index, when the new one has none);
//   3. the target folder is synced, the journal removed, the folder synced
//      again; the temporary folder is removed.
// Interrupted before step 1 is durable, the folder holds the old edition
// untouched (and a temporary folder that the next import removes); after
// it, the next program that opens the folder finds the journal and does the
// rest of steps 2 and 3 ("completing" the replacement).
//
// The folder may hold what no import made: the entries are taken for what
// they claim to be only when they are (no symbolic link is followed, only
// the edition's file names are moved or removed). A journal is removed only once every
// file it names is in place; one that names anything but a folder of an
// import, or whose files cannot all be checked (a temporary folder of
// another user), is refused with a message and stays, so that the folder
// goes on being told as possibly mixed until someone who may completes it,
// or a new import replaces it.
//
// Programs that open the databases hold the folder's shared lock while they
// do (LockForReading), so they never see a half-replaced set; the files they
// opened stay readable when they are replaced later. They wait for an import
// that holds the folder for a bounded time (ReaderWait). Messages name the
// file and the system's reason; nothing is printed. File operations go
// through the engine's file layer and its fault hook.
#ifndef ORDOVIS_CORE_EDITIONREPLACEMENT_H_
#define ORDOVIS_CORE_EDITIONREPLACEMENT_H_

#include <functional>
#include <string>
#include <vector>

#include "core/folderlock.h"

extern const char kReplacementJournalName[];  // ".ordovis-journal"
extern const char kImportFolderPrefix[];      // ".ordovis-import-"
// The lock file by which imports, and the repairs of an index, into one
// folder take turns.
extern const char kImportLockName[];          // ".ordovis-import.lock"

// The files replaced together: the database files of the catalogue, then
// the manifest. A folder holds those of its kind (databasecatalogue.h): an
// edition's ten at most, or a transition's four.
std::vector<std::string> EditionFileNames();

// How long a program that opens the databases waits for an import that
// holds the folder (a replacement holds it for a moment; an import that
// stopped or hangs holds it for good), and whom it tells.
struct ReaderWait {
  int seconds = ReaderWaitSeconds();
  // Called once when a wait begins, with the folder: the caller says so
  // ("waiting for the import into DIR to finish"). Unset: nobody is told.
  std::function<void(const std::string& dir)> waiting;

  // The setting ORDOVIS_WAIT_SECONDS, a whole number of seconds up to a
  // day, or else 30.
  static int ReaderWaitSeconds();
};

// For programs that open the databases in dir (with a trailing "/"): takes
// dir's shared lock into *lock, completing an unfinished replacement first
// (which takes the exclusive lock for a moment). The caller keeps the lock
// until its files are open. Returns false with *error when a replacement is
// left that cannot be completed (a folder without write access, a failing
// disk, a journal refused as above); *lock is then held all the same, and
// the files may be of two editions. Waits for an import at most as `wait`
// says, and returns false with *error when it has not finished then (*lock
// is not held). A folder that cannot be locked at all is read without the
// lock.
bool LockForReading(const std::string& dir, const ReaderWait& wait, FolderLock* lock,
                    std::string* error);

// For the importer, which serialises itself by a lock file of its own:
// completes an unfinished replacement in dir under dir's exclusive lock.
// Returns false with *error when it cannot be completed; the journal then
// stays (the import's own edition, once committed, takes its place).
bool CompleteReplacement(const std::string& dir, std::string* error);

// Syncs the edition's files that temp (with a trailing "/") holds, and
// temp itself, to the disk: the first step of ReplaceEdition, which a
// caller may take early, while it checks the files. False with *error
// naming the file that could not be synced.
bool SyncEditionFiles(const std::string& temp, std::string* error);

// Puts the files of temp (a folder inside dir, both with a trailing "/")
// in place of dir's by steps 1 to 3 above: those of the edition's files
// that temp holds (all of them for an import; a rebuilt index and the
// manifest for a repair), which must be complete. *committed tells whether
// step 1 was done: then the new edition is what dir holds from now on,
// even when a later step failed (the next program to open dir completes
// it). Returns false with *error on a failure.
bool ReplaceEdition(const std::string& dir, const std::string& temp, bool* committed,
                    std::string* error);

// Removes a temporary folder and the files of the catalogue's names in it.
// False with *error when something stays: what is not a folder (a link is not
// followed), a folder that holds anything else, a file that cannot be
// removed.
bool RemoveImportFolder(const std::string& folder, std::string* error);

// Copies the file `from` to the new file `to` through the file layer (and
// its fault hook). False with *error naming the file that could not be
// read or written.
bool CopyEditionFile(const std::string& from, const std::string& to, std::string* error);

// Puts the edition's files of the folder `from` in place of dir's (both
// with a trailing "/") as ReplaceEdition does, from a temporary folder in
// dir that holds the files as further names of from's (link(2), which costs
// neither disk space nor time), or as copies where the file system cannot
// link the two folders. The caller holds what keeps from's files as they
// are (its lock or the import lock). *committed and the result as for
// ReplaceEdition.
bool ReplaceEditionFrom(const std::string& dir, const std::string& from, bool* committed,
                        std::string* error);

#endif  // ORDOVIS_CORE_EDITIONREPLACEMENT_H_
