#include "app/core/codesearch.h"

#include <stdint.h>
#include <string.h>

#include <string_view>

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

// The folded pattern, and what the scan for its first byte needs.
class Pattern {
 public:
  Pattern(const std::string& folded, const char* small) : text_(folded), small_(small) {
    if (text_.empty()) return;
    first_ = static_cast<unsigned char>(text_[0]);
    // Case pairs differ in bit 0x20 only: a first byte with a capital that
    // folds to it is found as (c | 0x20) == first, any other one as itself.
    unsigned char capital = static_cast<unsigned char>(first_ & ~0x20);
    if (capital != first_ && static_cast<unsigned char>(small_[capital]) == first_) {
      mask_ = 0x20;
    }
  }

  // True when the folded text contains the pattern. Eight bytes are tested
  // at once for a byte that folds to the pattern's first byte; only such a
  // candidate is compared further.
  bool FoundIn(std::string_view text) const {
    size_t m = text_.size();
    if (m == 0) return true;
    if (text.size() < m) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* last = p + (text.size() - m);  // the last start
    const uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t kHighs = 0x8080808080808080ull;
    const uint64_t mask = kOnes * mask_, first = kOnes * first_;
    for (; last - p >= 7; p += 8) {
      uint64_t word;
      memcpy(&word, p, sizeof(word));
      uint64_t x = (word | mask) ^ first;  // a zero byte marks a candidate
      if (((x - kOnes) & ~x & kHighs) == 0) continue;
      for (int k = 0; k < 8; ++k) {
        if (MatchesAt(p + k)) return true;
      }
    }
    for (; p <= last; ++p) {
      if (MatchesAt(p)) return true;
    }
    return false;
  }

 private:
  // p has room for the whole pattern.
  bool MatchesAt(const unsigned char* p) const {
    if ((*p | mask_) != first_) return false;
    size_t i = 1;
    while (i < text_.size() && small_[p[i]] == text_[i]) ++i;
    return i == text_.size();
  }

  const std::string text_;
  const char* const small_;
  unsigned char first_ = 0;
  unsigned char mask_ = 0;
};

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
  const Pattern pattern(FoldCase(text_latin1), Table().small);
  ICD10Code code(&codedb);
  ICD10CodeKey key, compare;
  // Only code and title are taken, as views into one buffer that keeps its
  // room: no allocation per record.
  std::string object, hit_code, hit_title;
  std::string_view code_text, title;
  // The node forms step on within the node read last instead of descending
  // from the root for every key.
  BtreeNode node(index->KeySize(), index->NodeOrder());
  int hits = 0;
  for (int found = index->FindFirst(key, node, 0); found;
       found = index->FindNext(key, compare, node, 0)) {
    if (code.ReadCodeAndTitle(key.object_address, &object, &code_text, &title) != gxErrNone) {
      continue;
    }
    if (pattern.FoundIn(title) || pattern.FoundIn(code_text)) {
      // The sink wants zero-terminated strings.
      hit_code.assign(code_text);
      hit_title.assign(title);
      sink.AddHit(hit_code.c_str(), hit_title.c_str());
      ++hits;
    }
  }
  return hits > 0 ? 1 : 0;
}
