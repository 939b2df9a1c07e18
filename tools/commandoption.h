// The long options of the command-line tools take their value either as the
// next argument ("--encoding CP850") or after an equals sign
// ("--encoding=CP850"); short options only as the next argument ("-o DIR").
#ifndef ORDOVIS_TOOLS_COMMANDOPTION_H_
#define ORDOVIS_TOOLS_COMMANDOPTION_H_

#include <string>

// When argv[*i] is the option `name` with its value: sets *value, steps *i
// past the value's argument and returns true. Else false, *i unchanged
// (also for the option as the last argument, without a value).
bool TakeOptionValue(int argc, char** argv, int* i, const char* name,
                     std::string* value);

#endif  // ORDOVIS_TOOLS_COMMANDOPTION_H_
