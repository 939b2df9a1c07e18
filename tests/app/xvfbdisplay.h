// XvfbDisplay: a private X server for the tests of the browser's windows.
//
// Start() runs Xvfb on a display number the server picks itself, points DISPLAY at it, and opens
// one FOX application on it, shared by every test of the process; Stop() ends the server by its
// process id. Allocations made by FOX and Xlib while the application lives are kept until exit,
// so the leak checker of sanitizer builds is told to ignore them.
#ifndef ORDOVIS_TESTS_APP_XVFBDISPLAY_H_
#define ORDOVIS_TESTS_APP_XVFBDISPLAY_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include "app/fox.h"

class XvfbDisplay : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  // The application of the running tests.
  static FX::FXApp* App();
  // Handles pending events until done() holds or about two seconds passed; returns done().
  template <typename Done>
  static bool RunUntil(Done done) {
    for (int i = 0; i < 400 && !done(); ++i) Pump();
    return done();
  }

 private:
  static void Pump();
  pid_t server_ = -1;
};

#endif  // ORDOVIS_TESTS_APP_XVFBDISPLAY_H_
