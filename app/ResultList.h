// ResultList: the search's result list, a FOX icon list of the columns "Code" and "Titel" and,
// where the hits may have been found through the alphabetical index, "Verzeichnis": the text of
// the index's entry a hit was found through, empty for a hit through its code or title.
//
// "Code" keeps its width; "Verzeichnis" takes a share of the width "Code" leaves, and "Titel" the
// rest. The width is that of the list's viewport after FOX has laid the list out, with its vertical
// scroll bar where the hits need one: no column lies under the scroll bar, and the list needs no
// horizontal one. A long text is cut at its column's end. Dragging the edge of "Titel" or of
// "Verzeichnis" in the header sets the share anew; dragging that of "Code" gives or takes the
// width from "Titel".
#ifndef ORDOVIS_APP_RESULTLIST_H_
#define ORDOVIS_APP_RESULTLIST_H_

#include "app/fox.h"

class ResultList : public FX::FXIconList {
 public:
  ResultList(FX::FXComposite* parent, FX::FXObject* target, FX::FXSelector selector,
             FX::FXuint options);

  // Adds or removes the column "Verzeichnis"; the rows keep their text.
  void showEntryColumn(bool shown);
  bool showsEntryColumn() const { return getNumHeaders() > 2; }

  virtual void layout();

 private:
  // "Verzeichnis"'s share of the width "Code" leaves, in thousandths.
  FX::FXint entryshare;
  // The widths layout gave "Titel" and "Verzeichnis": a header that has another was dragged.
  FX::FXint titlewidth;
  FX::FXint entrywidth;
};

#endif  // ORDOVIS_APP_RESULTLIST_H_
