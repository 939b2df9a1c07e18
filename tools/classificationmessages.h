// How the import's messages name a place in the publisher's files: the
// file, the line, and where it matters the field by number and name, as in
// "kodes.txt:5: field 6 (code): \"A10\" lies outside ...". The readers and
// the completion of what they read both say it so.
#ifndef ORDOVIS_TOOLS_CLASSIFICATIONMESSAGES_H_
#define ORDOVIS_TOOLS_CLASSIFICATIONMESSAGES_H_

#include <string>
#include <string_view>

// A field of a line, as the messages name it.
struct SourceField {
  int number;  // from 1
  const char* name;
};

// The fields of the text files that the completion names as well as the
// text reader (classificationparser.h).
const SourceField kChapterNumberField = {1, "number"};
const SourceField kGroupFirstCodeField = {1, "first code"};
const SourceField kCodeLevelField = {1, "level"};
const SourceField kCodeChapterField = {4, "chapter"};
const SourceField kCodeGroupField = {5, "group"};
const SourceField kCodeCodeField = {6, "code"};

// "kodes.txt:5".
std::string FileLine(const std::string& file, int line);
// "kodes.txt:5: what".
std::string LineMessage(const std::string& file, int line, const std::string& what);
// "kodes.txt:5: field 6 (code): what".
std::string FieldMessage(const std::string& file, int line, const SourceField& field,
                         const std::string& what);
// The text in double quotes, as the messages show the files' values.
std::string Quote(std::string_view s);

#endif  // ORDOVIS_TOOLS_CLASSIFICATIONMESSAGES_H_
