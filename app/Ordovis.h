// Ordovis: the browser's main window.
//
// Owns the databases of one edition of the classification (chapters, groups, codes, the codes'
// details: all opened at once, so that everything the window shows comes from one edition), the
// widget tree (a floatable menu bar, a tab book with the classification tree and the search, a line
// with the history of the code the copies act on, a status line with its details and the edition),
// the menus and the context menu, the icons and the text offered on the clipboard. The edition
// shown is the program folder's own, or one it keeps (editions/KEY) that the "&Ausgabe" menu chose,
// remembered in FOX's registry. create() opens the databases, shows the tree's chapters (the levels
// below are made when first needed: CodeTreeList) and shows the window where it was last (FOX's
// registry); what went wrong at the opening is told in "Datafile" boxes once the window is up, and
// a window without a classification says in its tree area and status line what is missing and how
// to import an edition. The databases are only read, never written (an index file that was lost or
// damaged is rebuilt by the core as an import replaces an edition, and said so on standard output).
// When an import replaces the edition in the folder, the window says so and offers to show the new
// one; until then it keeps showing the one it opened.
//
// The keyboard reaches everything: Tab goes from the tab's header into its page (the tree; the
// search field, the button and the result list) and back, the menus and tabs have mnemonics of
// their own, and the usual shortcuts (Ctrl+C, Ctrl+Shift+C, Ctrl+F, Ctrl+Q, F1) are shown in the
// menus.
//
// EntryInfo is what each tree and list item carries: what the item shows and its codes. Every
// EntryInfo is owned by the global array gb and deleted at program exit.
#ifndef ORDOVIS_APP_ORDOVIS_H_
#define ORDOVIS_APP_ORDOVIS_H_

#include "app/fox.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/CodeTreeList.h"
#include "app/ResultList.h"
#include "core/classificationdatabases.h"
#include "core/codehistory.h"
#include "core/edition.h"
#include "core/keptfolders.h"

class FXSplashWindow;

class EntryInfo : public FX::FXObject {
 public:
  EntryInfo() : kind(0) {}
  virtual ~EntryInfo() {}

  FX::FXuint kind;    // 0 node code, 1 leaf code or search hit, 2 group, 3 chapter
  FX::FXString code;  // the record's code, ISO-8859-1 as stored
  // Of a hit through an entry of the alphabetical index: the entry's codes as the index writes
  // them, blank between two ("A01.0+ G01*"); "" for any other item.
  FX::FXString entrycodes;
};

// Owns every EntryInfo the program makes; emptied by a static destructor at exit.
extern FX::FXArray<FX::FXObject*> gb;

// The section of FOX's registry that holds the browser's settings: "firststart", where the
// window was when it was last closed, and the kept edition chosen ("edition", its key's name;
// none for the folder's own).
extern const char kSettingsSection[];

// What the search bar says of a search's hits, in UTF-8 as FOX takes it: "1 Treffer",
// "37 Treffer", "16.123 Treffer"; nothing for none, which the list's one row says.
FX::FXString HitCountText(FX::FXint hits);

// What the window calls an edition, in UTF-8 as FOX takes it, and the tip that goes with it: the
// sample that it is not for coding, an edition whose year the import could not tell that it is
// one (when the folder shows a classification at all: has_classification), any other its name
// with the publisher's attribution; an empty name for no edition.
struct EditionLabel {
  FX::FXString name, tip;
};
EditionLabel LabelOfEdition(const Edition& edition, bool has_classification);

class Ordovis : public FX::FXMainWindow,
                private ClassificationTreeBuilder,
                private CodeTreeList::Owner,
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
    ID_COPY_BILLING,
    ID_COPY_TEXT,
    ID_COPY_CODETEXT,
    ID_SEARCH_FIELD,
    ID_HELP_TIP,
    ID_SHOW_SEARCH,
    ID_CHECK_EDITION,
    ID_TELL_OPENING,
    ID_SHOW_EDITION,  // an entry of "&Ausgabe"; its user data is its place in editionchoices
    ID_LAST
  };

  explicit Ordovis(FX::FXApp* app);
  virtual ~Ordovis();

  virtual void create();
  virtual void detach();

  // "&Beenden", Ctrl+Q and the window manager's close: the window's place is kept, the program
  // ends.
  long onCmdExit(FX::FXObject*, FX::FXSelector, void*);
  long onCmdHelpAbout(FX::FXObject*, FX::FXSelector, void*);
  long onCmdHelpTip(FX::FXObject*, FX::FXSelector, void*);
  long onCmdStartSearch(FX::FXObject*, FX::FXSelector, void*);
  long onCmdTabBook(FX::FXObject*, FX::FXSelector, void*);
  // Tab and Shift+Tab that the tab book's page left unused: between the tab's header and its page.
  long onKeyPressTabBook(FX::FXObject*, FX::FXSelector, void*);
  long onCmdShowSearch(FX::FXObject*, FX::FXSelector, void*);
  long onCmdShowHit(FX::FXObject*, FX::FXSelector, void*);
  long onQueryListTip(FX::FXObject*, FX::FXSelector, void*);
  // "&Code kopieren", "Code f\xFCr die &Abrechnung kopieren", "&Text kopieren" and "Text &und Code
  // kopieren", by the message's ID.
  long onCmdCopy(FX::FXObject*, FX::FXSelector, void*);
  // An entry of "&Ausgabe": the window shows that edition, and remembers it.
  long onCmdShowEdition(FX::FXObject*, FX::FXSelector, void*);
  // Now and then: whether an import replaced the edition shown, or changed what the folder keeps.
  long onTimeoutCheckEdition(FX::FXObject*, FX::FXSelector, void*);
  // Once the window is up: the "Datafile" boxes of the opening, one after the other; later those of
  // a walk of the tree.
  long onChoreTellOpening(FX::FXObject*, FX::FXSelector, void*);
  long onMouseTreeRightRelease(FX::FXObject*, FX::FXSelector, void*);
  long onMouseListRightRelease(FX::FXObject*, FX::FXSelector, void*);
  long onClipboardLost(FX::FXObject*, FX::FXSelector, void*);
  long onClipboardGained(FX::FXObject*, FX::FXSelector, void*);
  long onClipboardRequest(FX::FXObject*, FX::FXSelector, void*);
  long onChangedTree(FX::FXObject*, FX::FXSelector, void*);
  long onChangedList(FX::FXObject*, FX::FXSelector, void*);

  // How a folder an import holds is waited for: said on the console, and at the start by the
  // splash.
  ReaderWait readerWait();
  // The directory of the running executable with a trailing "/", or "" when it is unknown.
  FX::FXString getAppPath();
  // Opens the databases of the edition shown (the folder's own, or the kept one chosen while it is
  // still kept: else the folder's own, said on the console) as the browser does (the core's
  // policy): the three of the tree read-write or, when that is not allowed, read-only, the others
  // read-only, all at once under the folder's shared lock and checked against their import's
  // manifest; a lost or damaged index is rebuilt first where the folder may be written. A damaged
  // file is named on the console at once and in a "Datafile" box once the window is up.
  // A wait for an import is told on the console, and at the start by the splash until the
  // window is up.
  void init();
  // Closes the databases; the result of the last close.
  int clear();
  // The splash, shown at once, over the screen's middle.
  void showSplash();
  // Fills the tree anew with its top level, the chapters (the levels below come when first
  // needed); 1 when that part of the walk ran to its end. Damaged files are named on the console and in a
  // "Datafile" box once the window is up; the tree keeps what was read before.
  int loadTree();
  // Lists the codes that have every word of the search text in their code or title, or in the
  // text of an entry of the alphabetical index that finds them (the core's search), with the
  // column "Verzeichnis" where the folder has the index and the text has words; returns the
  // number of hits. Damage is told as by loadTree.
  int searchIndex();
  // The "Datafile" box for damage a walk, search or lookup met, in German.
  void showDamage(const DatabaseOutcome& damage);
  // The damage's console line (the core's English), then the box.
  void tellDamage(const DatabaseOutcome& damage);
  // A search that could not read the index of the edition shown, replaced before its first search:
  // the core's console line and a box, once.
  void tellSearchWithoutIndex(const DatabaseOutcome& replaced);
  // Asks whether to show the edition that replaced the one shown; true for yes.
  bool askShowNewEdition();
  // Opens the edition to show anew (one that replaced the one shown, or another one chosen): the
  // tree, the list, the history and the status line anew.
  void showNewEdition();

 protected:
  Ordovis();

 private:
  Ordovis(const Ordovis&);
  Ordovis& operator=(const Ordovis&);

  void createMenu();
  // A menu entry; accel, where given, is the shortcut it shows (the window's accelerator table
  // holds the shortcuts themselves).
  FX::FXMenuCommand* addMenuCommand(FX::FXMenuPane* pane, const char* label, FX::FXSelector id,
                                    const char* accel = NULL);
  void addShortcuts();
  // Opens the edition, fills the tree and says what the window shows: the edition, or, without a
  // classification, what is missing.
  void showEditionOpened();
  // Where the window was when it was last closed, or the middle of the screen.
  void placeAsLastClosed();
  void keepPlace();

  // ClassificationTreeBuilder: the chapters' walk of loadTree hands over each of them here.
  virtual void* AddItem(void* parent, unsigned kind, const char* code, const char* title);
  // CodeTreeList::Owner: the tree item of an entry, with its icons and EntryInfo, appended to the
  // tree; a chapter shows the box of its level before the tree makes it.
  virtual FX::FXTreeItem* appendEntry(FX::FXTreeItem* parent, unsigned kind, const char* code,
                                      std::string_view text);
  // The whole walk, the first time the tree needs a level below the chapters: damage is told as at
  // the start, on the console and in a "Datafile" box, once for the edition shown.
  virtual void WalkTree(IndentedTree* walked);
  // The console line of a walk that did not run to its end, and the box for damage; nothing after
  // the first damage of the edition shown (the chapters' walk and the whole walk may meet the same).
  void tellTreeWalk(const DatabaseOutcome& walked);
  // SearchHitSink: searchIndex lists each hit here, one through the index with its entry's text,
  // and its codes after it where there are several ("Typhus-Meningitis (A01.0+ G01*)").
  virtual void AddHit(const char* code, const char* title);
  virtual void AddIndexHit(const char* code, const char* title, const char* index_text,
                           const char* index_codes);
  // A row of the list: its text (ISO-8859-1, columns separated by tabs) and what it carries.
  void appendHit(const std::string& row, EntryInfo* info);

  int copycode(EntryInfo* info);
  int copybilling(EntryInfo* info);
  int copytext(EntryInfo* info);
  int copycodetext(EntryInfo* info);
  // Looks up the code record of info; false for a chapter, a group or a code no longer found, and
  // for damage, which is told.
  bool lookUpCode(EntryInfo* info, std::string* code, std::string* title);
  // tellDamage for damage a lookup of the details or of the history met, the first time only
  // (*told).
  void tellDamageOnce(const DatabaseOutcome& outcome, bool* told);
  // Takes the clipboard and keeps text (ISO-8859-1) to hand out; nothing changes if that fails.
  // STRING gets it as it is, UTF8_STRING and text/plain;charset=utf-8 in UTF-8, text/plain (whose
  // charset is ASCII) only a text of ASCII; none with a terminating zero.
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
  // The search field takes the focus with its text selected, so that typing replaces it.
  void focusSearchField();
  // The first and the last widget of the page in front that take the focus.
  FX::FXWindow* firstOfPage() const;
  FX::FXWindow* lastOfPage() const;
  // The status line: info's code and its details, read by key (the code alone for a folder without
  // details; the idle text for a chapter, a group or no item).
  void showDetails(const EntryInfo* info);
  // showDetails for the current item of the tab in front, which the copies act on.
  void showCurrentDetails();
  // The edition on the status line's right, with the publisher's attribution as its tip; the sample
  // says that it is not for coding.
  void showEdition();
  // A window without a classification: the tree area and the status line say what is missing, from
  // what the opening could not open, and how to import an edition.
  void showNoClassification();

  // An entry of the "&Ausgabe" menu.
  struct EditionChoice {
    EditionKey key;      // the kept edition's; unknown for the folder's own
    FX::FXString label;  // LabelOfEdition
  };
  // Lists what the program's folder keeps; true when that changed since the last look.
  bool listKeptFolders();
  // The kept edition chosen (by its key's name) is not kept: the folder's own is shown instead,
  // said on the console, and the choice forgotten.
  void forgetEdition(const std::string& name);
  // The "&Ausgabe" menu and the history line for what the folder keeps and the edition shown.
  void showKeptFolders();
  // The "&Ausgabe" menu: the folder's own edition and the kept ones, newest first, the one shown
  // checked; disabled without any edition.
  void fillEditionMenu();
  // The history line: info's history in brief from the kept transitions, or nothing.
  void showHistory(const EntryInfo* info);
  // The edition the history follows a code of: the one shown.
  EditionKey historyEdition() const;

  FX::FXToolTip* tooltip;
  FX::FXMenuBar* menubar;
  FX::FXMenuPane* filemenu;
  FX::FXMenuPane* editmenu;
  FX::FXMenuPane* editionmenu;
  FX::FXMenuTitle* editiontitle;
  FX::FXMenuPane* helpmenu;
  FX::FXTabBook* tabbook;
  FX::FXTabItem* browsertab;
  FX::FXTabItem* searchtab;
  FX::FXHorizontalFrame* searchbar;
  FX::FXHorizontalFrame* listframe;
  FX::FXHorizontalFrame* treeframe;
  FX::FXTextField* searchfield;
  FX::FXButton* searchbutton;
  FX::FXLabel* hitcount;  // beside the button: HitCountText of the last search
  ResultList* list;
  CodeTreeList* tree;
  FX::FXText* notreetext;  // in the tree's place when there is no classification
  FX::FXToolBarShell* dragshell;
  std::string cliptext;  // ISO-8859-1, while the window holds the clipboard
  FX::FXDragType utf8texttype;  // "text/plain;charset=utf-8"
  // The context menu's copy entries, by ID from ID_COPY_CODE.
  FX::FXMenuCommand* popupcopies[ID_COPY_CODETEXT - ID_COPY_CODE + 1];
  ClassificationDatabases databases;
  FX::FXGIFIcon* searchicon;
  FX::FXGIFIcon* openfoldericon;
  FX::FXGIFIcon* closedfoldericon;
  FX::FXGIFIcon* docicon;
  FX::FXMenuPane* popupmenu;
  // A chapter's text before its conversion; it keeps its room from item to item.
  std::string itemlatin1;
  FX::FXHorizontalFrame* statusframe;
  FX::FXLabel* detailslabel;
  FX::FXLabel* editionlabel;
  FX::FXLabel* historylabel;  // shown where the edition shown has transitions kept
  FX::FXString idletext;  // the status line's text when it describes no code
  // What the tree's databases that could not be opened are (ISO-8859-1 lines), for the window
  // without a classification.
  std::string unopened;
  std::vector<FX::FXString> openingboxes;  // the "Datafile" boxes still to show
  FXSplashWindow* splash;  // while the start waits for an import
  bool detailsdamagetold;  // damage met reading the details was told (once)
  bool historydamagetold;  // and reading a history
  bool searchreplacedtold;  // a search without the index of the edition shown was told (once)
  // The kept edition chosen, or an unknown key for the folder's own; and the folder opened.
  EditionKey shownkey;
  std::string showndir;
  // What the program's folder keeps, as last listed.
  std::vector<KeptEdition> kepteditions;
  std::vector<KeptTransition> kepttransitions;
  std::vector<EditionChoice> editionchoices;  // the entries of "&Ausgabe", in their order
  std::unique_ptr<CodeHistory> history;  // of the kept folders, made when first needed
  bool treedamagetold;  // damage met walking the tree was told (once)
  bool replacementoffered;  // the edition shown was replaced, and the new one offered (once)
};

#endif  // ORDOVIS_APP_ORDOVIS_H_
