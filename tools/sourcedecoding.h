// Decoding of the classification's source files (the published text
// files) to the system's strings, ISO-8859-1 bytes. The UTF-8 work and the
// plain forms of typographic punctuation are those of core/utf8.h, which
// also turns the strings back into UTF-8 for output.
//
// The published files come as UTF-8 (with or without byte-order mark),
// ISO-8859-1, Windows-1252 or, in the oldest editions, DOS code page 850
// or 437 (2004); all are recognised from the bytes (the DOS code pages by
// where German letters stand, and 437 by its alpha, see DetectEncoding).
// Code page 437's Greek letters, which ISO-8859-1 lacks, are stored by
// name ("Alpha", "Gamma", "Pi", "Sigma", "Tau", "Phi", "Theta", "Omega",
// "Delta", "Epsilon"); its 0xE1 is the sharp s, its micro sign
// ISO-8859-1's own. Other encodings are named by the caller and
// converted with iconv. Typographic quotes, dashes, the ellipsis and the
// dagger, which ISO-8859-1 lacks, become their plain forms (" ' - ... +);
// any other character that ISO-8859-1 cannot hold is an error naming the
// file, the line and the character.
#ifndef ORDOVIS_TOOLS_SOURCEDECODING_H_
#define ORDOVIS_TOOLS_SOURCEDECODING_H_

#include <functional>
#include <string>
#include <string_view>

// Converts the bytes of the file `file_name` to ISO-8859-1. `encoding` empty
// means: recognise it. Returns true and fills *latin1, or returns false and
// sets *error to a message that names the file and line.
bool DecodeToLatin1(const std::string& bytes, const std::string& encoding,
                    const std::string& file_name, std::string* latin1,
                    std::string* error);

// The encoding DecodeToLatin1 recognises for `bytes`: "UTF-8" (valid UTF-8,
// pure ASCII included, or UTF-8 with fewer invalid bytes than characters of
// several bytes: decoding then fails at the first invalid one, naming its
// line), "CP850" (more German letters where code page
// 850 puts them, inside words, than where ISO-8859-1 does), "CP437" (such a
// file whose 0xE0 bytes stand more often before a sign or digit, as the
// alpha of "α-Rezeptoren", than before a letter, as 850's "Ó"), "WINDOWS-1252"
// (a byte at 0x80..0x9F) or "ISO-8859-1".
const char* DetectEncoding(const std::string& bytes);

// Whether `encoding` (as DetectEncoding names it, or another spelling of
// UTF-8, ISO-8859-1, Windows-1252 or DOS code page 850 or 437) decodes a
// byte, or a UTF-8 sequence, at a time: a file cut where its lines end then
// decodes piece by piece into what the whole file decodes into.
bool DecodesByLines(const std::string& encoding);

// Decodes a piece of a file in such an encoding: whole lines, the first of
// them the file's first where `file_start` (its byte-order marks are taken
// off as DecodeToLatin1 takes them off). False, with nothing said, where
// the whole file's decoding fails in this piece: its caller decodes the
// whole file for the message.
bool DecodePieceToLatin1(std::string_view bytes, const std::string& encoding, bool file_start,
                         std::string* latin1);

// Calls read(number, line) for each line of decoded text that holds more
// than blanks and tabs, without its line end (LF or CRLF), the first line
// numbered first_line; blank lines are passed over but counted. Returns
// false as soon as read does, else true.
bool ForEachLine(std::string_view text, int first_line,
                 const std::function<bool(int number, std::string_view line)>& read);

// A field of a decoded line without the blanks and tabs around it: some
// editions pad their fields.
std::string_view TrimBlanks(std::string_view field);

#endif  // ORDOVIS_TOOLS_SOURCEDECODING_H_
