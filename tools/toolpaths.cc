#include "tools/toolpaths.h"

#include <unistd.h>

std::string ExecutableDirectory() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf));
  if (n <= 0) return "";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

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
