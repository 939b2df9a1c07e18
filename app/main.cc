// Starts the browser: the welcome dialog once per user, the splash while the classification is
// loaded, then the main window until "&Beenden".
#include "app/fox.h"

#include "app/FXSplashWindow.h"
#include "app/FirstStartWindow.h"
#include "app/Ordovis.h"
#include "app/pictures.h"

int main(int argc, char* argv[]) {
  FX::FXApp application("Ordovis", "Morvane");
  application.init(argc, argv, true);
  application.create();

  if (application.reg().readIntEntry("1.0", "firststart", 0) == 0) {
    FisrtStartWindow welcome_dialog(&application, "Erster Start ...", false);
    welcome_dialog.execute(FX::PLACEMENT_SCREEN);
    application.reg().writeIntEntry("1.0", "firststart", 1);
  }

  FX::FXGIFImage* picture = new FX::FXGIFImage(&application, start2, 0, 1, 1);
  FXSplashWindow* splash =
      new FXSplashWindow(&application, "", 3000, FX::DECOR_BORDER | SPLASH_ONTOP, 0, 0, 480, 200);
  splash->setImage(picture);
  splash->setBackColor(FXRGBA(255, 255, 255, 255));
  splash->setWidth(picture->getWidth());
  splash->setHeight(picture->getHeight());
  splash->execute(FX::PLACEMENT_SCREEN);
  splash->flush();

  Ordovis* window = new Ordovis(&application);
  window->create();

  splash->hide();
  delete splash;

  return application.run();
}
