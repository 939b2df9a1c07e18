/*
 * Finds widgets by walking the FOX window tree and reads their text, and drives the main window
 * from the tests. OpenWindow must run before Search or Clipboard, since it builds the window and
 * fills the widget pointers that Search uses. BoxCloser and TipRecorder are message targets: they
 * take what FOX sends them and keep the text for a test to compare.
 */
#include "tests/app/windowparts.h"

#include "tests/app/xvfbdisplay.h"

namespace {

// The status line: the window's frame whose first child, the edition, is a label beside another.
FX::FXLabel* StatusLabel(FX::FXWindow* window, bool edition) {
  for (FX::FXWindow* w = window->getFirst(); w != nullptr; w = w->getNext()) {
    FX::FXWindow* first = w->getFirst();
    // The class is compared exactly, so a frame of a derived class is passed over; the second
    // child must exist because it is the one returned for the details.
    if (w->getMetaClass() == FXMETACLASS(FX::FXHorizontalFrame) && first != nullptr &&
        first->getMetaClass() == FXMETACLASS(FX::FXLabel) && first->getNext() != nullptr) {
      return static_cast<FX::FXLabel*>(edition ? first : first->getNext());
    }
  }
  return nullptr;
}

std::string TextOf(const FX::FXLabel* label) {
  return label != nullptr ? label->getText().text() : "<no status line>";
}

}  // namespace

FX::FXWindow* FindWidget(FX::FXWindow* w, const FX::FXMetaClass* type) {
  for (FX::FXWindow* child = w->getFirst(); child != nullptr; child = child->getNext()) {
    // A child is tested before its own subtree, and a derived class matches too; w itself is never
    // returned.
    if (child->isMemberOf(type)) return child;
    if (FX::FXWindow* found = FindWidget(child, type)) return found;
  }
  return nullptr;
}

std::string StatusDetails(FX::FXWindow* window) { return TextOf(StatusLabel(window, false)); }

std::string StatusEdition(FX::FXWindow* window) { return TextOf(StatusLabel(window, true)); }

FX::FXLabel* HistoryLine(FX::FXWindow* window) {
  for (FX::FXWindow* w = window->getFirst(); w != nullptr; w = w->getNext()) {
    // Only direct children count, so the labels inside the status line's frame are not taken for
    // this one.
    if (w->getMetaClass() == FXMETACLASS(FX::FXLabel)) return static_cast<FX::FXLabel*>(w);
  }
  return nullptr;
}

FX::FXMenuTitle* MenuTitle(FX::FXWindow* window, const char* title) {
  FX::FXWindow* bar = FindWidget(window, FXMETACLASS(FX::FXMenuBar));
  if (bar == nullptr) return nullptr;
  for (FX::FXWindow* w = bar->getFirst(); w != nullptr; w = w->getNext()) {
    if (w->isMemberOf(FXMETACLASS(FX::FXMenuTitle)) &&
        static_cast<FX::FXMenuTitle*>(w)->getText() == title) {
      return static_cast<FX::FXMenuTitle*>(w);
    }
  }
  return nullptr;
}

std::vector<FX::FXMenuCaption*> MenuEntries(FX::FXWindow* window, const char* title) {
  std::vector<FX::FXMenuCaption*> entries;
  FX::FXMenuTitle* menu = MenuTitle(window, title);
  FX::FXPopup* pane = menu != nullptr ? menu->getMenu() : nullptr;
  // Covers both a missing title and a title without a pane.
  if (pane == nullptr) return entries;
  for (FX::FXWindow* w = pane->getFirst(); w != nullptr; w = w->getNext()) {
    if (w->isMemberOf(FXMETACLASS(FX::FXMenuCaption)) && w->shown()) {
      entries.push_back(static_cast<FX::FXMenuCaption*>(w));
    }
  }
  return entries;
}

void MainWindowTest::OpenWindow() {
  // On the first call this deletes null; later calls free the previous window, and TearDown frees
  // the last one.
  delete window;
  window = new Ordovis(XvfbDisplay::App());
  window->create();
  tree = static_cast<CodeTreeList*>(FindWidget(window, FXMETACLASS(CodeTreeList)));
  list = static_cast<FX::FXIconList*>(FindWidget(window, FXMETACLASS(FX::FXIconList)));
  field = static_cast<FX::FXTextField*>(FindWidget(window, FXMETACLASS(FX::FXTextField)));
  tabbook = static_cast<FX::FXTabBook*>(FindWidget(window, FXMETACLASS(FX::FXTabBook)));
  ASSERT_TRUE(tree && list && field && tabbook);
  XvfbDisplay::RunUntil([this] { return window->shown(); });
}

std::vector<std::string> MainWindowTest::Search(const char* utf8, FX::FXSelector id) {
  tabbook->setCurrent(1, TRUE);
  field->setText(utf8);
  // The message goes straight to the window without the event loop, so the rows can be read right
  // after it; 1 means it was handled.
  EXPECT_EQ(window->handle(window, FXSEL(FX::SEL_COMMAND, id), nullptr), 1);
  std::vector<std::string> rows;
  for (int i = 0; i < list->getNumItems(); ++i) rows.push_back(list->getItemText(i).text());
  return rows;
}

std::string MainWindowTest::Clipboard(FX::FXDragType type) {
  FX::FXuchar* data = nullptr;
  FX::FXuint size = 0;
  if (!window->getDNDData(FX::FROM_CLIPBOARD, type, data, size)) return "<none>";
  // The length comes from size, not from a terminating zero; the text is copied before the buffer
  // is freed.
  std::string text(reinterpret_cast<char*>(data), size);
  FXFREE(&data);
  return text;
}

long BoxCloser::handle(FX::FXObject*, FX::FXSelector, void*) {
  FX::FXWindow* box = XvfbDisplay::App()->getModalWindow();
  if (box == nullptr) return 1;
  // Starts at the first label at any depth, then visits only its later siblings.
  for (FX::FXWindow* w = FindWidget(box, FXMETACLASS(FX::FXLabel)); w != nullptr;
       w = w->getNext()) {
    if (w->isMemberOf(FXMETACLASS(FX::FXLabel))) {
      text += static_cast<FX::FXLabel*>(w)->getText().text();
    }
  }
  // The count and the text add up over successive boxes; a timeout that finds no box changes
  // neither.
  ++boxes;
  XvfbDisplay::App()->stopModal(box, answer_);
  return 1;
}

long TipRecorder::handle(FX::FXObject*, FX::FXSelector sel, void* ptr) {
  // Other messages are also answered with 1 but leave the text as it was.
  if (sel == FXSEL(FX::SEL_COMMAND, FX::FXWindow::ID_SETSTRINGVALUE)) {
    text = static_cast<FX::FXString*>(ptr)->text();
  }
  return 1;
}
