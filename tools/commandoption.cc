/*
 * Compares an argument with the option's name as a prefix; the character after it decides where
 * the value is.
 */
#include "tools/commandoption.h"

#include <cstring>

bool TakeOptionValue(int argc, char** argv, int* i, const char* name,
                     std::string* value) {
  const char* arg = argv[*i];
  size_t n = std::strlen(name);
  if (std::strncmp(arg, name, n) != 0) return false;
  if (arg[n] == '\0') {
    if (*i + 1 >= argc) return false;
    *value = argv[++*i];
    return true;
  }
  bool long_option = n > 2 && name[0] == '-' && name[1] == '-';
  // Refuses "-o=DIR" and longer names such as "--codesX"; "--codes=" passes with an empty value.
  if (!long_option || arg[n] != '=') return false;
  *value = arg + n + 1;
  return true;
}
