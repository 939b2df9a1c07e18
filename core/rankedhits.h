// RankedHits: the hits of a search in the order the closeness of each one
// gives (hitcloseness.h), each code once. A code may be found several times:
// through its title and through index texts coded with it; it keeps its
// best place:
// - the closer hit first;
// - at the same closeness one through the title before one through an
//   index text;
// - at the same closeness and source, the one offered first;
// and the codes are ordered so, with code order (the byte order of the
// codes, the order of the code index) last.
#ifndef ORDOVIS_CORE_RANKEDHITS_H_
#define ORDOVIS_CORE_RANKEDHITS_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/hitcloseness.h"

struct RankedHit {
  std::string code;  // ISO-8859-1 as stored
  Closeness closeness;
  HitSource source;
  std::string text;   // the title or the index text the code was found through
  // An index text's: the code's title, and the entry's codes as the index
  // writes them.
  std::string title;
  std::string codes;
};

class RankedHits {
 public:
  // A hit of the code, found through text (for an index text with the
  // code's title and the entry's codes); kept when it is the code's first
  // or places it better than the hit kept before. Allocates only for a hit
  // it keeps.
  void Offer(std::string_view code, Closeness closeness, HitSource source,
             std::string_view text, std::string_view title = std::string_view(),
             std::string_view codes = std::string_view());

  // The codes kept, each once, in their order; valid until the next Offer.
  std::vector<const RankedHit*> InOrder() const;

  size_t size() const { return hits_.size(); }

 private:
  std::vector<RankedHit> hits_;
  std::unordered_map<std::string, size_t> place_;  // code -> its hit in hits_
};

#endif  // ORDOVIS_CORE_RANKEDHITS_H_
