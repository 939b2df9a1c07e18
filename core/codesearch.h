// The walk of every search: the codes in the order of the code index, each
// handed to a visitor. The plain search (SearchCodes) hands each to a rule
// (CodeMatcher) that says whether it is a hit and reports the hits as it
// meets them; the rules are WordMatcher, the browser's search, and
// PhraseMatcher, the first one's. The ranked search (rankedsearch.h) visits
// them itself.
#ifndef ORDOVIS_CORE_CODESEARCH_H_
#define ORDOVIS_CORE_CODESEARCH_H_

#include <string>
#include <string_view>

class POD;

// Says whether a code is a hit of one search.
class CodeMatcher {
 public:
  virtual ~CodeMatcher() = default;
  // code and title are ISO-8859-1 as stored, valid only during the call.
  virtual bool Matches(std::string_view code, std::string_view title) = 0;
};

// Receives the hits of a search, in their order.
class SearchHitSink {
 public:
  virtual ~SearchHitSink() = default;
  // A code found through its code or title. code and title may be null;
  // they are valid only during the call.
  virtual void AddHit(const char* code, const char* title) = 0;
  // A code found through the text of an entry of the alphabetical index
  // coded with it: index_text is the entry's text, index_codes its codes as
  // the index writes them ("A01.0+ G01*"). Valid only during the call.
  // Unless overridden, the code is taken as AddHit takes it.
  virtual void AddIndexHit(const char* code, const char* title, const char* index_text,
                           const char* index_codes) {
    (void)index_text;
    (void)index_codes;
    AddHit(code, title);
  }
};

// Is handed every code of a walk.
class CodeVisitor {
 public:
  virtual ~CodeVisitor() = default;
  // code and title are ISO-8859-1 as stored, valid only during the call.
  virtual void Visit(std::string_view code, std::string_view title) = 0;
};

// Walks the code index of codedb in key order and hands every code to the
// visitor. Returns 0 when the walk ran to its end (also when there is no
// code index); -1 when it stopped at damage: an index step that failed, a
// record that cannot be read, or fewer or more codes walked than the index
// counts. *damaged_file then names the file ("data3.ndx" or "data3.dat")
// and *damage says what; the codes visited before stand.
int WalkCodes(POD& codedb, CodeVisitor& visitor, std::string* damaged_file, std::string* damage);

// The walk that reports every code the matcher takes, each once, as a hit
// (AddHit). Returns 1 when at least one hit was reported, else 0; -1 as
// WalkCodes, the hits reported before standing.
int SearchCodes(POD& codedb, CodeMatcher& matcher, SearchHitSink& sink,
                std::string* damaged_file, std::string* damage);

#endif  // ORDOVIS_CORE_CODESEARCH_H_
