// The walk of every search: the codes in the order of the code index, each
// handed to a rule (CodeMatcher) that says whether it is a hit. The rules
// are WordMatcher, the browser's search, and PhraseMatcher, the first one's.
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

// Receives the hits of a search.
class SearchHitSink {
 public:
  virtual ~SearchHitSink() = default;
  // code and title may be null; they are valid only during the call.
  virtual void AddHit(const char* code, const char* title) = 0;
};

// Walks the code index of codedb in key order and reports every code the
// matcher takes, each once. Returns 1 when at least one hit was reported,
// else 0 (also when there is no code index); -1 when the walk stopped at
// damage: an index step that failed, a record that cannot be read, or
// fewer or more codes walked than the index counts. *damaged_file then
// names the file ("data3.ndx" or "data3.dat") and *damage says what; the
// hits reported before stand.
int SearchCodes(POD& codedb, CodeMatcher& matcher, SearchHitSink& sink,
                std::string* damaged_file, std::string* damage);

#endif  // ORDOVIS_CORE_CODESEARCH_H_
