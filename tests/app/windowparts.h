// The parts of the browser's main window that its in-process tests look at, found by their kind
// and place in the widget tree, as a user finds them on the screen, and the fixture that opens the
// window on the display of the tests (xvfbdisplay.h).
#ifndef ORDOVIS_TESTS_APP_WINDOWPARTS_H_
#define ORDOVIS_TESTS_APP_WINDOWPARTS_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CodeTreeList.h"
#include "app/Ordovis.h"
#include "app/fox.h"

// The first widget of class type below w, depth first; null when there is none.
FX::FXWindow* FindWidget(FX::FXWindow* w, const FX::FXMetaClass* type);

// The status line's text (UTF-8): its details at the left, the edition at the right.
std::string StatusDetails(FX::FXWindow* window);
std::string StatusEdition(FX::FXWindow* window);

// The line above the status line, where a code's history is told; null when there is none.
FX::FXLabel* HistoryLine(FX::FXWindow* window);

// The entries of the menu bar's menu whose title is `title` (its text without the "&"), those
// shown only, in their order; none when there is no such menu.
std::vector<FX::FXMenuCaption*> MenuEntries(FX::FXWindow* window, const char* title);
// The menu title itself; null when there is none.
FX::FXMenuTitle* MenuTitle(FX::FXWindow* window, const char* title);

// Closes the modal box that is up when its timeout comes, keeping the text of its labels; answer is
// what the box returns (1: its default button).
class BoxCloser : public FX::FXObject {
 public:
  explicit BoxCloser(int answer = 0) : answer_(answer) {}
  long handle(FX::FXObject*, FX::FXSelector, void*) override;
  std::string text;
  int boxes = 0;

 private:
  int answer_;
};

// Takes the text a tool tip would be given.
class TipRecorder : public FX::FXObject {
 public:
  long handle(FX::FXObject*, FX::FXSelector sel, void* ptr) override;
  std::string text;
};

// The main window on the folder of the test's executable, and the widgets the tests drive.
class MainWindowTest : public ::testing::Test {
 protected:
  void TearDown() override { delete window; }

  // Makes the window (anew) and waits until it is shown; a widget not found fails the test.
  void OpenWindow();
  // Searches for the UTF-8 text on the search tab, as Return in the field does (or the command
  // id), and returns the rows of the result list.
  std::vector<std::string> Search(const char* utf8, FX::FXSelector id = Ordovis::ID_SEARCH_FIELD);
  // What the window offers on the clipboard as type (UTF-8 by default); "<none>" for nothing.
  std::string Clipboard(FX::FXDragType type = FX::FXWindow::utf8Type);

  Ordovis* window = nullptr;
  CodeTreeList* tree = nullptr;
  FX::FXIconList* list = nullptr;
  FX::FXTextField* field = nullptr;
  FX::FXTabBook* tabbook = nullptr;
};

#endif  // ORDOVIS_TESTS_APP_WINDOWPARTS_H_
