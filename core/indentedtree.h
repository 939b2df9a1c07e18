// IndentedTree: keeps the items of a walk (classificationwalk.h) and hands
// them out depth-first, each with its depth: as the lines ordovis-query
// --tree prints, two blanks a level and then the item's text (EntryText);
// or a level at a time, as the window makes the items of a level when it is
// first opened.
//
// The walk may append to an item other than the last one added, so the
// items are kept until they are listed: linked by index, their codes and
// texts in one buffer, so that the sixteen thousand of an edition cost next
// to nothing.
//
// An item is named by its handle, which AddItem returned (as a pointer) and
// which counts from 1 in the order of the calls; 0 is none, or the top
// level where a parent is asked for.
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

  // Forgets every item.
  void Clear();

  // Calls line(depth, text) for each item depth-first (depth 0: the top
  // level); text is valid during the call.
  void List(const std::function<void(size_t depth, std::string_view text)>& line) const;

  // The items depth-first as lines: two blanks a level, then the text.
  std::vector<std::string> Lines() const;

  // The first child of the item (0: of the top level), or 0.
  size_t FirstChild(size_t item) const;
  // The item after this one under the same parent, or 0.
  size_t NextSibling(size_t item) const;
  // The item's parent, or 0 on the top level.
  size_t Parent(size_t item) const;
  // The item after this one depth-first (its first child, else the next
  // sibling of it or of the nearest parent that has one), or 0 after the
  // last; Below(0) is the first item.
  size_t Below(size_t item) const;
  // The kind (EntryKind) and code AddItem was given (a null code as ""),
  // and the item's text (EntryText), as List gives it. The views are valid
  // while the tree is not changed; the code's is followed by a zero byte
  // (its data() is a C string).
  unsigned Kind(size_t item) const;
  std::string_view Code(size_t item) const;
  std::string_view Text(size_t item) const;
  // The first code item (not a chapter or group) depth-first whose code is
  // `code`, or 0.
  size_t FindCode(std::string_view code) const;

 private:
  struct Node {
    unsigned kind = 0;
    // In strings_: the code and its zero byte, then the text.
    size_t code_begin = 0, text_begin = 0, text_end = 0;
    size_t parent = 0, first_child = 0, last_child = 0, next_sibling = 0;  // handles, 0 none
  };

  const Node& At(size_t item) const { return nodes_[item - 1]; }

  std::vector<Node> nodes_;
  std::string strings_;
  std::string text_;  // the item being added; its room is kept
  size_t first_root_ = 0, last_root_ = 0;
};

#endif  // ORDOVIS_CORE_INDENTEDTREE_H_
