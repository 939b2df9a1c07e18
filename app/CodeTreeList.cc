/*
 * Fills a tree of chapters level by level from one walk of the classification, which the owner
 * supplies. Opening an item, a typed lookup and the search for a code all lead to makeLevel, the
 * two searches by way of makePath. The number in TreeItem::node ties an item to its place in the
 * walk, with 0 for none. walkedTree gives the chapters their numbers, so it has to run before a
 * chapter's number is read.
 */
#include "app/CodeTreeList.h"

#include <string>
#include <vector>

#include "app/TreeItem.h"
#include "core/utf8.h"

using namespace FX;

FXDEFMAP(CodeTreeList) CodeTreeListMap[] = {
  FXMAPFUNC(SEL_KEYPRESS, 0, CodeTreeList::onKeyPress),
};

FXIMPLEMENT(CodeTreeList, FXTreeList, CodeTreeListMap, ARRAYNUMBER(CodeTreeListMap))

CodeTreeList::CodeTreeList() : owner(NULL), haswalked(false) {}

CodeTreeList::CodeTreeList(FXComposite* parent, Owner* owner, FXObject* target, FXSelector selector,
                           FXuint options)
    : FXTreeList(parent, target, selector, options), owner(owner), haswalked(false) {}

void CodeTreeList::makeItemVisible(FXTreeItem* item) {
  const FXint x = getXPosition();
  FXTreeList::makeItemVisible(item);
  if (getXPosition() != x) setPosition(x, getYPosition());
}

FXbool CodeTreeList::expandTree(FXTreeItem* item, FXbool notify) {
  makeLevel(item);
  return FXTreeList::expandTree(item, notify);
}

long CodeTreeList::onKeyPress(FXObject* sender, FXSelector sel, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  // The keys FOX may look up with; one it takes otherwise (Space, +) gets an item made that no one
  // sees, which does no harm.
  const bool typed = !event->text.empty() && static_cast<FXuchar>(event->text[0]) >= ' ' &&
                     (event->state & (CONTROLMASK | ALTMASK)) == 0;
  if (isEnabled() && typed) makeLookupTarget(lookup + event->text);
  return FXTreeList::onKeyPress(sender, sel, ptr);
}

FXTreeItem* CodeTreeList::findCodeItem(const FXString& code) {
  // An empty tree answers here, so it never sets off the walk.
  if (getFirstItem() == NULL) return NULL;
  const size_t node = walkedTree().FindCode(std::string_view(code.text(), code.length()));
  return node != 0 ? makePath(node) : NULL;
}

void CodeTreeList::clearTree() {
  clearItems(FALSE);
  // The items' node numbers are places in this walk, so both go together. Resetting haswalked
  // makes the next use walk again.
  walked.Clear();
  haswalked = false;
}

const IndentedTree& CodeTreeList::walkedTree() {
  if (haswalked) return walked;
  // Set before the walk, so a walk that stops early is not repeated at the next call; what it
  // gathered is used as it is.
  haswalked = true;
  owner->WalkTree(&walked);
  // The chapters shown came from the chapter index, the walk's top level from the same index in
  // the same order: they are the same as far as the walk came. A chapter it did not reach has no
  // level below it.
  size_t node = walked.FirstChild(0);
  for (FXTreeItem* item = getFirstItem(); item != NULL; item = item->getNext()) {
    TreeItem* shown = static_cast<TreeItem*>(item);
    if (node != 0) {
      const std::string_view text = walked.Text(node);
      // At the first label that differs node becomes 0 and stays 0, so this chapter and all after
      // it lose their box.
      if (Utf8FromLatin1(text.data(), text.size()) != item->getText().text()) node = 0;
    }
    shown->node = node;
    item->setHasItems(node != 0 && walked.FirstChild(node) != 0);
    if (node != 0) node = walked.NextSibling(node);
  }
  update();
  return walked;
}

void CodeTreeList::makeLevel(FXTreeItem* item) {
  TreeItem* above = static_cast<TreeItem*>(item);
  if (above == NULL || above->levelmade) return;
  // Needed before above->node is read: for a chapter, the first call is what sets it.
  const IndentedTree& tree = walkedTree();
  above->levelmade = true;
  if (above->node == 0) return;
  for (size_t node = tree.FirstChild(above->node); node != 0; node = tree.NextSibling(node)) {
    TreeItem* made = static_cast<TreeItem*>(
        owner->appendEntry(item, tree.Kind(node), tree.Code(node).data(), tree.Text(node)));
    made->node = node;
    // Gives the item its box although its children are not made yet.
    made->setHasItems(tree.FirstChild(node) != 0);
  }
}

FXTreeItem* CodeTreeList::makePath(size_t node) {
  const IndentedTree& tree = walkedTree();
  std::vector<size_t> path;
  // Collects from the item up to its chapter: for node 9 below 4 below 1, path is 9, 4, 1, and the
  // next loop reads it backwards.
  for (size_t n = node; n != 0; n = tree.Parent(n)) path.push_back(n);
  FXTreeItem* item = NULL;
  for (size_t i = path.size(); i-- > 0;) {
    // In the first round item is null and nothing is made, as the chapters are already there.
    makeLevel(item);
    FXTreeItem* child = item != NULL ? item->getFirst() : getFirstItem();
    while (child != NULL && static_cast<TreeItem*>(child)->node != path[i]) child = child->getNext();
    if (child == NULL) return NULL;
    item = child;
  }
  return item;
}

void CodeTreeList::makeLookupTarget(const FXString& text) {
  std::string wanted;
  size_t stop;
  // A label is ISO-8859-1 in UTF-8: a text it cannot hold begins none.
  if (getFirstItem() == NULL || !Latin1FromUtf8(text.text(), text.length(), &wanted, &stop)) return;
  const IndentedTree& tree = walkedTree();
  const TreeItem* current = static_cast<const TreeItem*>(getCurrentItem());
  const size_t from = current != NULL && current->node != 0 ? current->node : tree.Below(0);
  if (from == 0) return;
  size_t node = from;
  do {
    // A label shorter than the typed text yields a shorter piece and so never matches.
    if (tree.Text(node).substr(0, wanted.size()) == wanted) {
      makePath(node);
      return;
    }
    node = tree.Below(node);
    // After the last entry the search goes on at the first, until it is back at its start.
    if (node == 0) node = tree.Below(0);
  } while (node != from);
}
