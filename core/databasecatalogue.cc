/*
 * Holds one constant table that ties each database to its folder kind, its file names and the
 * functions that make its key and records. Lookups by database index the table directly, while
 * lookups by folder or file name scan it in row order. Callers thus get makers and names from the
 * same row and need no switch over the databases.
 */
#include "core/databasecatalogue.h"

#include <new>

#include "records/icd10code.h"
#include "records/icd10details.h"
#include "records/icd10edition.h"
#include "records/icd10group.h"
#include "records/icd10indexrun.h"
#include "records/icd10indexnumbers.h"
#include "records/icd10kapitel.h"
#include "records/icd10transitioncode.h"
#include "store/pod.h"

namespace {

// Gives null instead of throwing when the allocation fails, so a caller has to test the pointer
// before using it.
template <class Key>
std::unique_ptr<DatabaseKeyB> NewKey() {
  return std::unique_ptr<DatabaseKeyB>(new (std::nothrow) Key);
}

template <class Record>
std::unique_ptr<ICD10Record> NewRecord(POD* pod) {
  return std::unique_ptr<ICD10Record>(new (std::nothrow) Record(pod));
}

// The rows must stand in the order of the enum, because lookups use the enum value as the index: a
// row put elsewhere would hand out another database's files. A record list with fewer than three
// makers ends in null, but the alphabetical index fills all three places, so a reader must also
// stop at three.
const CatalogueEntry kCatalogue[kDatabaseCount] = {
    {kKapitelDatabase, kEditionFolder, "chapters", "data2.dat", "data2.ndx", true,
     NewKey<ICD10KapitelKey>, {NewRecord<ICD10Kapitel>, nullptr}},
    {kGroupDatabase, kEditionFolder, "groups", "data1.dat", "data1.ndx", true,
     NewKey<ICD10GroupKey>, {NewRecord<ICD10Group>, nullptr}},
    {kCodeDatabase, kEditionFolder, "codes", "data3.dat", "data3.ndx", true,
     NewKey<ICD10CodeKey>, {NewRecord<ICD10Code>, nullptr}},
    {kDetailsDatabase, kEditionFolder, "details", "data4.dat", "data4.ndx", false,
     NewKey<ICD10DetailsKey>, {NewRecord<ICD10Edition>, NewRecord<ICD10Details>}},
    {kIndexDatabase, kEditionFolder, "alphabetical index", "data5.dat", "data5.ndx", false,
     NewKey<ICD10IndexKey>,
     {NewRecord<ICD10Edition>, NewRecord<ICD10IndexRun>, NewRecord<ICD10IndexNumbers>}},
    {kOlderCodesDatabase, kTransitionFolder, "older codes", "older.dat", "older.ndx", true,
     NewKey<ICD10TransitionKey>, {NewRecord<ICD10OlderCode>, nullptr}},
    {kNewerCodesDatabase, kTransitionFolder, "newer codes", "newer.dat", "newer.ndx", true,
     NewKey<ICD10TransitionKey>, {NewRecord<ICD10NewerCode>, nullptr}},
};

std::vector<ClassificationDatabase> DatabasesOf(CatalogueFolder folder) {
  std::vector<ClassificationDatabase> databases;
  for (const CatalogueEntry& e : kCatalogue) {
    if (e.folder == folder) databases.push_back(e.which);
  }
  return databases;
}

}  // namespace

const CatalogueEntry& CatalogueEntryOf(ClassificationDatabase which) { return kCatalogue[which]; }

const std::vector<ClassificationDatabase>& CatalogueDatabases(CatalogueFolder folder) {
  // Built at the first call and then kept, so the returned reference stays valid for the caller.
  static const std::vector<ClassificationDatabase> edition = DatabasesOf(kEditionFolder);
  static const std::vector<ClassificationDatabase> transition = DatabasesOf(kTransitionFolder);
  return folder == kEditionFolder ? edition : transition;
}

const char* DataFileName(ClassificationDatabase which) { return kCatalogue[which].data_file; }

const char* IndexFileName(ClassificationDatabase which) { return kCatalogue[which].index_file; }

std::vector<std::string> ClassificationFileNames() {
  std::vector<std::string> names;
  for (const CatalogueEntry& e : kCatalogue) {
    names.push_back(e.data_file);
    names.push_back(e.index_file);
  }
  return names;
}

bool DatabaseOfFile(const std::string& name, ClassificationDatabase* which) {
  for (const CatalogueEntry& e : kCatalogue) {
    // Whole names are compared, so a name with a folder path in front fits no row; *which is then
    // left as it was.
    if (name == e.data_file || name == e.index_file) {
      *which = e.which;
      return true;
    }
  }
  return false;
}
