/*
 * Converts text between ISO-8859-1 and UTF-8, taking ASCII bytes several at a time where it can.
 * Towards UTF-8, AppendUtf8FromLatin1 sizes the string for the worst case, lets
 * WriteUtf8FromLatin1 fill it and cuts off the rest. Back again, Latin1FromUtf8 alternates between
 * copying a run measured by AsciiRunEnd and passing one sequence through DecodeUtf8Char and
 * AppendLatin1Char, so a failure is known to the byte. A constant table of punctuation is all that
 * is kept between calls.
 */
#include "core/utf8.h"

#include <cstdint>
#include <cstring>

char* WriteUtf8FromLatin1(const char* latin1, std::size_t length, char* out) {
  std::size_t i = 0;
  while (i < length) {
    // Eight, or four, ASCII bytes at once: they stay as they are.
    std::uint64_t word;
    // i < length here, so the subtraction cannot wrap. memcpy permits an unaligned address, and
    // the mask test gives the same answer in either byte order.
    if (length - i >= sizeof(word)) {
      std::memcpy(&word, latin1 + i, sizeof(word));
      if ((word & 0x8080808080808080ull) == 0) {
        std::memcpy(out, &word, sizeof(word));
        out += sizeof(word);
        i += sizeof(word);
        continue;
      }
    }
    std::uint32_t half;
    // A word with a high byte in it may still begin with four ASCII bytes.
    if (length - i >= sizeof(half)) {
      std::memcpy(&half, latin1 + i, sizeof(half));
      if ((half & 0x80808080u) == 0) {
        std::memcpy(out, &half, sizeof(half));
        out += sizeof(half);
        i += sizeof(half);
        continue;
      }
    }
    const unsigned char c = static_cast<unsigned char>(latin1[i++]);
    // 0xE4 becomes 0xC3 0xA4: its top two bits go into the lead byte, its low six into the
    // continuation byte.
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::size_t Utf8LengthOfLatin1(const char* latin1, std::size_t length) {
  // Each byte from 0x80 up takes two: their high bits counted eight at a time.
  std::size_t n = length, i = 0;
  // At most eight ones are summed, so no byte of the product carries into the next.
  for (; length - i >= sizeof(std::uint64_t); i += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, latin1 + i, sizeof(word));
    // One bit a byte, summed into the top byte by the multiplication.
    n += static_cast<std::size_t>((((word >> 7) & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56);
  }
  for (; i < length; ++i) n += static_cast<unsigned char>(latin1[i]) >> 7;
  return n;
}

void AppendUtf8FromLatin1(const char* latin1, std::size_t length, std::string* utf8) {
  // Room for the longest outcome first, so that the bytes go through a plain
  // pointer: the window converts every title it shows.
  const std::size_t old_size = utf8->size();
  // The resize may move the string's bytes, so latin1 must not point into *utf8.
  utf8->resize(old_size + 2 * length);
  char* end = WriteUtf8FromLatin1(latin1, length, &(*utf8)[old_size]);
  utf8->resize(static_cast<std::size_t>(end - utf8->data()));
}

std::string Utf8FromLatin1(const char* latin1, std::size_t length) {
  std::string utf8;
  utf8.reserve(length);
  AppendUtf8FromLatin1(latin1, length, &utf8);
  return utf8;
}

std::string Utf8FromLatin1(const std::string& latin1) { return Utf8FromLatin1(latin1.data(), latin1.size()); }

// The lead byte gives the number of continuation bytes and min, the smallest value that needs that
// many. E2 80 93 starts with c = 2, then 0x80, then 0x2013. *cp is set only on success.
std::size_t DecodeUtf8Char(const char* utf8, std::size_t length, unsigned* cp) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
  unsigned c = s[0];
  std::size_t extra;
  unsigned min;
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1, min = 0x80, c &= 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, min = 0x800, c &= 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, min = 0x10000, c &= 0x07;
  } else {
    return 0;
  }
  // Tested before the loop, which would otherwise read past length.
  if (length <= extra) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((s[k] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (s[k] & 0x3F);
  }
  // C0 80 decodes to 0, below its min of 0x80, and is refused as overlong.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *cp = c;
  return extra + 1;
}

void AppendUtf8Char(unsigned cp, std::string* utf8) {
  if (cp < 0x80) {
    utf8->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    utf8->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    // The lowest six bits go last: 0xE4 gives 0xC3, then 0xA4.
    utf8->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    utf8->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    utf8->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    utf8->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    utf8->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    utf8->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    utf8->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    utf8->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace {

// Typographic punctuation that ISO-8859-1 lacks, and what stands for it.
struct StandIn {
  unsigned cp;
  const char* latin1;
};
const StandIn kStandIns[] = {
    {0x2013, "-"},  {0x2014, "-"},  {0x2018, "'"}, {0x2019, "'"},
    {0x201A, "'"},  {0x201C, "\""}, {0x201D, "\""}, {0x201E, "\""},
    {0x2020, "+"},  {0x2026, "..."}};

}  // namespace

bool AppendLatin1Char(unsigned cp, std::string* latin1) {
  // ISO-8859-1 is the first 256 code points, so the value is the byte.
  if (cp <= 0xFF) {
    latin1->push_back(static_cast<char>(cp));
    return true;
  }
  for (const StandIn& stand_in : kStandIns) {
    if (stand_in.cp == cp) {
      latin1->append(stand_in.latin1);
      return true;
    }
  }
  return false;
}

std::size_t AsciiRunEnd(const char* text, std::size_t from, std::size_t length) {
  std::size_t i = from;
  for (std::uint64_t word; i + sizeof(word) <= length; i += sizeof(word)) {
    std::memcpy(&word, text + i, sizeof(word));
    // The high byte is somewhere in this word; the byte loop below finds it, or finishes a tail
    // shorter than a word.
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  while (i < length && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

bool Latin1FromUtf8(const char* utf8, std::size_t length, std::string* latin1,
                    std::size_t* stop) {
  latin1->clear();
  // Enough for the whole result: no sequence yields more bytes than it has, and even "..."
  // replaces three.
  latin1->reserve(length);
  std::size_t i = 0;
  while (i < length) {
    // A run of ASCII bytes stays as it is.
    const std::size_t ascii = AsciiRunEnd(utf8, i, length);
    latin1->append(utf8 + i, ascii - i);
    i = ascii;
    if (i == length) break;
    unsigned cp;
    const std::size_t n = DecodeUtf8Char(utf8 + i, length - i, &cp);
    // The order matters: cp is unset when n is 0.
    if (n == 0 || !AppendLatin1Char(cp, latin1)) {
      *stop = i;
      return false;
    }
    i += n;
  }
  return true;
}
