#include "core/indentedtree.h"

namespace {

// What the texts of an edition's items take on average, and some more.
const size_t kTextRoomPerItem = 96;

}  // namespace

IndentedTree::IndentedTree(size_t items) {
  nodes_.reserve(items);
  texts_.reserve(items * kTextRoomPerItem);
}

void* IndentedTree::AddItem(void* parent, unsigned kind, const char* code, const char* title) {
  Node node;
  node.text_begin = texts_.size();
  SetEntryText(kind, code, title, &text_);
  texts_ += text_;
  node.text_end = texts_.size();
  const size_t id = nodes_.size() + 1;
  const size_t parent_id = reinterpret_cast<size_t>(parent);
  size_t& last = parent_id == 0 ? last_root_ : nodes_[parent_id - 1].last_child;
  size_t& first = parent_id == 0 ? first_root_ : nodes_[parent_id - 1].first_child;
  if (last != 0) {
    nodes_[last - 1].next_sibling = id;
  } else {
    first = id;
  }
  last = id;
  nodes_.push_back(node);
  return reinterpret_cast<void*>(id);
}

void IndentedTree::List(
    const std::function<void(size_t depth, std::string_view text)>& line) const {
  // Depth-first without recursion: the stack holds the next sibling to
  // visit on each level.
  std::vector<size_t> stack;
  if (first_root_ != 0) stack.push_back(first_root_);
  while (!stack.empty()) {
    const Node& n = nodes_[stack.back() - 1];
    stack.back() = n.next_sibling;
    line(stack.size() - 1,
         std::string_view(texts_.data() + n.text_begin, n.text_end - n.text_begin));
    if (n.first_child != 0) stack.push_back(n.first_child);
    while (!stack.empty() && stack.back() == 0) stack.pop_back();
  }
}

std::vector<std::string> IndentedTree::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(nodes_.size());
  List([&lines](size_t depth, std::string_view text) {
    lines.push_back(std::string(2 * depth, ' ').append(text));
  });
  return lines;
}
