#include "core/codeplacement.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The codes of groups in index order ("|" begins a group), each with its
// level field, and what each goes under: "group", the code it hangs
// under, or "none".
struct Step {
  const char* level;
  const char* code;
  const char* under;
};

std::vector<std::string> Places(const std::vector<Step>& steps) {
  CodePlacement placement;
  std::string parents[CodePlacement::kNoItem];
  std::vector<std::string> places;
  for (const Step& s : steps) {
    if (std::string(s.level) == "|") {
      placement.StartGroup();
      parents[CodePlacement::kGroup] = "group";
      continue;
    }
    const CodePlacement::Place place = placement.PlaceCode(s.level, s.code);
    places.push_back(place.under == CodePlacement::kNoItem ? "none" : parents[place.under]);
    if (place.becomes != CodePlacement::kNoItem) parents[place.becomes] = s.code;
  }
  return places;
}

TEST(CodePlacementTest, EachCodeUnderItsOwnParentInTheGroupElseTheGroup) {
  const std::vector<Step> steps = {
      {"|", "", ""},
      {"4", "A00.0", "group"},         // no level-3 code met yet
      {"5", "A00.05", "A00.0"},
      {"3", "A01.-", "group"},
      {"4", "A01.1-", "A01.-"},
      {"5", "A01.10", "A01.1-"},
      {"5", "A01.21", "A01.-"},        // its level-4 code missing: under its level-3 code
      {"4", "A02.9!", "group"},        // the level-3 code before it is another's
      {"5", "A02.91", "A02.9!"},
      {"0", "A03.1", "none"},          // other levels: no item, and not
      {"5", "A03.11", "group"},        //   the parent of the codes after
      {"2", "A03", "none"},
      {"4", "A03.2", "group"},
      {"5", "A03.21", "A03.2"},
      {"6", "A03.3", "none"},
      {"|", "", ""},
      {"4", "A01.3", "group"},         // the group before is forgotten
      {"5", "A02.93", "group"},
      {"3", "B00!", "group"},
      {"4", "B00.1!", "B00!"},
  };
  std::vector<std::string> expected;
  for (const Step& s : steps) {
    if (std::string(s.level) != "|") expected.push_back(s.under);
  }
  EXPECT_EQ(expected, Places(steps));
}

}  // namespace
