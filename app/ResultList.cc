#include "app/ResultList.h"

using namespace FX;

ResultList::ResultList(FXComposite* parent, FXObject* target, FXSelector selector, FXuint options)
    : FXIconList(parent, target, selector, options) {}

void ResultList::layout() {
  FXIconList::layout();
  if (getNumHeaders() < 2) return;
  // viewport_w is what the scroll bars leave; getViewportWidth() the width before them.
  const FXint title = FXMAX(0, viewport_w - getHeaderSize(0));
  if (getHeaderSize(1) == title) return;
  setHeaderSize(1, title);
  // Again, so that the scroll bars follow the title's new width.
  FXIconList::layout();
}
