// How a database of the catalogue (databasecatalogue.h) is opened, and its
// index rebuilt and checked: the one place that knows the store's arguments.
// For the core and the importer; the window reaches none of this.
#ifndef ORDOVIS_CORE_CATALOGUEOPENING_H_
#define ORDOVIS_CORE_CATALOGUEOPENING_H_

#include <string>

#include "core/databasecatalogue.h"
#include "engine/gxderror.h"
#include "engine/gxdfptr.h"
#include "engine/gxdtypes.h"

class gxBtree;
class gxDatabase;

// B-tree order of every classification index.
const long kClassificationIndexOrder = 29;

// Opens the database `which` in dir (with a trailing "/"; "" is the current
// folder) as every program of the system opens it: a default key of its
// class, order 29, index 0 used, static area 0, one tree, revisions 'E'.
// The importer creates the files with gxOpenReadWrite; the browser passes
// gxOpenReadWrite|gxOpenNoCreate. Opened read-only, the files are checked
// against the vouches where given (POD::Open), which must outlive the open
// files. Returns 0 or the store's gxDatabaseError.
gxDatabaseError OpenCatalogueDatabase(POD& pod, const std::string& dir,
                                      ClassificationDatabase which, gxDatabaseAccessMode mode,
                                      gxdFileVouch* data_vouch = nullptr,
                                      gxdFileVouch* index_vouch = nullptr);

// err's text with the system's reason the data file (or else the index
// file) of pod kept for it: "Database exception: Error reading from file
// (Input/output error)".
std::string CatalogueErrorText(const POD& pod, gxDatabaseError err);

// The same for one database file.
std::string DatabaseFileErrorText(const gxDatabase* db, gxDatabaseError err);

// Loads the key of every record of the database's classes in pod's data
// file into tree (gxBtree::Load, in the order the records lie in the file,
// which for an import is key order); 1 when every record's key went in.
int LoadCatalogueKeys(POD& pod, ClassificationDatabase which, gxBtree& tree);

// Whether index 0 of pod holds the key of every record of the database's
// classes in its data file (ICD10Record::CompareIndex).
bool CatalogueIndexComplete(POD& pod, ClassificationDatabase which);

#endif  // ORDOVIS_CORE_CATALOGUEOPENING_H_
