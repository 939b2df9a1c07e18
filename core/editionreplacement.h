// How an edition's files are replaced so that a folder always holds one
// whole edition, whatever happens: a crash, a power cut, a full or failing
// disk, two imports at once, a program opening the files meanwhile.
//
// The files go together: the database files and the manifest. An
// import writes the new ones into a temporary folder inside the target
// folder (named ".ordovis-import-" and six characters) and makes them
// durable (fsync of each file and of that folder). Then, holding the
// target folder's exclusive lock:
//   1. the journal ".ordovis-journal", one line "replace <temporary folder>",
//      is written in the temporary folder, synced, renamed into the target
//      folder, and the target folder synced: from here on the new edition is
//      committed;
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
// Programs that open the databases hold the folder's shared lock while they
// do (LockForReading), so they never see a half-replaced set; the files they
// opened stay readable when they are replaced later. Messages name the file
// and the system's reason; nothing is printed. File operations go through
// the engine's file layer and its fault hook.
#ifndef ORDOVIS_CORE_EDITIONREPLACEMENT_H_
#define ORDOVIS_CORE_EDITIONREPLACEMENT_H_

#include <string>
#include <vector>

#include "core/folderlock.h"

extern const char kReplacementJournalName[];  // ".ordovis-journal"
extern const char kImportFolderPrefix[];      // ".ordovis-import-"
// The lock file by which imports, and the repairs of an index, into one
// folder take turns.
extern const char kImportLockName[];          // ".ordovis-import.lock"

// The files replaced together: every database file of the catalogue, then
// the manifest.
std::vector<std::string> EditionFileNames();

// For programs that open the databases in dir (with a trailing "/"): takes
// dir's shared lock into *lock, completing an unfinished replacement first
// (which takes the exclusive lock for a moment). The caller keeps the lock
// until its files are open. Returns false with *error when a replacement is
// left that cannot be completed (a folder without write access, a failing
// disk); *lock is then held all the same, and the files may be of two
// editions. A folder that cannot be locked at all is read without the lock.
bool LockForReading(const std::string& dir, FolderLock* lock, std::string* error);

// For the importer, which serialises itself by a lock file of its own:
// completes an unfinished replacement in dir under dir's exclusive lock.
// A journal that cannot be understood is dropped: the import replaces every
// file anyway. Returns false with *error when completing fails.
bool CompleteReplacement(const std::string& dir, std::string* error);

// Puts the files of temp (a folder inside dir, both with a trailing "/")
// in place of dir's by steps 1 to 3 above: those of the edition's files
// that temp holds (all of them for an import; a rebuilt index and the
// manifest for a repair), which must be complete. *committed tells whether step 1 was done: then the new edition
// is what dir holds from now on, even when a later step failed (the next
// program to open dir completes it). Returns false with *error on a failure.
bool ReplaceEdition(const std::string& dir, const std::string& temp, bool* committed,
                    std::string* error);

// Removes a temporary folder and the files in it; what cannot be removed
// stays.
void RemoveImportFolder(const std::string& folder);

#endif  // ORDOVIS_CORE_EDITIONREPLACEMENT_H_
