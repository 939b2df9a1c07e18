// Fuzzes the reading of the alphabetical index and the order of the hits a
// search through it gives. The first byte chooses whether the encoding is
// named or recognised; the rest is the index file. An index the reader
// accepts must keep the reader's promises (kinds, codes and texts as the
// header says); then the words of its first entry are searched in every
// entry, and the hits ranked: each code once, in order.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "core/hitcloseness.h"
#include "core/rankedhits.h"
#include "core/wordmatcher.h"
#include "fuzz/fuzz_support.h"
#include "tools/alphabeticalindex.h"
#include "tools/classificationparser.h"

namespace {

// Entries searched and ranked at the most: enough for every path.
const size_t kMaxSearchedEntries = 2000;

void CheckEntry(const IndexEntry& entry, int previous_line) {
  if (entry.kind < 0 || entry.kind > 6) fuzz::Fail("an entry of an unknown kind");
  if (entry.line <= previous_line) fuzz::Fail("entries out of line order");
  if (entry.text.empty() || entry.text.find('\0') != std::string::npos) {
    fuzz::Fail("an entry's text is empty or holds a NUL byte");
  }
  for (const IndexCode& code : entry.codes) {
    if (code.code.empty() || code.code.size() > kMaxCodeLength ||
        code.code.find('\0') != std::string::npos) {
      fuzz::Fail("an entry's code is empty, too long or holds a NUL byte");
    }
    if (code.role < kPrimaryCode || code.role > kSecondPrimaryCode) fuzz::Fail("an unknown role");
  }
}

void SearchAndRank(const AlphabeticalIndex& index) {
  const std::string text = std::string(WithoutCrossReference(index.entries[0].text));
  WordMatcher matcher(text);
  const HitCloseness closeness(text);
  RankedHits hits;
  size_t offers = 0;
  for (size_t i = 0; i < index.entries.size() && i < kMaxSearchedEntries; ++i) {
    const IndexEntry& entry = index.entries[i];
    for (const IndexCode& code : entry.codes) {
      if (!matcher.Matches(code.code, entry.text)) continue;
      hits.Offer(code.code, closeness.Of(code.code, entry.text, kIndexTextHit), kIndexTextHit,
                 entry.text);
      ++offers;
    }
  }
  const std::vector<const RankedHit*> ordered = hits.InOrder();
  if (ordered.size() != hits.size() || ordered.size() > offers) fuzz::Fail("hits lost or made up");
  for (size_t i = 1; i < ordered.size(); ++i) {
    const RankedHit& a = *ordered[i - 1];
    const RankedHit& b = *ordered[i];
    if (a.code == b.code) fuzz::Fail("a code ranked twice");
    if (a.closeness > b.closeness || (a.closeness == b.closeness && a.code > b.code)) {
      fuzz::Fail("hits out of order");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* encodings[] = {"", "", "CP850", "WINDOWS-1252"};
  const std::string encoding = encodings[data[0] & 3];
  const SourceFile file = {"index.txt", std::string(reinterpret_cast<const char*>(data + 1), size - 1)};
  AlphabeticalIndex index;
  std::vector<std::string> warnings;
  std::string error;
  if (!ReadAlphabeticalIndex(file, encoding, &index, &warnings, &error)) {
    if (error.empty()) fuzz::Fail("the reader refused without saying why");
    return 0;
  }
  if (index.layout == nullptr || index.entries.empty()) fuzz::Fail("an index without entries");
  int line = 0;
  for (const IndexEntry& entry : index.entries) {
    CheckEntry(entry, line);
    line = entry.line;
  }
  SearchAndRank(index);
  return 0;
}
