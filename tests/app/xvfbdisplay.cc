/*
 * Starts an Xvfb server in a child process, reads from a pipe the display number that the server
 * picked, and only then opens a FOX application on it. SetUp must finish before App or Pump is of
 * use, since both rely on the g_app pointer it fills. TearDown ends and reaps the child but leaves
 * the application allocated.
 */
#include "tests/app/xvfbdisplay.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
FX::FXApp* g_app = nullptr;
}  // namespace

void XvfbDisplay::SetUp() {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  server_ = fork();
  ASSERT_GE(server_, 0);
  if (server_ == 0) {
    // A test that crashes runs no TearDown: the server goes with it instead of keeping the test's
    // output open, on which the test runner would wait.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, a server that exits without giving a number causes end of
  // file, so the read loop stops instead of blocking.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb gave no display number";
  setenv("DISPLAY", (":" + number).c_str(), 1);

#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
  static int argc = 1;
  static char name[] = "ordovis-test";
  static char* argv[] = {name, nullptr};
  g_app = new FX::FXApp("OrdovisTest", "Morvane");
  g_app->init(argc, argv, true);
  g_app->create();
}

void XvfbDisplay::TearDown() {
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

FX::FXApp* XvfbDisplay::App() { return g_app; }

void XvfbDisplay::Pump() {
  g_app->runWhileEvents();
  g_app->flush(true);
  usleep(5000);
}
