#include "app/FXSplashWindow.h"

#include <gtest/gtest.h>

#include "app/FirstStartWindow.h"
#include "app/pictures.h"
#include "tests/app/xvfbdisplay.h"

namespace {

::testing::Environment* const display = ::testing::AddGlobalTestEnvironment(new XvfbDisplay);

// Counts its own destruction, so that a test can see the window delete itself.
class CountedSplash : public FXSplashWindow {
 public:
  CountedSplash(unsigned int opts, int timeout_ms, int* deleted)
      : FXSplashWindow(XvfbDisplay::App(), "", timeout_ms, opts, 0, 0, 480, 200), deleted_(deleted) {}
  ~CountedSplash() override { ++*deleted_; }

 private:
  int* deleted_;
};

FXSplashWindow* NewStartSplash() {
  FX::FXGIFImage* picture = new FX::FXGIFImage(XvfbDisplay::App(), start2, 0, 1, 1);
  FXSplashWindow* splash =
      new FXSplashWindow(XvfbDisplay::App(), "", 3000, FX::DECOR_BORDER | SPLASH_ONTOP, 0, 0, 480, 200);
  splash->setImage(picture);
  splash->setWidth(picture->getWidth());
  splash->setHeight(picture->getHeight());
  return splash;
}

TEST(FXSplashWindowTest, IsAsLargeAsItsPictureAndCentred) {
  FXSplashWindow* splash = NewStartSplash();
  splash->execute(FX::PLACEMENT_SCREEN);
  splash->flush();
  EXPECT_TRUE(splash->shown());
  EXPECT_EQ(splash->getWidth(), 480);
  EXPECT_EQ(splash->getHeight(), 308);
  EXPECT_EQ(splash->getX(), (1024 - 480) / 2);
  EXPECT_EQ(splash->getY(), (768 - 308) / 2);
  splash->hide();
  EXPECT_FALSE(splash->shown());
  EXPECT_FALSE(XvfbDisplay::App()->hasTimeout(splash, FXSplashWindow::ID_TIMEOUT));
  delete splash;
}

TEST(FXSplashWindowTest, ShowingAgainDoesNotRestartTheTimeOut) {
  FXSplashWindow* splash = NewStartSplash();
  const FX::FXSelector timer = FXSplashWindow::ID_TIMEOUT;
  splash->execute(FX::PLACEMENT_SCREEN);
  usleep(300 * 1000);
  splash->show();
  ASSERT_TRUE(XvfbDisplay::App()->hasTimeout(splash, timer));
  EXPECT_LE(XvfbDisplay::App()->remainingTimeout(splash, timer), 2750u);
  delete splash;
}

TEST(FXSplashWindowTest, TimeOutHidesTheWindow) {
  int deleted = 0;
  CountedSplash* splash = new CountedSplash(0, 50, &deleted);
  splash->execute(FX::PLACEMENT_SCREEN);
  EXPECT_TRUE(XvfbDisplay::RunUntil([&] { return !splash->shown(); }));
  EXPECT_EQ(deleted, 0);
  delete splash;
  EXPECT_EQ(deleted, 1);
}

TEST(FXSplashWindowTest, DestroyOnTimeOutDeletesTheWindow) {
  int deleted = 0;
  CountedSplash* splash = new CountedSplash(SPLASH_DESTROY_ON_TIMEOUT, 50, &deleted);
  splash->execute(FX::PLACEMENT_SCREEN);
  EXPECT_TRUE(XvfbDisplay::RunUntil([&] { return deleted == 1; }));
}

TEST(FXSplashWindowTest, DestroyOnHideDeletesEvenAHiddenWindow) {
  int deleted = 0;
  CountedSplash* splash = new CountedSplash(SPLASH_DESTROY_ON_HIDE, 3000, &deleted);
  splash->create();
  splash->hide();
  EXPECT_EQ(deleted, 1);
}

TEST(FXSplashWindowTest, BothDestroyBitsDeleteOnlyOnce) {
  int deleted = 0;
  CountedSplash* splash = new CountedSplash(SPLASH_DESTROY_ON_HIDE | SPLASH_DESTROY_ON_TIMEOUT, 50, &deleted);
  splash->execute(FX::PLACEMENT_SCREEN);
  EXPECT_TRUE(XvfbDisplay::RunUntil([&] { return deleted != 0; }));
  XvfbDisplay::RunUntil([] { return false; });
  EXPECT_EQ(deleted, 1);
}

TEST(FXSplashWindowTest, FocusLossRaisesOnlyWhenOnTop) {
  int deleted = 0;
  CountedSplash plain(0, 3000, &deleted);
  CountedSplash ontop(SPLASH_ONTOP, 3000, &deleted);
  plain.create();
  ontop.create();
  EXPECT_EQ(plain.handle(&plain, FXSEL(FX::SEL_FOCUSOUT, 0), nullptr), 0);
  EXPECT_EQ(ontop.handle(&ontop, FXSEL(FX::SEL_FOCUSOUT, 0), nullptr), 1);
}

// The button losing the focus accepts the dialog just as pressing it does.
TEST(FisrtStartWindowTest, ButtonFocusLossAccepts) {
  FisrtStartWindow dialog(XvfbDisplay::App(), "Erster Start ...", false);
  dialog.create();
  dialog.show(FX::PLACEMENT_SCREEN);
  ASSERT_TRUE(dialog.shown());
  EXPECT_EQ(dialog.handle(&dialog, FXSEL(FX::SEL_FOCUSOUT, FX::FXDialogBox::ID_ACCEPT), nullptr), 1);
  EXPECT_FALSE(dialog.shown());
}

// Counts how often the dialog is hidden.
class CountedDialog : public FisrtStartWindow {
 public:
  CountedDialog() : FisrtStartWindow(XvfbDisplay::App(), "Erster Start ...", false) {}
  void hide() override {
    ++hides;
    FisrtStartWindow::hide();
  }
  int hides = 0;
};

// With "&Weiter" holding the keyboard focus (a click on it, or Tab), each way of closing the dialog
// hides it once: hiding takes the focus from the button, which must not accept the dialog again,
// and neither must the window system's later report that the dialog lost the focus.
TEST(FisrtStartWindowTest, ClosesOnceWhenWeiterHoldsTheFocus) {
  const FX::FXSelector closers[] = {
      FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_ACCEPT),    // click, Return
      FXSEL(FX::SEL_COMMAND, FX::FXDialogBox::ID_CANCEL),    // Escape
      FXSEL(FX::SEL_CLOSE, 0),                               // the window manager's close button
      FXSEL(FX::SEL_FOCUSOUT, FX::FXDialogBox::ID_ACCEPT)};  // the focus gone elsewhere
  for (FX::FXSelector closer : closers) {
    CountedDialog dialog;
    dialog.create();
    dialog.show(FX::PLACEMENT_SCREEN);
    dialog.handle(&dialog, FXSEL(FX::SEL_FOCUSIN, 0), nullptr);  // the dialog has the X focus
    FX::FXWindow* button = dialog.getFirst();
    while (button->getFirst() != nullptr) button = button->getLast();
    ASSERT_TRUE(button->isMemberOf(FXMETACLASS(FX::FXButton)));
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());

    dialog.handle(button, closer, nullptr);
    EXPECT_FALSE(dialog.shown());
    dialog.handle(&dialog, FXSEL(FX::SEL_FOCUSOUT, 0), nullptr);
    EXPECT_EQ(dialog.hides, 1) << FXSELTYPE(closer);
  }
}

// The strip on the left and the 400 x 300 picture beside it, above the "Weiter" button.
TEST(FisrtStartWindowTest, ShowsBothPictures) {
  FisrtStartWindow dialog(XvfbDisplay::App(), "\xC3\x9C" "ber ...", true);
  dialog.create();
  EXPECT_GE(dialog.getDefaultWidth(), 150 + 400);
  EXPECT_GE(dialog.getDefaultHeight(), 376);
  EXPECT_EQ(dialog.getTitle(), "\xC3\x9C" "ber ...");
}

}  // namespace
