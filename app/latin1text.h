// Conversion between the system's ISO-8859-1 strings and the UTF-8 strings of the toolkit.
//
// Every text handed to FOX goes through Utf8FromLatin1; every text taken from FOX (the search field)
// goes through Latin1FromUtf8. A character that ISO-8859-1 cannot hold, and a byte that is not part
// of well-formed UTF-8, becomes '?'. Neither function reads past the given length.
#ifndef ORDOVIS_APP_LATIN1TEXT_H_
#define ORDOVIS_APP_LATIN1TEXT_H_

#include <cstddef>
#include <string>

std::string Utf8FromLatin1(const char* latin1, std::size_t length);
std::string Utf8FromLatin1(const std::string& latin1);
std::string Latin1FromUtf8(const char* utf8, std::size_t length);
std::string Latin1FromUtf8(const std::string& utf8);

#endif  // ORDOVIS_APP_LATIN1TEXT_H_
