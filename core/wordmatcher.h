// WordMatcher: the search that finds what a coder types. The text is split
// into words at blanks (space, tab, line breaks, no-break space); a code is
// a hit when every word is found in its code or in its title, each word in
// either, in any order. A word is found
// - where the stored text, from one of its characters on, spells the
//   word's search form: every ISO-8859-1 letter small, whatever the locale
//   (latin1case.h), and ä, ö, ü, ß (and the capitals) spelt ae, oe, ue, ss.
//   So "Uebelkeit" finds "Übelkeit", "Straße" finds "Strasse", "ÜBEL"
//   finds "übel"; a match begins and ends with whole stored characters, so
//   "Ende" does not find "Zuständen" nor "Fus" "Fuß".
// - or, when the word is written as a code (a letter, two digits, maybe a
//   dot and up to two digits, maybe the marks - * ! +), as the beginning of
//   the code without its dot and marks, whatever the case: "E119",
//   "e11.9", "E11.9-" find E11.9-, E11.90 and E11.91; "E11" and "E11.-"
//   every code from E11.- to E11.91.
// A word of digits only is a number: it is found only in the title, as a
// whole number, a run of the title's words of its own (WordRunAt): "2"
// finds "Typ 2" and "Typ-2-Diabetes", not "Typ 21", "FEV1", "2,5" or the
// 2 of a code (E11.2), whether the code is the record's or in its title.
// A text without words finds every code. A text of one word finds every
// code that PhraseMatcher finds for it, and those that the other spelling
// and the code form add, except a number, which finds fewer.
//
// Matches allocates nothing: the records of a search cost no allocation.
#ifndef ORDOVIS_CORE_WORDMATCHER_H_
#define ORDOVIS_CORE_WORDMATCHER_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/codesearch.h"
#include "core/substringfinder.h"

// The search form of ISO-8859-1 text: "Übelkeit" -> "uebelkeit".
std::string SearchForm(std::string_view latin1);

// The words of a search text: what lies between blanks (space, tab, line
// breaks, no-break space), in the text's order; views into text.
std::vector<std::string_view> SearchWords(std::string_view text);

// The letters and digits of ISO-8859-1, as a table: A-Z, a-z, 0-9 and
// 0xC0..0xFF but the multiplication and division signs.
struct WordCharacterTable {
  constexpr WordCharacterTable() : is() {
    for (int c = 0; c < 256; ++c) {
      is[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    }
  }
  bool is[256];
};

inline constexpr WordCharacterTable kWordCharacters;

// Whether the character at i of ISO-8859-1 text belongs to one of its word
// runs: a letter or digit, or a '.' or ',' between two digits, which joins
// a number written with a decimal ("2,5", "11.2"). A title's words, as
// whole words and numbers are told, are these runs. Inline: the closeness
// of a hit looks at every character of its text.
inline bool WordRunAt(std::string_view text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (kWordCharacters.is[c]) return true;
  auto digit = [](char d) { return d >= '0' && d <= '9'; };
  return (c == '.' || c == ',') && i > 0 && i + 1 < text.size() && digit(text[i - 1]) &&
         digit(text[i + 1]);
}

// Whether the stored ISO-8859-1 text, from one of its characters on,
// spells the search form `form`.
bool SpellsSearchForm(std::string_view stored, std::string_view form);

// Whether `form` is the search form of the stored text, whole: SearchForm
// without making it.
bool HasSearchForm(std::string_view stored, std::string_view form);

// The longest piece of a search form with no byte of an ae, oe, ue or ss in
// it: wherever a text spells the form, it holds this piece as it is, in
// some case ("uebelkeit" -> "belkeit", "fuss" -> "fu").
std::string PlainPiece(std::string_view form);

class WordMatcher : public CodeMatcher {
 public:
  explicit WordMatcher(const std::string& text_latin1);

  bool Matches(std::string_view code, std::string_view title) override;

  // Whether the text has any word.
  bool HasWords() const { return !words_.empty(); }

  // A search through many lines of codes, titles and index texts at once
  // (the index's runs, indexsearch.h) matches only the lines that hold a
  // piece of the words every hit holds.
  //
  // Where the rarest piece of the words first lies in text, whatever its
  // case (npos: nowhere): every title Matches takes with an empty code
  // holds it. 0 when the words have no piece, or there are none.
  size_t FindPiece(std::string_view text) const {
    return words_.empty() ? 0 : words_[0].piece.Find(text);
  }
  // Whether a word not written as a code (which may be found in the code
  // alone) has a piece: every code and title Matches takes then holds the
  // rarest such piece in the one or the other.
  bool HasPieceOfCodeOrTitle() const { return code_or_title_ < words_.size(); }
  // Where it first lies in text, whatever its case; npos when nowhere.
  // REQUIRES: HasPieceOfCodeOrTitle().
  size_t FindPieceOfCodeOrTitle(std::string_view text) const {
    return words_[code_or_title_].piece.Find(text);
  }

 private:
  struct Word {
    std::string form;        // the search form
    SubstringFinder piece;   // PlainPiece, in the stored text, any case
    bool piece_is_form;      // then finding the piece is finding the word
    std::string code;        // the code form ("e119"), "" when no code
    bool number;             // digits only: a whole number of the title
  };

  std::vector<Word> words_;  // the longest piece first: it is the rarest
  size_t code_or_title_;     // the first of words_ not written as a code, with a piece
};

#endif  // ORDOVIS_CORE_WORDMATCHER_H_
