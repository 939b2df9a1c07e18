#include "core/classificationfiles.h"

#include <unistd.h>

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
                                           ClassificationDatabase which) {
  gxDatabaseError err = OpenWithMode(pod, data_file, index_file, which,
                                     gxOpenReadWrite | gxOpenNoCreate);
  if (err == gxErrNone || !PresentButReadOnly(data_file, index_file)) {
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
