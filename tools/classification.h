// The hierarchy of one classification edition as read from its text files:
// chapters, their groups, and the codes of levels 3, 4 and 5 beneath them.
// All strings are ISO-8859-1 bytes.
//
// Every vector is in the order of the record codes' bytes, which is the
// order of the database indexes; the browser's tree walks them in it.
#ifndef ORDOVIS_TOOLS_CLASSIFICATION_H_
#define ORDOVIS_TOOLS_CLASSIFICATION_H_

#include <string>
#include <vector>

#include "core/codedetails.h"
#include "core/edition.h"
#include "tools/codefilelayout.h"

struct ClassificationChapter {
  std::string number;  // as the files write it, e.g. "01"
  std::string code;    // record code: range of its three-character codes
  std::string title;
  int line = 0;  // in the chapter file
};

struct ClassificationGroup {
  std::string first;  // first three-character code
  std::string last;   // last three-character code
  std::string code;   // record code "first-last", e.g. "A00-A09"
  std::string title;
  int chapter = -1;  // index into chapters
  int line = 0;      // in the group file
};

struct ClassificationCode {
  std::string level;  // "3", "4" or "5": the code's true level
  char node_flag = 'T';
  char extra_flag = 0;
  std::string code;
  std::string title;
  int chapter = -1;  // index into chapters
  int group = -1;    // index into groups
  int parent = -1;   // index of the code above (levels 4 and 5); -1: the group
  int line = 0;      // in the code file
  CodeDetails details;  // from the fields after the title
};

struct Classification {
  std::vector<ClassificationChapter> chapters;
  std::vector<ClassificationGroup> groups;
  std::vector<ClassificationCode> codes;
  const CodeFileLayout* code_layout = nullptr;  // of the code file read
  Edition edition;  // told by the files' names; no name when they do not
};

#endif  // ORDOVIS_TOOLS_CLASSIFICATION_H_
