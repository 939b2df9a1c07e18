#include "app/core/codesearch.h"

#include <cstring>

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

// Folds s into *out, reusing its storage: the search folds two strings of
// every code.
void FoldInto(const char* s, std::string* out) {
  size_t n = s == nullptr ? 0 : std::strlen(s);
  out->resize(n);
  const char* small = Table().small;
  char* d = &(*out)[0];
  for (size_t i = 0; i < n; ++i) d[i] = small[static_cast<unsigned char>(s[i])];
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
  std::string title_folded, code_folded;
  int hits = 0;
  for (int found = index->FindFirst(key, node, 0); found;
       found = index->FindNext(key, compare, node, 0)) {
    if (!code.ReadObject(key.object_address)) {
      code.clear();
      continue;
    }
    FoldInto(code.title, &title_folded);
    FoldInto(code.code, &code_folded);
    if (title_folded.find(pattern) != std::string::npos ||
        code_folded.find(pattern) != std::string::npos) {
      sink.AddHit(code.code, code.title);
      ++hits;
    }
    code.clear();
  }
  return hits > 0 ? 1 : 0;
}
