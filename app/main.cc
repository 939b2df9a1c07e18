// Starts the browser: the welcome dialog once per user, then the main window (which shows the
// splash while its start waits for an import, and tells what went wrong at the opening once it is
// up) until "&Beenden".
#include <cstdio>
#include <cstring>
#include <string>

#include "app/fox.h"

#include "app/FirstStartWindow.h"
#include "app/Ordovis.h"

namespace {

const char kUsage[] =
    "usage: ordovis [--help] [--version] [-display DISPLAY] [-sync] [-shm | -noshm]\n"
    "               [-maxcolors N] [-im METHOD] [-is STYLE] [-tracelevel N]\n"
    "\n"
    "Browses the ICD-10-GM classification: chapters, groups and codes as one tree,\n"
    "a search over the codes, and copies of a code or its title to the clipboard.\n"
    "The database files (data1.dat to data5.ndx, with ordovis.manifest) are read from\n"
    "the folder that holds the executable (links followed); ordovis-import puts an\n"
    "edition there.\n"
    "The other options are the toolkit's: the X display, synchronous X calls,\n"
    "shared memory images on or off, the most colours to allocate, the X input\n"
    "method and its style, and the toolkit's trace level. Any other argument is\n"
    "refused.\n";

// The options the toolkit takes off the command line (FOX 1.6, FXApp::init),
// with what the value is of those that take one.
struct ToolkitOption {
  const char* name;
  const char* value;  // nullptr: none
};
const ToolkitOption kToolkitOptions[] = {
    {"-display", "a display"},     {"-sync", nullptr},
    {"-noshm", nullptr},           {"-shm", nullptr},
    {"-maxcolors", "a number"},    {"-tracelevel", "a number"},
    {"-im", "an input method"},    {"-is", "an input style"},
};

// --help and --version are answered before the display is opened, so that they work without
// one.
bool AnswerInformationOption(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("ordovis (Ordovis) " ORDOVIS_VERSION "\n" ORDOVIS_COPYRIGHT);
      return true;
    }
  }
  return false;
}

// What is wrong with the arguments, all of which go to the toolkit: "" when
// each is one of its options, with its value where it takes one.
std::string ArgumentProblem(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const ToolkitOption* option = nullptr;
    for (const ToolkitOption& o : kToolkitOptions) {
      if (std::strcmp(argv[i], o.name) == 0) option = &o;
    }
    const std::string arg = argv[i];
    if (option == nullptr) {
      if (arg.size() > 1 && arg[0] == '-') return "unknown option " + arg;
      return "unexpected argument \"" + arg + "\"";
    }
    if (option->value != nullptr && ++i == argc) return arg + " needs " + option->value;
  }
  return "";
}

}  // namespace

int main(int argc, char* argv[]) {
  if (AnswerInformationOption(argc, argv)) return 0;
  const std::string problem = ArgumentProblem(argc, argv);
  if (!problem.empty()) {
    std::fprintf(stderr, "ordovis: %s\n", problem.c_str());
    return 2;  // as the command-line tools for a wrong command line
  }
  FX::FXApp application("Ordovis", "Morvane");
  application.init(argc, argv, true);
  application.create();

  if (application.reg().readIntEntry(kSettingsSection, "firststart", 0) == 0) {
    FisrtStartWindow welcome_dialog(&application, "Erster Start ...", false);
    welcome_dialog.execute(FX::PLACEMENT_SCREEN);
    application.reg().writeIntEntry(kSettingsSection, "firststart", 1);
  }

  Ordovis* window = new Ordovis(&application);
  window->create();
  return application.run();
}
