// CodeTreeList: the classification tree, a FOX tree list that never scrolls
// sideways to show an item, and that makes the items of a level when it is
// first needed.
//
// FOX scrolls a tree list so that the whole of the item made visible fits,
// and a long title then pushes the boxes and codes at the left out of view.
// This tree scrolls only up and down for it; the user's own sideways scroll
// stays as it is.
//
// At the start the tree holds the chapters alone (the owner appends them),
// each with the box of a level to open; the levels below come from the
// core's walk of the whole classification into an IndentedTree, which the
// owner makes the first time a level is needed: when an item is opened (by keys, by the mouse, or to
// show an item below it), when the typing of the tree's lookup could find
// an item not yet made, or when a code's item is looked for. Each level is
// made whole, in the walk's order, and its items show a box only where the
// walk gave them children: the tree looks and behaves as one filled at
// once.
#ifndef ORDOVIS_APP_CODETREELIST_H_
#define ORDOVIS_APP_CODETREELIST_H_

#include <cstddef>
#include <string_view>

#include "app/fox.h"
#include "core/indentedtree.h"

class CodeTreeList : public FX::FXTreeList {
  FXDECLARE(CodeTreeList)

 public:
  // Where the items come from.
  class Owner {
   public:
    virtual ~Owner() {}
    // Appends a TreeItem of an entry below parent (null: the top level) and
    // returns it: its kind (EntryKind), its code, and its text as the label
    // (ISO-8859-1), as IndentedTree gives them.
    virtual FX::FXTreeItem* appendEntry(FX::FXTreeItem* parent, unsigned kind, const char* code,
                                        std::string_view text) = 0;
    // Walks the whole classification into *walked, which is empty; the
    // owner tells what damage the walk met. Called once for the items shown.
    virtual void WalkTree(IndentedTree* walked) = 0;
  };

  CodeTreeList(FX::FXComposite* parent, Owner* owner, FX::FXObject* target, FX::FXSelector selector,
               FX::FXuint options);

  virtual void makeItemVisible(FX::FXTreeItem* item);
  // Makes the level below the item first.
  virtual FX::FXbool expandTree(FX::FXTreeItem* item, FX::FXbool notify = FALSE);
  // Before FOX's own handling: the item its lookup of the text typed so far
  // finds is made.
  long onKeyPress(FX::FXObject*, FX::FXSelector, void*);

  // The item of a code (not of a chapter or group), the first depth-first,
  // made with the levels above it; or null.
  FX::FXTreeItem* findCodeItem(const FX::FXString& code);

  // Removes every item and forgets the walk, for another edition.
  void clearTree();

 protected:
  CodeTreeList();

 private:
  CodeTreeList(const CodeTreeList&);
  CodeTreeList& operator=(const CodeTreeList&);

  // The walk, made the first time; the chapters shown are matched with its
  // top level then.
  const IndentedTree& walkedTree();
  // Makes the items of the level below item, once.
  void makeLevel(FX::FXTreeItem* item);
  // The item that shows the walk's item, with the levels above it made;
  // null when there is none.
  FX::FXTreeItem* makePath(std::size_t node);
  // Makes the item FOX's lookup finds for text (UTF-8): the first one from
  // the current item on, depth-first and wrapping at the end, whose label
  // begins with it.
  void makeLookupTarget(const FX::FXString& text);

  Owner* owner;
  IndentedTree walked;
  bool haswalked;
};

#endif  // ORDOVIS_APP_CODETREELIST_H_
