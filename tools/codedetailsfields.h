// Takes a code's details (core/codedetails.h) from the fields of its line in
// the code file, wherever its layout puts them (codefilelayout.h), and reads
// both formats of the age limits:
//
//   three digits  999 none; 000-006 days; 011-013 weeks 1-3; 101-111 months
//                 1-11 (101 begins at day 28); 201-299 years 1-99; 300-324
//                 years 100-124
//   t/j           9999 none; t000-t365 days; j001-j124 years
//
// A layout with both (27 and 30 fields) gives the t/j value, which counts
// days where the three-digit format counts weeks or months; the other
// where the t/j field is empty or unreadable.
#ifndef ORDOVIS_TOOLS_CODEDETAILSFIELDS_H_
#define ORDOVIS_TOOLS_CODEDETAILSFIELDS_H_

#include <string>
#include <string_view>
#include <vector>

#include "core/codedetails.h"
#include "tools/codefilelayout.h"

// An age limit in the three-digit format; false for a value outside it.
bool ParseThreeDigitAge(const std::string& text, AgeLimit* age);
// An age limit in the t/j format; false for a value outside it.
bool ParseDaysYearsAge(const std::string& text, AgeLimit* age);

// A value the details cannot take: its field, the field's name, the text.
struct DetailsFieldProblem {
  int field;
  std::string name;
  std::string value;
};

// Fills *details from `fields` (all fields of the line, numbered from 1 as
// fields[0]; blanks around a value are ignored, letters taken whatever
// their case). An empty field gives no value (0, or no age limit); a value
// the publisher does not define is left out the same way and reported in
// *problems: the import reads the line on, with a warning.
void ReadCodeDetails(const std::vector<std::string_view>& fields, const CodeFileLayout& layout,
                     CodeDetails* details, std::vector<DetailsFieldProblem>* problems);

#endif  // ORDOVIS_TOOLS_CODEDETAILSFIELDS_H_
