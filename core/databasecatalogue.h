// The catalogue of an edition's databases: each database of a folder once,
// with its two files, the key class of its index, the record classes of its
// data file, and whether every edition has it. Opening, the manifest, the
// importer's writer and self-check, and the repair of a lost index all read
// this table: adding a database is one row here and its record class.
//
//   database   files                  key              records                       always
//   chapters   data2.dat, data2.ndx   ICD10KapitelKey  ICD10Kapitel                  yes
//   groups     data1.dat, data1.ndx   ICD10GroupKey    ICD10Group                    yes
//   codes      data3.dat, data3.ndx   ICD10CodeKey     ICD10Code                     yes
//   details    data4.dat, data4.ndx   ICD10DetailsKey  ICD10Details, ICD10Edition    no (1)
//   index      data5.dat, data5.ndx   ICD10IndexKey    ICD10Edition, ICD10IndexRun,  no (2)
//                                                      ICD10IndexNumbers
//
// (1) older imports lack it; (2) the publisher's alphabetical index, with
// every code's title as the search reads them (records/icd10indexrun.h),
// imported with the edition or added to it later.
//
// Every index is one tree of order 29 in files of revision 'E'. A database
// that is not there always is a feature of its own: a folder without it
// works as before, only that feature is missing.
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
  kIndexDatabase
};

const int kDatabaseCount = 5;

struct CatalogueEntry {
  ClassificationDatabase which;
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

// Every database, in catalogue order.
const std::vector<ClassificationDatabase>& CatalogueDatabases();

// "data2.dat", ...; "data2.ndx", ...
const char* DataFileName(ClassificationDatabase which);
const char* IndexFileName(ClassificationDatabase which);

// Every database's data file, then its index file, in catalogue order.
std::vector<std::string> ClassificationFileNames();

// The database a file name ("data3.ndx") belongs to; false for a name of
// none.
bool DatabaseOfFile(const std::string& name, ClassificationDatabase* which);

#endif  // ORDOVIS_CORE_DATABASECATALOGUE_H_
