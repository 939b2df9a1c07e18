/*
 * Opens one of the classification databases by turning the selector into its two file names and a
 * default key of its class, which it hands to the pod's Open.
 */
#include "core/classificationpod.h"

#include "records/icd10code.h"
#include "records/icd10details.h"
#include "records/icd10group.h"
#include "records/icd10kapitel.h"

gxDatabaseError OpenClassificationPod(POD& pod, const std::string& dir,
                                      ClassificationDatabase which,
                                      gxDatabaseAccessMode mode) {
  ICD10KapitelKey kapitel_key;
  ICD10GroupKey group_key;
  ICD10CodeKey code_key;
  ICD10DetailsKey details_key;
  // Indexed by `which`, so the order here must follow the enum's values.
  DatabaseKeyB* keys[] = {&kapitel_key, &group_key, &code_key, &details_key};
  const std::string data_file = dir + DataFileName(which);
  const std::string index_file = dir + IndexFileName(which);
  return pod.Open(data_file.c_str(), index_file.c_str(), *keys[which],
                  kClassificationIndexOrder, mode, 1, 0, 1, 'E', 'E');
}
