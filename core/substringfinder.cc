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
  last_ = static_cast<unsigned char>(text_.back());
  last_case_ = CaseBit(last_, fold_);
  memset(first16_, first_, sizeof(first16_));
  memset(first_case16_, first_case_, sizeof(first_case16_));
  memset(last16_, last_, sizeof(last16_));
  memset(last_case16_, last_case_, sizeof(last_case16_));
}

const char* SubstringFinder::IdentityTable() {
  static const IdentityBytes identity;
  return identity.bytes;
}

// Many starts are tested at once for the pattern's first and last bytes
// (the last bytes' block is loaded m - 1 bytes further on); only the
// starts that pass are compared further. Two bytes apart by the pattern's
// length let far fewer starts pass than two neighbours: "di" is common in
// German titles, a 'd' with an 's' seven bytes on is not.
size_t SubstringFinder::Find(std::string_view text) const {
  const size_t m = text_.size();
  if (m == 0) return 0;
  if (text.size() < m) return std::string_view::npos;
  const unsigned char* begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* p = begin;
  const unsigned char* last = p + (text.size() - m);  // the last start
  auto offset = [begin](const unsigned char* at) {
    return at != nullptr ? static_cast<size_t>(at - begin) : std::string_view::npos;
  };
#ifdef __SSE2__
  if (m >= 2 && last - begin >= 15) {
    // Sixteen starts at once; the bytes p .. p + m + 14 lie inside the text
    // while last - p >= 15.
    for (; last - p >= 15; p += 16) {
      if (const unsigned char* at = MatchAmong(p, Starts16(p))) return offset(at);
    }
    // The last starts in one more block that ends at the last start; the
    // ones before p in it were tested already.
    if (p > last) return std::string_view::npos;
    const unsigned char* q = last - 15;
    return offset(MatchAmong(q, Starts16(q) >> (p - q) << (p - q)));
  }
#endif
  // Eight starts at once; the bytes p .. p + m + 6 lie inside the text
  // while last - p >= 7. (A code is too short for it: its few starts are
  // tested one by one below, without these words made first.)
  if (m >= 2 && last - p >= 7) {
    const uint64_t first_case = kOnes * first_case_, first = kOnes * first_;
    const uint64_t last_case = kOnes * last_case_, last_byte = kOnes * last_;
    for (; last - p >= 7; p += 8) {
      uint64_t word = Load(p), tail = Load(p + m - 1);
      uint64_t starts = ZeroBytes(((word | first_case) ^ first) | ((tail | last_case) ^ last_byte));
      for (; starts != 0; starts &= starts - 1) {
        if (MatchesAt(p + LowestByte(starts))) return offset(p + LowestByte(starts));
      }
    }
  }
  for (; p <= last; ++p) {
    if (MatchesAt(p)) return offset(p);
  }
  return std::string_view::npos;
}

#ifdef __SSE2__
unsigned SubstringFinder::Starts16(const unsigned char* p) const {
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first16_));
  const __m128i first_case = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first_case16_));
  const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last16_));
  const __m128i last_case = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last_case16_));
  __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + text_.size() - 1));
  __m128i fit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(here, first_case), first),
                              _mm_cmpeq_epi8(_mm_or_si128(tail, last_case), last));
  return static_cast<unsigned>(_mm_movemask_epi8(fit));
}
#endif

const unsigned char* SubstringFinder::MatchAmong(const unsigned char* p, unsigned starts) const {
  for (; starts != 0; starts &= starts - 1) {
    if (MatchesAt(p + __builtin_ctz(starts))) return p + __builtin_ctz(starts);
  }
  return nullptr;
}

bool SubstringFinder::MatchesAt(const unsigned char* p) const {
  if ((*p | first_case_) != first_) return false;
  size_t i = 1;
  while (i < text_.size() && fold_[p[i]] == text_[i]) ++i;
  return i == text_.size();
}
