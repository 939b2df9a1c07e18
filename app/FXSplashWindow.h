// FXSplashWindow: a borderless picture shown while the main window loads the classification.
//
// A FOX top window that shows one image and hides itself after a time-out. Once shown, the time-out
// runs only while FOX handles events. The window owns the image given to setImage and deletes it.
// With SPLASH_DESTROY_ON_HIDE every hide() deletes the window, so the caller must not touch it after.
// Lives in the global namespace; FOX's own FX::FXSplashWindow is a different class.
#ifndef ORDOVIS_APP_FXSPLASHWINDOW_H_
#define ORDOVIS_APP_FXSPLASHWINDOW_H_

#include "app/fox.h"

// Option bits beside FOX's top-window options.
enum {
  SPLASH_ONTOP = 0x02000000,               // raise again whenever the focus is lost
  SPLASH_DESTROY_ON_TIMEOUT = 0x04000000,  // delete the window after the time-out hid it
  SPLASH_DESTROY_ON_HIDE = 0x08000000      // every hide() deletes the window
};

class FXSplashWindow : public FX::FXTopWindow {
  FXDECLARE(FXSplashWindow)

 public:
  enum { ID_TIMEOUT = FX::FXTopWindow::ID_LAST, ID_LAST };

  FXSplashWindow(FX::FXApp* app, const FX::FXString& title, int timeout_ms, unsigned int opts,
                 int w, int h, int hs, int vs);
  virtual ~FXSplashWindow();

  // Takes ownership of image and shows it filling the window on white.
  void setImage(FX::FXImage* image);

  virtual void show();
  virtual void show(FX::FXuint placement);
  virtual void hide();

  // Creates and shows the window, handles the pending events and returns; never blocks longer.
  virtual FX::FXint execute(FX::FXuint placement);

  // Paints the window now and synchronises with the X server.
  void flush();

  virtual void save(FX::FXStream& store) const;
  virtual void load(FX::FXStream& store);

  long onFocusOut(FX::FXObject*, FX::FXSelector, void*);
  long onTimeout(FX::FXObject*, FX::FXSelector, void*);

 protected:
  FXSplashWindow();

 private:
  FXSplashWindow(const FXSplashWindow&);
  FXSplashWindow& operator=(const FXSplashWindow&);

  FX::FXuint timeout;
  FX::FXImage* image;
};

#endif  // ORDOVIS_APP_FXSPLASHWINDOW_H_
