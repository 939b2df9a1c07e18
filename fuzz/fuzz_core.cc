// Fuzzes the browser's display-free walk and search over arbitrary
// database files. The first byte chooses which of the six files (data and
// index file of the chapters, groups and codes) the rest of the input is;
// the other five come from a sound sample. The three databases are opened
// as the browser opens them, walked into a tree, searched for a text taken
// from the input and for the empty text (every code), and the text is
// looked up as a code. A seventh choice makes the input the import's
// manifest beside the sound six files, opened read-only as ordovis-query
// opens them, checked against it (a piece at a time as they are read).
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "core/classificationdatabases.h"
#include "core/classificationmanifest.h"
#include "core/utf8.h"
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
  const std::string& sample = fuzz::SampleDatabasesFolder();
  if (size == 0) return 0;
  std::string dir = fuzz::EmptyScratchFolder("work");
  std::string names[3][2];
  for (int i = 0; i < 3; ++i) {
    names[i][0] = dir + DataFileName(kDatabases[i]);
    names[i][1] = dir + IndexFileName(kDatabases[i]);
  }
  const int chosen = data[0] % 7;
  const bool manifest = chosen == 6;
  for (int i = 0; i < 6; ++i) {
    const std::string& name = names[i / 2][i % 2];
    bool ok = i == chosen ? fuzz::WriteFile(name, data + 1, size - 1)
                          : fuzz::CopyFile(sample + name.substr(dir.size()), name);
    if (!ok) fuzz::Fail("cannot write the databases");
  }
  if (manifest && !fuzz::WriteFile(dir + ClassificationManifest::kFileName, data + 1, size - 1)) {
    fuzz::Fail("cannot write the manifest");
  }
  fuzz::TailParameters params(data + 1, size - 1);
  std::string text = params.Name();

  ClassificationDatabases databases;
  databases.Open(dir, manifest ? OpeningPolicy::kQueryTree : OpeningPolicy::kSelfCheck);
  CountingBuilder builder;
  databases.Walk(builder);
  CountingSink sink;
  // The text's bytes as ISO-8859-1, so that every byte pattern reaches the
  // search itself.
  databases.Search(Utf8FromLatin1(text), sink);
  databases.SearchPhrase(Utf8FromLatin1(text), sink);
  databases.Search("", sink);
  std::string code, title;
  databases.LookUpCode(text, &code, &title);
  return 0;
}
