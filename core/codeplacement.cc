/*
 * Finds each code's parent by comparing its leading characters with the stems remembered from
 * earlier codes of the group, so a single pass in index order needs no lookup.
 */
#include "core/codeplacement.h"

#include "core/codestem.h"

namespace {

// Whether the remembered stem is there and is code[0, length).
bool IsStem(bool present, const std::string& stem, std::string_view code, size_t length) {
  // The flag is needed because StartGroup leaves the old stem's text in place.
  return present && std::string_view(stem) == code.substr(0, length);
}

void Remember(std::string_view code, std::string* stem) {
  stem->assign(code.data(), CodeStemLength(code.data(), code.size()));
}

}  // namespace

void CodePlacement::StartGroup() { has_level3_ = has_level4_ = false; }

CodePlacement::Place CodePlacement::PlaceCode(std::string_view level, std::string_view code) {
  const size_t parent = ParentCodeStemLength(code.data(), code.size());
  if (level == "3") {
    Remember(code, &level3_stem_);
    // The level-4 stem stays remembered, since a later level-5 code must still match it in full.
    has_level3_ = true;
    return {kGroup, kLevel3Code};
  }
  if (level == "4") {
    const bool under3 = IsStem(has_level3_, level3_stem_, code, parent);
    Remember(code, &level4_stem_);
    has_level4_ = true;
    return {under3 ? kLevel3Code : kGroup, kLevel4Code};
  }
  if (level == "5") {
    if (IsStem(has_level4_, level4_stem_, code, parent)) return {kLevel4Code, kNoItem};
    // Shortening the parent once more gives the stem to look for at level 3.
    const size_t grandparent = ParentCodeStemLength(code.data(), parent);
    if (IsStem(has_level3_, level3_stem_, code, grandparent)) return {kLevel3Code, kNoItem};
    return {kGroup, kNoItem};
  }
  return {kNoItem, kNoItem};
}
