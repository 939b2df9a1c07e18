// Upper and lower case of ISO-8859-1 letters, whatever the locale: A-Z and
// the Latin-1 capitals 0xC0..0xDE (all but 0xD7, the multiplication sign)
// have their small letter 32 above them. Sharp s (0xDF) and y with
// diaeresis (0xFF) have no capital; every other byte is no letter of a pair.
#ifndef ORDOVIS_CORE_LATIN1CASE_H_
#define ORDOVIS_CORE_LATIN1CASE_H_

constexpr unsigned char SmallLatin1(unsigned char c) {
  const bool capital = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
  return capital ? static_cast<unsigned char>(c + 32) : c;
}

// SmallLatin1 as a table of 256 bytes, for SubstringFinder.
struct SmallLatin1Table {
  constexpr SmallLatin1Table() : bytes() {
    for (int c = 0; c < 256; ++c) {
      bytes[c] = static_cast<char>(SmallLatin1(static_cast<unsigned char>(c)));
    }
  }
  char bytes[256];
};

inline constexpr SmallLatin1Table kSmallLatin1;

#endif  // ORDOVIS_CORE_LATIN1CASE_H_
