/*
 * Converts between ISO-8859-1 and UTF-8 in single passes over a given length. Towards UTF-8, the
 * string forms end in WriteUtf8FromLatin1, which copies ASCII in blocks and widens the other bytes
 * to two. The way back checks each sequence before decoding it.
 */
#include "core/latin1text.h"

#include <cstdint>
#include <cstring>

char* WriteUtf8FromLatin1(const char* latin1, std::size_t length, char* out) {
  std::size_t i = 0;
  while (i < length) {
    // Eight, or four, ASCII bytes at once: they stay as they are.
    std::uint64_t word;
    if (length - i >= sizeof(word)) {
      std::memcpy(&word, latin1 + i, sizeof(word));
      // ASCII bytes have a clear top bit, so one mask tests all eight, in either byte order.
      // memcpy allows any alignment.
      if ((word & 0x8080808080808080ull) == 0) {
        std::memcpy(out, &word, sizeof(word));
        out += sizeof(word);
        i += sizeof(word);
        continue;
      }
    }
    // Reached when the eight bytes hold a non-ASCII one or fewer than eight are left; four may
    // still go together.
    std::uint32_t half;
    if (length - i >= sizeof(half)) {
      std::memcpy(&half, latin1 + i, sizeof(half));
      if ((half & 0x80808080u) == 0) {
        std::memcpy(out, &half, sizeof(half));
        out += sizeof(half);
        i += sizeof(half);
        continue;
      }
    }
    // One byte is converted, then the blocks are tried again. 0xE4 becomes 0xC3 0xA4.
    const unsigned char c = static_cast<unsigned char>(latin1[i++]);
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void AppendUtf8FromLatin1(const char* latin1, std::size_t length, std::string* utf8) {
  // Room for the longest outcome first, so that the bytes go through a plain
  // pointer: the window converts every title it shows.
  const std::size_t old_size = utf8->size();
  // Each byte gives at most two, so the writer cannot run past the end; the resize after it cuts
  // off the unused room.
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

namespace {

// Length of the UTF-8 sequence that starts with lead, 0 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 would pass U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::string Latin1FromUtf8(const char* utf8, std::size_t length) {
  std::string latin1;
  latin1.reserve(length);
  std::size_t i = 0;
  while (i < length) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    std::size_t n = SequenceLength(lead);
    // The length is compared before the following bytes are read, so a sequence cut off at the end
    // is not read past.
    bool whole = n != 0 && n <= length - i;
    for (std::size_t k = 1; whole && k < n; ++k) {
      whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    }
    if (!whole) {
      latin1 += '?';
      // Only the lead is skipped, so the next byte gets its own chance: 0xC3 0x41 gives "?A".
      ++i;
      continue;
    }
    if (n == 1) {
      latin1 += static_cast<char>(lead);
    } else if (n == 2 && lead <= 0xC3) {
      // Leads 0xC2 and 0xC3 cover U+0080 to U+00FF: 0xC3 0xA4 gives 3 << 6 | 0x24 = 0xE4.
      latin1 += static_cast<char>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
    } else {
      latin1 += '?';
    }
    i += n;
  }
  return latin1;
}

std::string Latin1FromUtf8(const std::string& utf8) { return Latin1FromUtf8(utf8.data(), utf8.size()); }
