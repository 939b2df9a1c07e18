// RankedSearch: the browser's word search (wordmatcher.h) with its hits in
// order. A code is a hit when every word is in its code or title, or in the
// text of an entry of the alphabetical index that finds it; each hit's
// closeness is that of the one text (hitcloseness.h), each code is kept
// once at its best place (rankedhits.h), and the hits are handed on closest
// first.
//
// The codes come from the walk over the code index (codesearch.h) or, in a
// folder with the alphabetical index, from the search through the index
// database (indexsearch.h), which also hands in the entries it finds; Report
// then hands the hits on.
#ifndef ORDOVIS_CORE_RANKEDSEARCH_H_
#define ORDOVIS_CORE_RANKEDSEARCH_H_

#include <string>
#include <string_view>

#include "core/codesearch.h"
#include "core/hitcloseness.h"
#include "core/indexsearch.h"
#include "core/rankedhits.h"
#include "core/wordmatcher.h"

class RankedSearch : public IndexHitSink {
 public:
  explicit RankedSearch(const std::string& text_latin1);

  WordMatcher& matcher() { return matcher_; }

  // A code that may be a hit through its code or title.
  void Visit(std::string_view code, std::string_view title) override;
  // An entry of the index that holds every word (indexsearch.h).
  void AddIndexHit(std::string_view code, std::string_view title, std::string_view text,
                   std::string_view codes) override;

  // Hands every hit to sink, closest first. Returns the hits handed on.
  size_t Report(SearchHitSink& sink) const;

 private:
  WordMatcher matcher_;
  HitCloseness closeness_;
  RankedHits hits_;
};

#endif  // ORDOVIS_CORE_RANKEDSEARCH_H_
