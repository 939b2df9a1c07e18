#include "core/rankedsearch.h"

#include <algorithm>

RankedSearch::RankedSearch(const std::string& text_latin1)
    : matcher_(text_latin1), closeness_(text_latin1) {}

void RankedSearch::AddIndexHit(std::string_view code, std::string_view text,
                               std::string_view codes) {
  hits_.Offer(code, closeness_.Of(code, text, kIndexTextHit), kIndexTextHit, text, codes);
  if (index_codes_.empty() || index_codes_.back().code != code) {
    index_codes_.push_back({std::string(code), "", false});
  }
}

void RankedSearch::SortIndexCodes() {
  sorted_ = true;
  std::sort(index_codes_.begin(), index_codes_.end(),
            [](const IndexCode& a, const IndexCode& b) { return a.code < b.code; });
  index_codes_.erase(std::unique(index_codes_.begin(), index_codes_.end(),
                                 [](const IndexCode& a, const IndexCode& b) {
                                   return a.code == b.code;
                                 }),
                     index_codes_.end());
}

void RankedSearch::Visit(std::string_view code, std::string_view title) {
  if (matcher_.Matches(code, title)) {
    hits_.Offer(code, closeness_.Of(code, title, kTitleHit), kTitleHit, title);
  }
  if (!sorted_) SortIndexCodes();
  // The walk meets the codes in byte order, as they are sorted.
  while (next_ < index_codes_.size() && std::string_view(index_codes_[next_].code) < code) {
    ++next_;
  }
  if (next_ < index_codes_.size() && index_codes_[next_].code == code) {
    index_codes_[next_].title.assign(title);
    index_codes_[next_++].titled = true;
  }
}

std::vector<std::string> RankedSearch::CodesWithoutTitle() const {
  std::vector<std::string> codes;
  for (const IndexCode& c : index_codes_) {
    if (!c.titled) codes.push_back(c.code);
  }
  return codes;
}

size_t RankedSearch::PlaceOf(std::string_view code) const {
  const auto it = std::lower_bound(
      index_codes_.begin(), index_codes_.end(), code,
      [](const IndexCode& c, std::string_view wanted) { return std::string_view(c.code) < wanted; });
  return it != index_codes_.end() && it->code == code ? static_cast<size_t>(it - index_codes_.begin())
                                                      : index_codes_.size();
}

void RankedSearch::SetTitle(std::string_view code, std::string_view title) {
  if (!sorted_) SortIndexCodes();
  const size_t place = PlaceOf(code);
  if (place == index_codes_.size()) return;
  index_codes_[place].title.assign(title);
  index_codes_[place].titled = true;
}

size_t RankedSearch::Report(SearchHitSink& sink) {
  if (!sorted_) SortIndexCodes();
  size_t reported = 0;
  for (const RankedHit& hit : hits_.InOrder()) {
    if (hit.source == kTitleHit) {
      sink.AddHit(hit.code.c_str(), hit.text.c_str());
      ++reported;
      continue;
    }
    const size_t place = PlaceOf(hit.code);
    if (place == index_codes_.size() || !index_codes_[place].titled) continue;
    sink.AddIndexHit(hit.code.c_str(), index_codes_[place].title.c_str(), hit.text.c_str(),
                     hit.codes.c_str());
    ++reported;
  }
  return reported;
}
