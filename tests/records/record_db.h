// Test fixture pieces for the record classes: a database of one record kind
// in a temporary folder, opened with or without its index, and walks over its
// data file and its index.
#ifndef ORDOVIS_TESTS_RECORDS_RECORD_DB_H_
#define ORDOVIS_TESTS_RECORDS_RECORD_DB_H_

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "btree/gxbtree.h"
#include "engine/gxdbase.h"
#include "records/icd10namekey.h"
#include "store/pod.h"
#include "tests/support/scratchdir.h"

class RecordDB {
 public:
  std::string Data() const { return dir_.File("r.dat"); }
  std::string Index() const { return dir_.File("r.ndx"); }
  std::string File(const std::string& name) const { return dir_.File(name); }

  // Opens (creating when missing) the data file with or without index 0.
  void Open(int use_index) {
    ICD10NameKey key;
    ASSERT_EQ(gxErrNone, pod.Open(Data().c_str(), Index().c_str(), key, 29, gxOpenReadWrite,
                                  use_index));
  }
  void Close() { ASSERT_EQ(gxErrNone, pod.Close()); }
  gxDatabase* db() { return pod.OpenDataFile(); }

  // Object addresses of all blocks in use, in file order.
  std::vector<FAU> Objects() {
    std::vector<FAU> objects;
    for (FAU a = db()->FindFirstObject(0); a != 0; a = db()->FindFirstObject(a)) {
      objects.push_back(a);
    }
    return objects;
  }

  // The (name, object address) pairs of a tree in key order.
  static std::vector<std::pair<std::string, FAU>> Walk(gxBtree* tree) {
    std::vector<std::pair<std::string, FAU>> keys;
    ICD10NameKey key;
    ICD10NameKey compare;
    for (int ok = tree->FindFirst(key); ok; ok = tree->FindNext(key, compare)) {
      keys.emplace_back(key.name, static_cast<FAU>(key.object_address));
    }
    return keys;
  }

  POD pod;

 private:
  ScratchDir dir_;
};

#endif  // ORDOVIS_TESTS_RECORDS_RECORD_DB_H_
