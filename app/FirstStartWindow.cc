/*
 * Builds a picture dialog that is accepted by its button or by that button losing the focus. Both
 * public constructors hand over to buildContents(), which loads the pictures and makes the button
 * with the dialog as target. A click goes to FXDialogBox's own handler, a lost focus to
 * onAccept(), and hide() sets a flag that keeps the two from accepting twice.
 */
#include "app/FirstStartWindow.h"

#include "app/pictures.h"

using namespace FX;

// The button reports its lost focus under its own message id, so this entry catches it; its
// SEL_COMMAND has no entry here and falls through to FXDialogBox.
FXDEFMAP(FisrtStartWindow) FisrtStartWindowMap[] = {
  FXMAPFUNC(SEL_FOCUSOUT, FXDialogBox::ID_ACCEPT, FisrtStartWindow::onAccept),
};

FXIMPLEMENT(FisrtStartWindow, FXDialogBox, FisrtStartWindowMap, ARRAYNUMBER(FisrtStartWindowMap))

namespace {
const FXColor kWhite = FXRGBA(255, 255, 255, 255);
}  // namespace

// Null pictures keep the destructor's deletes harmless when buildContents() has not run.
FisrtStartWindow::FisrtStartWindow() : sideimage(NULL), contentimage(NULL), hiding(false) {}

FisrtStartWindow::FisrtStartWindow(FXApp* app, FXString title, bool show_about)
    : FXDialogBox(app, title, DECOR_TITLE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), hiding(false) {
  buildContents(show_about);
}

FisrtStartWindow::FisrtStartWindow(FXComposite* owner, FXString title, bool show_about)
    : FXDialogBox(owner, title, DECOR_TITLE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), hiding(false) {
  buildContents(show_about);
}

FisrtStartWindow::~FisrtStartWindow() {
  delete sideimage;
  delete contentimage;
}

void FisrtStartWindow::buildContents(bool show_about) {
  sideimage = new FXGIFImage(getApp(), welcome, 0, 1, 1);
  contentimage = new FXGIFImage(getApp(), show_about ? about : know, 0, 1, 1);

  FXHorizontalFrame* side = new FXHorizontalFrame(this, LAYOUT_SIDE_LEFT | LAYOUT_FILL_Y, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0);
  side->setBackColor(kWhite);
  new FXImageFrame(side, sideimage, 0, 0, 0, 0, 0, 0, 0, 0, 0);

  FXVerticalFrame* content = new FXVerticalFrame(side, LAYOUT_FILL_X | LAYOUT_FILL_Y, 0, 0, 0, 0,
                                                 4, 4, 4, 4, 4, 4);
  content->setBackColor(kWhite);
  new FXImageFrame(content, contentimage, 0, 0, 0, 0, 0, 0, 0, 0, 0);

  FXHorizontalFrame* buttons = new FXHorizontalFrame(content, LAYOUT_FILL_X | LAYOUT_BOTTOM, 0, 0, 0, 0,
                                                     0, 0, 0, 0, 4, 4);
  buttons->setBackColor(kWhite);
  // BUTTON_INITIAL gives the button the focus when the dialog opens, so there is a focus to lose.
  new FXButton(buttons, "&Weiter", NULL, this, FXDialogBox::ID_ACCEPT,
               BUTTON_INITIAL | BUTTON_DEFAULT | FRAME_RAISED | FRAME_THICK | LAYOUT_RIGHT | LAYOUT_BOTTOM,
               0, 0, 0, 0, 20, 20, 2, 2);
}

void FisrtStartWindow::hide() {
  hiding = true;
  FXDialogBox::hide();
  hiding = false;
}

// Also reached when "&Weiter" loses the focus. Hiding the dialog takes that focus away, and the
// window system reports the lost focus once more after the dialog is gone: neither may accept again.
long FisrtStartWindow::onAccept(FXObject* sender, FXSelector sel, void* ptr) {
  if (hiding || !shown()) return 1;
  // Ends the modal loop with a nonzero result, then calls the hide() above.
  FXDialogBox::onCmdAccept(sender, sel, ptr);
  return 1;
}
