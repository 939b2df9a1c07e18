/*
 * Turns a database number into its two file names by using it as an index into fixed tables, and
 * takes the running program's folder from Linux's /proc.
 */
#include "core/classificationfiles.h"

#include <unistd.h>

// The table follows the order of ClassificationDatabase, as the one below does: kGroupDatabase is
// 1 and gives "data1.dat".
const char* DataFileName(ClassificationDatabase which) {
  static const char* const kNames[] = {"data2.dat", "data1.dat", "data3.dat", "data4.dat"};
  return kNames[which];
}

const char* IndexFileName(ClassificationDatabase which) {
  static const char* const kNames[] = {"data2.ndx", "data1.ndx", "data3.ndx", "data4.ndx"};
  return kNames[which];
}

std::vector<std::string> ClassificationFileNames() {
  std::vector<std::string> names;
  for (ClassificationDatabase which :
       {kKapitelDatabase, kGroupDatabase, kCodeDatabase, kDetailsDatabase}) {
    names.push_back(DataFileName(which));
    names.push_back(IndexFileName(which));
  }
  return names;
}

std::string ExecutableDirectory() {
  char path[4096];
  // readlink does not end the path with a zero: its length delimits it.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  if (length <= 0) return std::string();
  const std::string exe(path, static_cast<size_t>(length));
  const size_t slash = exe.find_last_of('/');
  // The slash stays, so a file name can be appended directly: "/opt/x/app" gives "/opt/x/".
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}
