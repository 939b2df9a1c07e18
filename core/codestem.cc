/*
 * Reads a code's notation from its characters alone, without looking anything up. Marks are
 * stripped from the end to give a stem, and the code one level up is that stem shortened by one
 * more character; the length functions do this work and the string functions copy the result. A
 * word typed as a code passes through a small, dotless form, from which the spellings to look up
 * are built.
 */
#include "core/codestem.h"

#include <cstring>

namespace {

// strchr also finds the terminating zero of its list, so a zero character has to be ruled out
// first.
bool IsMark(char c) { return c != '\0' && std::strchr(".-*!+", c) != nullptr; }

}  // namespace

size_t CodeStemLength(const char* code, size_t length) {
  while (length > 0 && IsMark(code[length - 1])) --length;
  return length;
}

size_t ParentCodeStemLength(const char* code, size_t length) {
  size_t stem = CodeStemLength(code, length);
  // The second strip removes a dot laid bare by the shortening: A00.0 has stem length 5, length 4
  // still ends in the dot, and 3 is returned.
  return stem == 0 ? 0 : CodeStemLength(code, stem - 1);
}

std::string CodeStem(const char* code) {
  if (code == nullptr) return std::string();
  return std::string(code, CodeStemLength(code, std::strlen(code)));
}

std::string ParentCodeStem(const char* code) {
  if (code == nullptr) return std::string();
  return std::string(code, ParentCodeStemLength(code, std::strlen(code)));
}

int CodeLevelFromCharacters(const std::string& code) {
  int characters = 0;
  for (char c : code) {
    if (!IsMark(c)) ++characters;
  }
  return characters >= 3 && characters <= 5 ? characters : 0;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char Small(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string CodeForm(std::string_view word) {
  const size_t stem = CodeStemLength(word.data(), word.size());
  std::string code;
  for (size_t i = 0; i < stem; ++i) {
    const char c = word[i];
    // The position decides: a letter first, then digits, with a dot accepted at index 3 alone, so
    // E119.0 gives "".
    if (i == 0 ? IsAsciiLetter(c) : IsDigit(c)) {
      code += Small(c);
    } else if (i != 3 || c != '.') {
      return "";
    }
  }
  return code.size() >= 3 && code.size() <= 5 ? code : "";
}

bool CodeBeginsWith(std::string_view code, const std::string& form) {
  size_t k = 0;
  for (size_t i = 0; i < code.size() && k < form.size(); ++i) {
    if (code[i] == '.') continue;
    if (Small(code[i]) != form[k]) return false;
    ++k;
  }
  // A code that runs out before the form does is no match; an empty form matches every code.
  return k == form.size();
}

std::string BillingCodes(const std::vector<std::string>& codes) {
  std::string billing;
  for (const std::string& code : codes) {
    const std::string stem = CodeStem(code.c_str());
    if (stem.empty()) continue;
    if (!billing.empty()) billing += ' ';
    billing += stem;
  }
  return billing;
}

std::vector<std::string> StoredCodeCandidates(const std::string& code) {
  const size_t begin = code.find_first_not_of(" \t");
  const size_t end = code.find_last_not_of(" \t");
  if (begin == std::string::npos) return {};
  std::string form = CodeForm(std::string_view(code).substr(begin, end + 1 - begin));
  if (form.empty()) return {};
  form[0] = static_cast<char>(form[0] - 'a' + 'A');
  const std::string stem = form.size() == 3 ? form : form.substr(0, 3) + "." + form.substr(3);
  // The marks a stored code may carry after its characters.
  static const char* const kMarks[] = {"", "-", ".-", "*", "!", "-!", "-*", ".-!", ".-*"};
  std::vector<std::string> candidates;
  for (const char* marks : kMarks) candidates.push_back(stem + marks);
  return candidates;
}
