#include "app/Ordovis.h"

#include <cstdio>
#include <cstring>

#include "app/FirstStartWindow.h"
#include "app/TreeItem.h"
#include "app/pictures.h"
#include "core/codedetailstext.h"
#include "core/programfolder.h"
#include "core/utf8.h"

using namespace FX;

FXArray<FXObject*> gb;

namespace {

// Deletes the EntryInfos of gb at program exit; defined after gb, so it runs before gb's own end.
struct EntryInfoOwner {
  ~EntryInfoOwner() {
    for (FXint i = 0; i < gb.no(); ++i) delete gb[i];
    gb.clear();
  }
} entry_info_owner;

const FXColor kWhite = FXRGBA(255, 255, 255, 255);
const FXColor kIconTransparency = FXRGBA(192, 192, 192, 255);
const FXint kBrowserTab = 0;
const FXint kSearchTab = 1;
const FXint kSearchButtonWidth = 70;  // at least; more when the label needs it
const char kSearchTabLabel[] = "&Suche";
// How often the window looks whether an import replaced the edition it shows: a stat of one file.
const FXuint kEditionCheckMilliseconds = 2000;

// The system's ISO-8859-1 text as FOX wants it.
FXString Ui(const char* latin1) {
  if (latin1 == NULL) return FXString();
  return FXString(Utf8FromLatin1(latin1, std::strlen(latin1)).c_str());
}

EntryInfo* NewEntryInfo(FXuint kind, const char* code) {
  EntryInfo* info = new EntryInfo;
  gb.append(info);
  info->kind = kind;
  info->code = code != NULL ? code : "";
  return info;
}

}  // namespace

FXDEFMAP(Ordovis) OrdovisMap[] = {
  FXMAPFUNC(SEL_COMMAND, Ordovis::ID_EXIT, Ordovis::onCmdExit),
  FXMAPFUNC(SEL_COMMAND, Ordovis::ID_HELP_ABOUT, Ordovis::onCmdHelpAbout),
  FXMAPFUNC(SEL_COMMAND, Ordovis::ID_HELP_TIP, Ordovis::onCmdHelpTip),
  FXMAPFUNC(SEL_COMMAND, Ordovis::ID_SEARCH, Ordovis::onCmdStartSearch),
  FXMAPFUNCS(SEL_COMMAND, Ordovis::ID_COPY_CODE, Ordovis::ID_COPY_CODETEXT, Ordovis::onCmdCopy),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, Ordovis::ID_TREE, Ordovis::onMouseTreeRightRelease),
  FXMAPFUNC(SEL_RIGHTBUTTONRELEASE, Ordovis::ID_LIST, Ordovis::onMouseListRightRelease),
  FXMAPFUNC(SEL_CLIPBOARD_LOST, 0, Ordovis::onClipboardLost),
  FXMAPFUNC(SEL_CLIPBOARD_GAINED, 0, Ordovis::onClipboardGained),
  FXMAPFUNC(SEL_CLIPBOARD_REQUEST, 0, Ordovis::onClipboardRequest),
  FXMAPFUNC(SEL_COMMAND, Ordovis::ID_SEARCH_FIELD, Ordovis::onCmdStartSearch),
  FXMAPFUNC(SEL_COMMAND, Ordovis::ID_TABBOOK, Ordovis::onCmdTabBook),
  FXMAPFUNC(SEL_COMMAND, Ordovis::ID_SHOW_SEARCH, Ordovis::onCmdShowSearch),
  FXMAPFUNC(SEL_DOUBLECLICKED, Ordovis::ID_LIST, Ordovis::onCmdShowHit),
  FXMAPFUNC(SEL_QUERY_TIP, Ordovis::ID_LIST, Ordovis::onQueryListTip),
  // A click on the current item only selects it: the first hit of a search is current at once.
  FXMAPFUNC(SEL_CHANGED, Ordovis::ID_TREE, Ordovis::onChangedTree),
  FXMAPFUNC(SEL_SELECTED, Ordovis::ID_TREE, Ordovis::onChangedTree),
  FXMAPFUNC(SEL_CHANGED, Ordovis::ID_LIST, Ordovis::onChangedList),
  FXMAPFUNC(SEL_SELECTED, Ordovis::ID_LIST, Ordovis::onChangedList),
  FXMAPFUNC(SEL_TIMEOUT, Ordovis::ID_CHECK_EDITION, Ordovis::onTimeoutCheckEdition),
};

FXIMPLEMENT(Ordovis, FXMainWindow, OrdovisMap, ARRAYNUMBER(OrdovisMap))

Ordovis::Ordovis()
    : tooltip(NULL), menubar(NULL), filemenu(NULL), editmenu(NULL), helpmenu(NULL), tabbook(NULL),
      browsertab(NULL), searchtab(NULL), searchbar(NULL), listframe(NULL), treeframe(NULL),
      searchfield(NULL), searchbutton(NULL), list(NULL), tree(NULL), dragshell(NULL), clipbuffer(NULL),
      cliplength(0),
      popupcopycode(NULL), popupcopytext(NULL), popupcopycodetext(NULL), searchicon(NULL),
      openfoldericon(NULL), closedfoldericon(NULL), docicon(NULL), popupmenu(NULL), statusframe(NULL),
      detailslabel(NULL), editionlabel(NULL), detailsdamagetold(false), replacementoffered(false) {}

Ordovis::Ordovis(FXApp* app)
    : FXMainWindow(app, "Morvane Ordovis 1.0", NULL, NULL, DECOR_ALL, 0, 0, 600, 400, 0, 0, 0, 0, 0, 0),
      clipbuffer(NULL),
      cliplength(0),
      detailsdamagetold(false),
      replacementoffered(false) {
  tooltip = new FXToolTip(app, 0);

  searchicon = new FXGIFIcon(app, search_gif20x16, kIconTransparency, 0, 1, 1);
  searchicon->create();
  openfoldericon = new FXGIFIcon(app, minifolderopen, kIconTransparency, 0, 1, 1);
  openfoldericon->create();
  closedfoldericon = new FXGIFIcon(app, minifolderclosed, kIconTransparency, 0, 1, 1);
  closedfoldericon->create();
  docicon = new FXGIFIcon(app, minidoc, kIconTransparency, 0, 1, 1);
  docicon->create();

  // FOX 1.6 floats and docks a bar only from and into a dock site, so the menu bar sits in one.
  dragshell = new FXToolBarShell(this, FRAME_RAISED, 0, 0, 0, 0, 4, 4);
  FXDockSite* menudock = new FXDockSite(this, LAYOUT_SIDE_TOP | LAYOUT_FILL_X);
  menubar = new FXMenuBar(menudock, dragshell, FRAME_RAISED | LAYOUT_FILL_X, 0, 0, 0, 0, 3, 3, 2, 2, 4, 4);
  new FXToolBarGrip(menubar, menubar, FXMenuBar::ID_TOOLBARGRIP, TOOLBARGRIP_DOUBLE);

  // Laid out before the tab book, which fills what is left.
  statusframe = new FXHorizontalFrame(this, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X | FRAME_SUNKEN,
                                      0, 0, 0, 0, 4, 4, 1, 1, 8, 0);
  editionlabel = new FXLabel(statusframe, "", NULL, LAYOUT_RIGHT | JUSTIFY_RIGHT, 0, 0, 0, 0, 0, 0, 0, 0);
  // Its height is one line of text from the start (create), so that the first details shown do not
  // move the tab book.
  detailslabel = new FXLabel(statusframe, "", NULL, LAYOUT_FILL_X | LAYOUT_FIX_HEIGHT | JUSTIFY_LEFT,
                             0, 0, 0, 0, 0, 0, 0, 0);

  tabbook = new FXTabBook(this, this, ID_TABBOOK,
                          PACK_UNIFORM_WIDTH | PACK_UNIFORM_HEIGHT | LAYOUT_FILL_X | LAYOUT_FILL_Y | LAYOUT_RIGHT,
                          0, 0, 0, 0, 4, 4, 4, 4);

  browsertab = new FXTabItem(tabbook, "&Browser", NULL, ICON_BEFORE_TEXT | FRAME_RAISED | FRAME_THICK,
                             0, 0, 0, 0, 2, 2, 2, 2);
  treeframe = new FXHorizontalFrame(tabbook, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
  FXHorizontalFrame* treesunken = new FXHorizontalFrame(
      treeframe, FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
  tree = new FXTreeList(treesunken, this, ID_TREE,
                        TREELIST_SHOWS_LINES | TREELIST_SHOWS_BOXES | TREELIST_ROOT_BOXES | FRAME_SUNKEN |
                            FRAME_THICK | LAYOUT_FILL_X | LAYOUT_FILL_Y);
  tree->setNumVisible(20);

  searchtab = new FXTabItem(tabbook, kSearchTabLabel, NULL, ICON_BEFORE_TEXT | FRAME_RAISED | FRAME_THICK,
                            0, 0, 0, 0, 2, 2, 2, 2);
  FXVerticalFrame* searchpage = new FXVerticalFrame(tabbook, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0,
                                                    4, 4, 4, 4, 4, 4);
  searchbar = new FXHorizontalFrame(searchpage, FRAME_RIDGE | LAYOUT_FILL_X, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
  searchfield = new FXTextField(searchbar, 20, this, ID_SEARCH_FIELD,
                                TEXTFIELD_ENTER_ONLY | FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X,
                                0, 0, 0, 0, 2, 2, 2, 2);
  // Its width fits the label once the font is known (create).
  searchbutton = new FXButton(searchbar, "&Suchen", searchicon, this, ID_SEARCH,
                              BUTTON_INITIAL | BUTTON_DEFAULT | ICON_BEFORE_TEXT | FRAME_RAISED | FRAME_THICK |
                                  LAYOUT_FIX_WIDTH,
                              0, 0, kSearchButtonWidth, 25, 2, 2, 2, 2);
  listframe = new FXHorizontalFrame(searchpage, FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X | LAYOUT_FILL_Y,
                                    0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
  list = new FXIconList(listframe, this, ID_LIST, LAYOUT_FILL_X | LAYOUT_FILL_Y);
  list->appendHeader("Code", NULL, 20);
  list->appendHeader("Titel", NULL, FXMAX(0, listframe->getWidth() - 20));

  createMenu();

  if (getAccelTable() != NULL) {
    getAccelTable()->addAccel(MKUINT(KEY_c, CONTROLMASK), this, FXSEL(SEL_COMMAND, ID_COPY_CODE), 0);
    getAccelTable()->addAccel(MKUINT(KEY_C, CONTROLMASK), this, FXSEL(SEL_COMMAND, ID_COPY_CODE), 0);
    // "&Suche" and "&Suchen" share Alt+S, and the button, made later, took it: Alt+S then ran a
    // search on the hidden tab. It brings the search tab forward instead.
    getAccelTable()->addAccel(parseHotKey(kSearchTabLabel), this, FXSEL(SEL_COMMAND, ID_SHOW_SEARCH), 0);
  }
}

FXMenuCommand* Ordovis::addMenuCommand(FXMenuPane* pane, const char* label, FXSelector id) {
  FXMenuCommand* command = new FXMenuCommand(pane, Ui(label), NULL, this, id, 0);
  command->setBackColor(kWhite);
  return command;
}

void Ordovis::createMenu() {
  filemenu = new FXMenuPane(this, 0);
  addMenuCommand(filemenu, "&Beenden", ID_EXIT);
  new FXMenuTitle(menubar, "&Datei", NULL, filemenu, 0);

  editmenu = new FXMenuPane(this, 0);
  addMenuCommand(editmenu, "&Code kopieren", ID_COPY_CODE);
  addMenuCommand(editmenu, "&Text kopieren", ID_COPY_TEXT);
  addMenuCommand(editmenu, "&Text und Code kopieren", ID_COPY_CODETEXT);
  new FXMenuTitle(menubar, "&Bearbeiten", NULL, editmenu, 0);

  helpmenu = new FXMenuPane(this, 0);
  addMenuCommand(helpmenu, "&Tips", ID_HELP_TIP);
  addMenuCommand(helpmenu, "&\xDC" "ber", ID_HELP_ABOUT);
  new FXMenuTitle(menubar, "&Hilfe", NULL, helpmenu, 0);

  popupmenu = new FXMenuPane(this, 0);
  popupcopycode = addMenuCommand(popupmenu, "&Code kopieren", ID_COPY_CODE);
  popupcopytext = addMenuCommand(popupmenu, "&Text kopieren", ID_COPY_TEXT);
  popupcopycodetext = addMenuCommand(popupmenu, "&Text und Code kopieren", ID_COPY_CODETEXT);
}

Ordovis::~Ordovis() {
  getApp()->removeTimeout(this, ID_CHECK_EDITION);
  clear();
  delete filemenu;
  delete helpmenu;
  delete editmenu;
  delete dragshell;
  delete searchicon;
  delete openfoldericon;
  delete closedfoldericon;
  delete docicon;
  delete popupmenu;
  FXFREE(&clipbuffer);
}

void Ordovis::create() {
  FXMainWindow::create();
  dragshell->create();
  popupmenu->create();
  tooltip->create();  // made after the application was created, so not created with it
  searchbutton->setWidth(FXMAX(kSearchButtonWidth, searchbutton->getDefaultWidth()));
  detailslabel->setHeight(detailslabel->getFont()->getFontHeight());
  init();
  loadTree();
  show(PLACEMENT_SCREEN);
  getApp()->addTimeout(this, ID_CHECK_EDITION, kEditionCheckMilliseconds);
}

void Ordovis::detach() {
  FXTopWindow::detach();
  dragshell->detach();
}

void Ordovis::layout() {
  FXMainWindow::layout();
  fitTitleColumn();
}

long Ordovis::onCmdExit(FXObject*, FXSelector, void*) {
  getApp()->exit(0);
  return 1;
}

long Ordovis::onCmdHelpAbout(FXObject*, FXSelector, void*) {
  FisrtStartWindow dialog(this, Ui("\xDC" "ber ..."), true);
  dialog.execute(PLACEMENT_SCREEN);
  return 1;
}

long Ordovis::onCmdHelpTip(FXObject*, FXSelector, void*) {
  FisrtStartWindow dialog(this, Ui("Tips ... "), false);
  dialog.execute(PLACEMENT_SCREEN);
  return 1;
}

// ---------------------------------------------------------------- the classification tree

FXString Ordovis::getAppPath() { return FXString(ExecutableDirectory().c_str()); }

void Ordovis::init() {
  static const char* const kErrors[] = {"Error opening Kapitel", "Error opening Groups",
                                        "Error opening Codes"};
  // Opened all at once under the folder's shared lock, so that no import replaces the files halfway
  // and the window shows one edition, and checked against their import's manifest; a damaged file is
  // named, and the window opens with what it can read. A wait for an import is told on the console.
  ReaderWait wait;
  wait.waiting = [](const std::string& folder) {
    std::printf("waiting for the import into %s to finish\n", folder.c_str());
    std::fflush(stdout);
  };
  databases.SetReaderWait(wait);
  const OpeningReport report = databases.Open(getAppPath().text(), OpeningPolicy::kBrowser);
  if (report.check.damaged()) std::printf("%s\n", report.check.message.c_str());
  for (const DatabaseOpening& db : report.databases) {
    if (db.which > kCodeDatabase) continue;  // the tree's three are named, as they always were
    std::printf("%s %s\n", db.data_file.c_str(), db.index_file.c_str());
    std::fflush(stdout);
    if (!db.opened()) {
      FXMessageBox box(this, "Datafile", kErrors[db.which], NULL, MBOX_OK);
      box.execute(PLACEMENT_CURSOR);
    } else if (report.Rebuilt(db.which)) {
      std::printf("Rebuilt the missing index %s from %s\n", db.index_file.c_str(),
                  db.data_file.c_str());
      std::fflush(stdout);
    }
  }
  if (report.check.damaged()) {
    FXMessageBox box(this, "Datafile",
                     Ui("Die Daten sind besch\xE4" "digt oder stammen aus zwei Importen:\n") +
                         FXString(report.check.message.c_str()),
                     NULL, MBOX_OK);
    box.execute(PLACEMENT_CURSOR);
  }
  showEdition();
}

int Ordovis::clear() { return databases.Close(); }

int Ordovis::loadTree() {
  const DatabaseOutcome walked = databases.Walk(*this);
  if (!walked) std::printf("%s\n", walked.message.c_str());
  std::fflush(stdout);
  if (walked.damaged()) showDamage(walked);
  return walked ? 1 : 0;
}

// The tree or the list stays with what could be read; the box names the file.
void Ordovis::showDamage(const DatabaseOutcome& damage) {
  FXMessageBox box(this, "Datafile",
                   Ui("Die Daten sind besch\xE4" "digt, es wird nur gezeigt, was lesbar ist:\n") +
                       FXString(damage.message.c_str()),
                   NULL, MBOX_OK);
  box.execute(PLACEMENT_CURSOR);
}

// Once for each edition shown: the window goes on showing it until the user asks for the new one.
long Ordovis::onTimeoutCheckEdition(FXObject*, FXSelector, void*) {
  if (!replacementoffered && databases.EditionReplaced()) {
    replacementoffered = true;
    if (askShowNewEdition()) showNewEdition();
  }
  getApp()->addTimeout(this, ID_CHECK_EDITION, kEditionCheckMilliseconds);
  return 1;
}

// FOX's own question box says "Yes" and "No": the window's dialogs speak German.
bool Ordovis::askShowNewEdition() {
  FXDialogBox dialog(this, "Neue Ausgabe", DECOR_TITLE | DECOR_BORDER, 0, 0, 0, 0, 10, 10, 10, 10, 10, 10);
  const std::string& shown = databases.edition().name;
  new FXLabel(&dialog,
              Ui("Ein Import hat die Klassifikation in diesem Ordner durch eine neue Ausgabe ersetzt.\n"
                 "Dieses Fenster zeigt weiter die bisherige Ausgabe") +
                  (shown.empty() ? FXString() : " (" + Ui(shown.c_str()) + ")") +
                  Ui(";\nDetails, die noch nicht gelesen wurden, sind von ihr nicht mehr lesbar."),
              NULL, JUSTIFY_LEFT | LAYOUT_FILL_X);
  FXHorizontalFrame* buttons = new FXHorizontalFrame(&dialog, LAYOUT_FILL_X | PACK_UNIFORM_WIDTH,
                                                     0, 0, 0, 0, 0, 0, 10, 0);
  new FXButton(buttons, Ui("&Bisherige weiter zeigen"), NULL, &dialog, FXDialogBox::ID_CANCEL,
               FRAME_RAISED | FRAME_THICK | LAYOUT_RIGHT, 0, 0, 0, 0, 10, 10, 3, 3);
  FXButton* show = new FXButton(buttons, Ui("&Neue Ausgabe anzeigen"), NULL, &dialog,
                                FXDialogBox::ID_ACCEPT,
                                BUTTON_INITIAL | BUTTON_DEFAULT | FRAME_RAISED | FRAME_THICK | LAYOUT_RIGHT,
                                0, 0, 0, 0, 10, 10, 3, 3);
  dialog.create();
  show->setFocus();
  return dialog.execute(PLACEMENT_OWNER) != 0;
}

void Ordovis::showNewEdition() {
  getApp()->beginWaitCursor();
  tree->clearItems(FALSE);
  list->clearItems(FALSE);
  detailslabel->setText(FXString());
  detailslabel->setTipText(FXString());
  detailsdamagetold = false;
  replacementoffered = false;
  init();
  loadTree();
  getApp()->endWaitCursor();
}

void* Ordovis::AddItem(void* parent, unsigned kind, const char* code, const char* title) {
  FXTreeItem* parent_item = static_cast<FXTreeItem*>(parent);
  switch (kind) {
    case kChapterEntry:
      return addKapitelItem(parent_item, code, title);
    case kGroupEntry:
      return addGroupItem(parent_item, code, title);
    case kNodeCodeEntry:
      return addNodeCodeItem(parent_item, code, title);
    default:
      return addLeaveCodeItem(parent_item, code, title);
  }
}

FXTreeItem* Ordovis::addKapitelItem(FXTreeItem* parent, const char* code, const char* title) {
  return addItem(parent, kChapterEntry, code, title, openfoldericon, closedfoldericon);
}

FXTreeItem* Ordovis::addGroupItem(FXTreeItem* parent, const char* code, const char* title) {
  return addItem(parent, kGroupEntry, code, title, openfoldericon, closedfoldericon);
}

FXTreeItem* Ordovis::addNodeCodeItem(FXTreeItem* parent, const char* code, const char* title) {
  return addItem(parent, kNodeCodeEntry, code, title, openfoldericon, closedfoldericon);
}

FXTreeItem* Ordovis::addLeaveCodeItem(FXTreeItem* parent, const char* code, const char* title) {
  return addItem(parent, kLeafCodeEntry, code, title, docicon, docicon);
}

FXTreeItem* Ordovis::addItem(FXTreeItem* parent, unsigned kind, const char* code, const char* title,
                             FXIcon* open, FXIcon* closed) {
  EntryInfo* info = NewEntryInfo(kind, code);
  SetEntryText(kind, code, title, &itemlatin1);
  FXTreeItem* item = new TreeItem(itemlatin1, open, closed, info);
  // Nothing listens to the tree's insert notice; sixteen thousand of them cost a fifth of the walk.
  return tree->appendItem(parent, item, FALSE);
}

// ---------------------------------------------------------------- the search

long Ordovis::onCmdStartSearch(FXObject*, FXSelector, void*) {
  // Return goes to the default button "&Suchen" also while the tree is in front: no search then.
  if (tabbook->getCurrent() != kSearchTab) return 1;
  list->clearItems(FALSE);
  getApp()->beginWaitCursor();
  if (searchIndex() == 0) {
    list->appendItem("\tKeine Ergebnis", NULL, NULL, NULL, FALSE);
    list->update();
  }
  list->getHeader()->setItemSize(0, 80);
  fitTitleColumn();
  getApp()->endWaitCursor();
  return 1;
}

// The list's visible width, not its frame's: the columns then need no horizontal scroll bar.
void Ordovis::fitTitleColumn() {
  list->getHeader()->setItemSize(1, FXMAX(0, list->getViewportWidth() - list->getHeaderSize(0)));
}

long Ordovis::onCmdTabBook(FXObject*, FXSelector, void* ptr) {
  if (static_cast<FXint>(reinterpret_cast<FXival>(ptr)) == kSearchTab) focusSearchField();
  return 1;
}

long Ordovis::onCmdShowSearch(FXObject*, FXSelector, void*) {
  tabbook->setCurrent(kSearchTab);
  focusSearchField();
  return 1;
}

void Ordovis::focusSearchField() {
  searchfield->setFocus();
  searchfield->selectAll();
}

// A double click or Return on a hit shows its code in the tree.
long Ordovis::onCmdShowHit(FXObject*, FXSelector, void* ptr) {
  const FXint index = static_cast<FXint>(reinterpret_cast<FXival>(ptr));
  if (index < 0 || index >= list->getNumItems()) return 1;
  const EntryInfo* info = static_cast<const EntryInfo*>(list->getItemData(index));
  FXTreeItem* item = info != NULL ? findCodeItem(info->code) : NULL;
  if (item == NULL) return 1;
  tabbook->setCurrent(kBrowserTab, TRUE);
  selectTreeItem(item);
  tree->makeItemVisible(item);  // opens its parents, and again after the tab's layout
  tree->setFocus();
  return 1;
}

FXTreeItem* Ordovis::findCodeItem(const FXString& code) const {
  FXTreeItem* item = tree->getFirstItem();
  while (item != NULL) {
    const EntryInfo* info = static_cast<const EntryInfo*>(item->getData());
    if (info != NULL && info->kind <= kLeafCodeEntry && info->code == code) return item;
    if (item->getFirst() != NULL) {
      item = item->getFirst();
      continue;
    }
    while (item != NULL && item->getNext() == NULL) item = item->getParent();
    if (item != NULL) item = item->getNext();
  }
  return NULL;
}

// The list shows the title in a column the window may cut off: the tip shows code and title whole.
long Ordovis::onQueryListTip(FXObject* sender, FXSelector, void*) {
  FXint x, y;
  FXuint buttons;
  list->getCursorPosition(x, y, buttons);
  const FXint index = list->getItemAt(x, y);
  if (index < 0 || list->getItemData(index) == NULL) return 0;
  const FXString row = list->getItemText(index);
  FXString tip = row.section('\t', 0) + " - " + row.section('\t', 1);
  sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &tip);
  return 1;
}

int Ordovis::searchIndex() {
  const FXString text = searchfield->getText();
  const DatabaseOutcome found = databases.Search(std::string(text.text(), text.length()), *this);
  if (!found.damaged()) return found ? 1 : 0;
  tellDamage(found);
  return list->getNumItems() > 0 ? 1 : 0;
}

void Ordovis::tellDamage(const DatabaseOutcome& damage) {
  std::printf("%s\n", damage.message.c_str());
  std::fflush(stdout);
  showDamage(damage);
}

void Ordovis::AddHit(const char* code, const char* title) {
  EntryInfo* info = NewEntryInfo(kLeafCodeEntry, code);
  std::string row = code != NULL ? code : "";
  row += '\t';
  if (title != NULL) row += title;
  list->appendItem(FXString(Utf8FromLatin1(row).c_str()), docicon, docicon, info, FALSE);
}

// ---------------------------------------------------------------- the clipboard

int Ordovis::currentEntry(EntryInfo** info) {
  *info = NULL;
  switch (tabbook->getCurrent()) {
    case kBrowserTab: {
      FXTreeItem* item = tree->getCurrentItem();
      if (item == NULL) return 0;
      *info = static_cast<EntryInfo*>(item->getData());
      return 1;
    }
    case kSearchTab: {
      const FXint index = list->getCurrentItem();
      if (index < 0) return 0;
      *info = static_cast<EntryInfo*>(list->getItemData(index));
      return 1;
    }
    default:
      return -1;
  }
}

long Ordovis::onCmdCopy(FXObject*, FXSelector sel, void*) {
  const FXSelector id = FXSELID(sel);
  EntryInfo* info;
  switch (currentEntry(&info)) {
    case 1:
      if (id == ID_COPY_CODE) return copycode(info);
      if (id == ID_COPY_TEXT) {
        copytext(info);
      } else {
        copycodetext(info);
      }
      return 1;
    case 0:
      // Without a current item only the tree's text copies count as done.
      return id != ID_COPY_CODE && tabbook->getCurrent() == kBrowserTab ? 1 : 0;
    default:
      return 1;
  }
}

int Ordovis::copycode(EntryInfo* info) {
  if (info == NULL) return 0;
  takeClipboard(std::string(info->code.text(), info->code.length()));
  return 1;
}

int Ordovis::copytext(EntryInfo* info) {
  std::string code, title;
  if (lookUpCode(info, &code, &title)) takeClipboard(title);
  return 1;
}

int Ordovis::copycodetext(EntryInfo* info) {
  std::string code, title;
  if (lookUpCode(info, &code, &title)) takeClipboard(code + " - " + title);
  return 1;
}

bool Ordovis::lookUpCode(EntryInfo* info, std::string* code, std::string* title) {
  if (info == NULL || info->kind > 1) return false;
  const DatabaseOutcome found =
      databases.LookUpCode(std::string(info->code.text(), info->code.length()), code, title);
  if (found.damaged()) tellDamage(found);
  return static_cast<bool>(found);
}

void Ordovis::takeClipboard(const std::string& text) {
  FXDragType types[] = {stringType, textType, utf8Type};
  if (!acquireClipboard(types, ARRAYNUMBER(types))) return;
  FXFREE(&clipbuffer);
  cliplength = static_cast<int>(text.size());
  FXCALLOC(&clipbuffer, char, cliplength + 1);
  std::memcpy(clipbuffer, text.data(), text.size());
}

// The menu opens on the release, as in FOX's own programs: the tree's (or list's) grab of the pointer
// from the press has ended then, and the menu's own grab sees a click outside it. It acts on the item
// under the pointer, which becomes the current one first.
long Ordovis::onMouseTreeRightRelease(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  if (event->click_count != 1 || event->moved) return 1;
  FXTreeItem* item = tree->getItemAt(event->win_x, event->win_y);
  if (item == NULL) return 1;
  selectTreeItem(item);
  popupContextMenu(event, static_cast<const EntryInfo*>(item->getData()));
  return 1;
}

long Ordovis::onMouseListRightRelease(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  if (event->click_count != 1 || event->moved) return 1;
  const FXint index = list->getItemAt(event->win_x, event->win_y);
  if (index < 0 || list->getItemData(index) == NULL) return 1;  // empty space, "Keine Ergebnis": no menu
  selectListItem(index);
  popupContextMenu(event, static_cast<const EntryInfo*>(list->getItemData(index)));
  return 1;
}

void Ordovis::popupContextMenu(const FXEvent* event, const EntryInfo* info) {
  if (info != NULL && info->kind <= kLeafCodeEntry) {
    popupcopytext->enable();
    popupcopycodetext->enable();
  } else {
    popupcopytext->disable();
    popupcopycodetext->disable();
  }
  // Just off the pointer: a menu that opens under the pointer gives up its grab of the pointer
  // (FXPopup::onMap) and gets it back only when the pointer is seen to leave it, so a click outside
  // it could miss it.
  popupmenu->popup(NULL, event->root_x + 1, event->root_y + 1, 0, 0);
  // Keys go to the window with the focus, which the menu's modal loop does not serve: the menu takes
  // them itself, so that Escape closes it and the arrow keys and Return choose in it. Hiding the
  // menu gives them back.
  popupmenu->grabKeyboard();
  getApp()->runModalWhileShown(popupmenu);
}

// ---------------------------------------------------------------- the status line

long Ordovis::onChangedTree(FXObject*, FXSelector, void* ptr) {
  const FXTreeItem* item = static_cast<const FXTreeItem*>(ptr);
  showDetails(item != NULL ? static_cast<const EntryInfo*>(item->getData()) : NULL);
  return 1;
}

long Ordovis::onChangedList(FXObject*, FXSelector, void* ptr) {
  const FXint index = static_cast<FXint>(reinterpret_cast<FXival>(ptr));
  const bool valid = index >= 0 && index < list->getNumItems();
  showDetails(valid ? static_cast<const EntryInfo*>(list->getItemData(index)) : NULL);
  return 1;
}

void Ordovis::showDetails(const EntryInfo* info) {
  // A chapter, a group or the "Keine Ergebnis" row reads nothing: the tree makes its first chapter
  // current while it is filled, and the start must not open the details.
  if (info == NULL || info->kind > kLeafCodeEntry) {
    detailslabel->setText(FXString());
    detailslabel->setTipText(FXString());
    return;
  }
  CodeDetails details;
  std::string text;
  const DatabaseOutcome found =
      databases.LookUpDetails(std::string(info->code.text(), info->code.length()), &details);
  if (found) {
    text = DetailsStatusText(details);
  } else if (found.what == DatabaseOutcome::kReplaced) {
    text = "Ausgabe ersetzt: die Details sind nicht mehr lesbar";
  } else {
    tellDetailsDamageOnce(found);
  }
  detailslabel->setText(Ui(text.c_str()));
  detailslabel->setTipText(detailslabel->getText());
}

void Ordovis::showEdition() {
  const Edition& edition = databases.edition();
  editionlabel->setText(Ui(edition.name.c_str()));
  editionlabel->setTipText(Ui(edition.attribution.c_str()));
}

// Once, as a damaged classification is told at the start: the status line follows every
// selection, and a box at each would stand in the way of browsing what can be read.
void Ordovis::tellDetailsDamageOnce(const DatabaseOutcome& outcome) {
  if (!outcome.damaged() || detailsdamagetold) return;
  detailsdamagetold = true;
  tellDamage(outcome);
}

void Ordovis::selectTreeItem(FXTreeItem* item) {
  tree->killSelection(TRUE);
  tree->selectItem(item, TRUE);
  tree->setAnchorItem(item);
  tree->setCurrentItem(item, TRUE);
}

void Ordovis::selectListItem(FXint index) {
  list->killSelection(TRUE);
  list->selectItem(index, TRUE);
  list->setAnchorItem(index);
  list->setCurrentItem(index, TRUE);
}

long Ordovis::onClipboardLost(FXObject* sender, FXSelector sel, void* ptr) {
  FXMainWindow::onClipboardLost(sender, sel, ptr);
  FXFREE(&clipbuffer);
  cliplength = 0;
  return 1;
}

long Ordovis::onClipboardGained(FXObject* sender, FXSelector sel, void* ptr) {
  FXMainWindow::onClipboardGained(sender, sel, ptr);
  return 1;
}

long Ordovis::onClipboardRequest(FXObject* sender, FXSelector sel, void* ptr) {
  if (FXMainWindow::onClipboardRequest(sender, sel, ptr)) return 1;
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  if (clipbuffer == NULL) return 0;
  FXuchar* data = NULL;
  FXuint size = 0;
  if (event->target == stringType || event->target == textType) {
    // The ISO-8859-1 text with its terminating zero, as clients of this program have always had it.
    size = static_cast<FXuint>(cliplength + 1);
    FXMALLOC(&data, FXuchar, size);
    std::memcpy(data, clipbuffer, size);
  } else if (event->target == utf8Type) {
    const std::string utf8 = Utf8FromLatin1(clipbuffer, static_cast<std::size_t>(cliplength));
    size = static_cast<FXuint>(utf8.size());
    FXMALLOC(&data, FXuchar, size + 1);
    std::memcpy(data, utf8.data(), utf8.size());
  } else {
    return 0;
  }
  setDNDData(FROM_CLIPBOARD, event->target, data, size);
  return 1;
}
