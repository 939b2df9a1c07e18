/*
 * Probes with access() for an executable named ordovis, first here, then in ../app/; when neither
 * place has one, the executable's own folder is returned.
 */
#include "tools/toolpaths.h"

#include <unistd.h>

#include "core/programfolder.h"

std::string DefaultDataDirectory() {
  std::string here = ExecutableDirectory();
  std::string build_tree_app = here + "../app/";
  if (access((here + "ordovis").c_str(), X_OK) != 0 &&
      access((build_tree_app + "ordovis").c_str(), X_OK) == 0) {
    return build_tree_app;
  }
  return here;
}

std::string WithSlash(const std::string& dir) {
  if (dir.empty() || dir.back() == '/') return dir;
  return dir + "/";
}
