/*
 * Shows a picture for a limited time by tying a top window to one application timer. Either show()
 * arms the timer before the window appears, and its expiry reaches onTimeout(), which goes through
 * hide(). Hiding cancels the timer, and the option bits decide whether the object is deleted
 * there, in onTimeout() or by its owner.
 */
#include "app/FXSplashWindow.h"

FXDEFMAP(FXSplashWindow) FXSplashWindowMap[] = {
  FXMAPFUNC(FX::SEL_FOCUSOUT, 0, FXSplashWindow::onFocusOut),
  FXMAPFUNC(FX::SEL_TIMEOUT, FXSplashWindow::ID_TIMEOUT, FXSplashWindow::onTimeout),
};

FXIMPLEMENT(FXSplashWindow, FX::FXTopWindow, FXSplashWindowMap, ARRAYNUMBER(FXSplashWindowMap))

FXSplashWindow::FXSplashWindow() : timeout(0), image(NULL) {}

FXSplashWindow::FXSplashWindow(FX::FXApp* app, const FX::FXString& title, int timeout_ms,
                               unsigned int opts, int w, int h, int hs, int vs)
    : FX::FXTopWindow(app, title, NULL, NULL, opts, 0, 0, w, h, 0, 0, 0, 0, hs, vs),
      timeout(static_cast<FX::FXuint>(timeout_ms)),
      image(NULL) {}

FXSplashWindow::~FXSplashWindow() {
  getApp()->removeTimeout(this, ID_TIMEOUT);
  delete image;
}

void FXSplashWindow::setImage(FX::FXImage* img) {
  image = img;
  if (image != NULL) {
    // The frame is a child, so FOX deletes it with the window; the image is not, hence the delete
    // in the destructor.
    FX::FXImageFrame* frame = new FX::FXImageFrame(this, image, FX::LAYOUT_FILL_X | FX::LAYOUT_FILL_Y,
                                                   0, 0, 0, 0, 0, 0, 0, 0);
    frame->setBackColor(FXRGBA(255, 255, 255, 255));
  }
}

void FXSplashWindow::show() {
  if (shown()) return;  // an already running time-out is not restarted
  getApp()->removeTimeout(this, ID_TIMEOUT);
  getApp()->addTimeout(this, ID_TIMEOUT, timeout);
  FX::FXTopWindow::show();
}

void FXSplashWindow::show(FX::FXuint placement) {
  if (shown()) return;
  getApp()->removeTimeout(this, ID_TIMEOUT);
  getApp()->addTimeout(this, ID_TIMEOUT, timeout);
  FX::FXTopWindow::show(placement);
}

void FXSplashWindow::hide() {
  if (shown()) {
    getApp()->removeTimeout(this, ID_TIMEOUT);
    FX::FXTopWindow::hide();
  }
  // Outside the shown() test, so hiding an unshown window deletes it too. It must come from new,
  // and no member may be used afterwards.
  if (options & SPLASH_DESTROY_ON_HIDE) delete this;
}

FX::FXint FXSplashWindow::execute(FX::FXuint placement) {
  create();
  show(placement);
  return getApp()->runWhileEvents();
}

void FXSplashWindow::flush() {
  // Pending events go first, then outstanding repaints, and flush(true) waits until the X server
  // has processed the drawing.
  getApp()->runWhileEvents();
  getApp()->forceRefresh();
  getApp()->flush(true);
  getApp()->flush(false);
}

void FXSplashWindow::save(FX::FXStream& store) const {
  FX::FXTopWindow::save(store);
  store << timeout;
}

void FXSplashWindow::load(FX::FXStream& store) {
  FX::FXTopWindow::load(store);
  store >> timeout;
}

long FXSplashWindow::onFocusOut(FX::FXObject*, FX::FXSelector, void*) {
  if (!(options & SPLASH_ONTOP)) return 0;
  raise();
  return 1;
}

long FXSplashWindow::onTimeout(FX::FXObject*, FX::FXSelector, void*) {
  // Read the option before hide(), which may already have deleted this window.
  const bool destroy_on_hide = (options & SPLASH_DESTROY_ON_HIDE) != 0;
  const bool destroy_on_timeout = (options & SPLASH_DESTROY_ON_TIMEOUT) != 0;
  hide();
  // With both bits set hide() has already deleted the window, and a second delete would free it
  // twice.
  if (destroy_on_timeout && !destroy_on_hide) delete this;
  return 1;
}
