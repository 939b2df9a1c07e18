// Reads the publisher's files of one transition between two editions
// ("Überleitung", classificationsource.h) into a Transition: each code of
// the older edition with the newer codes it became, each code of the newer
// edition with the older codes it came from, and the titles of both
// editions' code lists. Strings are ISO-8859-1.
//
// Umsteiger file, one link a line: older code; newer code; "A" when the
// older code carries over to the newer one automatically, else empty; "A"
// when the newer carries back to the older automatically, else empty.
// "UNDEF" as the older code: the newer code is new; as the newer: the older
// code was dropped. The 6-field form (2003 to 2004) has two more fields,
// which the publisher does not describe: they are read and not kept, and a
// warning says so. Code lists, one code a line: code; title, the first line
// "UNDEF;Undefined". CRLF and LF line ends both; blank lines are passed
// over; the encoding is recognised per file (sourcedecoding.h).
//
// A line that cannot be read is an error naming file, line and field; a
// link whose code the code list does not name, and a link given twice, are
// read with a warning (the first of a twice-given link is kept).
#ifndef ORDOVIS_TOOLS_TRANSITIONPARSER_H_
#define ORDOVIS_TOOLS_TRANSITIONPARSER_H_

#include <string>
#include <vector>

#include "core/edition.h"
#include "core/transitionentry.h"
#include "tools/classificationsource.h"

struct Transition {
  TransitionKey key;
  // Each in the order of the codes' bytes, which is the order of the
  // databases' indexes; no entry for kUndefinedCode.
  std::vector<TransitionEntry> older;  // links to newer codes
  std::vector<TransitionEntry> newer;  // links to older codes
  size_t links = 0;                    // the Umsteiger file's lines read
};

// Decodes and reads the source's files (`encoding` empty: recognised per
// file). True with *out filled, or false with *error; *warnings receives
// the irregularities met, one line each, in either case.
bool ReadTransitionText(const TransitionSource& source, const std::string& encoding,
                        Transition* out, std::vector<std::string>* warnings, std::string* error);

#endif  // ORDOVIS_TOOLS_TRANSITIONPARSER_H_
