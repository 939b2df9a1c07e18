#include "core/rankedhits.h"

#include <algorithm>
#include <tuple>

namespace {

// Whether a places its code better than b, code order aside.
bool PlacesBetter(const RankedHit& a, const RankedHit& b) {
  return std::tie(a.closeness, a.source) < std::tie(b.closeness, b.source);
}

}  // namespace

void RankedHits::Offer(std::string_view code, Closeness closeness, HitSource source,
                       std::string_view text) {
  RankedHit hit{std::string(code), closeness, source, std::string(text)};
  const auto [it, first] = place_.emplace(hit.code, hits_.size());
  if (first) {
    hits_.push_back(std::move(hit));
  } else if (PlacesBetter(hit, hits_[it->second])) {
    hits_[it->second] = std::move(hit);
  }
}

std::vector<RankedHit> RankedHits::InOrder() const {
  std::vector<RankedHit> ordered = hits_;
  std::sort(ordered.begin(), ordered.end(), [](const RankedHit& a, const RankedHit& b) {
    if (PlacesBetter(a, b)) return true;
    if (PlacesBetter(b, a)) return false;
    return a.code < b.code;
  });
  return ordered;
}
