#include "app/Ordovis.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "core/classificationdatabases.h"
#include "core/utf8.h"
#include "tests/app/xvfbdisplay.h"

// The main window on the sample classification, which the build copies beside this test.
namespace {

::testing::Environment* const display = ::testing::AddGlobalTestEnvironment(new XvfbDisplay);

// The first widget of class T below w, depth first.
FX::FXWindow* FindWidget(FX::FXWindow* w, const FX::FXMetaClass* type) {
  for (FX::FXWindow* child = w->getFirst(); child != nullptr; child = child->getNext()) {
    if (child->isMemberOf(type)) return child;
    if (FX::FXWindow* found = FindWidget(child, type)) return found;
  }
  return nullptr;
}

// What the core's walk gives, item by item: depth and text as the toolkit shows it.
class WalkRecorder : public ClassificationTreeBuilder {
 public:
  void* AddItem(void* parent, unsigned kind, const char* code, const char* title) override {
    const int depth = parent == nullptr ? 0 : *static_cast<int*>(parent) + 1;
    depths_.push_back(depth);
    items.push_back(std::to_string(depth) + " " + Utf8FromLatin1(EntryText(kind, code, title)));
    return &depths_.back();
  }
  std::vector<std::string> items;

 private:
  std::deque<int> depths_;  // a deque keeps the addresses handed out as parents
};

class OrdovisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = new Ordovis(XvfbDisplay::App());
    window->create();
    tree = static_cast<FX::FXTreeList*>(FindWidget(window, FXMETACLASS(FX::FXTreeList)));
    list = static_cast<FX::FXIconList*>(FindWidget(window, FXMETACLASS(FX::FXIconList)));
    field = static_cast<FX::FXTextField*>(FindWidget(window, FXMETACLASS(FX::FXTextField)));
    tabbook = static_cast<FX::FXTabBook*>(FindWidget(window, FXMETACLASS(FX::FXTabBook)));
    ASSERT_TRUE(tree && list && field && tabbook);
    XvfbDisplay::RunUntil([this] { return window->shown(); });
  }
  void TearDown() override { delete window; }

  long Send(FX::FXSelector type, FX::FXSelector id) { return window->handle(window, FXSEL(type, id), nullptr); }

  // Searches for the UTF-8 text and returns the rows of the result list.
  std::vector<std::string> Search(const char* utf8, FX::FXSelector id = Ordovis::ID_SEARCH_FIELD) {
    field->setText(utf8);
    EXPECT_EQ(Send(FX::SEL_COMMAND, id), 1);
    std::vector<std::string> rows;
    for (int i = 0; i < list->getNumItems(); ++i) rows.push_back(list->getItemText(i).text());
    return rows;
  }

  std::string Clipboard(FX::FXDragType type) {
    FX::FXuchar* data = nullptr;
    FX::FXuint size = 0;
    if (!window->getDNDData(FX::FROM_CLIPBOARD, type, data, size)) return "<none>";
    std::string text(reinterpret_cast<char*>(data), size);
    FXFREE(&data);
    return text;
  }

  Ordovis* window = nullptr;
  FX::FXTreeList* tree = nullptr;
  FX::FXIconList* list = nullptr;
  FX::FXTextField* field = nullptr;
  FX::FXTabBook* tabbook = nullptr;
};

TEST_F(OrdovisTest, TreeIsWhatTheCoreWalks) {
  ClassificationDatabases databases;
  for (const DatabaseOpening& db : databases.Open(window->getAppPath().text(), ClassificationDatabases::kReadOnly)) {
    ASSERT_TRUE(db.opened()) << db.data_file;
  }
  WalkRecorder walk;
  std::string message;
  ASSERT_EQ(databases.Walk(walk, &message), 1) << message;

  std::vector<std::string> shown;
  for (FX::FXTreeItem* item = tree->getFirstItem(); item != nullptr;) {
    int depth = 0;
    for (FX::FXTreeItem* p = item->getParent(); p != nullptr; p = p->getParent()) ++depth;
    shown.push_back(std::to_string(depth) + " " + item->getText().text());
    if (item->getFirst() != nullptr) {
      item = item->getFirst();
      continue;
    }
    while (item != nullptr && item->getNext() == nullptr) item = item->getParent();
    if (item != nullptr) item = item->getNext();
  }
  EXPECT_EQ(shown, walk.items);
  ASSERT_GT(shown.size(), 10u);
  EXPECT_EQ(shown[0], "0 A00-B98 - Bestimmte Infektionskrankheiten und Parasitosen (Auswahl)");
}

TEST_F(OrdovisTest, ItemsCarryKindAndCode) {
  FX::FXTreeItem* chapter = tree->getFirstItem();
  FX::FXTreeItem* group = chapter->getFirst();
  FX::FXTreeItem* node = group->getFirst();
  FX::FXTreeItem* leaf = node->getFirst();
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

TEST_F(OrdovisTest, HeaderWidthsBeforeAndAfterASearch) {
  EXPECT_EQ(list->getHeaderSize(0), 20);
  EXPECT_EQ(list->getHeaderSize(1), 0);
  Search("cholera");
  EXPECT_EQ(list->getHeaderSize(0), 80);
  EXPECT_EQ(list->getHeaderSize(1), list->getParent()->getWidth() - 80);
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
      {"A00.\xE2\x80\x93", {"A00.-\tCholera"}},  // an en dash for the hyphen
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
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_TEXT), 1);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODETEXT), 1);
  tabbook->setCurrent(1);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODE), 0);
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

  FX::FXTreeItem* code = chapter->getFirst()->getFirst()->getNext()->getFirst();  // A02.0
  tree->setCurrentItem(code);
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_CODETEXT), 1);
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "A02.0 - Darmentz\xC3\xBCndung durch Salmonellen");
  // The toolkit's two text types get the stored ISO-8859-1 text with its terminating zero.
  const std::string latin1("A02.0 - Darmentz\xFCndung durch Salmonellen", 40);
  EXPECT_EQ(Clipboard(FX::FXWindow::stringType), latin1 + '\0');
  EXPECT_EQ(Clipboard(FX::FXWindow::textType), latin1 + '\0');
  EXPECT_EQ(Send(FX::SEL_COMMAND, Ordovis::ID_COPY_TEXT), 1);
  EXPECT_EQ(Clipboard(FX::FXWindow::utf8Type), "Darmentz\xC3\xBCndung durch Salmonellen");
}

TEST_F(OrdovisTest, CtrlCIsAnAcceleratorOfTheWindow) {
  FX::FXAccelTable* accelerators = window->getAccelTable();
  ASSERT_NE(accelerators, nullptr);
  EXPECT_TRUE(accelerators->hasAccel(MKUINT(FX::KEY_c, FX::CONTROLMASK)));
  EXPECT_TRUE(accelerators->hasAccel(MKUINT(FX::KEY_C, FX::CONTROLMASK)));
  EXPECT_EQ(accelerators->targetOfAccel(MKUINT(FX::KEY_C, FX::CONTROLMASK)), window);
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
