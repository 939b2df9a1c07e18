// The hierarchy of one classification edition: chapters, their groups, and
// the codes of levels 3, 4 and 5 beneath them. All strings are ISO-8859-1
// bytes.
//
// A reader of the publisher's files (classificationparser.h for the text
// files) fills it as the files give it, each item with the line it was read
// from; CompleteClassification (classificationcompletion.h) then fills in
// what they leave out and checks it. Fields marked "completed" are the
// completion's. Once complete, every vector is in the order of the record
// codes' bytes, which is the order of the database indexes; the browser's
// tree walks them in it.
#ifndef ORDOVIS_TOOLS_CLASSIFICATION_H_
#define ORDOVIS_TOOLS_CLASSIFICATION_H_

#include <string>
#include <vector>

#include "core/codedetails.h"
#include "core/edition.h"
#include "tools/codefilelayout.h"

struct ClassificationChapter {
  std::string number;  // as the files write it, e.g. "01"
  std::string code;    // completed: range of its three-character codes
  std::string title;
  int line = 0;  // in the chapter file
};

struct ClassificationGroup {
  std::string first;  // first three-character code
  std::string last;   // last three-character code; "" where the file gives none
  std::string code;   // completed: "first-last", e.g. "A00-A09"
  std::string title;
  int chapter = -1;  // index into chapters; -1 where the file gives none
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
  int parent = -1;   // completed: index of the code above it in the tree; -1: the group
  int line = 0;      // in the code file
  CodeDetails details;  // from the fields after the title
};

struct Classification {
  std::vector<ClassificationChapter> chapters;
  std::vector<ClassificationGroup> groups;
  std::vector<ClassificationCode> codes;
  // The files the chapters, groups and codes were read from, as messages
  // name them with a line.
  std::string chapter_file, group_file, code_file;
  const CodeFileLayout* code_layout = nullptr;  // of the code file read
  Edition edition;  // told by the files' names; no name when they do not
};

#endif  // ORDOVIS_TOOLS_CLASSIFICATION_H_
