// Reads the publisher's alphabetical index of an edition ("Alphabetisches
// Verzeichnis", EDV edition) into a model: the texts coders and patients
// use ("Herzinfarkt", "Distale Radiusfraktur"), one entry a line, each with
// the code or codes it is coded with. No header line.
//
// Layouts, recognised from the first line, which every line must have:
// - 2009-2010: 7 fields separated by ';' and a ';' closing the line;
//   1 kind of coding, 2 the entry's number, 3 print flag (1: in the printed
//   index), 4 primary code, 5 star code, 6 additional code, 7 text;
// - 2017 on: the same 7 fields separated by '|', nothing closing the line;
// - later: 8 fields separated by '|', the second primary code as field 7
//   before the text.
// The encoding is recognised per file (ISO-8859-1 in 2009-2010, UTF-8 with
// CRLF later; sourcedecoding.h), or named. LF and CRLF line ends both; blank
// lines are passed over.
//
// Kinds of coding and the code fields each fills:
//   0 a cross-reference only, no code ("Abusus - s.a. Missbrauch")
//   1 one code: primary
//   2 a dagger code and its star code: primary (the dagger code), star
//   3 a primary and an additional code: primary, additional
//   4 dagger, star and additional code: primary (the dagger code), star,
//     additional
//   5 an additional code alone: additional
//   6 two primary codes: primary, second primary (8-field layout)
// Codes are kept as the index writes them, marks included: the dagger as
// '+' (a UTF-8 file's '†' is decoded so), the star '*', the additional
// code's '!' where the index writes one ("R65.1!"; "E86" has none).
//
// Untrusted input. Errors, which refuse the file, one line naming file,
// line and field as the classification parser's do: no entries; an unknown
// layout on the first line; a line with another number of fields than the
// first (or without the closing ';'); a NUL byte or another control
// character (a byte below 0x20, a tab among them) in a field; an unknown
// kind of coding; a number or print flag that is none; a code longer than
// kMaxCodeLength; an empty text; text that cannot be decoded. Warnings, the
// entry read as its fields say (its kind and the codes its fields hold): a
// kind whose codes do not fit it (a kind-1 entry without its primary code,
// a kind-0 entry with a code, ...), one a line.
#ifndef ORDOVIS_TOOLS_ALPHABETICALINDEX_H_
#define ORDOVIS_TOOLS_ALPHABETICALINDEX_H_

#include <string>
#include <vector>

#include "tools/classificationsource.h"

// What a code of an entry is to it: the field that holds it.
enum IndexCodeRole {
  kPrimaryCode,
  kDaggerCode,  // the primary code of an entry with a star code
  kStarCode,
  kAdditionalCode,
  kSecondPrimaryCode,
};

struct IndexCode {
  IndexCodeRole role;
  std::string code;  // as the index writes it: "A01.0+", "G01*", "R65.1!", "I21.9"
  // The edition's code it stands for ("A01.0"), once ResolveIndexCodes has
  // found it; "" when the edition has none.
  std::string stored;
};

struct IndexEntry {
  int kind = 0;                  // of coding, 0-6 (above)
  long number = 0;               // the publisher's; kept across years, not unique
  bool printed = false;          // shown in the printed index
  std::vector<IndexCode> codes;  // in the order of their fields
  std::string text;              // ISO-8859-1, a cross-reference tail included
  int line = 0;
};

struct IndexLayout {
  char separator;
  size_t fields;           // of an entry
  bool closing_separator;  // one more separator ends each line
  const char* name;        // as messages say it
};

struct AlphabeticalIndex {
  std::string file;  // as messages name it
  const IndexLayout* layout = nullptr;
  std::vector<IndexEntry> entries;  // in the order of the file
};

// Decodes (`encoding` empty: recognised) and reads the index file. Returns
// true and fills *out, or false and sets *error to one line naming file,
// line and field and what is wrong. *warnings receives the irregularities
// met, one line each, in either case.
bool ReadAlphabeticalIndex(const SourceFile& file, const std::string& encoding,
                           AlphabeticalIndex* out, std::vector<std::string>* warnings,
                           std::string* error);

// Whether the bytes are an alphabetical index by their content: the first
// line that is not blank (after a UTF-8 byte-order mark) has one of the
// layouts. For a file whose name does not tell.
bool LooksLikeAlphabeticalIndex(const std::string& bytes);

// Finds for each code of the entries the edition's code it stands for
// (IndexCode::stored): the one of edition_codes (as stored) with the same
// letters and digits, so that "A01.0+" is A01.0 and "B95.41" B95.41!. Each
// entry with a code the edition has not is warned of with its line, one
// line each; returns their number.
size_t ResolveIndexCodes(const std::vector<std::string>& edition_codes, AlphabeticalIndex* index,
                         std::vector<std::string>* warnings);

#endif  // ORDOVIS_TOOLS_ALPHABETICALINDEX_H_
