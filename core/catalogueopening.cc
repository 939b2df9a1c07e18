/*
 * Turns a catalogue entry into calls on the store: its key and file names open a POD, and its
 * record makers then drive the index load and the index check, one class at a time. Both need a
 * pod that is already open. The error texts read the file objects the pod still holds, so callers
 * ask for them before closing it.
 */
#include "core/catalogueopening.h"

#include <memory>

#include "btree/gxbtree.h"
#include "engine/gxdbase.h"
#include "records/icd10record.h"
#include "store/pod.h"

gxDatabaseError OpenCatalogueDatabase(POD& pod, const std::string& dir,
                                      ClassificationDatabase which, gxDatabaseAccessMode mode,
                                      gxdFileVouch* data_vouch, gxdFileVouch* index_vouch) {
  const CatalogueEntry& e = CatalogueEntryOf(which);
  std::unique_ptr<DatabaseKeyB> key = e.new_key();
  if (key == nullptr) return gxErrMemory;
  const std::string data_file = dir + e.data_file;
  const std::string index_file = dir + e.index_file;
  return pod.Open(data_file.c_str(), index_file.c_str(), *key, kClassificationIndexOrder, mode, 1,
                  0, 1, 'E', 'E', data_vouch, index_vouch);
}

// Stops at the first class that fails; nothing here takes back the keys of classes loaded before
// it.
int LoadCatalogueKeys(POD& pod, ClassificationDatabase which, gxBtree& tree) {
  for (auto new_record : CatalogueEntryOf(which).new_records) {
    if (new_record == nullptr) continue;
    std::unique_ptr<ICD10Record> record = new_record(&pod);
    if (record == nullptr || !record->LoadKeysInto(tree)) return 0;
  }
  return 1;
}

// False can also mean a failed read, so CheckIndexes clears the pod's errors beforehand and looks
// at them afterwards.
bool CatalogueIndexComplete(POD& pod, ClassificationDatabase which) {
  for (auto new_record : CatalogueEntryOf(which).new_records) {
    if (new_record == nullptr) continue;
    std::unique_ptr<ICD10Record> record = new_record(&pod);
    if (record == nullptr || record->CompareIndex(0) != 1) return false;
  }
  return true;
}

std::string DatabaseFileErrorText(const gxDatabase* db, gxDatabaseError err) {
  return gxDatabaseErrorText(err, db != nullptr ? db->SystemError() : 0);
}

std::string CatalogueErrorText(const POD& pod, gxDatabaseError err) {
  int reason = 0;
  // The first nonzero reason wins.
  for (const gxDatabase* db : {pod.OpenDataFile(), pod.IndexDBPtr(0)}) {
    if (reason == 0 && db != nullptr) reason = db->SystemError();
  }
  return gxDatabaseErrorText(err, reason);
}
