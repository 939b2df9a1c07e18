// The layouts of the code file ("Kodes") of the published editions, told
// apart by their number of fields (separated by ";", numbered from 1).
//
// Fields 1-9 are the same in every layout and build the tree: 1 level
// (3/4/5), 2 T terminal / N not, 3 X explicit / S by subclassification,
// 4 chapter number, 5 first three-character code of the group, 6 code, 7 the
// code without "-", "*" and "!", 8 the same without the dot, 9 title. The
// fields after them, which the import does not read yet, stand in different
// places in each layout; the table gives their numbers.
//
//   fields  editions    what changed
//   23      2004        -
//   27      2005-2012   ages also in the t/j format; two fields on the
//                       infection-protection act
//   30      2013-2017   titles of the 3-, 4- and 5-character code after the
//                       title
//   28      2018 on     the three-digit age fields dropped
#ifndef ORDOVIS_TOOLS_CODEFILELAYOUT_H_
#define ORDOVIS_TOOLS_CODEFILELAYOUT_H_

#include <cstddef>
#include <string>

// Field numbers from 1; 0 where the layout has no such field.
struct CodeFileLayout {
  size_t field_count;
  const char* editions;  // e.g. "2013-2017"
  int title_3, title_4, title_5;  // titles of the 3-, 4-, 5-character code
  int usage_295, usage_301;  // P primary, O only star, Z only additional, V not for coding
  int mortality_list_1;  // mortality lists 1 to 4 in four fields from here
  int morbidity_list;
  int sex;        // 9 none, M male, W female
  int sex_error;  // on a mismatch: 9 irrelevant, M must, K may
  int lowest_age_digits;   // three digits: 999 none, 000-324 (days to years)
  int lowest_age_days_years;   // 9999 none, t000-t365 days, j001-j124 years
  int highest_age_digits, highest_age_days_years;  // as the lowest
  int age_error;    // 9, M or K as for sex
  int rare;         // very rare in Central Europe, J/N
  int has_content;  // J/N; N is a may-error
  int notifiable;   // infection-protection act: notifiable, J/N
  int laboratory_exclusion;  // infection-protection act: lab exclusion number, J/N
};

// The layout of a code file whose lines have field_count fields, or null
// for a count no edition uses.
const CodeFileLayout* CodeFileLayoutWithFields(size_t field_count);

// The field counts of the known layouts, for messages: "23, 27, 28 or 30".
std::string KnownCodeFileFieldCounts();

#endif  // ORDOVIS_TOOLS_CODEFILELAYOUT_H_
