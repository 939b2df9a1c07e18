// The catalogue of the databases: each database once, with the folder it
// lives in (an edition's, or a transition's between two editions), its two
// files, the key class of its index, the record classes of its data file,
// and whether every such folder has it. Opening, the manifest, the
// importer's writer and self-check, and the repair of a lost index all read
// this table: adding a database is one row here and its record class.
//
//   database     folder      files    key                 records                       always
//   chapters     edition     data2.*  ICD10KapitelKey     ICD10Kapitel                  yes
//   groups       edition     data1.*  ICD10GroupKey       ICD10Group                    yes
//   codes        edition     data3.*  ICD10CodeKey        ICD10Code                     yes
//   details      edition     data4.*  ICD10DetailsKey     ICD10Details, ICD10Edition    no (1)
//   index        edition     data5.*  ICD10IndexKey       ICD10Edition, ICD10IndexRun,  no (2)
//                                                         ICD10IndexNumbers
//   older codes  transition  older.*  ICD10TransitionKey  ICD10OlderCode                yes
//   newer codes  transition  newer.*  ICD10TransitionKey  ICD10NewerCode                yes
//
// Each database's files are its data file ".dat" and its index ".ndx".
// (1) Older imports lack it; (2) the publisher's alphabetical index, with
// every code's title as the search reads them (records/icd10indexrun.h),
// imported with the edition or added to it later.
//
// Every index is one tree of order 29 in files of revision 'E'. A database
// that is not there always is a feature of its own: a folder without it
// works as before, only that feature is missing. File names are unique
// across the folders, so a name alone tells its database.
#ifndef ORDOVIS_CORE_DATABASECATALOGUE_H_
#define ORDOVIS_CORE_DATABASECATALOGUE_H_

#include <memory>
#include <string>
#include <vector>

class DatabaseKeyB;
class ICD10Record;
class POD;

// In catalogue order, which is also the order the databases are opened in.
enum ClassificationDatabase {
  kKapitelDatabase,
  kGroupDatabase,
  kCodeDatabase,
  kDetailsDatabase,
  kIndexDatabase,
  kOlderCodesDatabase,  // a transition's older edition's codes, with their links to the newer
  kNewerCodesDatabase   // the newer edition's codes, with their links to the older
};

const int kDatabaseCount = 7;

// The kinds of folder that hold databases.
enum CatalogueFolder {
  kEditionFolder,    // one edition's classification
  kTransitionFolder  // the transition between two editions
};

struct CatalogueEntry {
  ClassificationDatabase which;
  CatalogueFolder folder;
  const char* what;        // "chapters", ... for messages
  const char* data_file;   // "data2.dat"
  const char* index_file;  // "data2.ndx"
  bool always;             // every edition has it; else an older import may lack it
  // A default key of the index's key class.
  std::unique_ptr<DatabaseKeyB> (*new_key)();
  // A record of each class the data file holds, connected to pod, in the
  // order of their keys (an import writes them so); null past the last.
  std::unique_ptr<ICD10Record> (*new_records[3])(POD* pod);
};

// The row of a database.
const CatalogueEntry& CatalogueEntryOf(ClassificationDatabase which);

// Every database of a kind of folder, in catalogue order.
const std::vector<ClassificationDatabase>& CatalogueDatabases(CatalogueFolder folder);

// "data2.dat", ...; "data2.ndx", ...
const char* DataFileName(ClassificationDatabase which);
const char* IndexFileName(ClassificationDatabase which);

// Every database's data file, then its index file, in catalogue order:
// those of every kind of folder.
std::vector<std::string> ClassificationFileNames();

// The database a file name ("data3.ndx") belongs to; false for a name of
// none.
bool DatabaseOfFile(const std::string& name, ClassificationDatabase* which);

#endif  // ORDOVIS_CORE_DATABASECATALOGUE_H_
