/*
 * Looks for one lowered text in the title first, then in the code.
 */
#include "core/phrasematcher.h"

#include "core/latin1case.h"

namespace {

std::string Small(std::string text) {
  // Without the cast, a letter such as 0xC4 could be a negative index.
  for (char& c : text) c = kSmallLatin1.bytes[static_cast<unsigned char>(c)];
  return text;
}

}  // namespace

PhraseMatcher::PhraseMatcher(const std::string& text_latin1)
    : finder_(Small(text_latin1), kSmallLatin1.bytes) {}

bool PhraseMatcher::Matches(std::string_view code, std::string_view title) {
  return finder_.FoundIn(title) || finder_.FoundIn(code);
}
