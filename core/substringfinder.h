// SubstringFinder: finds one pattern in texts whose bytes are compared as a
// 256-byte table folds them, without folding the texts first.
//
// The pattern is given folded already. The table may fold a byte only to
// itself or to the byte that differs from it in bit 0x20 (a case pair):
// the pattern's first and last bytes are looked for by that bit, many
// places at once. With the identity table it finds the pattern's bytes as
// they are. An empty pattern is found in every text.
#ifndef ORDOVIS_CORE_SUBSTRINGFINDER_H_
#define ORDOVIS_CORE_SUBSTRINGFINDER_H_

#include <string>
#include <string_view>

class SubstringFinder {
 public:
  // fold must outlive the finder.
  SubstringFinder(std::string folded_pattern, const char* fold);

  // True when text, folded, contains the pattern.
  bool FoundIn(std::string_view text) const { return Find(text) != std::string_view::npos; }

  // Where the pattern first begins in text, folded; npos when nowhere (0 for
  // the empty pattern). For a text of many records at once.
  size_t Find(std::string_view text) const;

  // The pattern's length.
  size_t size() const { return text_.size(); }

  // The table that folds every byte to itself.
  static const char* IdentityTable();

 private:
  // The first of the starts p + k for the bits k set where the pattern
  // lies, or null.
  const unsigned char* MatchAmong(const unsigned char* p, unsigned starts) const;
  // p has room for the whole pattern.
  bool MatchesAt(const unsigned char* p) const;
#ifdef __SSE2__
  // A bit for each of the sixteen starts from p on whose first and last
  // bytes fit the pattern's; p .. p + size() + 14 must lie inside the text.
  unsigned Starts16(const unsigned char* p) const;
#endif

  std::string text_;
  const char* fold_;
  unsigned char first_ = 0, first_case_ = 0;
  unsigned char last_ = 0, last_case_ = 0;
  // The four bytes above, each sixteen times: a search calls FoundIn for
  // every title, and loading them costs less than spreading them out anew.
  unsigned char first16_[16] = {}, first_case16_[16] = {};
  unsigned char last16_[16] = {}, last_case16_[16] = {};
};

#endif  // ORDOVIS_CORE_SUBSTRINGFINDER_H_
