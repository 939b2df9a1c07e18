#include "app/core/classificationfiles.h"

#include <unistd.h>

#include <cstdio>

#include "records/icd10code.h"
#include "records/icd10group.h"
#include "records/icd10kapitel.h"

namespace {

gxDatabaseError OpenWithMode(POD& pod, const std::string& data_file,
                             const std::string& index_file,
                             ClassificationDatabase which, int mode) {
  ICD10KapitelKey kapitel_key;
  ICD10GroupKey group_key;
  ICD10CodeKey code_key;
  DatabaseKeyB* keys[] = {&kapitel_key, &group_key, &code_key};
  return pod.Open(data_file.c_str(), index_file.c_str(), *keys[which],
                  kClassificationIndexOrder,
                  static_cast<gxDatabaseAccessMode>(mode), 1, 0, 1, 'E', 'E');
}

// The store made the index file empty because it was missing.
bool IndexCreatedEmpty(const POD& pod) {
  return pod.index_file != nullptr && pod.index_file->count > 0 &&
         pod.index_file->entries[0] != nullptr && pod.index_file->entries[0]->rebuild == 1;
}

// Writes the index file anew with a key for every record of the data file,
// then opens it as index 0 again.
gxDatabaseError RebuildIndex(POD& pod, const std::string& index_file,
                             ClassificationDatabase which) {
  ICD10Kapitel kapitel(&pod);
  ICD10Group group(&pod);
  ICD10Code code(&pod);
  ICD10Record* records[] = {&kapitel, &group, &code};
  pod.CloseIndex(0);  // the empty file the store made; the rebuild replaces it
  if (!records[which]->RebuildIndexFile(index_file.c_str(), 0, 1,
                                        kClassificationIndexOrder)) {
    // Not left in part: the next open would take it for whole.
    std::remove(index_file.c_str());
    return gxErrFileCreate;
  }
  ICD10KapitelKey kapitel_key;
  ICD10GroupKey group_key;
  ICD10CodeKey code_key;
  DatabaseKeyB* keys[] = {&kapitel_key, &group_key, &code_key};
  gxDatabaseError err = pod.OpenIndex(index_file.c_str(), 0, *keys[which],
                                      kClassificationIndexOrder, gxOpenReadWrite);
  if (err == gxErrNone) pod.index_file->entries[0]->rebuild = 0;
  return err;
}

// True when the data file is there but it, or an index file beside it,
// cannot be written.
bool PresentButReadOnly(const std::string& data_file,
                        const std::string& index_file) {
  if (access(data_file.c_str(), F_OK) != 0) return false;
  if (access(data_file.c_str(), W_OK) != 0) return true;
  return access(index_file.c_str(), F_OK) == 0 &&
         access(index_file.c_str(), W_OK) != 0;
}

}  // namespace

const char* DataFileName(ClassificationDatabase which) {
  static const char* const kNames[] = {"data2.dat", "data1.dat", "data3.dat"};
  return kNames[which];
}

const char* IndexFileName(ClassificationDatabase which) {
  static const char* const kNames[] = {"data2.ndx", "data1.ndx", "data3.ndx"};
  return kNames[which];
}

gxDatabaseError OpenClassificationDatabase(POD& pod, const std::string& data_file,
                                           const std::string& index_file,
                                           ClassificationDatabase which,
                                           bool* index_rebuilt) {
  if (index_rebuilt != nullptr) *index_rebuilt = false;
  gxDatabaseError err = OpenWithMode(pod, data_file, index_file, which,
                                     gxOpenReadWrite | gxOpenNoCreate);
  if (err == gxErrNone) {
    if (!IndexCreatedEmpty(pod)) return gxErrNone;
    err = RebuildIndex(pod, index_file, which);
    if (err != gxErrNone) {
      pod.Close();
      return err;
    }
    if (index_rebuilt != nullptr) *index_rebuilt = true;
    return gxErrNone;
  }
  // Read-only, a lost index file would be made empty and stay so: refused.
  if (!PresentButReadOnly(data_file, index_file) ||
      access(index_file.c_str(), F_OK) != 0) {
    return err;
  }
  // Read-only never creates the data file: it is known to be present.
  if (OpenWithMode(pod, data_file, index_file, which, gxOpenReadOnly) ==
      gxErrNone) {
    return gxErrNone;
  }
  pod.Close();
  return err;
}

gxDatabaseError OpenClassificationDatabaseReadOnly(POD& pod, const std::string& data_file,
                                                   const std::string& index_file,
                                                   ClassificationDatabase which) {
  // The store creates whatever file is missing, whatever the mode: look
  // first, so that a missing file is an error and nothing is written.
  if (access(data_file.c_str(), F_OK) != 0 || access(index_file.c_str(), F_OK) != 0) {
    return gxErrFileOpen;
  }
  gxDatabaseError err = OpenWithMode(pod, data_file, index_file, which, gxOpenReadOnly);
  if (err != gxErrNone) pod.Close();
  return err;
}
