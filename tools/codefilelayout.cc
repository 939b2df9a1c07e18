#include "tools/codefilelayout.h"

namespace {

// In order of field count.
const CodeFileLayout kLayouts[] = {
    // fields, editions, titles 3/4/5, 295, 301, mortality, morbidity, sex, sex error,
    // lowest age (digits, t/j), highest age (digits, t/j), age error, rare,
    // content, notifiable, laboratory exclusion
    {23, "2004", 0, 0, 0, 10, 11, 12, 16, 17, 18, 19, 0, 20, 0, 21, 22, 23, 0, 0},
    {27, "2005-2012", 0, 0, 0, 10, 11, 12, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
    {28, "2018 on", 10, 11, 12, 13, 14, 15, 19, 20, 21, 0, 22, 0, 23, 24, 25, 26, 27, 28},
    {30, "2013-2017", 10, 11, 12, 13, 14, 15, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30},
};

}  // namespace

const CodeFileLayout* CodeFileLayoutWithFields(size_t field_count) {
  for (const CodeFileLayout& layout : kLayouts) {
    if (layout.field_count == field_count) return &layout;
  }
  return nullptr;
}

std::string KnownCodeFileFieldCounts() {
  std::string counts;
  size_t n = sizeof(kLayouts) / sizeof(kLayouts[0]);
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) counts += i + 1 < n ? ", " : " or ";
    counts += std::to_string(kLayouts[i].field_count);
  }
  return counts;
}
