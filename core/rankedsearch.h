// RankedSearch: the browser's word search (wordmatcher.h) with its hits in
// order. A code is a hit when every word is in its code or title, or in the
// text of an entry of the alphabetical index coded with it; each hit's
// closeness is that of the one text (hitcloseness.h), each code is kept
// once at its best place (rankedhits.h), and the hits are handed on closest
// first.
//
// The search through the index (indexsearch.h) hands its entries in first,
// then the walk over the codes (codesearch.h) visits every code: its title
// is matched, and taken for the codes found through the index. Report then
// hands the hits on.
#ifndef ORDOVIS_CORE_RANKEDSEARCH_H_
#define ORDOVIS_CORE_RANKEDSEARCH_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/codesearch.h"
#include "core/hitcloseness.h"
#include "core/indexsearch.h"
#include "core/rankedhits.h"
#include "core/wordmatcher.h"

class RankedSearch : public CodeVisitor, public IndexHitSink {
 public:
  explicit RankedSearch(const std::string& text_latin1);

  WordMatcher& matcher() { return matcher_; }

  // An entry of the index found (indexsearch.h); before the walk.
  void AddIndexHit(std::string_view code, std::string_view text,
                   std::string_view codes) override;
  // A code of the walk, in the order of the code index.
  void Visit(std::string_view code, std::string_view title) override;

  // The codes found through the index whose titles the walk did not meet
  // (when it stopped early, say), for the caller to look up; SetTitle takes
  // what it finds.
  std::vector<std::string> CodesWithoutTitle() const;
  void SetTitle(std::string_view code, std::string_view title);

  // Hands every hit to sink, closest first: a hit through the index with
  // its code's title, and left out when that is unknown. Returns the hits
  // handed on.
  size_t Report(SearchHitSink& sink);

 private:
  struct IndexCode {
    std::string code;
    std::string title;
    bool titled = false;
  };

  // The codes found through the index, sorted once the walk begins.
  void SortIndexCodes();
  // The place of the code in the sorted index_codes_, or their number.
  size_t PlaceOf(std::string_view code) const;

  WordMatcher matcher_;
  HitCloseness closeness_;
  RankedHits hits_;
  std::vector<IndexCode> index_codes_;
  bool sorted_ = false;
  size_t next_ = 0;  // the first of index_codes_ the walk has yet to meet
};

#endif  // ORDOVIS_CORE_RANKEDSEARCH_H_
