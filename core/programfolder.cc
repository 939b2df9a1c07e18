#include "core/programfolder.h"

#include <unistd.h>

std::string ExecutableDirectory() {
  char path[4096];
  // readlink does not end the path with a zero: its length delimits it.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  if (length <= 0) return std::string();
  const std::string exe(path, static_cast<size_t>(length));
  const size_t slash = exe.find_last_of('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}
