#include "app/Ordovis.h"

#include <gtest/gtest.h>
#include <fxkeys.h>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/CodeTreeList.h"
#include "core/classificationdatabases.h"
#include "core/indentedtree.h"
#include "app/pictures.h"
#include "core/utf8.h"
#include "tests/app/windowparts.h"
#include "tests/app/xvfbdisplay.h"

// The main window on the sample classification, which the build copies beside this test.
namespace {

::testing::Environment* const display = ::testing::AddGlobalTestEnvironment(new XvfbDisplay);

// Whether this process holds the details database open.
bool DetailsFileOpen() {
  bool open = false;
  DIR* fds = opendir("/proc/self/fd");
  while (dirent* e = fds != nullptr ? readdir(fds) : nullptr) {
    char target[4096];
    std::string link = std::string("/proc/self/fd/") + e->d_name;
    ssize_t n = readlink(link.c_str(), target, sizeof(target) - 1);
    if (n > 0 && std::string(target, n).size() >= 10 && std::string(target, n).substr(n - 10) == "/data4.dat") {
      open = true;
    }
  }
  if (fds != nullptr) closedir(fds);
  return open;
}

// A key pressed and released as the display sends it to the widget.
void PressKeyOn(FX::FXWindow* widget, FX::FXuint code, FX::FXuint state, const char* text) {
  FX::FXEvent key{};  // zeroed: FOX reads fields such as state and moved that a test does not set
  key.code = code;
  key.state = state;
  key.text = text;
  key.type = FX::SEL_KEYPRESS;
  widget->handle(widget, FXSEL(FX::SEL_KEYPRESS, 0), &key);
  key.type = FX::SEL_KEYRELEASE;
  widget->handle(widget, FXSEL(FX::SEL_KEYRELEASE, 0), &key);
}

class OrdovisTest : public MainWindowTest {
 protected:
  void SetUp() override { OpenWindow(); }

  long Send(FX::FXSelector type, FX::FXSelector id) { return window->handle(window, FXSEL(type, id), nullptr); }

  // A key pressed and released as the display sends it to the window.
  void PressKey(FX::FXuint code, FX::FXuint state = 0, const char* text = "") {
    PressKeyOn(window, code, state, text);
  }

  // The widget that the keyboard focus reaches from the window down.
  FX::FXWindow* FocusWidget() {
    FX::FXWindow* w = window;
    while (w->getFocus() != nullptr) w = w->getFocus();
    return w;
  }

  std::string StatusDetails() { return ::StatusDetails(window); }

  // The tree item of a code, made with the levels above it (not opened), as a hit shown makes it.
  FX::FXTreeItem* CodeItem(const char* code) {
    FX::FXTreeItem* item = tree->findCodeItem(code);
    EXPECT_NE(item, nullptr) << code;
    return item;
  }

  // The lines of the core's walk of the window's folder in UTF-8, as ordovis-query --tree prints
  // them: two blanks a level, then the item's text.
  std::vector<std::string> WalkedLines() {
    ClassificationDatabases databases;
    for (const DatabaseOpening& db :
         databases.Open(window->getAppPath().text(), OpeningPolicy::kQueryTree).databases) {
      EXPECT_TRUE(db.opened()) << db.data_file;
    }
    IndentedTree walk;
    const DatabaseOutcome whole = databases.Walk(walk);
    EXPECT_TRUE(whole) << whole.message;
    std::vector<std::string> lines;
    for (const std::string& line : walk.Lines()) lines.push_back(Utf8FromLatin1(line));
    return lines;
  }
};

// The depth of an item: 0 on the top level.
int Depth(const FX::FXTreeItem* item) {
  int depth = 0;
  for (const FX::FXTreeItem* p = item->getParent(); p != nullptr; p = p->getParent()) ++depth;
  return depth;
}

// Whether the tree draws the box of a level to open (or close) beside the item.
bool ShowsBox(const FX::FXTreeItem* item) { return item->getFirst() != nullptr || item->hasItems(); }

// At the start the tree holds the chapters alone; each level opened shows exactly the children the
// core's walk gives, and each item shows a box before it is opened exactly where the walk gives it
// children.
TEST_F(OrdovisTest, TreeIsWhatTheCoreWalks) {
  const std::vector<std::string> walked = WalkedLines();
  ASSERT_GT(walked.size(), 10u);
  std::vector<std::string> chapters;
  for (const std::string& line : walked) {
    if (line[0] != ' ') chapters.push_back(line);
  }
  std::vector<std::string> shown;
  for (FX::FXTreeItem* item = tree->getFirstItem(); item != nullptr; item = item->getNext()) {
    shown.push_back(item->getText().text());
    EXPECT_EQ(item->getFirst(), nullptr) << "a level made at the start below " << shown.back();
  }
  EXPECT_EQ(shown, chapters);

  // Every level opened as FOX opens one (keys, mouse, a hit shown), depth-first.
  shown.clear();
  std::vector<bool> boxes;
  for (FX::FXTreeItem* item = tree->getFirstItem(); item != nullptr;) {
    shown.push_back(std::string(2 * Depth(item), ' ') + item->getText().text());
    boxes.push_back(ShowsBox(item));
    tree->expandTree(item, TRUE);
    if (item->getFirst() != nullptr) {
      item = item->getFirst();
      continue;
    }
    while (item != nullptr && item->getNext() == nullptr) item = item->getParent();
    if (item != nullptr) item = item->getNext();
  }
  EXPECT_EQ(shown, walked);
  ASSERT_EQ(boxes.size(), walked.size());
  for (size_t i = 0; i < walked.size(); ++i) {
    const bool children = i + 1 < walked.size() &&
                          walked[i + 1].find_first_not_of(' ') > walked[i].find_first_not_of(' ');
    EXPECT_EQ(boxes[i], children) << walked[i];
  }
  EXPECT_EQ(shown[0], "A00-B98 - Bestimmte Infektionskrankheiten und Parasitosen (Auswahl)");
}

TEST_F(OrdovisTest, ItemsCarryKindAndCode) {
  FX::FXTreeItem* chapter = tree->getFirstItem();
  FX::FXTreeItem* node = CodeItem("A00.-");
  FX::FXTreeItem* group = node->getParent();
  FX::FXTreeItem* leaf = CodeItem("A00.0");
  ASSERT_EQ(group->getParent(), chapter);
  ASSERT_EQ(leaf->getParent(), node);
  const struct {
    FX::FXTreeItem* item;
    FX::FXuint kind;
    const char* code;
  } expected[] = {{chapter, 3, "A00-B98"}, {group, 2, "A00-A09"}, {node, 0, "A00.-"}, {leaf, 1, "A00.0"}};
  for (const auto& e : expected) {
    const EntryInfo* info = static_cast<const EntryInfo*>(e.item->getData());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->kind, e.kind) << e.code;
    EXPECT_STREQ(info->code.text(), e.code);
  }
  EXPECT_EQ(leaf->getOpenIcon(), leaf->getClosedIcon());
  EXPECT_NE(node->getOpenIcon(), node->getClosedIcon());
}

// The status line names the code the copies act on, the current item of the tab in front, and its
// details, read when it becomes current: at start-up the details database is not even open.
TEST_F(OrdovisTest, StatusLineNamesTheCodeOfTheTabInFront) {
  EXPECT_FALSE(DetailsFileOpen());
  EXPECT_EQ(StatusDetails(), "");
  FX::FXTreeItem* chapter = tree->getFirstItem();
  FX::FXTreeItem* node = CodeItem("A00.-");
  tree->setCurrentItem(node, TRUE);
  EXPECT_EQ(StatusDetails(),
            "A00.-: nicht zur Verschl\xC3\xBCsselung zugelassen, kein kodierbarer Endpunkt");
  EXPECT_TRUE(DetailsFileOpen());
  tree->setCurrentItem(CodeItem("A00.0"), TRUE);
  EXPECT_EQ(StatusDetails(), "A00.0: zur Verschl\xC3\xBCsselung zugelassen");
  tree->setCurrentItem(chapter, TRUE);
  EXPECT_EQ(StatusDetails(), "");

  // The first hit is current at once, and a click selects it.
  ASSERT_EQ(Search("M14.2").at(0), "M14.2*\tGelenkkrankheit bei Diabetes mellitus");
  EXPECT_EQ(StatusDetails(), "M14.2*: nur als Sternschl\xC3\xBCsselnummer");
  list->selectItem(0, TRUE);
  EXPECT_EQ(StatusDetails(), "M14.2*: nur als Sternschl\xC3\xBCsselnummer");

  // The tree's item behind the search tab does not show, nor the list's behind the tree.
  tree->setCurrentItem(CodeItem("A00.0"), TRUE);
  EXPECT_EQ(StatusDetails(), "M14.2*: nur als Sternschl\xC3\xBCsselnummer");
  tabbook->setCurrent(0, TRUE);
  EXPECT_EQ(StatusDetails(), "A00.0: zur Verschl\xC3\xBCsselung zugelassen");
  list->setCurrentItem(0, TRUE);
  EXPECT_EQ(StatusDetails(), "A00.0: zur Verschl\xC3\xBCsselung zugelassen");
  tabbook->setCurrent(1, TRUE);
  EXPECT_EQ(StatusDetails(), "M14.2*: nur als Sternschl\xC3\xBCsselnummer");

  Search("keine-solche-krankheit");
  list->selectItem(0, TRUE);  // "Keine Ergebnis"
  EXPECT_EQ(StatusDetails(), "");
}

// The bundled sample says from the start that it is not for coding, with the en dash its users
// wrote, which its name as stored in ISO-8859-1 cannot hold.
TEST_F(OrdovisTest, TheSampleIsNamedAsSuch) {
  EXPECT_EQ(StatusEdition(window), "Beispieldaten \xE2\x80\x93 nicht zur Kodierung");
}

// What the window calls an edition, on the status line and in the "&Ausgabe" menu.
TEST(EditionLabelTest, NamesTheSampleAnEditionOfNoKnownYearAndAKeptOne) {
  Edition sample;
  sample.name = kSampleEditionName;
  EditionKey dated;
  ASSERT_TRUE(ParseEditionKeyName("2023-20221206", &dated));
  const struct {
    const char* what;
    Edition edition;
    bool has_classification;
    const char* name;  // UTF-8
    const char* tip_begins;
  } cases[] = {
      {"the sample", sample, true, "Beispieldaten \xE2\x80\x93 nicht zur Kodierung",
       "Die mitgelieferten Beispieldaten sind f\xC3\xBCr Ordovis geschrieben"},
      {"no known year", Edition(), true, "ICD-10-GM, Jahr unbekannt",
       "Der Import konnte das Jahr der Ausgabe nicht"},
      {"no classification at all", Edition(), false, "", ""},
      {"a kept edition of the DIMDI", EditionOfKey({2014, ""}), true, "ICD-10-GM 2014",
       "Die Erstellung erfolgt unter Verwendung der maschinenlesbaren Fassung des Deutschen "
       "Instituts f\xC3\xBCr Medizinische Dokumentation und Information (DIMDI)."},
      {"a kept edition of the BfArM, dated", EditionOfKey(dated), true, "ICD-10-GM 2023",
       "Die Erstellung erfolgt unter Verwendung der maschinenlesbaren Fassung des "
       "Bundesinstituts f\xC3\xBCr Arzneimittel und Medizinprodukte (BfArM)."},
  };
  for (const auto& c : cases) {
    const EditionLabel label = LabelOfEdition(c.edition, c.has_classification);
    EXPECT_STREQ(label.name.text(), c.name) << c.what;
    EXPECT_EQ(std::string(label.tip.text()).rfind(c.tip_begins, 0), 0u)
        << c.what << ": " << label.tip.text();
  }
}

// Without kept editions "&Ausgabe" holds the one edition shown, checked; without transitions kept
// there is no history line.
TEST_F(OrdovisTest, TheEditionMenuHoldsTheSampleAndNoHistoryIsShown) {
  const std::vector<FX::FXMenuCaption*> entries = MenuEntries(window, "Ausgabe");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_STREQ(entries[0]->getText().text(), "Beispieldaten \xE2\x80\x93 nicht zur Kodierung");
  ASSERT_TRUE(entries[0]->isMemberOf(FXMETACLASS(FX::FXMenuRadio)));
  EXPECT_TRUE(static_cast<FX::FXMenuRadio*>(entries[0])->getCheck());
  EXPECT_TRUE(MenuTitle(window, "Ausgabe")->isEnabled());
  FX::FXLabel* history = HistoryLine(window);
  ASSERT_NE(history, nullptr);
  tree->setCurrentItem(CodeItem("A00.0"), TRUE);
  EXPECT_FALSE(history->shown());
  EXPECT_STREQ(history->getText().text(), "");
}

// The width the list's scroll bars leave for its columns.
int VisibleWidth(FX::FXIconList* list) {
  FX::FXScrollBar* bar = list->verticalScrollBar();
  return list->getViewportWidth() - (bar->shown() ? bar->getWidth() : 0);
}

// "Code" is wide enough for its header from the start; "Titel" takes the width of the list that
// "Code" leaves, before and after a search, beside the vertical scroll bar that many hits bring
// (the list has no horizontal one then), and whenever the window's width changes.
TEST_F(OrdovisTest, TitleColumnFillsTheListsWidth) {
  EXPECT_TRUE(XvfbDisplay::RunUntil([this] { return list->getViewportWidth() > 100; }));
  EXPECT_EQ(list->getHeaderSize(0), 80);
  EXPECT_GE(list->getHeaderSize(0), list->getHeader()->getItem(0)->getWidth(list->getHeader()));
  EXPECT_EQ(list->getHeaderSize(1), list->getViewportWidth() - 80);
  Search("cholera");
  EXPECT_EQ(list->getNumHeaders(), 2);  // the sample has no alphabetical index: no "Verzeichnis"
  EXPECT_EQ(list->getHeaderSize(0), 80);
  EXPECT_EQ(list->getHeaderSize(1), list->getViewportWidth() - 80);
  Search("");  // every code: a vertical scroll bar
  EXPECT_TRUE(XvfbDisplay::RunUntil([this] { return list->verticalScrollBar()->shown(); }));
  XvfbDisplay::RunUntil([] { return false; });  // the layouts that follow
  EXPECT_EQ(list->getHeaderSize(1), VisibleWidth(list) - 80);
  EXPECT_FALSE(list->horizontalScrollBar()->shown());
  const int before = list->getHeaderSize(1);
  for (int width : {800, 500}) {
    const int viewport = list->getViewportWidth();
    window->resize(width, window->getHeight());
    EXPECT_TRUE(XvfbDisplay::RunUntil([&] { return list->getViewportWidth() != viewport; })) << width;
    EXPECT_EQ(list->getHeaderSize(1), VisibleWidth(list) - 80) << width;
    EXPECT_FALSE(list->horizontalScrollBar()->shown()) << width;
  }
  EXPECT_LT(list->getHeaderSize(1), before);
}

// Making an item of a long title visible scrolls the tree up or down, never sideways: the boxes and
// codes at the left stay in view.
TEST_F(OrdovisTest, TheTreeDoesNotScrollSidewaysToShowAnItem) {
  window->resize(300, window->getHeight());
  ASSERT_TRUE(XvfbDisplay::RunUntil([this] { return tree->getViewportWidth() < 300; }));
  FX::FXTreeItem* code = CodeItem("A02.0");
  ASSERT_GT(code->getWidth(tree), tree->getViewportWidth());
  tree->setCurrentItem(code, TRUE);
  tree->makeItemVisible(code);
  XvfbDisplay::RunUntil([] { return false; });
  EXPECT_EQ(tree->getXPosition(), 0);
  EXPECT_TRUE(tree->isItemVisible(code));
}

TEST_F(OrdovisTest, SearchButtonShowsItsWholeLabel) {
  FX::FXButton* button = static_cast<FX::FXButton*>(FindWidget(window, FXMETACLASS(FX::FXButton)));
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->getText(), "Suchen");
  EXPECT_GE(button->getWidth(), 70);
  EXPECT_GE(button->getWidth(), button->getDefaultWidth());
}

// Return in the tree goes to the default button "&Suchen": no search while its tab is hidden.
TEST_F(OrdovisTest, NoSearchWhileTheTreeIsInFront) {
  tabbook->setCurrent(0);
  field->setText("cholera");
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_SEARCH), 1);
  EXPECT_EQ(list->getNumItems(), 0);
}

// A click on "&Suche" and Alt+S put the focus in the search field with its text selected.
TEST_F(OrdovisTest, BringingTheSearchTabForwardFocusesTheField) {
  FX::FXTabItem* searchtab = nullptr;
  for (FX::FXWindow* w = tabbook->getFirst(); w != nullptr; w = w->getNext()) {
    if (w->isMemberOf(FXMETACLASS(FX::FXTabItem)) && static_cast<FX::FXTabItem*>(w)->getText() == "Suche") {
      searchtab = static_cast<FX::FXTabItem*>(w);
    }
  }
  ASSERT_NE(searchtab, nullptr);
  field->setText("cholera");
  tree->setFocus();
  tabbook->handle(searchtab, FXSEL(FX::SEL_COMMAND, FX::FXTabBar::ID_OPEN_ITEM), nullptr);
  EXPECT_EQ(tabbook->getCurrent(), 1);
  EXPECT_EQ(FocusWidget(), field);
  EXPECT_EQ(field->getAnchorPos(), 0);
  EXPECT_EQ(field->getCursorPos(), 7);

  // Alt+S from the tree: the same, and no search of the hidden field's text.
  tabbook->setCurrent(0);
  tree->setFocus();
  PressKey(FX::KEY_s, FX::ALTMASK, "s");
  EXPECT_EQ(tabbook->getCurrent(), 1);
  EXPECT_EQ(FocusWidget(), field);
  EXPECT_EQ(field->getAnchorPos(), 0);
  EXPECT_EQ(field->getCursorPos(), 7);
  EXPECT_EQ(list->getNumItems(), 0);
}

// A double click or Return on a hit shows its code in the tree: current, selected, its parents open.
TEST_F(OrdovisTest, HitIsShownInTheTree) {
  ASSERT_EQ(Search("salmonell").at(1), "A02.0\tDarmentz\xC3\xBCndung durch Salmonellen");
  EXPECT_EQ(window->handle(list, FXSEL(FX::SEL_DOUBLECLICKED, Ordovis::ID_LIST), reinterpret_cast<void*>(1)), 1);
  EXPECT_EQ(tabbook->getCurrent(), 0);
  FX::FXTreeItem* item = tree->getCurrentItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(std::string(item->getText().text()), "A02.0 - Darmentz\xC3\xBCndung durch Salmonellen");
  EXPECT_TRUE(tree->isItemSelected(item));
  for (FX::FXTreeItem* parent = item->getParent(); parent != nullptr; parent = parent->getParent()) {
    EXPECT_TRUE(tree->isItemExpanded(parent)) << parent->getText().text();
  }
  EXPECT_EQ(FocusWidget(), tree);
}

// A tree list filled at once as the core walks it, with the window's icons and labels: the tree as
// the window filled it before it made its levels when first needed, the yardstick of its
// behaviour. It has the size of the window's tree, in a window of its own.
class WholeTree : public ClassificationTreeBuilder {
 public:
  WholeTree(FX::FXTreeList* like, const std::string& dir) {
    FX::FXApp* app = XvfbDisplay::App();
    const FX::FXColor transparency = FXRGBA(192, 192, 192, 255);
    open_ = new FX::FXGIFIcon(app, minifolderopen, transparency, 0, 1, 1);
    closed_ = new FX::FXGIFIcon(app, minifolderclosed, transparency, 0, 1, 1);
    doc_ = new FX::FXGIFIcon(app, minidoc, transparency, 0, 1, 1);
    shell_ = new FX::FXMainWindow(app, "whole tree", nullptr, nullptr, FX::DECOR_ALL, 0, 0,
                                  like->getWidth(), like->getHeight(), 0, 0, 0, 0, 0, 0);
    list = new FX::FXTreeList(shell_, nullptr, 0,
                              like->getListStyle() | FX::LAYOUT_FIX_WIDTH | FX::LAYOUT_FIX_HEIGHT,
                              0, 0, like->getWidth(), like->getHeight());
    ClassificationDatabases databases;
    databases.Open(dir, OpeningPolicy::kQueryTree);
    EXPECT_TRUE(databases.Walk(*this));
    shell_->create();
    for (FX::FXIcon* icon : {open_, closed_, doc_}) icon->create();
    shell_->show(FX::PLACEMENT_SCREEN);
    XvfbDisplay::RunUntil([this] { return shell_->shown() && list->getViewportHeight() > 100; });
  }
  ~WholeTree() override {
    delete shell_;
    for (FX::FXIcon* icon : {open_, closed_, doc_}) delete icon;
  }

  void* AddItem(void* parent, unsigned kind, const char* code, const char* title) override {
    FX::FXIcon* open = kind == kLeafCodeEntry ? doc_ : open_;
    FX::FXIcon* closed = kind == kLeafCodeEntry ? doc_ : closed_;
    const std::string label = Utf8FromLatin1(EntryText(kind, code, title));
    return list->appendItem(static_cast<FX::FXTreeItem*>(parent), FX::FXString(label.c_str()), open,
                            closed, nullptr, FALSE);
  }

  FX::FXTreeList* list;

 private:
  FX::FXMainWindow* shell_;
  FX::FXGIFIcon* open_;
  FX::FXGIFIcon* closed_;
  FX::FXGIFIcon* doc_;
};

// What a tree list shows: its visible rows (two blanks a level, the box, the label; the current
// item marked "*", the selected ones "s", the expanded ones "e"), and how far down it is scrolled
// (the window's tree never scrolls sideways to show an item, a plain one does).
std::string Shown(FX::FXTreeList* list) {
  std::string rows = "scrolled to " + std::to_string(list->getYPosition()) + "\n";
  for (FX::FXTreeItem* item = list->getFirstItem(); item != nullptr;) {
    rows += std::string(2 * Depth(item), ' ') +
            (!ShowsBox(item) ? "   " : item->isExpanded() ? "[-]" : "[+]") + item->getText().text() +
            (item == list->getCurrentItem() ? " *" : "") + (item->isSelected() ? " s" : "") +
            (item->isExpanded() ? " e" : "") + "\n";
    if (item->getFirst() != nullptr && item->isExpanded()) {
      item = item->getFirst();
      continue;
    }
    while (item != nullptr && item->getNext() == nullptr) item = item->getParent();
    if (item != nullptr) item = item->getNext();
  }
  return rows;
}

// Clicks (twice: a double click) with the left button on the visible row of a tree list: on its
// box when there is one and `box` is set, else on its label.
void TreeClick(FX::FXTreeList* list, int row, bool box, int clicks) {
  list->layout();
  FX::FXTreeItem* item = nullptr;
  int y = 0;
  for (int seen = -1; y < list->getViewportHeight() && seen < row; ++y) {
    FX::FXTreeItem* at = list->getItemAt(100, y);
    if (at != nullptr && at != item) {
      item = at;
      ++seen;
    }
  }
  ASSERT_NE(item, nullptr) << "no row " << row;
  y += list->getItemHeight(item) / 2 - 1;
  int x = 100;
  for (int bx = 0; box && bx < 100; ++bx) {
    if (list->hitItem(item, bx, y) == 3) {
      x = bx;
      break;
    }
  }
  FX::FXEvent click{};
  click.win_x = x;
  click.win_y = y;
  click.code = FX::LEFTBUTTON;
  for (int count = 1; count <= clicks; ++count) {
    click.click_count = count;
    click.type = FX::SEL_LEFTBUTTONPRESS;
    list->handle(list, FXSEL(FX::SEL_LEFTBUTTONPRESS, 0), &click);
    click.type = FX::SEL_LEFTBUTTONRELEASE;
    list->handle(list, FXSEL(FX::SEL_LEFTBUTTONRELEASE, 0), &click);
  }
}

// A step of TreeBehavesAsOneFilledAtOnce.
struct TreeStep {
  enum Kind { kKey, kLookupEnds, kBoxClick, kDoubleClick, kClick } kind;
  FX::FXuint code;   // of a key
  const char* text;  // of a key
  int row;           // of a click
};
TreeStep Key(FX::FXuint code, const char* text = "") { return {TreeStep::kKey, code, text, 0}; }
TreeStep Typed(char c) {
  static char texts[256][2];
  texts[static_cast<unsigned char>(c)][0] = c;
  return {TreeStep::kKey, static_cast<FX::FXuint>(static_cast<unsigned char>(c)),
          texts[static_cast<unsigned char>(c)], 0};
}
// FOX's lookup forgets what was typed after a while: at once here.
TreeStep LookupEnds() { return {TreeStep::kLookupEnds, 0, "", 0}; }
TreeStep BoxClick(int row) { return {TreeStep::kBoxClick, 0, "", row}; }
TreeStep DoubleClick(int row) { return {TreeStep::kDoubleClick, 0, "", row}; }
TreeStep Click(int row) { return {TreeStep::kClick, 0, "", row}; }

// The tree behaves as one filled at once: the same keys (arrows, Home, End, the Page keys, Return,
// +, -, typing to find an item in a level never opened) and clicks (a box, a double click) give
// the same rows, current item, selection and scroll position after each step.
TEST_F(OrdovisTest, TreeBehavesAsOneFilledAtOnce) {
  WholeTree whole(tree, window->getAppPath().text());
  FX::FXTreeList* lists[] = {tree, whole.list};
  std::vector<TreeStep> steps = {
      Key(FX::KEY_Home),   Key(FX::KEY_Down),       Key(FX::KEY_Down),     Key(FX::KEY_Right),
      Key(FX::KEY_Right),  Key(FX::KEY_Right),      Key(FX::KEY_Down),     Key(FX::KEY_Return, "\r"),
      Key(FX::KEY_Down),   Key(FX::KEY_Right),      Key(FX::KEY_Left),     Key(FX::KEY_Left),
      Key(FX::KEY_Left),   Key(FX::KEY_End),        Key(FX::KEY_Return, "\r"), Key(FX::KEY_Prior),
      Key(FX::KEY_Next),   Key(FX::KEY_Up),         Key(FX::KEY_plus, "+"), Key(FX::KEY_KP_Add, "+"),
      Key(FX::KEY_minus, "-"), Key(FX::KEY_Up),     Key(FX::KEY_Return, "\r"), Key(FX::KEY_Return, "\r"),
  };
  // Typed: each text from where the last one left the tree, codes of levels never opened among them.
  for (const char* text : {"E11.9", "A02.21", "a", "S09", "M14.2", "Z", "E10.1"}) {
    steps.push_back(LookupEnds());
    for (const char* c = text; *c != '\0'; ++c) steps.push_back(Typed(*c));
  }
  for (const TreeStep& step :
       {LookupEnds(), Key(FX::KEY_Home), BoxClick(0), BoxClick(0), DoubleClick(3), BoxClick(4),
        Click(6), DoubleClick(6), BoxClick(5), Key(FX::KEY_Next), Key(FX::KEY_End), BoxClick(1),
        DoubleClick(2), Key(FX::KEY_Down), Key(FX::KEY_Return, "\r")}) {
    steps.push_back(step);
  }
  EXPECT_EQ(Shown(tree), Shown(whole.list)) << "at the start";
  for (size_t i = 0; i < steps.size(); ++i) {
    const TreeStep& step = steps[i];
    for (FX::FXTreeList* list : lists) {
      switch (step.kind) {
        case TreeStep::kKey:
          PressKeyOn(list, step.code, 0, step.text);
          break;
        case TreeStep::kLookupEnds:
          list->handle(list, FXSEL(FX::SEL_TIMEOUT, FX::FXTreeList::ID_LOOKUPTIMER), nullptr);
          break;
        default:
          TreeClick(list, step.row, step.kind == TreeStep::kBoxClick,
                    step.kind == TreeStep::kDoubleClick ? 2 : 1);
      }
    }
    ASSERT_EQ(Shown(tree), Shown(whole.list)) << "step " << i;
  }
}

// A hit in a level never opened is shown in the tree with its path open, at any depth.
TEST_F(OrdovisTest, HitInALevelNeverOpenedOpensItsPath) {
  for (const char* code : {"E10.10", "M14.2*", "S09", "U80.0!", "Z20.1"}) {
    std::vector<std::string> rows = Search(code);
    ASSERT_FALSE(rows.empty()) << code;
    ASSERT_EQ(rows[0].substr(0, rows[0].find('\t')), code);
    EXPECT_EQ(window->handle(list, FXSEL(FX::SEL_DOUBLECLICKED, Ordovis::ID_LIST), nullptr), 1);
    EXPECT_EQ(tabbook->getCurrent(), 0);
    FX::FXTreeItem* item = tree->getCurrentItem();
    ASSERT_NE(item, nullptr) << code;
    EXPECT_EQ(std::string(item->getText().text()).rfind(std::string(code) + " - ", 0), 0u)
        << item->getText().text();
    EXPECT_TRUE(tree->isItemSelected(item)) << code;
    for (FX::FXTreeItem* parent = item->getParent(); parent != nullptr; parent = parent->getParent()) {
      EXPECT_TRUE(tree->isItemExpanded(parent)) << parent->getText().text();
    }
    EXPECT_TRUE(tree->isItemVisible(item)) << code;
  }
}

// The copies of an item of a level just opened by keys: the code, the billing code, the title.
TEST_F(OrdovisTest, CopiesOfAnItemOfALevelJustOpened) {
  tabbook->setCurrent(0);
  tree->setFocus();
  tree->setCurrentItem(tree->getFirstItem());
  // The second chapter, its group, its first code and that code's first subordinate code.
  for (FX::FXuint key : {FX::KEY_Down, FX::KEY_Right, FX::KEY_Right, FX::KEY_Right, FX::KEY_Right,
                         FX::KEY_Right, FX::KEY_Right, FX::KEY_Right}) {
    PressKey(key);
  }
  ASSERT_NE(tree->getCurrentItem(), nullptr);
  EXPECT_STREQ(tree->getCurrentItem()->getText().text(),
               "E10.1- - Diabetes mellitus, Typ 1: Mit Ketoazidose");
  const struct {
    FX::FXSelector id;
    const char* copied;
  } copies[] = {
      {Ordovis::ID_COPY_CODE, "E10.1-"},
      {Ordovis::ID_COPY_BILLING, "E10.1"},
      {Ordovis::ID_COPY_TEXT, "Diabetes mellitus, Typ 1: Mit Ketoazidose"},
      {Ordovis::ID_COPY_CODETEXT, "E10.1- - Diabetes mellitus, Typ 1: Mit Ketoazidose"},
  };
  for (const auto& c : copies) {
    EXPECT_EQ(Send(FX::SEL_COMMAND, c.id), 1) << c.copied;
    EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), c.copied);
  }
  // Its group, freshly made: only the range is copied. Left closes an open level, else goes up.
  for (int i = 0; i < 4; ++i) PressKey(FX::KEY_Left);
  EXPECT_STREQ(tree->getCurrentItem()->getText().text(), "E10-E14 - Diabetes mellitus");
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODE), 1);
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "E10-E14");
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_BILLING), 1);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODETEXT), 1);
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "E10-E14");
}

// The window's tool tip exists on the display, and a result row's tip is its code and whole title.
TEST_F(OrdovisTest, ResultRowTipShowsCodeAndTitle) {
  FX::FXToolTip* tooltip = nullptr;
  for (FX::FXWindow* w = XvfbDisplay::App()->getRootWindow()->getFirst(); w != nullptr; w = w->getNext()) {
    if (w->isMemberOf(FXMETACLASS(FX::FXToolTip))) tooltip = static_cast<FX::FXToolTip*>(w);
  }
  ASSERT_NE(tooltip, nullptr);
  EXPECT_TRUE(tooltip->id() != 0);

  Search("salmonell");
  // The pointer on the second row, below the header, once the list is laid out.
  list->layout();
  const int x = 40;
  auto second_row = [this] { return list->getHeader()->getHeight() + list->getItemHeight() + 2; };
  ASSERT_TRUE(XvfbDisplay::RunUntil([&] { return list->getItemAt(x, second_row()) == 1; }));
  ASSERT_TRUE(list->setCursorPosition(x, second_row()));
  TipRecorder tip;
  EXPECT_EQ(window->handle(&tip, FXSEL(FX::SEL_QUERY_TIP, Ordovis::ID_LIST), nullptr), 1);
  EXPECT_EQ(tip.text, "A02.0 - Darmentz\xC3\xBCndung durch Salmonellen");
}

TEST_F(OrdovisTest, SearchListsCodeAndTitleOfEveryHit) {
  const std::vector<std::string> expected = {
      "A00.-\tCholera", "A00.0\tCholera durch den klassischen Erreger",
      "A00.9\tCholera, ohne n\xC3\xA4here Angabe"};
  EXPECT_EQ(Search("cholera"), expected);
  EXPECT_EQ(Search("CHOLERA"), expected);
  EXPECT_EQ(Search("cholera", Ordovis::ID_SEARCH), expected);
  const EntryInfo* info = static_cast<const EntryInfo*>(list->getItemData(0));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->kind, 1u);
  EXPECT_STREQ(info->code.text(), "A00.-");
}

TEST_F(OrdovisTest, SearchTextWithUmlautsIsMatchedAsStored) {
  const std::vector<std::string> rows = Search("ENTZ\xC3\x9C" "NDUNG DURCH");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], "A02.0\tDarmentz\xC3\xBCndung durch Salmonellen");
}

// The lines ordovis-query prints for a search in UTF-8, with its exit status first.
std::vector<std::string> QueryToolSearch(const std::string& dir, const std::string& utf8) {
  const std::string command =
      "LC_ALL=C.UTF-8 " ORDOVIS_QUERY " --data '" + dir + "' --search '" + utf8 + "'";
  std::vector<std::string> lines;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return {"popen failed"};
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  lines.push_back("status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(out.substr(start, end - start));
  }
  return lines;
}

// A search text that ISO-8859-1 cannot show gets the same answer in the window and in
// ordovis-query: typographic punctuation finds the plain form the titles are stored with, and any
// other such character finds nothing.
TEST_F(OrdovisTest, SearchTextsOutsideLatin1GetTheQueryToolsAnswer) {
  const struct {
    const char* utf8;
    std::vector<std::string> rows;
  } cases[] = {
      {"A00.\xE2\x80\x93",  // an en dash for the hyphen: the code A00 in any notation
       {"A00.-\tCholera", "A00.0\tCholera durch den klassischen Erreger",
        "A00.9\tCholera, ohne n\xC3\xA4here Angabe"}},
      {"Cholera\xE2\x80\xA6", {"\tKeine Ergebnis"}},  // an ellipsis: "Cholera..."
      {"Chol\xE2\x82\xAC" "ra", {"\tKeine Ergebnis"}},  // the euro sign
      {"Cholera, ohne n\xC3\xA4here", {"A00.9\tCholera, ohne n\xC3\xA4here Angabe"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Search(c.utf8), c.rows) << c.utf8;
    std::vector<std::string> expected = {c.rows[0][0] == '\t' ? "status 1" : "status 0"};
    if (c.rows[0][0] != '\t') expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(QueryToolSearch(window->getAppPath().text(), c.utf8), expected) << c.utf8;
  }
}

TEST_F(OrdovisTest, EmptySearchListsEveryCode) {
  const std::vector<std::string> all = Search("");
  EXPECT_GT(all.size(), Search("diabetes").size());
  EXPECT_EQ(all.front().rfind("A00.-\t", 0), 0u);
}

TEST_F(OrdovisTest, NoHitShowsOneRowThatCopiesNothing) {
  const std::vector<std::string> rows = Search("zqxjzqxj");
  EXPECT_EQ(rows, std::vector<std::string>{"\tKeine Ergebnis"});
  EXPECT_EQ(list->getItemData(0), nullptr);
  tabbook->setCurrent(1);
  list->setCurrentItem(0);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODE), 0);
  EXPECT_FALSE(window->hasClipboard());
}

TEST_F(OrdovisTest, CopyWithoutCurrentItem) {
  tabbook->setCurrent(0);
  tree->setCurrentItem(nullptr);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODE), 0);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_BILLING), 0);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_TEXT), 1);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODETEXT), 1);
  tabbook->setCurrent(1);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODE), 0);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_BILLING), 0);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_TEXT), 0);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODETEXT), 0);
  EXPECT_FALSE(window->hasClipboard());
}

TEST_F(OrdovisTest, CopiesFromTheTree) {
  tabbook->setCurrent(0);
  FX::FXTreeItem* chapter = tree->getFirstItem();
  tree->setCurrentItem(chapter);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODE), 1);
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "A00-B98");
  // A chapter has no text to copy: the clipboard keeps the code.
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_TEXT), 1);
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "A00-B98");

  FX::FXTreeItem* code = CodeItem("A02.0");
  tree->setCurrentItem(code);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODETEXT), 1);
  // No target has a terminating zero: STRING is ISO-8859-1, the UTF-8 targets UTF-8, and
  // text/plain, whose charset is ASCII, has no text with an umlaut.
  const FX::FXDragType utf8_text = XvfbDisplay::App()->registerDragType("text/plain;charset=utf-8");
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "A02.0 - Darmentz\xC3\xBCndung durch Salmonellen");
  EXPECT_EQ(Clipboard(utf8_text), "A02.0 - Darmentz\xC3\xBCndung durch Salmonellen");
  EXPECT_EQ(Clipboard(FX::FXWindow::stringType), "A02.0 - Darmentz\xFCndung durch Salmonellen");
  EXPECT_EQ(Clipboard(FX::FXWindow::textType), "<none>");
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_TEXT), 1);
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "Darmentz\xC3\xBCndung durch Salmonellen");
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODE), 1);
  for (FX::FXDragType type :
       {FX::FXWindow::stringType, FX::FXWindow::textType, FX::FXWindow::utf8Type, utf8_text}) {
    EXPECT_EQ(Clipboard(type), "A02.0") << type;
  }
}

// "Code f\xFCr die &Abrechnung kopieren" copies the code as billing data writes it, without dash,
// star and exclamation mark; a hit that carries several codes (a dagger code and its star code)
// copies them all. Of a chapter or a group nothing is copied.
TEST_F(OrdovisTest, BillingCopyWritesTheCodeWithoutMarks) {
  const struct {
    const char* search;
    const char* billing;
  } cases[] = {{"E11.9-", "E11.9"}, {"M14.2*", "M14.2"}, {"B95.0!", "B95.0"}, {"B95.-!", "B95"},
               {"A00.-", "A00"},    {"A00.0", "A00.0"}};
  for (const auto& c : cases) {
    ASSERT_FALSE(Search(c.search).empty()) << c.search;
    list->setCurrentItem(0);
    EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_BILLING), 1) << c.search;
    EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), c.billing) << c.search;
    EXPECT_EQ(Clipboard(FX::FXWindow::stringType), c.billing) << c.search;
  }
  Search("A00.0");
  static_cast<EntryInfo*>(list->getItemData(0))->entrycodes = "A00.0+ G01* U69.4!";
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_BILLING), 1);
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "A00.0 G01 U69.4");

  tabbook->setCurrent(0);
  tree->setCurrentItem(tree->getFirstItem());
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_BILLING), 1);
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "A00.0 G01 U69.4");
  tree->setCurrentItem(CodeItem("A00.-"));
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_BILLING), 1);
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "A00");
}

// The shortcuts the menus show are the window's, with Caps Lock too; no letter alone is one.
TEST_F(OrdovisTest, ShortcutsAreAcceleratorsOfTheWindow) {
  FX::FXAccelTable* accelerators = window->getAccelTable();
  ASSERT_NE(accelerators, nullptr);
  const FX::FXuint ctrl = FX::CONTROLMASK, shift = FX::SHIFTMASK;
  for (FX::FXHotKey key :
       {MKUINT(FX::KEY_c, ctrl), MKUINT(FX::KEY_C, ctrl), MKUINT(FX::KEY_c, ctrl | shift),
        MKUINT(FX::KEY_C, ctrl | shift), MKUINT(FX::KEY_f, ctrl), MKUINT(FX::KEY_q, ctrl),
        MKUINT(FX::KEY_F1, 0)}) {
    EXPECT_TRUE(accelerators->hasAccel(key)) << std::hex << key;
    EXPECT_EQ(accelerators->targetOfAccel(key), window) << std::hex << key;
  }
  for (FX::FXuint letter = FX::KEY_a; letter <= FX::KEY_z; ++letter) {
    EXPECT_FALSE(accelerators->hasAccel(MKUINT(letter, 0))) << static_cast<char>(letter);
  }

  // Ctrl+Shift+C on a code of the tree.
  tabbook->setCurrent(0);
  tree->setFocus();
  tree->setCurrentItem(CodeItem("A00.-"));
  PressKey(FX::KEY_C, ctrl | shift, "C");
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "A00");
  PressKey(FX::KEY_c, ctrl, "c");
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "A00.-");
  PressKey(FX::KEY_f, ctrl, "f");
  EXPECT_EQ(tabbook->getCurrent(), 1);
  EXPECT_EQ(FocusWidget(), field);
}

// The mnemonic FOX read from a label's text (it keeps the text without the "&"), through the
// member the label's class holds it in.
struct LabelHotKey : FX::FXLabel {
  static FX::FXHotKey Of(const FX::FXLabel* label) { return label->*(&LabelHotKey::hotkey); }
};
struct CaptionHotKey : FX::FXMenuCaption {
  static FX::FXHotKey Of(const FX::FXMenuCaption* caption) {
    return caption->*(&CaptionHotKey::hotkey);
  }
};

// The labels' mnemonics (Alt and the underlined letter), each once in the window, and each once in
// each menu.
TEST_F(OrdovisTest, MnemonicsAreUnique) {
  std::vector<FX::FXWindow*> labels;
  std::vector<FX::FXWindow*> pending = {window};
  std::vector<FX::FXPopup*> panes;
  while (!pending.empty()) {
    FX::FXWindow* w = pending.back();
    pending.pop_back();
    if (w->isMemberOf(FXMETACLASS(FX::FXMenuTitle))) {
      panes.push_back(static_cast<FX::FXMenuTitle*>(w)->getMenu());
    }
    if (w->isMemberOf(FXMETACLASS(FX::FXLabel)) || w->isMemberOf(FXMETACLASS(FX::FXMenuCaption))) {
      labels.push_back(w);
    }
    for (FX::FXWindow* child = w->getFirst(); child != nullptr; child = child->getNext()) {
      pending.push_back(child);
    }
  }
  auto text_of = [](FX::FXWindow* w) -> FX::FXString {
    if (w->isMemberOf(FXMETACLASS(FX::FXLabel))) return static_cast<FX::FXLabel*>(w)->getText();
    return static_cast<FX::FXMenuCaption*>(w)->getText();
  };
  auto expect_unique = [&](const std::vector<FX::FXWindow*>& widgets, const char* where) {
    std::map<FX::FXHotKey, std::string> seen;
    for (FX::FXWindow* w : widgets) {
      const FX::FXHotKey key = w->isMemberOf(FXMETACLASS(FX::FXLabel))
                                   ? LabelHotKey::Of(static_cast<FX::FXLabel*>(w))
                                   : CaptionHotKey::Of(static_cast<FX::FXMenuCaption*>(w));
      if (key == 0) continue;
      const std::string text = text_of(w).text();
      EXPECT_TRUE(seen.insert({key, text}).second)
          << where << ": \"" << text << "\" and \"" << seen[key] << "\" share a mnemonic";
    }
  };
  expect_unique(labels, "window");
  EXPECT_EQ(panes.size(), 4u);
  for (FX::FXPopup* pane : panes) {
    std::vector<FX::FXWindow*> entries;
    for (FX::FXWindow* child = pane->getFirst(); child != nullptr; child = child->getNext()) {
      if (child->isMemberOf(FXMETACLASS(FX::FXMenuCaption))) entries.push_back(child);
    }
    expect_unique(entries, "menu");
  }
}

// Tab goes from the tab's header into its page and through it, and back to the header; Shift+Tab
// the other way. The tree has the focus from the start.
TEST_F(OrdovisTest, TabReachesTheTreeAndTheResultList) {
  FX::FXWindow* headers[2] = {nullptr, nullptr};
  int n = 0;
  for (FX::FXWindow* w = tabbook->getFirst(); w != nullptr; w = w->getNext()) {
    if (w->isMemberOf(FXMETACLASS(FX::FXTabItem)) && n < 2) headers[n++] = w;
  }
  ASSERT_EQ(n, 2);
  FX::FXWindow* button = FindWidget(window, FXMETACLASS(FX::FXButton));
  EXPECT_EQ(FocusWidget(), tree);
  const struct {
    FX::FXuint code, state;
    FX::FXWindow* focus;
  } browser[] = {{FX::KEY_Tab, 0, headers[0]},
                 {FX::KEY_Tab, 0, tree},
                 {FX::KEY_ISO_Left_Tab, FX::SHIFTMASK, headers[0]},
                 {FX::KEY_ISO_Left_Tab, FX::SHIFTMASK, tree}};
  for (const auto& step : browser) {
    PressKey(step.code, step.state);
    EXPECT_EQ(FocusWidget(), step.focus) << &step - browser;
  }
  Search("salmonell");
  field->setFocus();
  const struct {
    FX::FXuint code, state;
    FX::FXWindow* focus;
  } search[] = {{FX::KEY_Tab, 0, button},
                {FX::KEY_Tab, 0, list},
                {FX::KEY_Tab, 0, headers[1]},
                {FX::KEY_Tab, 0, field},
                {FX::KEY_ISO_Left_Tab, FX::SHIFTMASK, headers[1]},
                {FX::KEY_ISO_Left_Tab, FX::SHIFTMASK, list},
                {FX::KEY_ISO_Left_Tab, FX::SHIFTMASK, button}};
  for (const auto& step : search) {
    PressKey(step.code, step.state);
    EXPECT_EQ(FocusWidget(), step.focus) << &step - search;
  }
  // In the list the arrows move the current hit, which the copies act on.
  list->setFocus();
  list->setCurrentItem(0);
  PressKey(FX::KEY_Down);
  PressKey(FX::KEY_c, FX::CONTROLMASK, "c");
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "A02.0");
}

// The menu bar floats into its shell by its double grip and docks again at the top.
TEST_F(OrdovisTest, MenuBarFloatsAndDocksAgain) {
  FX::FXMenuBar* menubar = static_cast<FX::FXMenuBar*>(FindWidget(window, FXMETACLASS(FX::FXMenuBar)));
  ASSERT_NE(menubar, nullptr);
  FX::FXToolBarGrip* grip = static_cast<FX::FXToolBarGrip*>(FindWidget(menubar, FXMETACLASS(FX::FXToolBarGrip)));
  ASSERT_NE(grip, nullptr);
  EXPECT_TRUE(grip->isDoubleBar());
  EXPECT_EQ(grip->getTarget(), menubar);
  ASSERT_TRUE(menubar->isDocked());

  menubar->undock(300, 300, TRUE);
  EXPECT_FALSE(menubar->isDocked());
  ASSERT_TRUE(menubar->getParent()->isMemberOf(FXMETACLASS(FX::FXToolBarShell)));
  EXPECT_TRUE(menubar->getParent()->shown());

  FX::FXDockSite* top = menubar->findDockAtSide(FX::LAYOUT_SIDE_TOP);
  ASSERT_NE(top, nullptr);
  menubar->dock(top, nullptr, TRUE);
  EXPECT_TRUE(menubar->isDocked());
  EXPECT_EQ(menubar->getParent(), top);
}

TEST_F(OrdovisTest, AppPathIsTheExecutablesFolder) {
  const std::string path = window->getAppPath().text();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), '/');
  EXPECT_EQ(access((path + "data3.dat").c_str(), R_OK), 0);
}

}  // namespace
