// Where the command-line tools look for the databases by default: beside
// the browser executable. Installed, the tools sit beside it; in the build
// tree they live in tools/ and the browser in app/.
#ifndef ORDOVIS_TOOLS_TOOLPATHS_H_
#define ORDOVIS_TOOLS_TOOLPATHS_H_

#include <string>

// The folder of the browser's databases: the executable's own folder, or
// "../app/" beside it when the browser lies there and not here.
std::string DefaultDataDirectory();

// dir with a trailing "/" ("" stays "").
std::string WithSlash(const std::string& dir);

#endif  // ORDOVIS_TOOLS_TOOLPATHS_H_
