/*
 * Collects matching codes and index entries in hits_ and hands them on in order. Visit tests its
 * code against the words first, while AddIndexHit keeps its entry without a test, so its caller
 * must pass only entries that match.
 */
#include "core/rankedsearch.h"

RankedSearch::RankedSearch(const std::string& text_latin1)
    : matcher_(text_latin1), closeness_(text_latin1) {}

void RankedSearch::Visit(std::string_view code, std::string_view title) {
  if (!matcher_.Matches(code, title)) return;
  hits_.Offer(code, closeness_.Of(code, title, kTitleHit), kTitleHit, title);
}

void RankedSearch::AddIndexHit(std::string_view code, std::string_view title,
                               std::string_view text, std::string_view codes) {
  hits_.Offer(code, closeness_.Of(code, text, kIndexTextHit), kIndexTextHit, text, title, codes);
}

size_t RankedSearch::Report(SearchHitSink& sink) const {
  // These pointers lead into hits_, so no hit may be offered while the loop runs.
  const std::vector<const RankedHit*> hits = hits_.InOrder();
  for (const RankedHit* hit : hits) {
    if (hit->source == kTitleHit) {
      sink.AddHit(hit->code.c_str(), hit->text.c_str());
    } else {
      sink.AddIndexHit(hit->code.c_str(), hit->title.c_str(), hit->text.c_str(),
                       hit->codes.c_str());
    }
  }
  return hits.size();
}
