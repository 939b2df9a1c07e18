// PhraseMatcher: the search rule the browser had first, kept for scripts
// that rely on it (ordovis-query --phrase): a code is a hit when its title
// or its code contains the whole text as one piece, whatever its case (case
// pairs as in latin1case.h). An empty text matches every code.
#ifndef ORDOVIS_CORE_PHRASEMATCHER_H_
#define ORDOVIS_CORE_PHRASEMATCHER_H_

#include <string>
#include <string_view>

#include "core/codesearch.h"
#include "core/substringfinder.h"

class PhraseMatcher : public CodeMatcher {
 public:
  explicit PhraseMatcher(const std::string& text_latin1);

  bool Matches(std::string_view code, std::string_view title) override;

 private:
  SubstringFinder finder_;
};

#endif  // ORDOVIS_CORE_PHRASEMATCHER_H_
