// The one converter between UTF-8 and the system's strings, which are
// ISO-8859-1 bytes: for the window (every text handed to the toolkit, and
// the search text taken from it), the command-line tools' output and the
// importer's decoding of UTF-8 files.
//
// No function reads past the given length; zero bytes within it are text.
#ifndef ORDOVIS_CORE_UTF8_H_
#define ORDOVIS_CORE_UTF8_H_

#include <cstddef>
#include <string>

// ---- ISO-8859-1 to UTF-8

// Writes latin1[0, length) in UTF-8 to out, which has room for 2 * length
// bytes; returns the end of what it wrote.
char* WriteUtf8FromLatin1(const char* latin1, std::size_t length, char* out);
// The number of bytes latin1[0, length) takes in UTF-8.
std::size_t Utf8LengthOfLatin1(const char* latin1, std::size_t length);
// Appends latin1[0, length) to *utf8 in UTF-8.
void AppendUtf8FromLatin1(const char* latin1, std::size_t length, std::string* utf8);
std::string Utf8FromLatin1(const char* latin1, std::size_t length);
std::string Utf8FromLatin1(const std::string& latin1);

// ---- UTF-8 to ISO-8859-1

// Decodes the UTF-8 sequence that starts utf8[0, length) (length > 0):
// returns its length and sets *cp, or returns 0 when it is malformed (a
// stray or missing continuation byte, a sequence cut off by the end, an
// overlong form, a surrogate, a value above U+10FFFF).
std::size_t DecodeUtf8Char(const char* utf8, std::size_t length, unsigned* cp);

// Appends the character cp in UTF-8.
void AppendUtf8Char(unsigned cp, std::string* utf8);

// Appends the ISO-8859-1 form of the character cp: the byte itself up to
// U+00FF; for typographic punctuation that ISO-8859-1 lacks its plain form
// (quotes " and ', dashes -, the ellipsis "...", the dagger +), as the
// classification's titles are stored. False, appending nothing, for any
// other character.
bool AppendLatin1Char(unsigned cp, std::string* latin1);

// The end of the run of ASCII bytes (below 0x80) in text[from, length):
// the first other byte's index, or length. Eight bytes at a time: nearly
// all of a classification file is ASCII.
std::size_t AsciiRunEnd(const char* text, std::size_t from, std::size_t length);

// Converts utf8[0, length) character by character with AppendLatin1Char.
// True with *latin1 the whole text; false with *stop at the first byte of
// the first sequence that is malformed or has no ISO-8859-1 form (*latin1
// then holds what came before it).
bool Latin1FromUtf8(const char* utf8, std::size_t length, std::string* latin1,
                    std::size_t* stop);

#endif  // ORDOVIS_CORE_UTF8_H_
