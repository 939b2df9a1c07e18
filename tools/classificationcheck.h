// The import's self-check: reopens the databases written into a folder,
// runs the browser's walk over them and compares the tree item for item
// with the hierarchy read from the text files; reads every code's details
// and the edition back by key (a transition's: every code's entry); then
// checks each data file against its index (CompareIndex). The index
// database has a check of its own: every code, title and entry read back
// as written, in order, and the edition it names.
#ifndef ORDOVIS_TOOLS_CLASSIFICATIONCHECK_H_
#define ORDOVIS_TOOLS_CLASSIFICATIONCHECK_H_

#include <string>
#include <vector>

#include "core/edition.h"
#include "tools/classification.h"
#include "tools/transitionparser.h"

struct ICD10IndexCode;  // records/icd10indexrun.h

// The hierarchy as the browser's tree should show it, the codes placed by
// the rule the walk follows (core/codeplacement.h), one line per item in
// depth-first order: two blanks per level, then the item's text.
std::vector<std::string> ExpectedTree(const Classification& c);

// The tree the browser's walk builds from the databases in dir (with a
// trailing "/"), in the same form. False with *error when a database cannot
// be opened or the walk stops early.
bool WalkedTree(const std::string& dir, std::vector<std::string>* lines,
                std::string* error);

// True when the databases in dir show exactly c; else false with *error
// naming the first difference.
bool CheckClassificationDatabases(const Classification& c, const std::string& dir,
                                  std::string* error);

// True when the databases of a transition's folder dir give every entry of
// t, looked up by its code, as read; else false with *error naming the
// first that they do not.
bool CheckTransitionDatabases(const Transition& t, const std::string& dir, std::string* error);

// True when the index database in dir holds exactly the codes, titles and
// entries given (IndexDatabaseCodes), names the edition, and its index holds
// every record; else false with *error naming the first difference.
bool CheckIndexDatabase(const std::vector<ICD10IndexCode>& codes, const Edition& edition,
                        const std::string& dir, std::string* error);

#endif  // ORDOVIS_TOOLS_CLASSIFICATIONCHECK_H_
