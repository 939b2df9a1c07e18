// Reads the three text files of an edition into a Classification as they
// give it (classification.h), each item with its line; CompleteClassification
// (classificationcompletion.h) completes and checks it after.
//
// Chapter file: number; title. Group file: first code; last code; chapter
// number; title, or first code; chapter number; title, or first code; title
// (what a line leaves out follows from the codes that name the group). Code
// file: level; N/T; X/S; chapter number; first code of the group; code; two
// fields not used here; title; then the further fields of its layout, which
// the number of fields on the first line tells (codefilelayout.h).
//
// Irregularities of the published files are read with a warning, one line
// naming file, line and field: a level field other than 3, 4 or 5 (the
// code's characters then give the level), and a detail the publisher does
// not define (it is left out).
#ifndef ORDOVIS_TOOLS_CLASSIFICATIONPARSER_H_
#define ORDOVIS_TOOLS_CLASSIFICATIONPARSER_H_

#include <string>
#include <vector>

#include "tools/classification.h"
#include "tools/classificationsource.h"

// Longest code the index can tell apart from others.
const size_t kMaxCodeLength = 7;

// Decodes (`encoding` empty: recognised per file) and parses the three
// files: every line read, every chapter and group a line names defined.
// Returns true and fills *out, or false and sets *error to one line naming
// the file, line and field and what is wrong. *warnings receives the
// irregularities met, one line each, in either case.
bool ReadClassificationText(const ClassificationSource& source, const std::string& encoding,
                            Classification* out, std::vector<std::string>* warnings,
                            std::string* error);

#endif  // ORDOVIS_TOOLS_CLASSIFICATIONPARSER_H_
