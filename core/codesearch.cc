#include "core/codesearch.h"

#include <stdint.h>
#include <string.h>

#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "records/icd10code.h"
#include "store/pod.h"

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

const uint64_t kOnes = 0x0101010101010101ull;
const uint64_t kHighs = 0x8080808080808080ull;

// The high bit of every zero byte of x is set in the result, and maybe of
// some bytes above the lowest zero byte; no zero byte is missed.
uint64_t ZeroBytes(uint64_t x) { return (x - kOnes) & ~x & kHighs; }

// How a folded pattern byte is found without the table: case pairs differ
// in bit 0x20 only, so a byte with a capital that folds to it is found as
// (c | 0x20) == small, any other one as itself.
unsigned char CaseBit(unsigned char small, const char* fold) {
  unsigned char capital = static_cast<unsigned char>(small & ~0x20);
  return capital != small && static_cast<unsigned char>(fold[capital]) == small ? 0x20 : 0;
}

// The folded pattern, and what the scan for its first two bytes needs.
class Pattern {
 public:
  Pattern(const std::string& folded, const char* small) : text_(folded), small_(small) {
    if (text_.empty()) return;
    first_ = static_cast<unsigned char>(text_[0]);
    first_case_ = CaseBit(first_, small_);
    if (text_.size() > 1) {
      second_ = static_cast<unsigned char>(text_[1]);
      second_case_ = CaseBit(second_, small_);
    }
  }

  // True when the folded text contains the pattern. Many starts are tested
  // at once for their first two bytes (the second byte's word is loaded one
  // byte further on); only the starts that pass are compared further.
  bool FoundIn(std::string_view text) const {
    size_t m = text_.size();
    if (m == 0) return true;
    if (text.size() < m) return false;
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* p = begin;
    const unsigned char* last = p + (text.size() - m);  // the last start
#ifdef __SSE2__
    if (m >= 2 && last - begin >= 15) {
      // Sixteen starts at once; with m >= 2 the bytes p .. p + 16 lie
      // inside the text while last - p >= 15.
      for (; last - p >= 15; p += 16) {
        if (MatchesAmong(p, Starts16(p))) return true;
      }
      // The last starts in one more block that ends at the last start;
      // the ones before p in it were tested already.
      if (p > last) return false;
      const unsigned char* q = last - 15;
      return MatchesAmong(q, Starts16(q) >> (p - q) << (p - q));
    }
#endif
    // Eight starts at once; the bytes p .. p + 8 lie inside the text while
    // last - p >= 7.
    const uint64_t first_case = kOnes * first_case_, first = kOnes * first_;
    const uint64_t second_case = kOnes * second_case_, second = kOnes * second_;
    for (; m >= 2 && last - p >= 7; p += 8) {
      uint64_t word = Load(p), next = Load(p + 1);
      uint64_t starts = ZeroBytes(((word | first_case) ^ first) | ((next | second_case) ^ second));
      for (; starts != 0; starts &= starts - 1) {
        if (MatchesAt(p + LowestByte(starts))) return true;
      }
    }
    for (; p <= last; ++p) {
      if (MatchesAt(p)) return true;
    }
    return false;
  }

 private:
  // Eight bytes with the one at p lowest, whatever the machine's order.
  static uint64_t Load(const unsigned char* p) {
    uint64_t word;
    memcpy(&word, p, sizeof(word));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
  }

  static int LowestByte(uint64_t bits) { return __builtin_ctzll(bits) / 8; }

#ifdef __SSE2__
  // A bit for each of the sixteen starts from p on whose first two bytes
  // fit the pattern's; p .. p + 16 must lie inside the text.
  unsigned Starts16(const unsigned char* p) const {
    const __m128i first = _mm_set1_epi8(static_cast<char>(first_));
    const __m128i first_case = _mm_set1_epi8(static_cast<char>(first_case_));
    const __m128i second = _mm_set1_epi8(static_cast<char>(second_));
    const __m128i second_case = _mm_set1_epi8(static_cast<char>(second_case_));
    __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    __m128i fit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(here, first_case), first),
                                _mm_cmpeq_epi8(_mm_or_si128(next, second_case), second));
    return static_cast<unsigned>(_mm_movemask_epi8(fit));
  }

  // Whether the pattern lies at one of the starts p + k for the bits k set.
  bool MatchesAmong(const unsigned char* p, unsigned starts) const {
    for (; starts != 0; starts &= starts - 1) {
      if (MatchesAt(p + __builtin_ctz(starts))) return true;
    }
    return false;
  }
#endif

  // p has room for the whole pattern.
  bool MatchesAt(const unsigned char* p) const {
    if ((*p | first_case_) != first_) return false;
    size_t i = 1;
    while (i < text_.size() && small_[p[i]] == text_[i]) ++i;
    return i == text_.size();
  }

  const std::string text_;
  const char* const small_;
  unsigned char first_ = 0, first_case_ = 0;
  unsigned char second_ = 0, second_case_ = 0;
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
  std::string object, hit;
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
      // The sink wants zero-terminated strings: both go into one buffer
      // that keeps its room.
      size_t need = code_text.size() + title.size() + 2;
      if (hit.size() < need) hit.resize(need);
      char* hit_code = &hit[0];
      char* hit_title = hit_code + code_text.size() + 1;
      memcpy(hit_code, code_text.data(), code_text.size());
      hit_code[code_text.size()] = 0;
      memcpy(hit_title, title.data(), title.size());
      hit_title[title.size()] = 0;
      sink.AddHit(hit_code, hit_title);
      ++hits;
    }
  }
  return hits > 0 ? 1 : 0;
}
