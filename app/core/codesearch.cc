#include "app/core/codesearch.h"

#include "records/icd10code.h"

namespace {

struct FoldTable {
  FoldTable() {
    for (int c = 0; c < 256; ++c) small[c] = static_cast<char>(c);
    for (int c = 'A'; c <= 'Z'; ++c) small[c] = static_cast<char>(c + 32);
    // Latin-1 capitals 0xC0..0xDE, but 0xD7 is the multiplication sign.
    for (int c = 0xC0; c <= 0xDE; ++c) {
      if (c != 0xD7) small[c] = static_cast<char>(c + 32);
    }
  }
  char small[256];
};

const FoldTable& Table() {
  static const FoldTable table;
  return table;
}

// True when the folded text contains the folded pattern; compares byte by
// byte through the table instead of folding a copy of every title.
bool ContainsFolded(const char* text, const std::string& pattern) {
  if (pattern.empty()) return true;
  if (text == nullptr) return false;
  const char* small = Table().small;
  const char* pat = pattern.data();
  size_t n = pattern.size();
  for (const char* p = text; *p != '\0'; ++p) {
    if (small[static_cast<unsigned char>(*p)] != pat[0]) continue;
    size_t i = 1;
    while (i < n && p[i] != '\0' &&
           small[static_cast<unsigned char>(p[i])] == pat[i]) {
      ++i;
    }
    if (i == n) return true;
  }
  return false;
}

}  // namespace

std::string FoldCase(const std::string& latin1) {
  const FoldTable& t = Table();
  std::string folded = latin1;
  for (char& c : folded) c = t.small[static_cast<unsigned char>(c)];
  return folded;
}

int SearchCodes(POD& codedb, const std::string& text_latin1,
                SearchHitSink& sink) {
  gxBtree* index = codedb.Index(0);
  if (index == nullptr) return 0;
  std::string pattern = FoldCase(text_latin1);
  ICD10Code code(&codedb);
  ICD10CodeKey key, compare;
  // The node forms step on within the node read last instead of descending
  // from the root for every key.
  BtreeNode node(index->KeySize(), index->NodeOrder());
  int hits = 0;
  for (int found = index->FindFirst(key, node, 0); found;
       found = index->FindNext(key, compare, node, 0)) {
    if (!code.ReadObject(key.object_address)) {
      code.clear();
      continue;
    }
    if (ContainsFolded(code.title, pattern) || ContainsFolded(code.code, pattern)) {
      sink.AddHit(code.code, code.title);
      ++hits;
    }
    code.clear();
  }
  return hits > 0 ? 1 : 0;
}
