#include "app/ResultList.h"

using namespace FX;

namespace {

// Wide enough for its header and for the longest code, "B95.4-!", beside its icon.
const FXint kCodeColumnWidth = 80;
// "Verzeichnis" at first: less than "Titel", which is what a coder reads first.
const FXint kEntryShare = 400;
const FXint kWhole = 1000;

}  // namespace

ResultList::ResultList(FXComposite* parent, FXObject* target, FXSelector selector, FXuint options)
    : FXIconList(parent, target, selector, options),
      entryshare(kEntryShare),
      titlewidth(0),
      entrywidth(0) {
  appendHeader("Code", NULL, kCodeColumnWidth);
  appendHeader("Titel", NULL, 0);  // as wide as the list leaves it
}

void ResultList::showEntryColumn(bool shown) {
  if (shown == showsEntryColumn()) return;
  if (shown) {
    appendHeader("Verzeichnis", NULL, 0);
  } else {
    removeHeader(2);
  }
  entrywidth = 0;
  titlewidth = getHeaderSize(1);
  recalc();
}

void ResultList::layout() {
  FXIconList::layout();
  // viewport_w is what the scroll bars leave; getViewportWidth() the width before them.
  const FXint rest = FXMAX(0, viewport_w - getHeaderSize(0));
  FXint entry = 0;
  if (showsEntryColumn()) {
    if (rest > 0 && getHeaderSize(2) != entrywidth) {
      entryshare = getHeaderSize(2) * kWhole / rest;
    } else if (rest > 0 && getHeaderSize(1) != titlewidth) {
      entryshare = (rest - getHeaderSize(1)) * kWhole / rest;
    }
    entryshare = FXCLAMP(0, entryshare, kWhole);
    entry = rest * entryshare / kWhole;
  }
  const FXint title = rest - entry;
  titlewidth = title;
  entrywidth = entry;
  if (getHeaderSize(1) == title && (!showsEntryColumn() || getHeaderSize(2) == entry)) return;
  setHeaderSize(1, title);
  if (showsEntryColumn()) setHeaderSize(2, entry);
  // Again, so that the scroll bars follow the columns' new widths.
  FXIconList::layout();
}
