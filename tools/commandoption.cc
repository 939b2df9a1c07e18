/*
 * Matches one argument at a time against an option's name by prefix, and words the error for an
 * argument left over.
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
  // The character after the prefix decides: "--database" is not taken for "--data", nor "-o=x" for
  // "-o".
  bool long_option = n > 2 && name[0] == '-' && name[1] == '-';
  if (!long_option || arg[n] != '=') return false;
  *value = arg + n + 1;
  return true;
}

std::string UnexpectedArgument(const std::string& arg,
                               const std::vector<ValueOption>& value_options,
                               const std::vector<std::string>& flags) {
  for (const ValueOption& o : value_options) {
    if (arg == o.name) return arg + " needs " + o.value;
  }
  // Without "=", find gives npos and the whole argument stays; "--tree=x" becomes "--tree".
  const std::string name = arg.substr(0, arg.find('='));
  for (const std::string& flag : flags) {
    if (name == flag) return name + " takes no value";
  }
  if (arg.size() > 1 && arg[0] == '-') return "unknown option " + name;
  return "unexpected argument \"" + arg + "\"";
}
