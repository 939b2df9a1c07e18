/*
 * Builds the messages by nesting: FieldMessage calls LineMessage, which calls FileLine, so a
 * change to the place's form reaches all three.
 */
#include "tools/classificationmessages.h"

std::string FileLine(const std::string& file, int line) {
  return file + ":" + std::to_string(line);
}

std::string LineMessage(const std::string& file, int line, const std::string& what) {
  return FileLine(file, line) + ": " + what;
}

std::string FieldMessage(const std::string& file, int line, const SourceField& field,
                         const std::string& what) {
  return LineMessage(file, line,
                     "field " + std::to_string(field.number) + " (" + field.name + "): " + what);
}

// The view is copied by its length, so it need not end in NUL.
std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }
