// Completes a Classification as a reader filled it from the publisher's
// files (classification.h) and checks that the browser's tree can show it
// right; every reader hands its model on to this one step.
//
// What a group line leaves out follows from the codes that name the group:
// its chapter, and its last code (the range is then what the group's codes
// span). A group's record code is its range ("A00-A09") and a chapter's
// the range of its groups ("A00-B99"): both then sort like the codes that
// refer to them. The three lists are sorted into index order.
//
// The browser places codes by walking the code index once and advancing
// the chapter and group indexes at each change, and each code as the
// placement rule says (core/codeplacement.h); every input the walk would
// show wrongly is refused: a group without codes or with codes of several
// chapters, a chapter without groups, a code defined twice, the codes of a
// group (chapter) not contiguous or not in the order of the groups
// (chapters), a code of level 4 or 5 that would not go under its own
// parent, a code outside its group's range, a group whose range holds a
// code of another chapter. The parent found sets each code's `parent`. A
// level-4 code whose level-3 code is missing from the edition altogether
// (several editions have such codes) goes under its group, with a warning.
//
// The messages name file, line and field as the text files number their
// fields (classificationparser.h).
#ifndef ORDOVIS_TOOLS_CLASSIFICATIONCOMPLETION_H_
#define ORDOVIS_TOOLS_CLASSIFICATIONCOMPLETION_H_

#include <string>
#include <vector>

#include "tools/classification.h"

// Returns true with *c complete, or false with *error set to one line
// naming the file, line and field and what is wrong (*c is then only in
// part complete). The warnings are appended to *warnings, one line each.
// REQUIRES: each chapter and group index in *c names one of its items (the
// reader resolved them), and no code is complete yet.
bool CompleteClassification(Classification* c, std::vector<std::string>* warnings,
                            std::string* error);

#endif  // ORDOVIS_TOOLS_CLASSIFICATIONCOMPLETION_H_
