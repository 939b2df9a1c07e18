// Fuzzes the browser's display-free walk and search over arbitrary
// database files. The first byte chooses which of the files (data and
// index file of the chapters, groups and codes; 7 and 8: of the index
// database) the rest of the input is; the others come from a sound sample.
// The databases are opened as the browser opens them, walked into a tree,
// searched for a text taken from the input (through the index database,
// which holds every code's title) and for the empty text (every code), and
// the text is looked up as a code. Choice 6 makes the input the import's
// manifest beside the sound files, opened read-only as ordovis-query opens
// them, checked against it (a piece at a time as they are read).
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "core/classificationdatabases.h"
#include "core/classificationmanifest.h"
#include "core/utf8.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/sample_classification.h"

namespace {

// The files the first byte may choose the input to be: 0-5 and 7-8 these,
// in this order; 6 the manifest.
struct FileChoice {
  ClassificationDatabase which;
  bool data;  // the data file, else the index file
};
const FileChoice kFiles[] = {{kKapitelDatabase, true}, {kKapitelDatabase, false},
                             {kGroupDatabase, true},   {kGroupDatabase, false},
                             {kCodeDatabase, true},    {kCodeDatabase, false},
                             {kIndexDatabase, true},   {kIndexDatabase, false}};
const int kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);
const int kManifestChoice = 6;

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
  void AddIndexHit(const char* code, const char* title, const char* text,
                   const char* codes) override {
    length_ += EntryText(kLeafCodeEntry, code, title).size() + strlen(text) + strlen(codes);
  }

 private:
  size_t length_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& sample = fuzz::SampleDatabasesFolder();
  if (size == 0) return 0;
  std::string dir = fuzz::EmptyScratchFolder("work");
  const int chosen = data[0] % (kFileCount + 1);
  const bool manifest = chosen == kManifestChoice;
  const int chosen_file = manifest ? -1 : chosen < kManifestChoice ? chosen : chosen - 1;
  for (int i = 0; i < kFileCount; ++i) {
    const std::string name = kFiles[i].data ? DataFileName(kFiles[i].which)
                                            : IndexFileName(kFiles[i].which);
    bool ok = i == chosen_file ? fuzz::WriteFile(dir + name, data + 1, size - 1)
                               : fuzz::CopyFile(sample + name, dir + name);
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
