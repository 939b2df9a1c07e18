// ResultList: the search's result list, a FOX icon list of two columns, the code and the title,
// whose title column takes the width the code column leaves.
//
// The width is that of the list's viewport after FOX has laid the list out, with its vertical
// scroll bar where the hits need one: the title never lies under the scroll bar, and the list needs
// no horizontal one.
#ifndef ORDOVIS_APP_RESULTLIST_H_
#define ORDOVIS_APP_RESULTLIST_H_

#include "app/fox.h"

class ResultList : public FX::FXIconList {
 public:
  ResultList(FX::FXComposite* parent, FX::FXObject* target, FX::FXSelector selector,
             FX::FXuint options);

  virtual void layout();
};

#endif  // ORDOVIS_APP_RESULTLIST_H_
