// The long options of the command-line tools take their value either as the
// next argument ("--encoding CP850") or after an equals sign
// ("--encoding=CP850"); short options only as the next argument ("-o DIR").
#ifndef ORDOVIS_TOOLS_COMMANDOPTION_H_
#define ORDOVIS_TOOLS_COMMANDOPTION_H_

#include <string>
#include <vector>

// When argv[*i] is the option `name` with its value: sets *value, steps *i
// past the value's argument and returns true. Else false, *i unchanged
// (also for the option as the last argument, without a value).
bool TakeOptionValue(int argc, char** argv, int* i, const char* name,
                     std::string* value);

// An option that takes a value, and what that value is: {"--data", "a folder"}.
struct ValueOption {
  const char* name;
  const char* value;
};

// What is wrong with an argument that no option of the tool took, in the
// words of its error line: "--data needs a folder" for an option of
// value_options without its value, "--tree takes no value" for one of the
// flags given one, "unknown option --x", "unexpected argument \"x\"".
std::string UnexpectedArgument(const std::string& arg,
                               const std::vector<ValueOption>& value_options,
                               const std::vector<std::string>& flags);

#endif  // ORDOVIS_TOOLS_COMMANDOPTION_H_
