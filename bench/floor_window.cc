// The least FOX program of the browser's shape, the yardstick of its start: a main window with a
// menu bar, a tab book, a tree list of one item and a status bar, and nothing read. Most of a
// start is the toolkit's and Xlib's own (the input method's compose table, fontconfig, the cursor
// theme); the browser's start against this one's is what is ours. bench/gui_bench.sh starts the
// two in turns. "&Datei" / "&Beenden" as in the browser, by which the bench quits both.
#include <fx.h>

int main(int argc, char* argv[]) {
  FXApp application("OrdovisFloor", "Morvane");
  application.init(argc, argv, true);
  FXMainWindow* window =
      new FXMainWindow(&application, "Ordovis floor", nullptr, nullptr, DECOR_ALL, 0, 0, 800, 600);
  FXMenuBar* menubar = new FXMenuBar(window, LAYOUT_SIDE_TOP | LAYOUT_FILL_X);
  FXMenuPane* file = new FXMenuPane(window);
  new FXMenuCommand(file, "&Beenden", nullptr, &application, FXApp::ID_QUIT);
  new FXMenuTitle(menubar, "&Datei", nullptr, file);
  FXStatusBar* status = new FXStatusBar(window, LAYOUT_SIDE_BOTTOM | LAYOUT_FILL_X);
  status->getStatusLine()->setNormalText("Bereit.");
  FXTabBook* tabs = new FXTabBook(window, nullptr, 0, LAYOUT_FILL_X | LAYOUT_FILL_Y);
  new FXTabItem(tabs, "&Baum");
  FXHorizontalFrame* frame = new FXHorizontalFrame(tabs, FRAME_THICK | FRAME_RAISED);
  FXTreeList* tree = new FXTreeList(frame, nullptr, 0,
                                    LAYOUT_FILL_X | LAYOUT_FILL_Y | TREELIST_SHOWS_LINES |
                                        TREELIST_SHOWS_BOXES | TREELIST_ROOT_BOXES);
  tree->appendItem(nullptr, "A00-B99\tBestimmte infektiöse und parasitäre Krankheiten");
  application.create();
  window->show(PLACEMENT_SCREEN);
  return application.run();
}
