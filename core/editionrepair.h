// The repair of an edition's lost or damaged index files, done the way an
// import replaces an edition (editionreplacement.h), so that a folder is
// never left half repaired and its manifest vouches for what it holds:
// under the folder's import lock (repairs and imports take turns, and a
// second program that finds the same index lost finds it rebuilt), each
// index is rebuilt from its data file into a temporary folder inside the
// folder, checked against its data file, measured into a copy of the
// manifest, and the new files are synced and renamed into place through the
// journal. An index rebuilt from the data file an import wrote is byte for
// byte the import's own.
//
// Only whoever may write the folder and the data files repairs: the files
// of an edition installed for every user stay theirs. Nothing is printed.
#ifndef ORDOVIS_CORE_EDITIONREPAIR_H_
#define ORDOVIS_CORE_EDITIONREPAIR_H_

#include <string>
#include <vector>

#include "core/databasecatalogue.h"

// Whether this process may rebuild the indexes of `which` in dir: it may
// write the folder and their data files. False with *error naming the index
// and saying who may rebuild it.
bool MayRepairIndexes(const std::string& dir, const std::vector<ClassificationDatabase>& which,
                      std::string* error);

// Rebuilds the index files of the databases `which` of dir (with a trailing
// "/"), those that are still lost or not as the manifest says once the
// import lock is held, from their data files; *rebuilt gets those this call
// rebuilt (none when another program did it meanwhile). True when the
// folder's indexes are whole afterwards; false with *error naming the file,
// and saying what to do, when this process may not write the folder or a
// step failed (the folder then holds what it held, or, once the journal is
// written, the repaired files: the next program to open it completes it).
bool RepairIndexes(const std::string& dir, const std::vector<ClassificationDatabase>& which,
                   std::vector<ClassificationDatabase>* rebuilt, std::string* error);

#endif  // ORDOVIS_CORE_EDITIONREPAIR_H_
