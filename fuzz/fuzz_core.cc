// Fuzzes the browser's display-free walk and search over arbitrary
// database files. The first byte chooses which of the six files (data and
// index file of the chapters, groups and codes) the rest of the input is;
// the other five come from a sound sample. The three databases are opened
// as the browser opens them, walked into a tree, and searched for a text
// taken from the input and for the empty text (every code).
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "core/classificationfiles.h"
#include "core/classificationwalk.h"
#include "core/codesearch.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/sample_classification.h"

namespace {

const ClassificationDatabase kDatabases[] = {kKapitelDatabase, kGroupDatabase, kCodeDatabase};

// Builds each item's text as the window would, and counts the items.
class CountingBuilder : public ClassificationTreeBuilder {
 public:
  void* AddItem(void* parent, unsigned kind, const char* code, const char* title) override {
    text_length_ += EntryText(kind, code, title).size();
    ++items_;
    return parent == nullptr ? &items_ : parent;
  }

 private:
  size_t items_ = 0;
  size_t text_length_ = 0;
};

class CountingSink : public SearchHitSink {
 public:
  void AddHit(const char* code, const char* title) override {
    length_ += EntryText(kLeafCodeEntry, code, title).size();
  }

 private:
  size_t length_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string sample = [] {
    std::string dir = fuzz::EmptyScratchFolder("sample");
    fuzz::WriteSampleDatabases(dir);
    return dir;
  }();
  if (size == 0) return 0;
  std::string dir = fuzz::EmptyScratchFolder("work");
  std::string names[3][2];
  for (int i = 0; i < 3; ++i) {
    names[i][0] = dir + DataFileName(kDatabases[i]);
    names[i][1] = dir + IndexFileName(kDatabases[i]);
  }
  int chosen = data[0] % 6;
  for (int i = 0; i < 6; ++i) {
    const std::string& name = names[i / 2][i % 2];
    bool ok = i == chosen ? fuzz::WriteFile(name, data + 1, size - 1)
                          : fuzz::CopyFile(sample + name.substr(dir.size()), name);
    if (!ok) fuzz::Fail("cannot write the databases");
  }
  fuzz::TailParameters params(data + 1, size - 1);
  std::string text = params.Name();

  POD pods[3];
  for (int i = 0; i < 3; ++i) {
    OpenClassificationDatabase(pods[i], names[i][0], names[i][1], kDatabases[i]);
  }
  CountingBuilder builder;
  WalkClassification(pods[0], pods[1], pods[2], builder);
  CountingSink sink;
  SearchCodes(pods[2], text, sink);
  SearchCodes(pods[2], "", sink);
  return 0;
}
