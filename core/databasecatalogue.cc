#include "core/databasecatalogue.h"

#include <new>

#include "records/icd10code.h"
#include "records/icd10details.h"
#include "records/icd10edition.h"
#include "records/icd10group.h"
#include "records/icd10indexrun.h"
#include "records/icd10indexnumbers.h"
#include "records/icd10kapitel.h"
#include "store/pod.h"

namespace {

template <class Key>
std::unique_ptr<DatabaseKeyB> NewKey() {
  return std::unique_ptr<DatabaseKeyB>(new (std::nothrow) Key);
}

template <class Record>
std::unique_ptr<ICD10Record> NewRecord(POD* pod) {
  return std::unique_ptr<ICD10Record>(new (std::nothrow) Record(pod));
}

const CatalogueEntry kCatalogue[kDatabaseCount] = {
    {kKapitelDatabase, "chapters", "data2.dat", "data2.ndx", true, NewKey<ICD10KapitelKey>,
     {NewRecord<ICD10Kapitel>}},
    {kGroupDatabase, "groups", "data1.dat", "data1.ndx", true, NewKey<ICD10GroupKey>,
     {NewRecord<ICD10Group>}},
    {kCodeDatabase, "codes", "data3.dat", "data3.ndx", true, NewKey<ICD10CodeKey>,
     {NewRecord<ICD10Code>}},
    {kDetailsDatabase, "details", "data4.dat", "data4.ndx", false, NewKey<ICD10DetailsKey>,
     {NewRecord<ICD10Edition>, NewRecord<ICD10Details>}},
    {kIndexDatabase, "alphabetical index", "data5.dat", "data5.ndx", false, NewKey<ICD10IndexKey>,
     {NewRecord<ICD10Edition>, NewRecord<ICD10IndexRun>, NewRecord<ICD10IndexNumbers>}},
};

}  // namespace

const CatalogueEntry& CatalogueEntryOf(ClassificationDatabase which) { return kCatalogue[which]; }

const std::vector<ClassificationDatabase>& CatalogueDatabases() {
  static const std::vector<ClassificationDatabase> databases = [] {
    std::vector<ClassificationDatabase> all;
    for (const CatalogueEntry& e : kCatalogue) all.push_back(e.which);
    return all;
  }();
  return databases;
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
    if (name == e.data_file || name == e.index_file) {
      *which = e.which;
      return true;
    }
  }
  return false;
}
