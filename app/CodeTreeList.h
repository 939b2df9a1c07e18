// CodeTreeList: the classification tree, a FOX tree list that never scrolls
// sideways to show an item.
//
// FOX scrolls a tree list so that the whole of the item made visible fits,
// and a long title then pushes the boxes and codes at the left out of view.
// This tree scrolls only up and down for it; the user's own sideways scroll
// stays as it is.
#ifndef ORDOVIS_APP_CODETREELIST_H_
#define ORDOVIS_APP_CODETREELIST_H_

#include "app/fox.h"

class CodeTreeList : public FX::FXTreeList {
 public:
  CodeTreeList(FX::FXComposite* parent, FX::FXObject* target, FX::FXSelector selector,
               FX::FXuint options);

  virtual void makeItemVisible(FX::FXTreeItem* item);
};

#endif  // ORDOVIS_APP_CODETREELIST_H_
