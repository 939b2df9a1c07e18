// TreeItem: a tree item whose label is written once, in place, from the
// system's ISO-8859-1 text (in UTF-8, as FOX wants it). The tree gets sixteen
// thousand items at the start, and each label made elsewhere and copied
// into its item costs an allocation more.
#ifndef ORDOVIS_APP_TREEITEM_H_
#define ORDOVIS_APP_TREEITEM_H_

#include <string>

#include "app/fox.h"

class TreeItem : public FX::FXTreeItem {
 public:
  TreeItem(const std::string& latin1, FX::FXIcon* open, FX::FXIcon* closed, void* data);
};

#endif  // ORDOVIS_APP_TREEITEM_H_
