#include "app/CodeTreeList.h"

using namespace FX;

CodeTreeList::CodeTreeList(FXComposite* parent, FXObject* target, FXSelector selector,
                           FXuint options)
    : FXTreeList(parent, target, selector, options) {}

void CodeTreeList::makeItemVisible(FXTreeItem* item) {
  const FXint x = getXPosition();
  FXTreeList::makeItemVisible(item);
  if (getXPosition() != x) setPosition(x, getYPosition());
}
