// TreeItem: a tree item whose label is written once, in place, from the
// system's ISO-8859-1 text (in UTF-8, as FOX wants it), and which knows the
// entry of the walk it shows (core/indentedtree.h) and whether the items of
// the level below it were made (CodeTreeList makes them when first needed).
#ifndef ORDOVIS_APP_TREEITEM_H_
#define ORDOVIS_APP_TREEITEM_H_

#include <cstddef>
#include <string_view>

#include "app/fox.h"

class TreeItem : public FX::FXTreeItem {
 public:
  TreeItem(std::string_view latin1, FX::FXIcon* open, FX::FXIcon* closed, void* data);

  // The walk's item this one shows; 0 while it is not known (the chapters
  // shown before the walk) or when the walk has none.
  std::size_t node;
  // Whether the items below it were made.
  bool levelmade;
};

#endif  // ORDOVIS_APP_TREEITEM_H_
