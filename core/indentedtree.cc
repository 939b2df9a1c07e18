/*
 * Appends each walked item as a node, with its code and text in one shared string, and links it
 * behind its parent's last child. Listing, stepping and code lookup then follow those links and
 * cut their views out of the string. Views and node references hold only until the next item is
 * added or the tree is cleared.
 */
#include "core/indentedtree.h"

namespace {

// What the codes and texts of an edition's items take on average, and some
// more.
const size_t kTextRoomPerItem = 112;

}  // namespace

IndentedTree::IndentedTree(size_t items) {
  nodes_.reserve(items);
  strings_.reserve(items * kTextRoomPerItem);
}

void* IndentedTree::AddItem(void* parent, unsigned kind, const char* code, const char* title) {
  Node node;
  node.kind = kind;
  node.code_begin = strings_.size();
  if (code != nullptr) strings_ += code;
  // Written for a null code too: Code takes its end as one byte before text_begin.
  strings_ += '\0';
  node.text_begin = strings_.size();
  SetEntryText(kind, code, title, &text_);
  strings_ += text_;
  node.text_end = strings_.size();
  const size_t id = nodes_.size() + 1;
  const size_t parent_id = reinterpret_cast<size_t>(parent);
  node.parent = parent_id;
  // These may refer into nodes_, so every write through them must come before push_back, which can
  // move the nodes.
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

void IndentedTree::Clear() {
  nodes_.clear();
  strings_.clear();
  first_root_ = last_root_ = 0;
}

void IndentedTree::List(
    const std::function<void(size_t depth, std::string_view text)>& line) const {
  // Depth-first without recursion: the stack holds the next sibling to
  // visit on each level.
  std::vector<size_t> stack;
  if (first_root_ != 0) stack.push_back(first_root_);
  while (!stack.empty()) {
    const size_t item = stack.back();
    const Node& n = At(item);
    // The parent's slot stays on the stack, even as 0, while its children are visited, so the
    // stack's size gives the depth. A root without sibling but with child B leaves [0, B], and B
    // is listed at depth 1.
    stack.back() = n.next_sibling;
    line(stack.size() - 1, Text(item));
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

size_t IndentedTree::FirstChild(size_t item) const {
  return item == 0 ? first_root_ : At(item).first_child;
}

size_t IndentedTree::NextSibling(size_t item) const { return At(item).next_sibling; }

size_t IndentedTree::Parent(size_t item) const { return At(item).parent; }

size_t IndentedTree::Below(size_t item) const {
  if (item == 0) return first_root_;
  if (At(item).first_child != 0) return At(item).first_child;
  while (item != 0 && At(item).next_sibling == 0) item = At(item).parent;
  // Item 0 means the climb passed a root that has no next sibling: the walk is over.
  return item == 0 ? 0 : At(item).next_sibling;
}

unsigned IndentedTree::Kind(size_t item) const { return At(item).kind; }

std::string_view IndentedTree::Code(size_t item) const {
  const Node& n = At(item);
  return std::string_view(strings_.data() + n.code_begin, n.text_begin - 1 - n.code_begin);
}

std::string_view IndentedTree::Text(size_t item) const {
  const Node& n = At(item);
  return std::string_view(strings_.data() + n.text_begin, n.text_end - n.text_begin);
}

size_t IndentedTree::FindCode(std::string_view code) const {
  for (size_t item = Below(0); item != 0; item = Below(item)) {
    // Relies on EntryKind numbering the code kinds up to kLeafCodeEntry, before the others.
    if (Kind(item) <= kLeafCodeEntry && Code(item) == code) return item;
  }
  return 0;
}
