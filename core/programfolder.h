// Where the running program lies: the browser takes its databases from the
// folder of its own executable.
#ifndef ORDOVIS_CORE_PROGRAMFOLDER_H_
#define ORDOVIS_CORE_PROGRAMFOLDER_H_

#include <string>

// The folder of the running executable with a trailing "/", or "" when it
// cannot be told (the current folder is then meant).
std::string ExecutableDirectory();

#endif  // ORDOVIS_CORE_PROGRAMFOLDER_H_
