/*
 * Decides whether a record's code and title hold every word of a typed text. The constructor cuts
 * the text at blanks and works out for each word its folded spelling, the longest stretch of it
 * that a stored text must hold as it is, its code form and whether it is a number. Matches then
 * goes word by word and tries the cheap stretch before the slower comparison, which folds stored
 * characters through one table instead of building strings. The words are sorted once, and the
 * piece searches in the header rely on that order.
 */
#include "core/wordmatcher.h"

#include <algorithm>

#include "core/codestem.h"
#include "core/latin1case.h"

namespace {

// The search form of every byte: one or two bytes.
struct SearchFormTable {
  constexpr SearchFormTable() : first(), second() {
    for (int c = 0; c < 256; ++c) {
      const unsigned char small = SmallLatin1(static_cast<unsigned char>(c));
      // The letter is made small before it is compared, so a capital takes its small letter's
      // spelling: 0xC4 and 0xE4 both give "ae".
      const char* spelt = small == 0xE4   ? "ae"
                          : small == 0xF6 ? "oe"
                          : small == 0xFC ? "ue"
                          : small == 0xDF ? "ss"
                                          : nullptr;
      first[c] = spelt != nullptr ? spelt[0] : static_cast<char>(small);
      second[c] = spelt != nullptr ? spelt[1] : 0;  // 0: a form of one byte
    }
  }
  char first[256];
  char second[256];
};

constexpr SearchFormTable kForm;

const char kBlanks[] = " \t\n\r\v\f\xA0";

// Whether a and b are what the search form spells for ä, ö, ü or ß.
bool IsSpeltPair(char a, char b) {
  return (b == 'e' && (a == 'a' || a == 'o' || a == 'u')) || (a == 's' && b == 's');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsDigitsOnly(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), IsDigit);
}

// Whether text holds the digits as a whole number: a word run of its own.
bool HoldsNumber(std::string_view text, std::string_view digits) {
  for (size_t at = text.find(digits); at != std::string_view::npos;
       at = text.find(digits, at + 1)) {
    const size_t end = at + digits.size();
    // In "Typ 21" the digit 2 lies at 4, but the 1 after it belongs to the same run, so the place
    // is refused and the search goes on one byte later.
    if ((at == 0 || !WordRunAt(text, at - 1)) && (end == text.size() || !WordRunAt(text, end))) {
      return true;
    }
  }
  return false;
}

// Whether stored, from its character i on, spells form: each character's
// search form whole, one after the other. *end gets where the spelling ends.
bool SpellsFrom(std::string_view stored, size_t i, std::string_view form, size_t* end) {
  for (size_t k = 0; k < form.size(); ++i) {
    if (i == stored.size()) return false;
    const unsigned char c = static_cast<unsigned char>(stored[i]);
    if (kForm.first[c] != form[k++]) return false;
    // A two-byte spelling must be met whole: "fus" ends after the first s of "ß", so k reaches
    // form.size() and the match fails.
    if (kForm.second[c] != 0 && (k == form.size() || kForm.second[c] != form[k++])) return false;
  }
  *end = i;
  return true;
}

}  // namespace

std::vector<std::string_view> SearchWords(std::string_view text) {
  const std::string_view blanks(kBlanks, sizeof(kBlanks) - 1);
  std::vector<std::string_view> words;
  for (size_t start = text.find_first_not_of(blanks); start != std::string_view::npos;) {
    const size_t end = std::min(text.find_first_of(blanks, start), text.size());
    words.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(blanks, end);
  }
  return words;
}

std::string SearchForm(std::string_view latin1) {
  std::string form;
  for (char b : latin1) {
    const unsigned char c = static_cast<unsigned char>(b);
    form += kForm.first[c];
    if (kForm.second[c] != 0) form += kForm.second[c];
  }
  return form;
}

bool SpellsSearchForm(std::string_view stored, std::string_view form) {
  // An empty form is found even in an empty text, which the loop would not enter.
  if (form.empty()) return true;
  size_t end;
  for (size_t i = 0; i < stored.size(); ++i) {
    if (SpellsFrom(stored, i, form, &end)) return true;
  }
  return false;
}

bool HasSearchForm(std::string_view stored, std::string_view form) {
  size_t end;
  // end is set only when SpellsFrom succeeds, so it must be tested second.
  return SpellsFrom(stored, 0, form, &end) && end == stored.size();
}

std::string PlainPiece(std::string_view form) {
  const size_t n = form.size();
  auto in_pair = [&](size_t i) {
    return (i + 1 < n && IsSpeltPair(form[i], form[i + 1])) ||
           (i > 0 && IsSpeltPair(form[i - 1], form[i]));
  };
  size_t best = 0, best_length = 0;
  for (size_t start = 0; start < n;) {
    size_t end = start;
    while (end < n && !in_pair(end)) ++end;
    // Only a strictly longer stretch replaces the best, so the first of equals stays. When every
    // byte lies in a pair, as in "ss", the result is empty.
    if (end - start > best_length) best = start, best_length = end - start;
    start = end + 1;
  }
  return std::string(form.substr(best, best_length));
}

WordMatcher::WordMatcher(const std::string& text_latin1) {
  for (const std::string_view word : SearchWords(text_latin1)) {
    std::string form = SearchForm(word);
    std::string piece = PlainPiece(form);
    // Has to be compared before the moves below take both strings away.
    const bool piece_is_form = piece == form;
    words_.push_back({std::move(form), SubstringFinder(std::move(piece), kSmallLatin1.bytes),
                      piece_is_form, CodeForm(word), IsDigitsOnly(word)});
  }
  std::stable_sort(words_.begin(), words_.end(), [](const Word& a, const Word& b) {
    return a.piece.size() > b.piece.size();
  });
  code_or_title_ = 0;
  // Because of the sort, the first word that passes has the longest piece of its kind. When none
  // passes, the index ends at words_.size().
  while (code_or_title_ < words_.size() &&
         (!words_[code_or_title_].code.empty() || words_[code_or_title_].piece.size() == 0)) {
    ++code_or_title_;
  }
}

bool WordMatcher::Matches(std::string_view code, std::string_view title) {
  for (const Word& word : words_) {
    if (word.number) {
      if (!word.piece.FoundIn(title) || !HoldsNumber(title, word.form)) return false;
      continue;
    }
    // Most records fail on the piece, found many places at once; it is all
    // there is to find for most words.
    const bool spelt = (word.piece.FoundIn(title) || word.piece.FoundIn(code)) &&
                       (word.piece_is_form || SpellsSearchForm(title, word.form) ||
                        SpellsSearchForm(code, word.form));
    if (!spelt && (word.code.empty() || !CodeBeginsWith(code, word.code))) return false;
  }
  return true;
}
