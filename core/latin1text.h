// Conversion between the system's ISO-8859-1 strings and UTF-8: the one
// converter of the window (every text handed to the toolkit, and the search
// field's text taken from it) and of the command-line tools' output.
//
// Latin1FromUtf8 turns a character that ISO-8859-1 cannot hold, and a byte
// that is not part of well-formed UTF-8, into '?'. (The importer's strict
// decoding of whole files, which reports such input as an error, is its
// own.) No function reads past the given length.
#ifndef ORDOVIS_CORE_LATIN1TEXT_H_
#define ORDOVIS_CORE_LATIN1TEXT_H_

#include <cstddef>
#include <string>

// Writes latin1[0, length) in UTF-8 to out, which has room for 2 * length
// bytes; returns the end of what it wrote.
char* WriteUtf8FromLatin1(const char* latin1, std::size_t length, char* out);
// Appends latin1[0, length) to *utf8 in UTF-8.
void AppendUtf8FromLatin1(const char* latin1, std::size_t length, std::string* utf8);
std::string Utf8FromLatin1(const char* latin1, std::size_t length);
std::string Utf8FromLatin1(const std::string& latin1);
std::string Latin1FromUtf8(const char* utf8, std::size_t length);
std::string Latin1FromUtf8(const std::string& utf8);

#endif  // ORDOVIS_CORE_LATIN1TEXT_H_
