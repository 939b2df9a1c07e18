// IndentedTree: keeps the items of a walk (classificationwalk.h) and hands
// them out depth-first, each with its depth: as the lines ordovis-query
// --tree prints, two blanks a level and then the item's text (EntryText).
//
// The walk may append to an item other than the last one added, so the
// items are kept until they are listed: linked by index, their texts in one
// buffer, so that the sixteen thousand of an edition cost next to nothing.
#ifndef ORDOVIS_CORE_INDENTEDTREE_H_
#define ORDOVIS_CORE_INDENTEDTREE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/classificationwalk.h"

class IndentedTree : public ClassificationTreeBuilder {
 public:
  // Room for about `items` items, so that the buffers need not grow.
  explicit IndentedTree(size_t items = 0);

  // Handles count from 1 in the order of the calls: nullptr is the top.
  void* AddItem(void* parent, unsigned kind, const char* code, const char* title) override;

  // Calls line(depth, text) for each item depth-first (depth 0: the top
  // level); text is valid during the call.
  void List(const std::function<void(size_t depth, std::string_view text)>& line) const;

  // The items depth-first as lines: two blanks a level, then the text.
  std::vector<std::string> Lines() const;

 private:
  struct Node {
    size_t text_begin = 0, text_end = 0;
    size_t first_child = 0, last_child = 0, next_sibling = 0;  // handles, 0 none
  };

  std::vector<Node> nodes_;
  std::string texts_;
  std::string text_;  // the item being added; its room is kept
  size_t first_root_ = 0, last_root_ = 0;
};

#endif  // ORDOVIS_CORE_INDENTEDTREE_H_
