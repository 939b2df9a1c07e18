#include "core/codestem.h"

#include <cstring>

namespace {

bool IsMark(char c) { return c != '\0' && std::strchr(".-*!+", c) != nullptr; }

}  // namespace

size_t CodeStemLength(const char* code, size_t length) {
  while (length > 0 && IsMark(code[length - 1])) --length;
  return length;
}

size_t ParentCodeStemLength(const char* code, size_t length) {
  size_t stem = CodeStemLength(code, length);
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

std::string BareCode(const std::string& code) {
  std::string bare;
  for (char c : code) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) bare += c;
  }
  return bare;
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
  const std::string bare = BareCode(code);
  if (bare.size() < 3 || bare.size() > 5) return {};
  const std::string stem = bare.size() == 3 ? bare : bare.substr(0, 3) + "." + bare.substr(3);
  // The marks a stored code may carry after its characters.
  static const char* const kMarks[] = {"", "-", ".-", "*", "!", "-!", "-*", ".-!", ".-*"};
  std::vector<std::string> candidates;
  for (const char* marks : kMarks) candidates.push_back(stem + marks);
  return candidates;
}
