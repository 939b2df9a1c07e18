#include "tools/sourcedecoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

#include "core/utf8.h"

namespace {

// Windows-1252's characters at 0x80..0x9F; 0 where the code page has none.
const unsigned kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0};

// Code page 850's characters at 0x80..0xFF.
const unsigned kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// Code page 437's characters at 0x80..0xFF: the same German letters as
// code page 850, Greek letters and mathematical signs at 0xE0..0xFF.
const unsigned kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// ISO-8859-1 has no Greek letters: those of code page 437 are stored by
// name, as the publisher spells them from 2005 on ("Alpha-Rezeptoren" for
// the 2004 edition's "α-Rezeptoren"). 0xE1 is the German sharp s in both
// code pages (and beta in 437): the German letter wins; 0xE6, micro, is
// ISO-8859-1's own.
const char* Cp437GreekName(unsigned c) {
  switch (c) {
    case 0xE0: return "Alpha";
    case 0xE2: return "Gamma";
    case 0xE3: return "Pi";
    case 0xE4:
    case 0xE5: return "Sigma";
    case 0xE7: return "Tau";
    case 0xE8:
    case 0xED: return "Phi";
    case 0xE9: return "Theta";
    case 0xEA: return "Omega";
    case 0xEB: return "Delta";
    case 0xEE: return "Epsilon";
    default: return nullptr;
  }
}

// German letters where code page 850 puts them (u, a, o umlauts, their
// capitals, sharp s) and where ISO-8859-1 and Windows-1252 do.
bool IsCp850GermanLetter(unsigned c) {
  return c == 0x81 || c == 0x84 || c == 0x94 || c == 0x8E || c == 0x99 ||
         c == 0x9A || c == 0xE1;
}
bool IsLatin1GermanLetter(unsigned c) {
  return c == 0xE4 || c == 0xF6 || c == 0xFC || c == 0xC4 || c == 0xD6 ||
         c == 0xDC || c == 0xDF;
}

bool IsAsciiLetter(unsigned c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// A letter in either reading of the byte.
bool IsLetter(unsigned c) {
  return IsAsciiLetter(c) || IsCp850GermanLetter(c) ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// Whether the byte at i, a German letter in code page 850, stands where a
// letter belongs. Windows-1252 has quotes at two of these bytes (0x84, 0x94)
// and other signs at three (0x8E, 0x99, 0x9A); a quote opens or closes a
// word, never sits inside one, and none of the signs begins a word.
bool StandsForAGermanLetter(const unsigned char* s, size_t n, size_t i) {
  unsigned c = s[i];
  if (c == 0x81) return true;  // no character at all in Windows-1252
  bool before = i > 0 && IsLetter(s[i - 1]);
  bool after = i + 1 < n && IsLetter(s[i + 1]);
  if (before && after) return true;
  bool capital = c == 0x8E || c == 0x99 || c == 0x9A;
  return capital && i + 1 < n && s[i + 1] >= 'a' && s[i + 1] <= 'z';
}

// German text in code page 850 read as Windows-1252 shows control
// characters, quotes and signs where umlauts belong; read as code page 850,
// text in ISO-8859-1 would show box-drawing and mathematical signs. Counts
// the evidence for each.
bool LooksLikeCp850(const std::string& bytes) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  size_t cp850 = 0, latin1 = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned c = s[i];
    if (c < 0x80) continue;
    if (IsLatin1GermanLetter(c)) {
      ++latin1;
    } else if (IsCp850GermanLetter(c) && StandsForAGermanLetter(s, n, i)) {
      ++cp850;
    }
  }
  return cp850 > latin1;
}

// Code pages 850 and 437 agree on the German letters and differ at 0xE0:
// "Ó" in 850, which stands in a word, and "α" in 437, which the 2004
// edition writes before a hyphen or a digit ("α-Rezeptoren"). A DOS file
// whose 0xE0 bytes more often stand before something other than a letter
// is code page 437.
bool LooksLikeCp437(const std::string& bytes) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t alpha = 0, capital_o = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (s[i] != 0xE0) continue;
    if (i + 1 < bytes.size() && IsLetter(s[i + 1])) {
      ++capital_o;
    } else {
      ++alpha;
    }
  }
  return alpha > capital_o;
}

bool HasUtf8Bom(const std::string& bytes) {
  return bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

int LineAt(const std::string& bytes, size_t offset) {
  int line = 1;
  for (size_t i = 0; i < offset && i < bytes.size(); ++i) {
    if (bytes[i] == '\n') ++line;
  }
  return line;
}

std::string Where(const std::string& file_name, int line) {
  return file_name + ":" + std::to_string(line) + ": ";
}

std::string CodePointText(unsigned cp) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "U+%04X", cp);
  return buf;
}

// Whether the bytes are UTF-8 with at most a few bytes that are not: more
// characters of several bytes than bytes outside any. Text in the one-byte
// encodings has next to no valid sequences of several bytes (a capital
// letter followed by a sign), so one stray byte in a UTF-8 file does not
// turn the whole file into ISO-8859-1; decoding then stops at that byte.
bool IsMostlyUtf8(const std::string& bytes) {
  unsigned cp;
  size_t several = 0, invalid = 0;
  for (size_t pos = 0, n; pos < bytes.size(); pos += n) {
    // ASCII, nearly all of a file, is one byte a character in any case.
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      n = AsciiRunEnd(bytes.data(), pos, bytes.size()) - pos;
      continue;
    }
    n = DecodeUtf8Char(bytes.data() + pos, bytes.size() - pos, &cp);
    if (n == 0) {
      ++invalid;
      n = 1;
    } else if (n > 1) {
      ++several;
    }
  }
  return invalid == 0 || several > invalid;
}

std::string CannotBeStored(unsigned cp, const std::string& file_name, int line) {
  std::string shown;
  AppendUtf8Char(cp, &shown);
  return Where(file_name, line) + "character " + CodePointText(cp) + " '" + shown +
         "' cannot be stored in ISO-8859-1";
}

bool PutLatin1(unsigned cp, const std::string& file_name, int line,
               std::string* latin1, std::string* error) {
  if (AppendLatin1Char(cp, latin1)) return true;
  *error = CannotBeStored(cp, file_name, line);
  return false;
}

bool DecodeUtf8(const std::string& bytes, const std::string& file_name,
                std::string* latin1, std::string* error) {
  // Byte-order marks at the start, as many as there are.
  size_t begin = 0;
  while (bytes.compare(begin, 3, "\xEF\xBB\xBF") == 0) begin += 3;
  size_t stop;
  if (Latin1FromUtf8(bytes.data() + begin, bytes.size() - begin, latin1, &stop)) return true;
  stop += begin;
  int line = LineAt(bytes, stop);
  unsigned cp;
  if (DecodeUtf8Char(bytes.data() + stop, bytes.size() - stop, &cp) != 0) {
    *error = CannotBeStored(cp, file_name, line);
  } else {
    char buf[8];
    std::snprintf(buf, sizeof(buf), "0x%02X", static_cast<unsigned char>(bytes[stop]));
    *error = Where(file_name, line) + "invalid UTF-8 byte " + buf;
  }
  return false;
}

bool DecodeWindows1252(const std::string& bytes, const std::string& file_name,
                       std::string* latin1, std::string* error) {
  int line = 1;
  latin1->clear();
  latin1->reserve(bytes.size());
  for (char ch : bytes) {
    unsigned c = static_cast<unsigned char>(ch);
    if (c == '\n') ++line;
    if (c >= 0x80 && c < 0xA0) {
      unsigned cp = kWindows1252High[c - 0x80];
      if (cp == 0) {
        char buf[8];
        std::snprintf(buf, sizeof(buf), "0x%02X", c);
        *error = Where(file_name, line) + "byte " + buf +
                 " is not a Windows-1252 character";
        return false;
      }
      if (!PutLatin1(cp, file_name, line, latin1, error)) return false;
    } else {
      latin1->push_back(ch);
    }
  }
  return true;
}

// A DOS code page whose characters at 0x80..0xFF are `high`; with
// `greek_by_name`, code page 437's Greek letters by name.
bool DecodeDosCodePage(const std::string& bytes, const unsigned* high, bool greek_by_name,
                       const std::string& file_name, std::string* latin1, std::string* error) {
  int line = 1;
  latin1->clear();
  latin1->reserve(bytes.size());
  for (char ch : bytes) {
    unsigned c = static_cast<unsigned char>(ch);
    if (c == '\n') ++line;
    const char* name = greek_by_name ? Cp437GreekName(c) : nullptr;
    if (c < 0x80) {
      latin1->push_back(ch);
    } else if (name != nullptr) {
      latin1->append(name);
    } else if (!PutLatin1(high[c - 0x80], file_name, line, latin1, error)) {
      return false;
    }
  }
  return true;
}

// Any other encoding: iconv to UTF-8 first, then the UTF-8 path.
bool DecodeWithIconv(const std::string& bytes, const std::string& encoding,
                     const std::string& file_name, std::string* latin1,
                     std::string* error) {
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *error = "unknown encoding \"" + encoding + "\"";
    return false;
  }
  std::string utf8(bytes.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t in_left = bytes.size();
  size_t used = 0;
  int saved = 0;
  size_t rc = 0;
  for (bool done = false; !done;) {
    char* out = &utf8[used];
    size_t out_left = utf8.size() - used;
    // With all input taken, one last call writes a final shift state.
    bool finishing = in_left == 0;
    rc = finishing ? iconv(cd, nullptr, nullptr, &out, &out_left)
                   : iconv(cd, &in, &in_left, &out, &out_left);
    saved = errno;
    used = utf8.size() - out_left;
    if (rc == static_cast<size_t>(-1) && saved == E2BIG) {
      utf8.resize(utf8.size() * 2);
      continue;
    }
    done = rc == static_cast<size_t>(-1) || finishing;
  }
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) {
    size_t offset = bytes.size() - in_left;
    *error = Where(file_name, LineAt(bytes, offset)) + "bytes that are not " +
             encoding + (saved == EINVAL ? " (file ends in a character)" : "");
    return false;
  }
  utf8.resize(used);
  return DecodeUtf8(utf8, file_name, latin1, error);
}

std::string Upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}

// The encodings decoded here, a byte or a UTF-8 sequence at a time; any
// other goes through iconv.
enum OwnEncoding { kUtf8, kLatin1, kWindows1252, kCp850, kCp437, kNotOwn };

// The encoding a name (in any case) stands for, by each of its spellings.
OwnEncoding OwnEncodingNamed(const std::string& encoding) {
  const std::string name = Upper(encoding);
  if (name == "UTF-8" || name == "UTF8") return kUtf8;
  if (name == "ISO-8859-1" || name == "ISO8859-1" || name == "LATIN1") return kLatin1;
  if (name == "WINDOWS-1252" || name == "CP1252") return kWindows1252;
  if (name == "CP850" || name == "IBM850" || name == "850") return kCp850;
  if (name == "CP437" || name == "IBM437" || name == "437") return kCp437;
  return kNotOwn;
}

}  // namespace

const char* DetectEncoding(const std::string& bytes) {
  if (HasUtf8Bom(bytes) || IsMostlyUtf8(bytes)) return "UTF-8";
  if (LooksLikeCp850(bytes)) return LooksLikeCp437(bytes) ? "CP437" : "CP850";
  for (char ch : bytes) {
    unsigned c = static_cast<unsigned char>(ch);
    if (c >= 0x80 && c < 0xA0) return "WINDOWS-1252";
  }
  return "ISO-8859-1";
}

bool DecodeToLatin1(const std::string& bytes, const std::string& encoding,
                    const std::string& file_name, std::string* latin1,
                    std::string* error) {
  switch (OwnEncodingNamed(encoding.empty() ? DetectEncoding(bytes) : encoding)) {
    case kUtf8: return DecodeUtf8(bytes, file_name, latin1, error);
    case kLatin1:
      *latin1 = bytes;
      return true;
    case kWindows1252: return DecodeWindows1252(bytes, file_name, latin1, error);
    case kCp850: return DecodeDosCodePage(bytes, kCp850High, false, file_name, latin1, error);
    case kCp437: return DecodeDosCodePage(bytes, kCp437High, true, file_name, latin1, error);
    case kNotOwn: break;
  }
  return DecodeWithIconv(bytes, encoding, file_name, latin1, error);
}

bool DecodesByLines(const std::string& encoding) { return OwnEncodingNamed(encoding) != kNotOwn; }

bool DecodePieceToLatin1(std::string_view bytes, const std::string& encoding, bool file_start,
                         std::string* latin1) {
  const OwnEncoding own = OwnEncodingNamed(encoding);
  if (own == kUtf8) {
    size_t begin = 0;
    while (file_start && bytes.compare(begin, 3, "\xEF\xBB\xBF") == 0) begin += 3;
    size_t stop;
    return Latin1FromUtf8(bytes.data() + begin, bytes.size() - begin, latin1, &stop);
  }
  if (own == kLatin1) {
    latin1->assign(bytes);
    return true;
  }
  std::string ignored;
  return own != kNotOwn &&
         DecodeToLatin1(std::string(bytes), encoding, std::string(), latin1, &ignored);
}

bool ForEachLine(std::string_view text, int first_line,
                 const std::function<bool(int number, std::string_view line)>& read) {
  int number = first_line - 1;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (!read(number, line)) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  // Nearly every field has no blank at either end.
  if (s.empty() || (s.front() != ' ' && s.front() != '\t' && s.back() != ' ' && s.back() != '\t')) {
    return s;
  }
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}
