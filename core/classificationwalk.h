// The browser's tree of the classification, built without a display: one
// merge walk over the chapter, group and code indexes in key order, driven
// by the codes, that hands every item to a ClassificationTreeBuilder in the
// order the window adds them.
//
// The walk trusts the order of the data: each change of a code's chapter
// (group) code from the code before advances the chapter (group) index by
// one key. Each code goes where the placement rule says (codeplacement.h):
// under the current group or a code of it met before, or nowhere.
//
// The walk believes no index step that failed and no record it cannot read
// to be the end of the index: either stops it as damage. Nor does it show a
// code under a chapter or group other than the one the code names: with the
// importer's data each step lands on the code's own chapter and group, and
// the code index's key count is the number of codes walked, so a mismatch
// is damage too (whichever file it is in: the tree would be wrong).
#ifndef ORDOVIS_CORE_CLASSIFICATIONWALK_H_
#define ORDOVIS_CORE_CLASSIFICATIONWALK_H_

#include <string>

class POD;

enum EntryKind : unsigned {
  kNodeCodeEntry = 0,  // a code with subordinate codes
  kLeafCodeEntry = 1,  // a code without; also every search hit
  kGroupEntry = 2,
  kChapterEntry = 3
};

// An item's text: code, " - ", title (a null string contributes nothing);
// chapters and groups without leading or trailing white space, codes as
// they are.
std::string EntryText(unsigned kind, const char* code, const char* title);
// The same, written over *text, whose room is kept: the window builds one
// for each of its sixteen thousand tree items at start.
void SetEntryText(unsigned kind, const char* code, const char* title, std::string* text);

// Receives the items of the tree.
class ClassificationTreeBuilder {
 public:
  virtual ~ClassificationTreeBuilder() = default;
  // Appends an item as the last child of parent (nullptr: the top level),
  // a handle an earlier call returned, and returns the new item's handle.
  // code and title may be null; they are valid only during the call.
  virtual void* AddItem(void* parent, unsigned kind, const char* code,
                        const char* title) = 0;
};

// Walks the three open databases. Returns 1 when the walk over the codes
// ran to its end and found the tree whole, 0 when it stopped early, with
// the reason in *message (without a line end): a missing index ("No Index
// for Kapitel: 0", "No Index for Group: 0" or "No Index for Codes: 0"), or
// damage, with the name of the file it was found in ("data3.ndx", ...) in
// *damaged_file ("" for a missing index). The items added before stay.
int WalkClassification(POD& kapiteldb, POD& groupdb, POD& codedb,
                       ClassificationTreeBuilder& builder, std::string* message,
                       std::string* damaged_file);

// The top level of that tree alone, for a window that makes the levels
// below when they are first needed: the walk's first steps (the first
// chapter, group and code), then every chapter of the chapter index in key
// order, each handed over as WalkClassification hands it over when it finds
// the tree whole (an edition without codes: its first chapter alone). The
// result, message and damaged file are WalkClassification's for a missing
// index and for damage met on these steps; what only the codes tell (a code
// under a chapter or group it does not name, fewer codes than the index
// counts) is the whole walk's to find.
int WalkChapters(POD& kapiteldb, POD& groupdb, POD& codedb, ClassificationTreeBuilder& builder,
                 std::string* message, std::string* damaged_file);

#endif  // ORDOVIS_CORE_CLASSIFICATIONWALK_H_
