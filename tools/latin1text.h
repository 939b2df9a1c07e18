// Conversion of the classification's text files to the system's strings
// (ISO-8859-1 bytes). Output goes back to UTF-8 through
// app/core/latin1text.h.
//
// The published files come as UTF-8 (with or without byte-order mark),
// ISO-8859-1 or Windows-1252; these are recognised from the bytes. Other
// encodings (the oldest editions use DOS code page 850) are named by the
// caller and converted with iconv. A character that ISO-8859-1 cannot hold
// is an error naming the file, the line and the character.
#ifndef ORDOVIS_TOOLS_LATIN1TEXT_H_
#define ORDOVIS_TOOLS_LATIN1TEXT_H_

#include <string>

// Converts the bytes of the file `file_name` to ISO-8859-1. `encoding` empty
// means: recognise it. Returns true and fills *latin1, or returns false and
// sets *error to a message that names the file and line.
bool DecodeToLatin1(const std::string& bytes, const std::string& encoding,
                    const std::string& file_name, std::string* latin1,
                    std::string* error);

// The encoding DecodeToLatin1 recognises for `bytes`: "UTF-8",
// "ISO-8859-1" or "WINDOWS-1252" (pure ASCII counts as UTF-8).
const char* DetectEncoding(const std::string& bytes);

#endif  // ORDOVIS_TOOLS_LATIN1TEXT_H_
