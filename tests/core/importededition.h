// A published edition imported into a temporary folder of its own, for the
// tests that read the whole classification: the 2015 edition, or another
// with its alphabetical index. A test suite makes one in SetUpTestSuite (the
// import takes a while) and drops it in TearDownTestSuite; the folder goes
// with the object.
#ifndef ORDOVIS_TESTS_CORE_IMPORTEDEDITION_H_
#define ORDOVIS_TESTS_CORE_IMPORTEDEDITION_H_

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/shareddata.h"
#include "tools/importer.h"

class ImportedEdition {
 public:
  // Imports the 2015 edition when it is there; name tells the folders apart.
  explicit ImportedEdition(const std::string& name)
      : ImportedEdition(name, SharedEditionDir(), "", SharedEditionPresent()) {}

  // Imports source and index (none when empty) when present.
  ImportedEdition(const std::string& name, const std::string& source, const std::string& index,
                  bool present) {
    if (!present) return;
    std::string tmpl = "/tmp/ordovis-" + name + "-XXXXXX";
    if (mkdtemp(&tmpl[0]) == nullptr) {
      error_ = "no temporary folder";
      return;
    }
    dir_ = tmpl + "/";
    ImportRequest request;
    request.source = source;
    request.index = index;
    request.target = dir_;
    ImportCounts counts;
    std::vector<std::string> warnings;
    imported_ = RunImport(request, &counts, &warnings, &error_);
  }
  ~ImportedEdition() {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  ImportedEdition(const ImportedEdition&) = delete;
  ImportedEdition& operator=(const ImportedEdition&) = delete;

  bool imported() const { return imported_; }
  const std::string& error() const { return error_; }
  // The folder, with a trailing "/".
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_, error_;
  bool imported_ = false;
};

#endif  // ORDOVIS_TESTS_CORE_IMPORTEDEDITION_H_
