// HitCloseness: how close a hit of the word search (wordmatcher.h) is to
// the text searched for, so that the closest hits come first. A hit is
// found through its code's title or through the text of an index entry
// coded with it; the closeness is that of the one text, in classes:
//
//   kNamedCode        the text is one word that names the hit's code, in
//                     any notation ("E11.9", "E119" for E11.9-)
//   kSameText         the title or index text is the text itself, word for
//                     word ("kopfschmerz" for "Kopfschmerz")
//   kWholeWordsFirst  every word of the text is a whole word of it, and it
//                     begins with the text's words in their order
//   kWholeWords       every word of the text is a whole word of it
//   kWordParts        some word is found only as a part of a word
//
// Words are compared in their search form: case and the spelling of ä, ö,
// ü, ß aside, "Uebelkeit" is the word "Übelkeit". A title's words are its
// word runs (WordRunAt): letters and digits, punctuation and blanks between
// them aside, so "Diabetes mellitus Typ 2" is the title "Diabetes
// mellitus, Typ 2". A word written as a code counts as a whole word of a
// hit whose code begins with it. An index text's cross-reference tail is
// no part of it here: "Herzinfarkt - s.a. Myokardinfarkt" is the text
// "Herzinfarkt" (WithoutCrossReference).
//
// For hits only: Of says nothing sensible of a text that is no hit. It
// allocates nothing once it has met a text of as many words as the longest
// before: a search asks it for each hit, and a word found in many index
// texts has hundreds.
#ifndef ORDOVIS_CORE_HITCLOSENESS_H_
#define ORDOVIS_CORE_HITCLOSENESS_H_

#include <string>
#include <string_view>
#include <vector>

// Closest first: a smaller value is a closer hit.
enum Closeness {
  kNamedCode,
  kSameText,
  kWholeWordsFirst,
  kWholeWords,
  kWordParts,
};

// What a hit was found through; at the same closeness a title comes first.
enum HitSource {
  kTitleHit,
  kIndexTextHit,
};

// An index text without its cross-reference tail: what follows " - s. ",
// " - s.a. " or " - kodiere " (the index's "see", "see also" and "code by")
// is where to look, not what the entry is. Blanks before the tail are left
// out; a text without a tail is returned whole.
std::string_view WithoutCrossReference(std::string_view index_text);

class HitCloseness {
 public:
  explicit HitCloseness(const std::string& text_latin1);

  // The closeness of the hit `code` found through `text`, its title or an
  // index text (source), both ISO-8859-1 as stored.
  Closeness Of(std::string_view code, std::string_view text, HitSource source) const;

 private:
  struct Word {
    std::string code;                // the code form ("e119"), "" when no code
    std::vector<std::string> forms;  // the search forms of its word runs
  };

  std::vector<Word> words_;         // in the text's order
  std::vector<std::string> forms_;  // every word's forms, in the text's order
  // The word runs of the text Of looks at, as stored, and which words are
  // whole in it; they keep their room.
  mutable std::vector<std::string_view> runs_;
  mutable std::vector<char> whole_;
};

#endif  // ORDOVIS_CORE_HITCLOSENESS_H_
