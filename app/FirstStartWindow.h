// FisrtStartWindow: the picture dialog used for the welcome at first start, About and Tips.
//
// A modal dialog with the welcome strip on the left and, on the right, the About picture (flag true)
// or the "good to know" picture (flag false) above a "&Weiter" button. "&Weiter", Return and the
// button losing the focus accept it; Escape and the window manager's close cancel it. Whatever closes
// it, it closes once. It owns and deletes both pictures.
#ifndef ORDOVIS_APP_FIRSTSTARTWINDOW_H_
#define ORDOVIS_APP_FIRSTSTARTWINDOW_H_

#include "app/fox.h"

class FisrtStartWindow : public FX::FXDialogBox {
  FXDECLARE(FisrtStartWindow)

 public:
  // Without owner: the welcome dialog before the main window exists.
  FisrtStartWindow(FX::FXApp* app, FX::FXString title, bool show_about);
  // Owned by the main window: About and Tips.
  FisrtStartWindow(FX::FXComposite* owner, FX::FXString title, bool show_about);
  virtual ~FisrtStartWindow();

  virtual void hide();

  long onAccept(FX::FXObject* sender, FX::FXSelector sel, void* ptr);

 protected:
  FisrtStartWindow();

 private:
  FisrtStartWindow(const FisrtStartWindow&);
  FisrtStartWindow& operator=(const FisrtStartWindow&);

  void buildContents(bool show_about);

  FX::FXGIFImage* sideimage;
  FX::FXGIFImage* contentimage;
  bool hiding;  // true while hide() runs: the focus it takes from "&Weiter" closes nothing
};

#endif  // ORDOVIS_APP_FIRSTSTARTWINDOW_H_
