#include "app/Ordovis.h"

#include <cstdio>
#include <cstring>

#include "app/CodeTreeList.h"
#include "app/FXSplashWindow.h"
#include "app/FirstStartWindow.h"
#include "app/ResultList.h"
#include "app/TreeItem.h"
#include "app/pictures.h"
#include "core/codedetailstext.h"
#include "core/codestem.h"
#include "core/outcometext.h"
#include "core/programfolder.h"
#include "core/utf8.h"

using namespace FX;

FXArray<FXObject*> gb;

const char kSettingsSection[] = "1.0";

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
// The count of hits beside the button is as wide as this text, whatever the count: the search bar
// never moves.
const char kWidestHitCount[] = "00.000 Treffer";
// How often the window looks whether an import replaced the edition it shows: a stat of one file.
const FXuint kEditionCheckMilliseconds = 2000;
// The smallest window a stored place may give; a larger one is made to fit the screen.
const FXint kSmallestWidth = 300;
const FXint kSmallestHeight = 200;
// The tree's databases by their German names, in catalogue order.
const char* const kTreeDatabaseNames[] = {"Kapitel", "Gruppen", "Codes"};
// The opening's boxes for a tree database that could not be opened, as they always were.
const char* const kOpeningErrors[] = {"Error opening Kapitel", "Error opening Groups",
                                      "Error opening Codes"};
const char kImportExample[] = "~/Downloads/icd10gm2024syst-meta.zip";
// The registry's entry of the kept edition chosen, beside "firststart".
const char kEditionEntry[] = "edition";
// The copy entries of the "&Bearbeiten" menu and of the context menu, by ID from ID_COPY_CODE.
const struct {
  const char* label;
  FXSelector id;
  const char* keys;  // the shortcut shown, or null
} kCopyEntries[] = {
    {"&Code kopieren", Ordovis::ID_COPY_CODE, "Strg+C"},
    {"Code f\xFCr die &Abrechnung kopieren", Ordovis::ID_COPY_BILLING, "Strg+Umschalt+C"},
    {"&Text kopieren", Ordovis::ID_COPY_TEXT, NULL},
    {"Text &und Code kopieren", Ordovis::ID_COPY_CODETEXT, NULL},
};

// The system's ISO-8859-1 text as FOX wants it.
FXString Ui(const char* latin1) {
  if (latin1 == NULL) return FXString();
  return FXString(Utf8FromLatin1(latin1, std::strlen(latin1)).c_str());
}

FXString Ui(const std::string& latin1) { return FXString(Utf8FromLatin1(latin1).c_str()); }

std::string Latin1(const FXString& s) { return std::string(s.text(), s.length()); }

EntryInfo* NewEntryInfo(FXuint kind, const char* code) {
  EntryInfo* info = new EntryInfo;
  gb.append(info);
  info->kind = kind;
  info->code = code != NULL ? code : "";
  return info;
}

bool IsCode(const EntryInfo* info) { return info != NULL && info->kind <= kLeafCodeEntry; }

// Every code the entry carries: an index hit's as its entry gives them, any other's own.
std::vector<std::string> CodesOf(const EntryInfo& info) {
  if (info.entrycodes.empty()) return {Latin1(info.code)};
  std::vector<std::string> codes;
  for (FXint i = 0;; ++i) {
    const FXString code = info.entrycodes.section(' ', i);
    if (code.empty()) break;
    codes.push_back(Latin1(code));
  }
  return codes;
}

// A "Datafile" box's text for damage: what happened to which file, and what mends it.
FXString DamageBoxText(const DatabaseOutcome& damage) {
  return Ui(DamageText(damage) + "\nBis dahin zeigt das Fenster, was lesbar ist.");
}

// A path's last part.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool IsAscii(const std::string& text) {
  return AsciiRunEnd(text.data(), 0, text.size()) == text.size();
}

}  // namespace

FXString HitCountText(FXint hits) {
  if (hits <= 0) return FXString();
  // German digits in groups of three, "16.123".
  std::string digits = std::to_string(hits);
  for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ".");
  return FXString((digits + " Treffer").c_str());
}

FXDEFMAP(Ordovis) OrdovisMap[] = {
  FXMAPFUNC(SEL_COMMAND, Ordovis::ID_EXIT, Ordovis::onCmdExit),
  FXMAPFUNC(SEL_CLOSE, 0, Ordovis::onCmdExit),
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
  FXMAPFUNC(SEL_KEYPRESS, Ordovis::ID_TABBOOK, Ordovis::onKeyPressTabBook),
  FXMAPFUNC(SEL_COMMAND, Ordovis::ID_SHOW_SEARCH, Ordovis::onCmdShowSearch),
  FXMAPFUNC(SEL_DOUBLECLICKED, Ordovis::ID_LIST, Ordovis::onCmdShowHit),
  FXMAPFUNC(SEL_QUERY_TIP, Ordovis::ID_LIST, Ordovis::onQueryListTip),
  // A click on the current item only selects it: the first hit of a search is current at once.
  FXMAPFUNC(SEL_CHANGED, Ordovis::ID_TREE, Ordovis::onChangedTree),
  FXMAPFUNC(SEL_SELECTED, Ordovis::ID_TREE, Ordovis::onChangedTree),
  FXMAPFUNC(SEL_CHANGED, Ordovis::ID_LIST, Ordovis::onChangedList),
  FXMAPFUNC(SEL_SELECTED, Ordovis::ID_LIST, Ordovis::onChangedList),
  FXMAPFUNC(SEL_TIMEOUT, Ordovis::ID_CHECK_EDITION, Ordovis::onTimeoutCheckEdition),
  FXMAPFUNC(SEL_CHORE, Ordovis::ID_TELL_OPENING, Ordovis::onChoreTellOpening),
  FXMAPFUNC(SEL_COMMAND, Ordovis::ID_SHOW_EDITION, Ordovis::onCmdShowEdition),
};

FXIMPLEMENT(Ordovis, FXMainWindow, OrdovisMap, ARRAYNUMBER(OrdovisMap))

Ordovis::Ordovis()
    : tooltip(NULL), menubar(NULL), filemenu(NULL), editmenu(NULL), editionmenu(NULL),
      editiontitle(NULL), helpmenu(NULL), tabbook(NULL), browsertab(NULL), searchtab(NULL),
      searchbar(NULL), listframe(NULL), treeframe(NULL), searchfield(NULL), searchbutton(NULL),
      hitcount(NULL), list(NULL), tree(NULL), notreetext(NULL), dragshell(NULL), utf8texttype(0), popupcopies(),
      searchicon(NULL), openfoldericon(NULL), closedfoldericon(NULL), docicon(NULL),
      popupmenu(NULL), statusframe(NULL), detailslabel(NULL), editionlabel(NULL),
      historylabel(NULL), splash(NULL), detailsdamagetold(false), historydamagetold(false),
      searchreplacedtold(false), treedamagetold(false),
      replacementoffered(false) {}

Ordovis::Ordovis(FXApp* app)
    : FXMainWindow(app, "Morvane Ordovis 1.0", NULL, NULL, DECOR_ALL, 0, 0, 600, 400, 0, 0, 0, 0, 0, 0),
      utf8texttype(0),
      splash(NULL),
      detailsdamagetold(false),
      historydamagetold(false),
      searchreplacedtold(false),
      treedamagetold(false),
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
  // A line of its own above the status line, which the details and the edition fill: a history
  // names up to a handful of codes. It is there for an edition that has transitions kept, empty
  // where the item has no history, so that moving through the tree never moves the tab book; its
  // height is one line of text from the start (create).
  historylabel = new FXLabel(this, "", NULL,
                             LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X | LAYOUT_FIX_HEIGHT | JUSTIFY_LEFT,
                             0, 0, 0, 0, 6, 6, 0, 0);
  historylabel->hide();

  tabbook = new FXTabBook(this, this, ID_TABBOOK,
                          PACK_UNIFORM_WIDTH | PACK_UNIFORM_HEIGHT | LAYOUT_FILL_X | LAYOUT_FILL_Y | LAYOUT_RIGHT,
                          0, 0, 0, 0, 4, 4, 4, 4);

  // Alt+B opens "&Bearbeiten": the tab's mnemonic is its r.
  browsertab = new FXTabItem(tabbook, "B&rowser", NULL,
                             ICON_BEFORE_TEXT | FRAME_RAISED | FRAME_THICK, 0, 0, 0, 0, 2, 2, 2, 2);
  treeframe = new FXHorizontalFrame(tabbook, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
  FXHorizontalFrame* treesunken = new FXHorizontalFrame(
      treeframe, FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
  tree = new CodeTreeList(treesunken, this, this, ID_TREE,
                          TREELIST_SHOWS_LINES | TREELIST_SHOWS_BOXES | TREELIST_ROOT_BOXES |
                              FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X | LAYOUT_FILL_Y);
  tree->setNumVisible(20);
  // Text the user can select and copy, such as the import command.
  notreetext = new FXText(treesunken, NULL, 0,
                          TEXT_READONLY | TEXT_WORDWRAP | LAYOUT_FILL_X | LAYOUT_FILL_Y,
                          0, 0, 0, 0, 8, 8, 8, 8);
  notreetext->hide();

  searchtab = new FXTabItem(tabbook, "&Suche", NULL, ICON_BEFORE_TEXT | FRAME_RAISED | FRAME_THICK,
                            0, 0, 0, 0, 2, 2, 2, 2);
  FXVerticalFrame* searchpage = new FXVerticalFrame(tabbook, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0,
                                                    4, 4, 4, 4, 4, 4);
  searchbar = new FXHorizontalFrame(searchpage, FRAME_RIDGE | LAYOUT_FILL_X, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4);
  searchfield = new FXTextField(searchbar, 20, this, ID_SEARCH_FIELD,
                                TEXTFIELD_ENTER_ONLY | FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X,
                                0, 0, 0, 0, 2, 2, 2, 2);
  // Its width fits the label once the font is known (create). No mnemonic: Alt+S is the tab's, and
  // Return in the field searches.
  searchbutton = new FXButton(searchbar, "Suchen", searchicon, this, ID_SEARCH,
                              BUTTON_INITIAL | BUTTON_DEFAULT | ICON_BEFORE_TEXT | FRAME_RAISED | FRAME_THICK |
                                  LAYOUT_FIX_WIDTH,
                              0, 0, kSearchButtonWidth, 25, 2, 2, 2, 2);
  // Its width fits kWidestHitCount once the font is known (create).
  hitcount = new FXLabel(searchbar, "", NULL, LAYOUT_FIX_WIDTH | LAYOUT_CENTER_Y | JUSTIFY_LEFT,
                         0, 0, 0, 0, 4, 0, 0, 0);
  listframe = new FXHorizontalFrame(searchpage, FRAME_SUNKEN | FRAME_THICK | LAYOUT_FILL_X | LAYOUT_FILL_Y,
                                    0, 0, 0, 0, 0, 0, 0, 0, 4, 4);
  list = new ResultList(listframe, this, ID_LIST, LAYOUT_FILL_X | LAYOUT_FILL_Y);

  createMenu();
  addShortcuts();
}

FXMenuCommand* Ordovis::addMenuCommand(FXMenuPane* pane, const char* label, FXSelector id,
                                       const char* accel) {
  FXMenuCommand* command = new FXMenuCommand(pane, Ui(label), NULL, this, id, 0);
  command->setBackColor(kWhite);
  // Set after the command is made: FOX would read a shortcut from the label's text and take the
  // first letter of "Strg" for one.
  if (accel != NULL) command->setAccelText(Ui(accel));
  return command;
}

void Ordovis::createMenu() {
  filemenu = new FXMenuPane(this, 0);
  addMenuCommand(filemenu, "&Beenden", ID_EXIT, "Strg+Q");
  new FXMenuTitle(menubar, "&Datei", NULL, filemenu, 0);

  editmenu = new FXMenuPane(this, 0);
  for (const auto& entry : kCopyEntries) {
    addMenuCommand(editmenu, entry.label, entry.id, entry.keys);
  }
  new FXMenuSeparator(editmenu);
  addMenuCommand(editmenu, "&Suchen", ID_SHOW_SEARCH, "Strg+F");
  new FXMenuTitle(menubar, "&Bearbeiten", NULL, editmenu, 0);

  // Its entries are the editions, made when the window knows what the folder keeps.
  editionmenu = new FXMenuPane(this, 0);
  editiontitle = new FXMenuTitle(menubar, "&Ausgabe", NULL, editionmenu, 0);

  helpmenu = new FXMenuPane(this, 0);
  addMenuCommand(helpmenu, "&Tips", ID_HELP_TIP, "F1");
  addMenuCommand(helpmenu, "&\xDC" "ber", ID_HELP_ABOUT);
  new FXMenuTitle(menubar, "&Hilfe", NULL, helpmenu, 0);

  popupmenu = new FXMenuPane(this, 0);
  for (const auto& entry : kCopyEntries) {
    popupcopies[entry.id - ID_COPY_CODE] =
        addMenuCommand(popupmenu, entry.label, entry.id, entry.keys);
  }
}

// The shortcuts the menus show. A key with Shift or Caps Lock comes as the capital letter.
void Ordovis::addShortcuts() {
  FXAccelTable* table = getAccelTable();
  if (table == NULL) return;
  const struct {
    FXuint key;
    FXuint modifiers;
    FXSelector id;
  } shortcuts[] = {
      {KEY_c, CONTROLMASK, ID_COPY_CODE},
      {KEY_C, CONTROLMASK, ID_COPY_CODE},
      {KEY_c, CONTROLMASK | SHIFTMASK, ID_COPY_BILLING},
      {KEY_C, CONTROLMASK | SHIFTMASK, ID_COPY_BILLING},
      {KEY_f, CONTROLMASK, ID_SHOW_SEARCH},
      {KEY_F, CONTROLMASK, ID_SHOW_SEARCH},
      {KEY_q, CONTROLMASK, ID_EXIT},
      {KEY_Q, CONTROLMASK, ID_EXIT},
      {KEY_F1, 0, ID_HELP_TIP},
  };
  for (const auto& s : shortcuts) {
    table->addAccel(MKUINT(s.key, s.modifiers), this, FXSEL(SEL_COMMAND, s.id), 0);
  }
}

Ordovis::~Ordovis() {
  getApp()->removeTimeout(this, ID_CHECK_EDITION);
  getApp()->removeChore(this, ID_TELL_OPENING);
  clear();
  delete splash;
  delete filemenu;
  delete helpmenu;
  delete editmenu;
  delete editionmenu;
  delete dragshell;
  delete searchicon;
  delete openfoldericon;
  delete closedfoldericon;
  delete docicon;
  delete popupmenu;
}

void Ordovis::create() {
  FXMainWindow::create();
  dragshell->create();
  popupmenu->create();
  tooltip->create();  // made after the application was created, so not created with it
  utf8texttype = getApp()->registerDragType("text/plain;charset=utf-8");
  searchbutton->setWidth(FXMAX(kSearchButtonWidth, searchbutton->getDefaultWidth()));
  hitcount->setWidth(hitcount->getFont()->getTextWidth(kWidestHitCount) + hitcount->getPadLeft());
  detailslabel->setHeight(detailslabel->getFont()->getFontHeight());
  historylabel->setHeight(historylabel->getFont()->getFontHeight());
  const std::string remembered =
      getApp()->reg().readStringEntry(kSettingsSection, kEditionEntry, "");
  if (!remembered.empty() && !ParseEditionKeyName(remembered, &shownkey)) forgetEdition(remembered);
  showEditionOpened();
  placeAsLastClosed();
  // The splash of a start that waited for an import goes once the window is up.
  delete splash;
  splash = NULL;
  firstOfPage()->setFocus();
  getApp()->addTimeout(this, ID_CHECK_EDITION, kEditionCheckMilliseconds);
}

void Ordovis::detach() {
  FXTopWindow::detach();
  dragshell->detach();
}

long Ordovis::onCmdExit(FXObject*, FXSelector, void*) {
  keepPlace();
  getApp()->exit(0);
  return 1;
}

void Ordovis::placeAsLastClosed() {
  FXRegistry& settings = getApp()->reg();
  FXint w = settings.readIntEntry(kSettingsSection, "width", 0);
  FXint h = settings.readIntEntry(kSettingsSection, "height", 0);
  if (w < kSmallestWidth || h < kSmallestHeight) {
    show(PLACEMENT_SCREEN);
    return;
  }
  // The screen may have become smaller since.
  const FXint screen_w = getRoot()->getWidth(), screen_h = getRoot()->getHeight();
  w = FXMIN(w, screen_w);
  h = FXMIN(h, screen_h);
  const FXint x = FXMAX(0, FXMIN(settings.readIntEntry(kSettingsSection, "x", 0), screen_w - w));
  const FXint y = FXMAX(0, FXMIN(settings.readIntEntry(kSettingsSection, "y", 0), screen_h - h));
  position(x, y, w, h);
  show(PLACEMENT_DEFAULT);
}

// Written to the registry file when the program ends, beside "firststart".
void Ordovis::keepPlace() {
  FXRegistry& settings = getApp()->reg();
  settings.writeIntEntry(kSettingsSection, "x", getX());
  settings.writeIntEntry(kSettingsSection, "y", getY());
  settings.writeIntEntry(kSettingsSection, "width", getWidth());
  settings.writeIntEntry(kSettingsSection, "height", getHeight());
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

// A wait for an import that holds a folder: told on the console, and at the start, which takes no
// time else, by the splash.
ReaderWait Ordovis::readerWait() {
  ReaderWait wait;
  wait.waiting = [this](const std::string& folder) {
    std::printf("waiting for the import into %s to finish\n", folder.c_str());
    std::fflush(stdout);
    if (!shown() && splash == NULL) showSplash();
  };
  return wait;
}

void Ordovis::init() {
  // Opened all at once under the folder's shared lock, so that no import replaces the files halfway
  // and the window shows one edition, and checked against their import's manifest; a damaged file is
  // named, and the window opens with what it can read. A wait for an import is told on the console
  // (and at the start by the splash).
  databases.SetReaderWait(readerWait());
  showndir = getAppPath().text();
  KeptEdition kept;
  if (shownkey.known()) {
    if (FindKeptEdition(kepteditions, EditionKeyName(shownkey), &kept)) {
      showndir = kept.dir;
    } else {
      forgetEdition(EditionKeyName(shownkey));
    }
  }
  const OpeningReport report = databases.Open(showndir, OpeningPolicy::kBrowser);
  if (report.check.damaged()) std::printf("%s\n", report.check.message.c_str());
  unopened.clear();
  for (const DatabaseOpening& db : report.databases) {
    if (db.which > kCodeDatabase) continue;  // the tree's three are named, as they always were
    std::printf("%s %s\n", db.data_file.c_str(), db.index_file.c_str());
    std::fflush(stdout);
    if (!db.opened()) {
      openingboxes.push_back(kOpeningErrors[db.which]);
      unopened += std::string("    ") + kTreeDatabaseNames[db.which] + ": " +
                  FileName(db.data_file) + ", " + FileName(db.index_file) +
                  (db.foreign() ? " - keine Datenbank von Ordovis" : "") + "\n";
    } else if (report.Rebuilt(db.which)) {
      std::printf("Rebuilt the missing index %s from %s\n", db.index_file.c_str(),
                  db.data_file.c_str());
      std::fflush(stdout);
    }
  }
  if (report.check.damaged()) openingboxes.push_back(DamageBoxText(report.check));
}

int Ordovis::clear() { return databases.Close(); }

void Ordovis::showSplash() {
  FXGIFImage* picture = new FXGIFImage(getApp(), start2, 0, 1, 1);
  splash = new FXSplashWindow(getApp(), "", 3000, DECOR_BORDER | SPLASH_ONTOP, 0, 0, 480, 200);
  splash->setImage(picture);
  splash->setBackColor(kWhite);
  splash->setWidth(picture->getWidth());
  splash->setHeight(picture->getHeight());
  splash->execute(PLACEMENT_SCREEN);
  splash->flush();
}

int Ordovis::loadTree() {
  // Nothing of an edition shown before stays: its items, its walk, its damage told.
  tree->clearTree();
  treedamagetold = false;
  const DatabaseOutcome walked = databases.WalkChapters(*this);
  tellTreeWalk(walked);
  return walked ? 1 : 0;
}

void Ordovis::forgetEdition(const std::string& name) {
  std::printf("the edition %s is no longer kept in %s%s: showing the folder's own edition\n",
              name.c_str(), getAppPath().text(), kKeptEditionsFolder);
  std::fflush(stdout);
  shownkey = EditionKey();
  getApp()->reg().deleteEntry(kSettingsSection, kEditionEntry);
}

void Ordovis::WalkTree(IndentedTree* walked) {
  tellTreeWalk(databases.Walk(*walked));
}

void Ordovis::tellTreeWalk(const DatabaseOutcome& walked) {
  if (walked || treedamagetold) return;
  std::printf("%s\n", walked.message.c_str());
  std::fflush(stdout);
  if (!walked.damaged()) return;
  treedamagetold = true;
  // Shown when the window is idle: at the start once it is up, later once the level the walk was
  // made for shows what could be read.
  openingboxes.push_back(DamageBoxText(walked));
  getApp()->addChore(this, ID_TELL_OPENING);
}

void Ordovis::showEditionOpened() {
  listKeptFolders();
  init();
  loadTree();
  const bool empty = tree->getFirstItem() == NULL;
  if (empty) {
    tree->hide();
    notreetext->show();
  } else {
    notreetext->hide();
    tree->show();
  }
  tree->getParent()->recalc();
  idletext = FXString();
  if (empty) showNoClassification();
  showEdition();
  showKeptFolders();
  showCurrentDetails();
  // The boxes wait until the window is up: shown during the start they would lie under the splash.
  if (!openingboxes.empty()) getApp()->addChore(this, ID_TELL_OPENING);
}

void Ordovis::showNoClassification() {
  std::string text = "Keine Klassifikation geladen.\n\n";
  if (unopened.empty()) {
    text += "Die Datenbanken im Ordner " + showndir + " enthalten keine Klassifikation.\n";
  } else {
    text += "Im Ordner " + showndir + " fehlen Datenbanken der Klassifikation, oder sie lassen "
            "sich nicht \xF6" "ffnen:\n" + unopened;
  }
  // A kept edition is imported again into the program's folder, as every edition.
  const std::string command = "ordovis-import -o " + std::string(getAppPath().text()) + " ";
  text += "\nOrdovis zeigt eine Ausgabe der ICD-10-GM, die in diesen Ordner importiert wurde. "
          "Die \"Systematik\" im Format \"Metadaten TXT (CSV)\" gibt es beim BfArM (fr\xFCher "
          "DIMDI) als ZIP-Archiv; so wird sie importiert:\n\n    " + command + kImportExample +
          "\n\nGeh\xF6rt der Ordner allen Benutzern des Rechners, als Administrator mit sudo "
          "davor. Danach Ordovis neu starten.\n";
  notreetext->setText(Ui(text));
  idletext = Ui("Keine Klassifikation geladen - importieren mit: " + command + "ARCHIV.zip");
}

long Ordovis::onChoreTellOpening(FXObject*, FXSelector, void*) {
  std::vector<FXString> boxes;
  boxes.swap(openingboxes);
  for (const FXString& text : boxes) {
    FXMessageBox box(this, "Datafile", text, NULL, MBOX_OK);
    box.execute(PLACEMENT_OWNER);
  }
  return 1;
}

// The tree or the list stays with what could be read; the box names the file.
void Ordovis::showDamage(const DatabaseOutcome& damage) {
  FXMessageBox box(this, "Datafile", DamageBoxText(damage), NULL, MBOX_OK);
  box.execute(PLACEMENT_OWNER);
}

// Once for each edition shown: the window goes on showing it until the user asks for the new one.
// An edition or transition kept or removed meanwhile shows in the menu and the history, though not
// while the menu is open.
long Ordovis::onTimeoutCheckEdition(FXObject*, FXSelector, void*) {
  if (!replacementoffered && databases.EditionReplaced()) {
    replacementoffered = true;
    if (askShowNewEdition()) showNewEdition();
  } else if (!editionmenu->shown() && listKeptFolders()) {
    showKeptFolders();
    showCurrentDetails();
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
                  (shown.empty() ? FXString() : " (" + Ui(shown) + ")") +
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
  list->clearItems(FALSE);
  hitcount->setText(FXString());
  detailsdamagetold = false;
  historydamagetold = false;
  searchreplacedtold = false;
  replacementoffered = false;
  showEditionOpened();
  getApp()->endWaitCursor();
}

void* Ordovis::AddItem(void* parent, unsigned kind, const char* code, const char* title) {
  SetEntryText(kind, code, title, &itemlatin1);
  return appendEntry(static_cast<FXTreeItem*>(parent), kind, code, itemlatin1);
}

FXTreeItem* Ordovis::appendEntry(FXTreeItem* parent, unsigned kind, const char* code,
                                 std::string_view text) {
  const bool leaf = kind == kLeafCodeEntry;
  FXTreeItem* item = new TreeItem(text, leaf ? docicon : openfoldericon,
                                  leaf ? docicon : closedfoldericon, NewEntryInfo(kind, code));
  if (parent == NULL) item->setHasItems(TRUE);
  return tree->appendItem(parent, item, FALSE);
}

// ---------------------------------------------------------------- the search

long Ordovis::onCmdStartSearch(FXObject*, FXSelector, void*) {
  // Return goes to the default button "Suchen" also while the tree is in front: no search then.
  if (tabbook->getCurrent() != kSearchTab) return 1;
  list->clearItems(FALSE);
  getApp()->beginWaitCursor();
  const FXint hits = searchIndex();
  hitcount->setText(HitCountText(hits));
  if (hits == 0) {
    list->appendItem("\tKeine Ergebnis", NULL, NULL, NULL, FALSE);
    list->update();
    showCurrentDetails();
  } else {
    // As a click would: the status line describes it (notified), and the keys move on from it.
    selectListItem(0);
    list->makeItemVisible(0);
  }
  getApp()->endWaitCursor();
  return 1;
}

long Ordovis::onCmdTabBook(FXObject*, FXSelector, void* ptr) {
  if (static_cast<FXint>(reinterpret_cast<FXival>(ptr)) == kSearchTab) {
    focusSearchField();
  } else {
    firstOfPage()->setFocus();
  }
  showCurrentDetails();
  return 1;
}

// FOX's tab book moves the focus from one tab's header to the next and never into a page.
long Ordovis::onKeyPressTabBook(FXObject*, FXSelector, void* ptr) {
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  const FXuint modifiers = event->state & (SHIFTMASK | CONTROLMASK | ALTMASK | METAMASK);
  bool forward;
  if (event->code == KEY_Tab && modifiers == 0) {
    forward = true;
  } else if ((event->code == KEY_Tab || event->code == KEY_ISO_Left_Tab) &&
             modifiers == SHIFTMASK) {
    forward = false;
  } else {
    return 0;
  }
  FXTabItem* header = tabbook->getCurrent() == kSearchTab ? searchtab : browsertab;
  if (tabbook->getFocus() != header) {
    header->setFocus();  // from the page's last widget on, or back from its first
  } else if (!forward) {
    lastOfPage()->setFocus();
  } else if (tabbook->getCurrent() == kSearchTab) {
    focusSearchField();
  } else {
    firstOfPage()->setFocus();
  }
  return 1;
}

FXWindow* Ordovis::firstOfPage() const {
  if (tabbook->getCurrent() == kSearchTab) return searchfield;
  return tree->shown() ? static_cast<FXWindow*>(tree) : notreetext;
}

FXWindow* Ordovis::lastOfPage() const {
  if (tabbook->getCurrent() == kSearchTab) return list;
  return firstOfPage();
}

long Ordovis::onCmdShowSearch(FXObject*, FXSelector, void*) {
  tabbook->setCurrent(kSearchTab);
  focusSearchField();
  showCurrentDetails();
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
  FXTreeItem* item = info != NULL ? tree->findCodeItem(info->code) : NULL;
  if (item == NULL) return 1;
  tabbook->setCurrent(kBrowserTab, TRUE);
  selectTreeItem(item);
  tree->makeItemVisible(item);  // opens its parents, and again after the tab's layout
  tree->setFocus();
  return 1;
}

// The list shows the title and the index's entry in columns the window may cut off: the tip shows
// code and title whole, and the entry on a line of its own.
long Ordovis::onQueryListTip(FXObject* sender, FXSelector, void*) {
  FXint x, y;
  FXuint buttons;
  list->getCursorPosition(x, y, buttons);
  const FXint index = list->getItemAt(x, y);
  if (index < 0 || list->getItemData(index) == NULL) return 0;
  const FXString row = list->getItemText(index);
  FXString tip = row.section('\t', 0) + " - " + row.section('\t', 1);
  const FXString entry = row.section('\t', 2);
  if (!entry.empty()) tip += "\nVerzeichnis: " + entry;
  sender->handle(this, FXSEL(SEL_COMMAND, ID_SETSTRINGVALUE), &tip);
  return 1;
}

int Ordovis::searchIndex() {
  const std::string text = Latin1(searchfield->getText());  // UTF-8, as FOX holds it
  // The empty text lists every code through its title: the list keeps its two columns.
  list->showEntryColumn(!ClassificationDatabases::ListsEveryCode(text) && databases.HasIndex());
  // Replaced since the window opened, the edition's codes are searched without its index
  // (kReplaced): the check of the edition offers the new one.
  const DatabaseOutcome found = databases.Search(text, *this);
  if (found.damaged()) tellDamage(found);
  if (found.what == DatabaseOutcome::kReplaced) tellSearchWithoutIndex(found);
  return list->getNumItems();
}

// Once for the edition shown: the hits of its titles alone are no answer of the whole edition.
void Ordovis::tellSearchWithoutIndex(const DatabaseOutcome& replaced) {
  if (searchreplacedtold) return;
  searchreplacedtold = true;
  std::printf("%s\n", replaced.message.c_str());
  std::fflush(stdout);
  FXMessageBox box(this, "Suche",
                   Ui("Ein Import hat die Klassifikation in diesem Ordner durch eine neue Ausgabe "
                      "ersetzt.\nDas alphabetische Verzeichnis der bisherigen Ausgabe ist nicht mehr "
                      "lesbar:\ngesucht wurde nur in den Codes und Titeln."),
                   NULL, MBOX_OK);
  box.execute(PLACEMENT_OWNER);
}

void Ordovis::tellDamage(const DatabaseOutcome& damage) {
  std::printf("%s\n", damage.message.c_str());
  std::fflush(stdout);
  showDamage(damage);
}

void Ordovis::AddHit(const char* code, const char* title) {
  std::string row = code != NULL ? code : "";
  row += '\t';
  if (title != NULL) row += title;
  appendHit(row, NewEntryInfo(kLeafCodeEntry, code));
}

void Ordovis::AddIndexHit(const char* code, const char* title, const char* index_text,
                          const char* index_codes) {
  EntryInfo* info = NewEntryInfo(kLeafCodeEntry, code);
  info->entrycodes = index_codes;
  std::string row = code != NULL ? code : "";
  row += '\t';
  if (title != NULL) row += title;
  row += '\t';
  if (index_text != NULL) row += index_text;
  // One code is the row's own; several are the entry's coding as a whole.
  if (info->entrycodes.find(' ') >= 0) row += " (" + Latin1(info->entrycodes) + ")";
  appendHit(row, info);
}

void Ordovis::appendHit(const std::string& row, EntryInfo* info) {
  list->appendItem(Ui(row), docicon, docicon, info, FALSE);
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
      if (id == ID_COPY_BILLING) return copybilling(info);
      if (id == ID_COPY_TEXT) {
        copytext(info);
      } else {
        copycodetext(info);
      }
      return 1;
    case 0:
      // Without a current item only the tree's text copies count as done.
      if (id == ID_COPY_CODE || id == ID_COPY_BILLING) return 0;
      return tabbook->getCurrent() == kBrowserTab ? 1 : 0;
    default:
      return 1;
  }
}

int Ordovis::copycode(EntryInfo* info) {
  if (info == NULL) return 0;
  takeClipboard(Latin1(info->code));
  return 1;
}

// A chapter's or a group's range is no code to bill: nothing is copied.
int Ordovis::copybilling(EntryInfo* info) {
  if (info == NULL) return 0;
  if (IsCode(info)) takeClipboard(BillingCodes(CodesOf(*info)));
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
  if (!IsCode(info)) return false;
  const DatabaseOutcome found = databases.LookUpCode(Latin1(info->code), code, title);
  if (found.damaged()) tellDamage(found);
  return static_cast<bool>(found);
}

void Ordovis::takeClipboard(const std::string& text) {
  FXDragType types[] = {stringType, utf8Type, utf8texttype, textType};
  const FXuint offered = IsAscii(text) ? ARRAYNUMBER(types) : ARRAYNUMBER(types) - 1;
  if (!acquireClipboard(types, offered)) return;
  cliptext = text;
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
  // Of a chapter or a group only the range is copied.
  for (FXMenuCommand* command : popupcopies) {
    if (IsCode(info) || command == popupcopies[0]) {
      command->enable();
    } else {
      command->disable();
    }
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

// The status line describes what the tab in front shows.
long Ordovis::onChangedTree(FXObject*, FXSelector, void*) {
  if (tabbook->getCurrent() == kBrowserTab) showCurrentDetails();
  return 1;
}

long Ordovis::onChangedList(FXObject*, FXSelector, void*) {
  if (tabbook->getCurrent() == kSearchTab) showCurrentDetails();
  return 1;
}

void Ordovis::showCurrentDetails() {
  EntryInfo* info;
  currentEntry(&info);
  showDetails(info);
  showHistory(info);
}

void Ordovis::showDetails(const EntryInfo* info) {
  // A chapter, a group or the "Keine Ergebnis" row reads nothing: the tree makes its first chapter
  // current while it is filled, and the start must not open the details.
  if (!IsCode(info)) {
    detailslabel->setText(idletext);
    detailslabel->setTipText(idletext);
    return;
  }
  const std::string code = Latin1(info->code);
  std::string text = code;
  CodeDetails details;
  const DatabaseOutcome found = databases.LookUpDetails(code, &details);
  if (found) {
    text += ": " + DetailsStatusText(details);
  } else if (found.what == DatabaseOutcome::kReplaced) {
    text += ": Ausgabe ersetzt, die Details sind nicht mehr lesbar";
  } else if (found.damaged()) {
    text += ": die Details sind nicht lesbar";
    tellDamageOnce(found, &detailsdamagetold);
  }
  detailslabel->setText(Ui(text));
  detailslabel->setTipText(detailslabel->getText());
}

EditionLabel LabelOfEdition(const Edition& edition, bool has_classification) {
  EditionLabel label;
  if (IsSampleEdition(edition)) {
    // In UTF-8, as FOX takes it: with the en dash, which the name stored in ISO-8859-1 cannot
    // hold.
    label.name = "Beispieldaten \xE2\x80\x93 nicht zur Kodierung";
    label.tip = Ui("Die mitgelieferten Beispieldaten sind f\xFCr Ordovis geschrieben, nicht die "
                   "amtliche ICD-10-GM: eine Ausgabe des BfArM importieren (ordovis-import).");
  } else if (!edition.name.empty()) {
    label.name = Ui(edition.name);
    label.tip = Ui(edition.attribution);
  } else if (has_classification) {
    label.name = Ui("ICD-10-GM, Jahr unbekannt");
    label.tip =
        Ui("Der Import konnte das Jahr der Ausgabe nicht aus den Namen ihrer Dateien lesen.");
  }
  return label;
}

void Ordovis::showEdition() {
  const EditionLabel label = LabelOfEdition(databases.edition(), tree->getFirstItem() != NULL);
  editionlabel->setText(label.name);
  editionlabel->setTipText(label.tip);
}

// Once, as a damaged classification is told at the start: the status line follows every
// selection, and a box at each would stand in the way of browsing what can be read.
void Ordovis::tellDamageOnce(const DatabaseOutcome& outcome, bool* told) {
  if (!outcome.damaged() || *told) return;
  *told = true;
  tellDamage(outcome);
}

// ---------------------------------------------------------------- the editions kept

bool Ordovis::listKeptFolders() {
  const std::string dir = getAppPath().text();
  std::vector<KeptEdition> editions = ListKeptEditions(dir);
  std::vector<KeptTransition> transitions = ListKeptTransitions(dir);
  bool same =
      editions.size() == kepteditions.size() && transitions.size() == kepttransitions.size();
  for (size_t i = 0; same && i < editions.size(); ++i) {
    same = editions[i].key == kepteditions[i].key;
  }
  for (size_t i = 0; same && i < transitions.size(); ++i) {
    same = transitions[i].key == kepttransitions[i].key;
  }
  kepteditions.swap(editions);
  kepttransitions.swap(transitions);
  return !same;
}

void Ordovis::showKeptFolders() {
  fillEditionMenu();
  history.reset();
  // Transitions join years: an edition whose year is not known (the sample) has no history.
  const bool historied = !kepttransitions.empty() && databases.edition().key.known();
  if (historied != static_cast<bool>(historylabel->shown())) {
    if (historied) {
      historylabel->show();
    } else {
      historylabel->hide();
    }
    recalc();
  }
  historylabel->setText(FXString());
  historylabel->setTipText(FXString());
}

// Newest first: a coder works in this year's edition, at the top, and now and then looks back a
// year or two, next to it; the oldest, seldom wanted, come last.
void Ordovis::fillEditionMenu() {
  // The folder's own edition: as the window shows it, or as its manifest names it (also when an
  // import replaced the one the window shows, which is then a kept one).
  const bool own_shown = !shownkey.known() && !databases.EditionReplaced();
  const Edition own = own_shown ? databases.edition() : ShownEdition(getAppPath().text());
  const EditionKey shown =
      own_shown ? EditionKey() : shownkey.known() ? shownkey : databases.edition().key;
  const FXString own_label = LabelOfEdition(own, !own_shown || tree->getFirstItem() != NULL).name;
  bool own_kept = false;
  for (const KeptEdition& e : kepteditions) {
    own_kept = own_kept || (own.key.known() && e.key == own.key);
  }
  editionchoices.clear();
  if (!own_kept && !own_label.empty()) editionchoices.push_back({EditionKey(), own_label});
  for (auto e = kepteditions.rbegin(); e != kepteditions.rend(); ++e) {
    if (own_kept && e->key == own.key) {
      editionchoices.push_back({EditionKey(), own_label});
    } else {
      editionchoices.push_back({e->key, LabelOfEdition(EditionOfKey(e->key), true).name});
    }
  }
  // The entries are made once and then only changed, never deleted: the one chosen may be the one
  // whose command is still being handled.
  FXWindow* entry = editionmenu->getFirst();
  for (size_t i = 0; i < editionchoices.size(); ++i) {
    FXMenuRadio* radio = static_cast<FXMenuRadio*>(entry);
    if (radio == NULL) {
      radio = new FXMenuRadio(editionmenu, FXString(), this, ID_SHOW_EDITION);
      radio->setBackColor(kWhite);
      if (editionmenu->id() != 0) radio->create();
    }
    const EditionKey& key = editionchoices[i].key;
    radio->setText(editionchoices[i].label);
    radio->setUserData(reinterpret_cast<void*>(static_cast<FXival>(i)));
    radio->setCheck(key == shown || (!key.known() && shown.known() && shown == own.key));
    radio->show();
    entry = radio->getNext();
  }
  for (; entry != NULL; entry = entry->getNext()) entry->hide();
  if (editionchoices.empty()) {
    editiontitle->disable();
  } else {
    editiontitle->enable();
  }
}

long Ordovis::onCmdShowEdition(FXObject* sender, FXSelector, void*) {
  const FXival index = reinterpret_cast<FXival>(static_cast<FXWindow*>(sender)->getUserData());
  if (index < 0 || index >= static_cast<FXival>(editionchoices.size())) return 1;
  const EditionKey key = editionchoices[index].key;
  // The edition shown again, unless an import replaced it meanwhile: then its new files.
  if (key == shownkey && !databases.EditionReplaced()) {
    fillEditionMenu();  // the entry checked itself: as it was
    return 1;
  }
  shownkey = key;
  FXRegistry& settings = getApp()->reg();
  if (key.known()) {
    settings.writeStringEntry(kSettingsSection, kEditionEntry, EditionKeyName(key).c_str());
  } else {
    settings.deleteEntry(kSettingsSection, kEditionEntry);
  }
  showNewEdition();
  return 1;
}

void Ordovis::showHistory(const EntryInfo* info) {
  if (!historylabel->shown()) return;
  FXString text;
  if (IsCode(info)) {
    if (history == nullptr) {
      history.reset(new CodeHistory(getAppPath().text(), ManifestCheck::kChecked));
      history->SetReaderWait(readerWait());
    }
    CodeLine line;
    const DatabaseOutcome found = history->History(Latin1(info->code), historyEdition(), &line);
    const std::string brief = found ? HistoryInBrief(line) : "";
    if (!brief.empty()) {
      text = Ui("Verlauf: " + brief);
    } else if (found.damaged()) {
      text = Ui("Verlauf: nicht lesbar");
      tellDamageOnce(found, &historydamagetold);
    }
  }
  historylabel->setText(text);
  historylabel->setTipText(text);
}

// By its key where it is kept: the folder's own files are another edition's once an import has
// replaced them, while the window goes on showing the one it opened.
EditionKey Ordovis::historyEdition() const {
  if (shownkey.known()) return shownkey;
  const EditionKey& own = databases.edition().key;
  for (const KeptEdition& e : kepteditions) {
    if (own.known() && e.key == own) return own;
  }
  return EditionKey();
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
  cliptext.clear();
  return 1;
}

long Ordovis::onClipboardGained(FXObject* sender, FXSelector sel, void* ptr) {
  FXMainWindow::onClipboardGained(sender, sel, ptr);
  return 1;
}

long Ordovis::onClipboardRequest(FXObject* sender, FXSelector sel, void* ptr) {
  if (FXMainWindow::onClipboardRequest(sender, sel, ptr)) return 1;
  const FXEvent* event = static_cast<const FXEvent*>(ptr);
  if (!hasClipboard()) return 0;
  std::string data;
  if (event->target == stringType || (event->target == textType && IsAscii(cliptext))) {
    data = cliptext;
  } else if (event->target == utf8Type || event->target == utf8texttype) {
    data = Utf8FromLatin1(cliptext);
  } else {
    return 0;
  }
  FXuchar* bytes = NULL;
  FXMALLOC(&bytes, FXuchar, data.size() + 1);  // FOX frees it, also when it is empty
  std::memcpy(bytes, data.data(), data.size());
  setDNDData(FROM_CLIPBOARD, event->target, bytes, static_cast<FXuint>(data.size()));
  return 1;
}
