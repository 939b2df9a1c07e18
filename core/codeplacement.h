// Where a code goes in the browser's tree: the one statement of the rule
// that the walk over the databases (classificationwalk.h), the importer's
// completion of what it read and its self-check all follow.
//
// The codes of a group come in index order. A level-"3" code goes under
// the group; a level-"4" code under the last level-"3" code of the group
// when that is its own parent (the code without its marks, one character
// shorter: "A00.-" for "A00.1"), else under the group; a level-"5" code
// likewise under the last level-"4" code, else its level-"3" code, else the
// group. Codes of other levels get no item. Some editions list level-4
// codes whose level-3 code does not exist, and those go under their group.
#ifndef ORDOVIS_CORE_CODEPLACEMENT_H_
#define ORDOVIS_CORE_CODEPLACEMENT_H_

#include <string>
#include <string_view>

class CodePlacement {
 public:
  // What a code goes under. The caller keeps the items (or indexes) that
  // stand for kGroup, kLevel3Code and kLevel4Code: the current group, and
  // the codes PlaceCode last named as the level-3 and level-4 code.
  enum Parent { kGroup, kLevel3Code, kLevel4Code, kNoItem };

  struct Place {
    Parent under;     // kNoItem: the code gets no item
    Parent becomes;   // kLevel3Code or kLevel4Code: the code is now the last of
                      // that level, which the codes after it look for; else kNoItem
  };

  // A new group begins: none of its codes hangs under a code of the group before.
  void StartGroup();

  // The place of the group's next code, whose level field is `level`.
  Place PlaceCode(std::string_view level, std::string_view code);

 private:
  // The stems of the last level-3 and level-4 codes of the group; their
  // room is kept, for the walk meets every code of the classification.
  std::string level3_stem_, level4_stem_;
  bool has_level3_ = false, has_level4_ = false;
};

#endif  // ORDOVIS_CORE_CODEPLACEMENT_H_
