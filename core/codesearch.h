// The browser's search: every code whose title or code contains a piece of
// text, whatever its case, in the order of the code index.
//
// Case folding covers ISO-8859-1 as a whole, whatever the locale: A-Z and
// the Latin-1 capitals (umlauts included) fold to their small letters, so
// "übel" finds "Übelkeit". Every other byte compares as it is.
#ifndef ORDOVIS_CORE_CODESEARCH_H_
#define ORDOVIS_CORE_CODESEARCH_H_

#include <string>

class POD;

// The text in small letters (ISO-8859-1 bytes in and out).
std::string FoldCase(const std::string& latin1);

// Receives the hits of a search.
class SearchHitSink {
 public:
  virtual ~SearchHitSink() = default;
  // code and title may be null; they are valid only during the call.
  virtual void AddHit(const char* code, const char* title) = 0;
};

// Walks the code index of codedb in key order and reports every code whose
// folded title or code contains the folded text (an empty text: every
// code). A record that cannot be read is skipped. Returns 1 when at least
// one hit was reported, else 0 (also when there is no code index).
int SearchCodes(POD& codedb, const std::string& text_latin1,
                SearchHitSink& sink);

#endif  // ORDOVIS_CORE_CODESEARCH_H_
