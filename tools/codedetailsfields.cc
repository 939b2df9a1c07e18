/*
 * Reads the detail fields of one code file line, already split, into a CodeDetails.
 * ReadCodeDetails takes each field's position from the layout and lets a DetailsReader fetch and
 * check it; ages go through the two parsers, one for each notation. A value that does not read
 * never stops the line: it is left unset and added to the problems.
 */
#include "tools/codedetailsfields.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "tools/sourcedecoding.h"

namespace {

bool AllDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

bool Set(AgeLimit* age, int value, char unit) {
  age->value = value;
  age->unit = unit;
  return true;
}

class DetailsReader {
 public:
  DetailsReader(const std::vector<std::string_view>& fields,
                std::vector<DetailsFieldProblem>* problems)
      : fields_(fields), problems_(problems) {}

  // The field's value, or "" for field 0 (not in the layout).
  std::string_view View(int field) const {
    // Positions count from 1. A position past the end of a short line reads as empty, like a field
    // the layout lacks.
    if (field <= 0 || static_cast<size_t>(field) > fields_.size()) return {};
    return TrimBlanks(fields_[field - 1]);
  }
  std::string Value(int field) const { return std::string(View(field)); }

  // One of the letters in `allowed`, or 0 (reported) for another value.
  // Called a dozen times for each code: the value is looked at in place.
  char Letter(int field, const char* name, const char* allowed) {
    if (field == 0) return 0;
    std::string_view v = View(field);
    if (v.empty()) return 0;
    // The cast matters for bytes above 127, which may be negative as char and which toupper must
    // not be given.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
    // With "9MW", "m" gives 'M', while "MW" is reported.
    if (v.size() == 1 && std::strchr(allowed, letter) != nullptr) return letter;
    problems_->push_back({field, name, std::string(v)});
    return 0;
  }

  // The t/j value where the layout has one that reads, else the
  // three-digit one; no limit (reported) when neither does.
  AgeLimit Age(int digits_field, int days_years_field, const char* name) {
    AgeLimit age;
    if (days_years_field != 0 && ParseDaysYearsAge(Value(days_years_field), &age)) return age;
    if (digits_field != 0 && ParseThreeDigitAge(Value(digits_field), &age)) return age;
    int field = days_years_field != 0 ? days_years_field : digits_field;
    // Two empty fields mean no limit and are not a problem.
    if (!Value(days_years_field).empty() || !Value(digits_field).empty()) {
      problems_->push_back({field, name, Value(field)});
    }
    return AgeLimit();
  }

 private:
  const std::vector<std::string_view>& fields_;
  std::vector<DetailsFieldProblem>* problems_;
};

}  // namespace

// The hundreds tell the unit and the rest the value: "012" is 2 'w', "105" is 5 'm', "218" is 18
// 'y'. Numbers between the ranges, such as "008", are refused.
bool ParseThreeDigitAge(const std::string& text, AgeLimit* age) {
  if (text.size() != 3 || !AllDigits(text)) return false;
  const int n = std::atoi(text.c_str());
  *age = AgeLimit();
  // No limit: the age stays as just reset, and the text counts as read.
  if (n == 999) return true;
  if (n <= 6) return Set(age, n, 'd');
  if (n >= 11 && n <= 13) return Set(age, n - 10, 'w');
  if (n >= 101 && n <= 111) return Set(age, n - 100, 'm');
  if (n >= 201 && n <= 324) return Set(age, n - 200, 'y');
  return false;
}

bool ParseDaysYearsAge(const std::string& text, AgeLimit* age) {
  *age = AgeLimit();
  if (text == "9999") return true;
  if (text.size() != 4 || !AllDigits(text.substr(1))) return false;
  const int n = std::atoi(text.c_str() + 1);
  const char unit = static_cast<char>(text[0] | 0x20);  // "T001" as "t001"
  if (unit == 't' && n <= 365) return Set(age, n, 'd');
  // Years start at 1, so "j000" is refused although "t000" is valid; "j018" gives 18 'y'.
  if (unit == 'j' && n >= 1 && n <= 124) return Set(age, n, 'y');
  return false;
}

void ReadCodeDetails(const std::vector<std::string_view>& fields, const CodeFileLayout& layout,
                     CodeDetails* details, std::vector<DetailsFieldProblem>* problems) {
  DetailsReader r(fields, problems);
  CodeDetails& d = *details;
  // Reset first, so a reused object keeps nothing from the line before. problems is only added to.
  d = CodeDetails();
  // This field is the second in every layout, so its position is fixed here.
  d.terminal = r.Letter(2, "terminal", "TN");
  d.usage_295 = r.Letter(layout.usage_295, "use under section 295", "PVOZ");
  d.usage_301 = r.Letter(layout.usage_301, "use under section 301", "PVOZ");
  d.sex = r.Letter(layout.sex, "sex", "9MW");
  d.sex_error = r.Letter(layout.sex_error, "kind of sex error", "9MK");
  d.lowest_age = r.Age(layout.lowest_age_digits, layout.lowest_age_days_years, "lowest age");
  d.highest_age = r.Age(layout.highest_age_digits, layout.highest_age_days_years, "highest age");
  d.age_error = r.Letter(layout.age_error, "kind of age error", "9MK");
  d.rare = r.Letter(layout.rare, "very rare", "JN");
  d.has_content = r.Letter(layout.has_content, "has content", "JN");
  d.notifiable = r.Letter(layout.notifiable, "notifiable", "JN");
  d.laboratory_exclusion = r.Letter(layout.laboratory_exclusion, "laboratory exclusion", "JN");
}
