/*
 * Derives stems by cutting trailing marks, and a level by counting the characters that are not
 * marks.
 */
#include "app/core/codestem.h"

#include <cstring>

namespace {

// strchr also finds the terminating zero, so '\0' is ruled out first.
bool IsMark(char c) { return c != '\0' && std::strchr(".-*!+", c) != nullptr; }

// Length of s[0, length) without its trailing marks.
size_t StemLength(const char* s, size_t length) {
  while (length > 0 && IsMark(s[length - 1])) --length;
  return length;
}

}  // namespace

std::string CodeStem(const char* code) {
  if (code == nullptr) return std::string();
  return std::string(code, StemLength(code, std::strlen(code)));
}

std::string ParentCodeStem(const char* code) {
  if (code == nullptr) return std::string();
  size_t stem = StemLength(code, std::strlen(code));
  // Drops the stem's last character, then any mark this exposes: "A00.1-" has the stem "A00.1" and
  // gives "A00".
  return stem == 0 ? std::string() : std::string(code, StemLength(code, stem - 1));
}

int CodeLevelFromCharacters(const std::string& code) {
  int characters = 0;
  for (char c : code) {
    if (!IsMark(c)) ++characters;
  }
  return characters >= 3 && characters <= 5 ? characters : 0;
}
