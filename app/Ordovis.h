// Ordovis: the browser's main window.
//
// Owns the databases of one edition of the classification (chapters, groups, codes, the codes'
// details: all opened at once, so that everything the window shows comes from one edition), the
// widget tree (a floatable menu bar, a tab book with the classification tree and the search, a status
// line with the selected code's details and the edition), the menus and the context menu, the icons
// and the text offered on the clipboard. create() opens the databases, fills the tree in one walk and
// shows the window; the databases are only read, never written (an index file that was lost or
// damaged is rebuilt by the core as an import replaces an edition, and said so on standard output).
// When an import replaces the edition in the folder, the window says so and offers to show the new
// one; until then it keeps showing the one it opened.
//
// EntryInfo is what each tree and list item carries: what the item shows and its code. Every
// EntryInfo is owned by the global array gb and deleted at program exit.
#ifndef ORDOVIS_APP_ORDOVIS_H_
#define ORDOVIS_APP_ORDOVIS_H_

#include "app/fox.h"

#include <string>

#include "core/classificationdatabases.h"

class EntryInfo : public FX::FXObject {
 public:
  EntryInfo() : kind(0) {}
  virtual ~EntryInfo() {}

  FX::FXuint kind;    // 0 node code, 1 leaf code or search hit, 2 group, 3 chapter
  FX::FXString code;  // the record's code, ISO-8859-1 as stored
};

// Owns every EntryInfo the program makes; emptied by a static destructor at exit.
extern FX::FXArray<FX::FXObject*> gb;

class Ordovis : public FX::FXMainWindow,
                private ClassificationTreeBuilder,
                private SearchHitSink {
  FXDECLARE(Ordovis)

 public:
  enum {
    ID_EXIT = FX::FXMainWindow::ID_LAST,
    ID_TABBOOK,
    ID_SEARCH,
    ID_TREE,
    ID_LIST,
    ID_HELP_ABOUT,
    ID_COPY_CODE,
    ID_COPY_TEXT,
    ID_COPY_CODETEXT,
    ID_SEARCH_FIELD,
    ID_HELP_TIP,
    ID_SHOW_SEARCH,
    ID_CHECK_EDITION,
    ID_LAST
  };

  explicit Ordovis(FX::FXApp* app);
  virtual ~Ordovis();

  virtual void create();
  virtual void detach();
  // Lays the window out as FOX does, then lets the result list's "Titel" column fill its width.
  virtual void layout();

  long onCmdExit(FX::FXObject*, FX::FXSelector, void*);
  long onCmdHelpAbout(FX::FXObject*, FX::FXSelector, void*);
  long onCmdHelpTip(FX::FXObject*, FX::FXSelector, void*);
  long onCmdStartSearch(FX::FXObject*, FX::FXSelector, void*);
  long onCmdTabBook(FX::FXObject*, FX::FXSelector, void*);
  long onCmdShowSearch(FX::FXObject*, FX::FXSelector, void*);
  long onCmdShowHit(FX::FXObject*, FX::FXSelector, void*);
  long onQueryListTip(FX::FXObject*, FX::FXSelector, void*);
  // "&Code kopieren", "&Text kopieren" and "&Text und Code kopieren", by the message's ID.
  long onCmdCopy(FX::FXObject*, FX::FXSelector, void*);
  // Now and then: whether an import replaced the edition shown.
  long onTimeoutCheckEdition(FX::FXObject*, FX::FXSelector, void*);
  long onMouseTreeRightRelease(FX::FXObject*, FX::FXSelector, void*);
  long onMouseListRightRelease(FX::FXObject*, FX::FXSelector, void*);
  long onClipboardLost(FX::FXObject*, FX::FXSelector, void*);
  long onClipboardGained(FX::FXObject*, FX::FXSelector, void*);
  long onClipboardRequest(FX::FXObject*, FX::FXSelector, void*);
  long onChangedTree(FX::FXObject*, FX::FXSelector, void*);
  long onChangedList(FX::FXObject*, FX::FXSelector, void*);

  // The directory of the running executable with a trailing "/", or "" when it is unknown.
  FX::FXString getAppPath();
  // Opens the edition's databases as the browser does (the core's policy): the three of the tree
  // read-write or, when that is not allowed, read-only, the others read-only, all at once under the
  // folder's shared lock and checked against their import's manifest; a lost or damaged index is
  // rebuilt first where the folder may be written. A damaged file is named on the console and in a
  // "Datafile" box; the status line names the edition.
  void init();
  // Closes the databases; the result of the last close.
  int clear();
  // Fills the tree; 1 when the walk over the codes ran to its end. Damaged files are named on the
  // console and in a "Datafile" box; the tree keeps what was read before.
  int loadTree();
  // Lists the codes that have every word of the search text in their code or title (the core's
  // search); 1 when there was a hit. Damage is told as by loadTree.
  int searchIndex();
  // The "Datafile" box for damage a walk, search or lookup met.
  void showDamage(const DatabaseOutcome& damage);
  // The damage's console line, then the box.
  void tellDamage(const DatabaseOutcome& damage);
  // Asks whether to show the edition that replaced the one shown; true for yes.
  bool askShowNewEdition();
  // Shows the edition that replaced the one shown: the tree, the list and the status line anew.
  void showNewEdition();

 protected:
  Ordovis();

 private:
  Ordovis(const Ordovis&);
  Ordovis& operator=(const Ordovis&);

  void createMenu();
  FX::FXMenuCommand* addMenuCommand(FX::FXMenuPane* pane, const char* label, FX::FXSelector id);

  // The tree items; code and title are ISO-8859-1, either may be null.
  FX::FXTreeItem* addKapitelItem(FX::FXTreeItem* parent, const char* code, const char* title);
  FX::FXTreeItem* addGroupItem(FX::FXTreeItem* parent, const char* code, const char* title);
  FX::FXTreeItem* addNodeCodeItem(FX::FXTreeItem* parent, const char* code, const char* title);
  FX::FXTreeItem* addLeaveCodeItem(FX::FXTreeItem* parent, const char* code, const char* title);
  FX::FXTreeItem* addItem(FX::FXTreeItem* parent, unsigned kind, const char* code, const char* title,
                          FX::FXIcon* open, FX::FXIcon* closed);
  // ClassificationTreeBuilder: the walk of loadTree hands over each item here.
  virtual void* AddItem(void* parent, unsigned kind, const char* code, const char* title);
  // SearchHitSink: searchIndex lists each hit here.
  virtual void AddHit(const char* code, const char* title);

  int copycode(EntryInfo* info);
  int copytext(EntryInfo* info);
  int copycodetext(EntryInfo* info);
  // Looks up the code record of info; false for a chapter, a group or a code no longer found, and
  // for damage, which is told.
  bool lookUpCode(EntryInfo* info, std::string* code, std::string* title);
  // tellDamage for damage a details lookup met, the first time only.
  void tellDetailsDamageOnce(const DatabaseOutcome& outcome);
  // Takes the clipboard and keeps text (ISO-8859-1) to hand out; nothing changes if that fails.
  void takeClipboard(const std::string& text);
  // Finds the current tab's current item and its EntryInfo (null for the "Keine Ergebnis" row):
  // 1 with an item, 0 when the tab has no current item, -1 when no tab for items is in front.
  int currentEntry(EntryInfo** info);
  // Opens the context menu at the pointer with the copy entries that apply to info, and returns when
  // it is closed.
  void popupContextMenu(const FX::FXEvent* event, const EntryInfo* info);
  // Makes the item the current and only selected one, as a left click would.
  void selectTreeItem(FX::FXTreeItem* item);
  void selectListItem(FX::FXint index);
  // The tree item of a code (not of a chapter or group), or null.
  FX::FXTreeItem* findCodeItem(const FX::FXString& code) const;
  // The search field takes the focus with its text selected, so that typing replaces it.
  void focusSearchField();
  // The "Titel" column takes the width that the "Code" column leaves.
  void fitTitleColumn();
  // The status line: the details of info's code (nothing for a chapter, a group, no item or a folder
  // without details), read by key.
  void showDetails(const EntryInfo* info);
  // The edition on the status line's right, with the publisher's attribution as its tip.
  void showEdition();

  FX::FXToolTip* tooltip;
  FX::FXMenuBar* menubar;
  FX::FXMenuPane* filemenu;
  FX::FXMenuPane* editmenu;
  FX::FXMenuPane* helpmenu;
  FX::FXTabBook* tabbook;
  FX::FXTabItem* browsertab;
  FX::FXTabItem* searchtab;
  FX::FXHorizontalFrame* searchbar;
  FX::FXHorizontalFrame* listframe;
  FX::FXHorizontalFrame* treeframe;
  FX::FXTextField* searchfield;
  FX::FXButton* searchbutton;
  FX::FXIconList* list;
  FX::FXTreeList* tree;
  FX::FXToolBarShell* dragshell;
  char* clipbuffer;
  int cliplength;
  FX::FXMenuCommand* popupcopycode;
  FX::FXMenuCommand* popupcopytext;
  FX::FXMenuCommand* popupcopycodetext;
  ClassificationDatabases databases;
  FX::FXGIFIcon* searchicon;
  FX::FXGIFIcon* openfoldericon;
  FX::FXGIFIcon* closedfoldericon;
  FX::FXGIFIcon* docicon;
  FX::FXMenuPane* popupmenu;
  // A tree item's text before and after its conversion; they keep their room from item to item.
  std::string itemlatin1;
  FX::FXHorizontalFrame* statusframe;
  FX::FXLabel* detailslabel;
  FX::FXLabel* editionlabel;
  bool detailsdamagetold;  // damage met reading the details was told (once)
  bool replacementoffered;  // the edition shown was replaced, and the new one offered (once)
};

#endif  // ORDOVIS_APP_ORDOVIS_H_
