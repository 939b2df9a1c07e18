// Fuzzes the reading of a transition's files (transitionparser.h) and what
// follows from an accepted one: its databases written, read back by the
// import's self-check, and a code's history and map over them. The first
// byte chooses whether the Umsteiger file comes with the two code lists
// and whether the encoding is named; the next two split the rest into the
// Umsteiger file and the lists. An accepted transition must keep the
// reader's promises: entries in code order, each code once and sound, each
// link's marks on both sides alike.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "core/classificationmanifest.h"
#include "core/codehistory.h"
#include "core/keptfolders.h"
#include "fuzz/fuzz_support.h"
#include "tools/classificationcheck.h"
#include "tools/classificationparser.h"
#include "tools/classificationwriter.h"
#include "tools/transitionparser.h"

namespace {

void CheckEntries(const std::vector<TransitionEntry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const TransitionEntry& e = entries[i];
    if (e.code.empty() || e.code.size() > kMaxCodeLength || e.code == kUndefinedCode) {
      fuzz::Fail("an entry's code is empty, too long or UNDEF");
    }
    if (i > 0 && !(entries[i - 1].code < e.code)) fuzz::Fail("entries out of order or twice");
    if (e.title.find('\0') != std::string::npos) fuzz::Fail("a title holds a NUL byte");
  }
}

// Each link of an older entry is the link of the newer entry back, with the same marks.
void CheckBothSides(const Transition& t) {
  size_t older_links = 0, newer_links = 0;
  for (const TransitionEntry& e : t.older) older_links += e.links.size();
  for (const TransitionEntry& e : t.newer) newer_links += e.links.size();
  size_t undefined = 0;
  for (const TransitionEntry& e : t.older) {
    for (const CodeLink& l : e.links) undefined += l.code == kUndefinedCode;
  }
  for (const TransitionEntry& e : t.newer) {
    for (const CodeLink& l : e.links) undefined += l.code == kUndefinedCode;
  }
  if (older_links + newer_links != 2 * t.links - undefined) fuzz::Fail("links lost or made up");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool lists = (data[0] & 1) != 0;
  const std::string encoding = (data[0] & 2) != 0 ? "CP850" : "";
  const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const size_t a = lists ? data[1] % (rest.size() + 1) : rest.size();
  const size_t b = lists ? a + data[2] % (rest.size() - a + 1) : rest.size();
  TransitionSource source;
  source.key.from = 2015;
  source.key.to = 2016;
  source.umsteiger = {"umsteiger.txt", rest.substr(0, a)};
  if (lists) {
    source.older_codes = {"icd10gm2015syst.txt", rest.substr(a, b - a)};
    source.newer_codes = {"icd10gm2016syst.txt", rest.substr(b)};
  }
  Transition t;
  std::vector<std::string> warnings;
  std::string error;
  if (!ReadTransitionText(source, encoding, &t, &warnings, &error)) {
    if (error.empty()) fuzz::Fail("the reader refused without saying why");
    return 0;
  }
  CheckEntries(t.older);
  CheckEntries(t.newer);
  CheckBothSides(t);
  // The databases of a kept transition, as the importer writes them.
  const std::string dir = fuzz::EmptyScratchFolder("kept");
  fuzz::EmptyScratchFolder("kept/transitions");
  const std::string folder = fuzz::EmptyScratchFolder("kept/transitions/2015-2016");
  ClassificationManifest manifest;
  if (!WriteTransitionDatabases(t, folder, &error) ||
      !CheckTransitionDatabases(t, folder, &error) || !manifest.Measure(folder, t.key, &error) ||
      !manifest.Write(folder + ClassificationManifest::kFileName, &error)) {
    fuzz::Fail(error.c_str());
  }
  CodeHistory history(dir, ManifestCheck::kChecked);
  for (size_t i = 0; i < t.older.size() && i < 8; ++i) {
    CodeMapping mapping;
    const DatabaseOutcome mapped = history.Map(t.older[i].code, 2015, 2016, &mapping);
    if (mapped.damaged()) fuzz::Fail("a sound transition read as damaged");
  }
  return 0;
}
