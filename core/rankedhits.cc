#include "core/rankedhits.h"

#include <algorithm>
#include <tuple>

namespace {

// Whether a hit of this closeness and source places its code better than
// b, code order aside.
bool PlacesBetter(Closeness closeness, HitSource source, const RankedHit& b) {
  return std::tie(closeness, source) < std::tie(b.closeness, b.source);
}

bool PlacesBetter(const RankedHit& a, const RankedHit& b) {
  return PlacesBetter(a.closeness, a.source, b);
}

}  // namespace

void RankedHits::Offer(std::string_view code, Closeness closeness, HitSource source,
                       std::string_view text, std::string_view title,
                       std::string_view codes) {
  // A code is short: its key needs no allocation, nor does a code met before.
  const auto [it, first] = place_.try_emplace(std::string(code), hits_.size());
  if (first) {
    hits_.push_back({std::string(code), closeness, source, std::string(text), std::string(title),
                     std::string(codes)});
    return;
  }
  RankedHit& kept = hits_[it->second];
  if (PlacesBetter(closeness, source, kept)) {
    kept.closeness = closeness;
    kept.source = source;
    kept.text.assign(text);
    kept.title.assign(title);
    kept.codes.assign(codes);
  }
}

std::vector<const RankedHit*> RankedHits::InOrder() const {
  std::vector<const RankedHit*> ordered;
  ordered.reserve(hits_.size());
  for (const RankedHit& hit : hits_) ordered.push_back(&hit);
  std::sort(ordered.begin(), ordered.end(), [](const RankedHit* a, const RankedHit* b) {
    if (PlacesBetter(*a, *b)) return true;
    if (PlacesBetter(*b, *a)) return false;
    return a->code < b->code;
  });
  return ordered;
}
