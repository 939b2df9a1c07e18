#include "core/substringfinder.h"

#include <stdint.h>
#include <string.h>

#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const uint64_t kOnes = 0x0101010101010101ull;
const uint64_t kHighs = 0x8080808080808080ull;

// The high bit of every zero byte of x is set in the result, and maybe of
// some bytes above the lowest zero byte; no zero byte is missed.
uint64_t ZeroBytes(uint64_t x) { return (x - kOnes) & ~x & kHighs; }

// Eight bytes with the one at p lowest, whatever the machine's order.
uint64_t Load(const unsigned char* p) {
  uint64_t word;
  memcpy(&word, p, sizeof(word));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

int LowestByte(uint64_t bits) { return __builtin_ctzll(bits) / 8; }

// How a folded pattern byte is found without the table: case pairs differ
// in bit 0x20 only, so a byte with a capital that folds to it is found as
// (c | 0x20) == small, any other one as itself.
unsigned char CaseBit(unsigned char small, const char* fold) {
  unsigned char capital = static_cast<unsigned char>(small & ~0x20);
  return capital != small && static_cast<unsigned char>(fold[capital]) == small ? 0x20 : 0;
}

struct IdentityBytes {
  IdentityBytes() {
    for (int c = 0; c < 256; ++c) bytes[c] = static_cast<char>(c);
  }
  char bytes[256];
};

}  // namespace

SubstringFinder::SubstringFinder(std::string folded_pattern, const char* fold)
    : text_(std::move(folded_pattern)), fold_(fold) {
  if (text_.empty()) return;
  first_ = static_cast<unsigned char>(text_[0]);
  first_case_ = CaseBit(first_, fold_);
  if (text_.size() > 1) {
    second_ = static_cast<unsigned char>(text_[1]);
    second_case_ = CaseBit(second_, fold_);
  }
}

const char* SubstringFinder::IdentityTable() {
  static const IdentityBytes identity;
  return identity.bytes;
}

// Many starts are tested at once for their first two bytes (the second
// byte's word is loaded one byte further on); only the starts that pass
// are compared further.
bool SubstringFinder::FoundIn(std::string_view text) const {
  size_t m = text_.size();
  if (m == 0) return true;
  if (text.size() < m) return false;
  const unsigned char* begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* p = begin;
  const unsigned char* last = p + (text.size() - m);  // the last start
#ifdef __SSE2__
  if (m >= 2 && last - begin >= 15) {
    // Sixteen starts at once; with m >= 2 the bytes p .. p + 16 lie inside
    // the text while last - p >= 15.
    for (; last - p >= 15; p += 16) {
      if (MatchesAmong(p, Starts16(p))) return true;
    }
    // The last starts in one more block that ends at the last start; the
    // ones before p in it were tested already.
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

#ifdef __SSE2__
unsigned SubstringFinder::Starts16(const unsigned char* p) const {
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
#endif

bool SubstringFinder::MatchesAmong(const unsigned char* p, unsigned starts) const {
  for (; starts != 0; starts &= starts - 1) {
    if (MatchesAt(p + __builtin_ctz(starts))) return true;
  }
  return false;
}

bool SubstringFinder::MatchesAt(const unsigned char* p) const {
  if ((*p | first_case_) != first_) return false;
  size_t i = 1;
  while (i < text_.size() && fold_[p[i]] == text_[i]) ++i;
  return i == text_.size();
}
