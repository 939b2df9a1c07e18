// The FOX toolkit headers, included by every window file of the browser instead of <fx.h>.
//
// <fx.h> ends with `using namespace FX`, and FOX has a splash window class of its own called
// FXSplashWindow. The browser's FXSplashWindow lives in the global namespace, so FOX's class is
// declared under another name here; otherwise every plain use of the name would be ambiguous.
#ifndef ORDOVIS_APP_FOX_H_
#define ORDOVIS_APP_FOX_H_

#define FXSplashWindow FXToolkitSplashWindow
#include <fx.h>
#undef FXSplashWindow
#include <FXArray.h>
#include <fxkeys.h>

#endif  // ORDOVIS_APP_FOX_H_
