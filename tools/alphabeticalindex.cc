/*
 * Turns the bytes of an index file into entries with their codes, then ties those codes to the
 * ones of an edition. ReadAlphabeticalIndex runs an IndexReader, which decodes the whole text,
 * takes the layout from the first line and sends each line through splitting, checks and
 * ReadEntry; the first error ends the reading, while misfits between kind and codes become
 * warnings. ResolveIndexCodes is a second step, on entries already read, and fills
 * IndexCode::stored. LooksLikeAlphabeticalIndex tests raw bytes against the same layouts without
 * decoding them.
 */
#include "tools/alphabeticalindex.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "core/codestem.h"
#include "tools/classificationmessages.h"
#include "tools/classificationparser.h"
#include "tools/sourcedecoding.h"

namespace {

// Tried from the top by LayoutOf. AlphabeticalIndex::layout points into this table, which lives as
// long as the program, so the pointer outlasts the reader.
const IndexLayout kLayouts[] = {
    {';', 7, true, "7 fields separated by ';' and a closing ';'"},
    {'|', 7, false, "7 fields separated by '|'"},
    {'|', 8, false, "8 fields separated by '|'"},
};

// Fields by their number from 1, as messages give them; the text is the
// last one, after the codes.
const size_t kKindField = 1, kNumberField = 2, kPrintField = 3;

// The code fields, in the order of the line.
struct CodeField {
  size_t field;
  const char* name;
};
// Ascending field numbers, which lets ReadCodes stop at the first one the layout lacks.
// KindOfCoding::fills and the roles in ReadCodes go by the same positions, so the order must
// change in all three together.
const CodeField kCodeFields[] = {
    {4, "primary code"}, {5, "star code"}, {6, "additional code"}, {7, "second primary code"}};
const size_t kCodeFieldCount = sizeof(kCodeFields) / sizeof(kCodeFields[0]);

// The kinds of coding and the code fields each fills.
struct KindOfCoding {
  const char* name;
  bool fills[kCodeFieldCount];
};
// The position is the kind's digit in the file: kKinds[3] is kind 3. The length also sets the
// highest digit ReadKind accepts.
const KindOfCoding kKinds[] = {
    {"a cross-reference", {false, false, false, false}},
    {"one code", {true, false, false, false}},
    {"a dagger code and its star code", {true, true, false, false}},
    {"a primary and an additional code", {true, false, true, false}},
    {"dagger, star and additional code", {true, true, true, false}},
    {"an additional code alone", {false, false, true, false}},
    {"two primary codes", {true, false, false, true}},
};
const int kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

// The longest number the field holds: the publisher's have six digits.
const size_t kMaxNumberDigits = 9;

std::string Fields(size_t n) { return std::to_string(n) + (n == 1 ? " field" : " fields"); }

// The line's fields between separators, all of them. Byte by byte: the
// fields are short, a search call for each costs more.
void SplitFields(std::string_view line, char separator, std::vector<std::string_view>* fields) {
  // The views point into the line, so they hold only while its text does. A line with n separators
  // gives n + 1 fields: "a;;b" gives "a", "" and "b", and an empty line one empty field.
  fields->clear();
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != separator) continue;
    fields->push_back(line.substr(start, i - start));
    start = i + 1;
  }
  fields->push_back(line.substr(start));
}

// The first layout whose fields the line has, *fields then split by it; or
// null. A text may hold the other layout's separator.
const IndexLayout* LayoutOf(std::string_view line, std::vector<std::string_view>* fields) {
  for (const IndexLayout& layout : kLayouts) {
    SplitFields(line, layout.separator, fields);
    // A closing separator leaves an empty piece behind it: seven fields and the final ';' split
    // into 8 pieces, the last one empty. Without the test for empty, eight filled fields would
    // pass as seven.
    if (layout.closing_separator ? fields->size() == layout.fields + 1 && fields->back().empty()
                                 : fields->size() == layout.fields) {
      return &layout;
    }
  }
  return nullptr;
}

size_t CountFields(std::string_view line, char separator) {
  return 1 + static_cast<size_t>(std::count(line.begin(), line.end(), separator));
}

class IndexReader {
 public:
  IndexReader(const SourceFile& file, AlphabeticalIndex* out,
              std::vector<std::string>* warnings, std::string* error)
      : file_(file), out_(out), warnings_(warnings), error_(error) {}

  // The decoded text lives here and the views in fields_ point into it. Entries therefore take
  // copies of what they keep, and fields_ must not be read once Run has returned.
  bool Run(const std::string& encoding) {
    std::string text;
    if (!DecodeToLatin1(file_.bytes, encoding, file_.name, &text, error_)) return false;
    const std::string_view all(text);
    out_->entries.reserve(static_cast<size_t>(std::count(all.begin(), all.end(), '\n')) + 1);
    // Fields are looked at for control characters only in a file that has
    // one beside its line ends.
    has_control_ = std::any_of(all.begin(), all.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r';
    });
    const auto read = [this](int number, std::string_view line) { return ReadLine(number, line); };
    if (!ForEachLine(all, 1, read)) return false;
    if (out_->entries.empty()) return Fail(1, "no entries in the file");
    return true;
  }

 private:
  std::string FieldName(size_t field) const {
    const size_t text_field = out_->layout->fields;
    if (field == kKindField) return "kind";
    if (field == kNumberField) return "number";
    if (field == kPrintField) return "print flag";
    // Asked before the code fields: in a 7-field layout, field 7 is the text, though kCodeFields
    // lists 7 as the second primary code.
    if (field == text_field) return "text";
    for (const CodeField& f : kCodeFields) {
      if (f.field == field) return f.name;
    }
    return "";
  }

  std::string Field(size_t field) const {
    const std::string name = out_->layout != nullptr ? FieldName(field) : "";
    return "field " + std::to_string(field) + (name.empty() ? "" : " (" + name + ")") + ": ";
  }

  bool Fail(int line, const std::string& what) {
    *error_ = LineMessage(file_.name, line, what);
    return false;
  }

  bool Fail(int line, size_t field, const std::string& what) {
    return Fail(line, Field(field) + what);
  }

  // The first line tells the layout; every line must have it.
  bool ReadLine(int line, std::string_view text) {
    if (out_->layout == nullptr) {
      out_->layout = LayoutOf(text, &fields_);
      layout_line_ = line;
    } else {
      SplitFields(text, out_->layout->separator, &fields_);
    }
    if (out_->layout == nullptr) {
      if (has_control_ && text.find('\0') != std::string_view::npos) {
        return Fail(line, "a NUL byte");
      }
      return Fail(line, "unknown layout of the alphabetical index: the line has " +
                            Fields(CountFields(text, ';')) + " separated by ';', " +
                            Fields(CountFields(text, '|')) + " by '|'; the known layouts have " +
                            KnownLayouts());
    }
    // Comes ahead of the field count, so a stray control character is told with its field even on
    // a line whose count is wrong too.
    for (size_t i = 0; has_control_ && i < fields_.size(); ++i) {
      const std::string problem = ControlCharacter(fields_[i]);
      if (!problem.empty()) return Fail(line, i + 1, problem);
    }
    const IndexLayout& layout = *out_->layout;
    // With a closing separator, "1;5;1;I21.9;;;Herzinfarkt;" splits into 8 pieces, the last empty:
    // closed, count 7. Without the final ';' there are 7 pieces, so the count fits and closed
    // alone refuses the line. In the '|' layouts closed stays false; an empty last field is
    // counted and left to ReadEntry, which refuses the empty text.
    const bool closed = layout.closing_separator && fields_.size() > 1 && fields_.back().empty();
    const size_t count = fields_.size() - (closed ? 1 : 0);
    if (count != layout.fields || closed != layout.closing_separator) {
      return Fail(line, "the line has " + Fields(count) +
                            (layout.closing_separator && !closed
                                 ? std::string(" and no closing '") + layout.separator + "'"
                                 : "") +
                            ", but the file's layout (line " + std::to_string(layout_line_) +
                            ") has " + layout.name);
    }
    return ReadEntry(line);
  }

  // What a field holds that no field may, or "": a NUL byte or another
  // control character. The blanks and tabs around a field are no part of it.
  static std::string ControlCharacter(std::string_view field) {
    if (field.find('\0') != std::string_view::npos) return "a NUL byte";
    field = TrimBlanks(field);
    for (const char c : field) {
      // The cast matters where char is signed: a letter such as 0xE4 would be negative there and
      // pass for a control character.
      if (static_cast<unsigned char>(c) >= 0x20) continue;
      char hex[8];
      std::snprintf(hex, sizeof(hex), "0x%02X", static_cast<unsigned char>(c));
      return std::string("a control character (") + hex + ")";
    }
    return "";
  }

  static std::string KnownLayouts() {
    std::string names;
    for (const IndexLayout& layout : kLayouts) {
      names += (names.empty() ? "" : ", or ") + std::string(layout.name);
    }
    return names;
  }

  bool ReadEntry(int line) {
    IndexEntry entry;
    entry.line = line;
    // The kind goes first because ReadCodes picks the dagger role by entry.kind. The chain stops
    // at the first failure, whose message is then in *error_, and the entry is not added.
    if (!ReadKind(line, &entry) || !ReadNumber(line, &entry) || !ReadPrintFlag(line, &entry) ||
        !ReadCodes(line, &entry)) {
      return false;
    }
    const size_t text_field = out_->layout->fields;
    entry.text = TrimBlanks(fields_[text_field - 1]);
    if (entry.text.empty()) return Fail(line, text_field, "empty");
    CheckKindFits(entry);
    out_->entries.push_back(std::move(entry));
    return true;
  }

  bool ReadKind(int line, IndexEntry* entry) {
    const std::string_view kind = TrimBlanks(fields_[kKindField - 1]);
    // Exactly one digit: with seven kinds '0' to '6' pass, while "7" and "06" are refused. This
    // keeps entry->kind a valid index into kKinds.
    if (kind.size() != 1 || kind[0] < '0' || kind[0] >= '0' + kKindCount) {
      return Fail(line, kKindField,
                  "unknown kind of coding " + Quote(kind) + " (0 to " +
                      std::to_string(kKindCount - 1) + " expected)");
    }
    entry->kind = kind[0] - '0';
    return true;
  }

  bool ReadNumber(int line, IndexEntry* entry) {
    const std::string_view number = TrimBlanks(fields_[kNumberField - 1]);
    if (number.empty() || number.size() > kMaxNumberDigits ||
        number.find_first_not_of("0123456789") != std::string_view::npos) {
      return Fail(line, kNumberField, Quote(number) + " is not a number");
    }
    // Nine digits at most make 999999999, which fits even a 32-bit long. Leading zeros are lost:
    // "0042" becomes 42.
    for (const char digit : number) entry->number = entry->number * 10 + (digit - '0');
    return true;
  }

  bool ReadPrintFlag(int line, IndexEntry* entry) {
    const std::string_view flag = TrimBlanks(fields_[kPrintField - 1]);
    if (flag != "0" && flag != "1") {
      return Fail(line, kPrintField, "unknown print flag " + Quote(flag) + " (0 or 1 expected)");
    }
    entry->printed = flag == "1";
    return true;
  }

  // The codes of the fields the layout has; the primary code is the dagger
  // code where the kind gives it a star code.
  bool ReadCodes(int line, IndexEntry* entry) {
    // In step with kCodeFields. The role follows the kind, not what the star field holds: a kind 1
    // entry with a code there still gives field 4 the role kPrimaryCode, and CheckKindFits warns
    // of the misfit.
    const IndexCodeRole roles[kCodeFieldCount] = {
        kKinds[entry->kind].fills[1] ? kDaggerCode : kPrimaryCode, kStarCode, kAdditionalCode,
        kSecondPrimaryCode};
    for (size_t i = 0; i < kCodeFieldCount; ++i) {
      const size_t field = kCodeFields[i].field;
      // In a 7-field layout field 7 is the text, so the loop ends there; with 8 fields it is read
      // as the second primary code.
      if (field >= out_->layout->fields) break;
      const std::string_view code = TrimBlanks(fields_[field - 1]);
      // An empty field leaves no element behind, so a code is to be told by its role, not by its
      // position in codes.
      if (code.empty()) continue;
      if (code.size() > kMaxCodeLength) {
        return Fail(line, field,
                    Quote(code) + " is longer than " + std::to_string(kMaxCodeLength) +
                        " characters");
      }
      entry->codes.push_back({roles[i], std::string(code), ""});
    }
    return true;
  }

  // One warning for the first code field that the kind would fill and is
  // empty, or would leave empty and holds a code.
  void CheckKindFits(const IndexEntry& entry) {
    const KindOfCoding& kind = kKinds[entry.kind];
    for (size_t i = 0; i < kCodeFieldCount; ++i) {
      const CodeField& f = kCodeFields[i];
      const bool in_layout = f.field < out_->layout->fields;
      const std::string_view code = in_layout ? TrimBlanks(fields_[f.field - 1]) : std::string_view();
      // Fits when both are true or both false. For a field the layout lacks, code is an empty
      // view, so kind 6 in a 7-field file gets past this line at the second primary code, if no
      // earlier field misfitted.
      if (kind.fills[i] == !code.empty()) continue;
      const std::string what = "kind " + std::to_string(entry.kind) + " (" + kind.name + ")";
      const std::string misfit =
          !in_layout ? Field(kKindField) + what + " has a " + f.name +
                           ", which the file's layout has no field for"
          : code.empty() ? Field(f.field) + "empty, but " + what + " has one"
                         : Field(f.field) + Quote(code) + ", but " + what + " has none";
      warnings_->push_back(
          LineMessage(file_.name, entry.line, misfit + "; the entry is read as its fields say"));
      return;
    }
  }

  const SourceFile& file_;
  AlphabeticalIndex* out_;
  std::vector<std::string>* warnings_;
  std::string* error_;
  bool has_control_ = false;             // somewhere in the decoded text
  int layout_line_ = 0;                  // the line that told the layout
  std::vector<std::string_view> fields_;  // the line's, room kept
};

}  // namespace

// On failure *out may still hold the entries read before the bad line; the return value decides
// whether it can be used.
bool ReadAlphabeticalIndex(const SourceFile& file, const std::string& encoding,
                           AlphabeticalIndex* out, std::vector<std::string>* warnings,
                           std::string* error) {
  *out = AlphabeticalIndex();
  out->file = file.name;
  warnings->clear();
  IndexReader reader(file, out, warnings, error);
  return reader.Run(encoding);
}

bool LooksLikeAlphabeticalIndex(const std::string& bytes) {
  std::string_view text(bytes);
  const std::string_view bom = "\xEF\xBB\xBF";
  if (text.substr(0, bom.size()) == bom) text.remove_prefix(bom.size());
  std::vector<std::string_view> fields;
  bool looks = false;
  ForEachLine(text, 1, [&fields, &looks](int, std::string_view line) {
    looks = LayoutOf(line, &fields) != nullptr;
    return false;  // the first line alone tells
  });
  return looks;
}

size_t ResolveIndexCodes(const std::vector<std::string>& edition_codes, AlphabeticalIndex* index,
                         std::vector<std::string>* warnings) {
  // A code of the edition by its code form (its stem's letter and digits);
  // the first of two alike.
  std::unordered_map<std::string, const std::string*> by_form;
  for (const std::string& code : edition_codes) {
    const std::string form = CodeForm(code);
    // emplace keeps what is already there, which makes the first of two alike win. The map holds
    // pointers into edition_codes, so that vector must stay unchanged while by_form is in use.
    if (!form.empty()) by_form.emplace(form, &code);
  }
  size_t missing = 0;
  for (IndexEntry& entry : index->entries) {
    std::vector<std::string> unknown;
    for (IndexCode& code : entry.codes) {
      const auto found = by_form.find(CodeForm(code.code));
      // Written in either case, so resolving again against another edition leaves no code of the
      // earlier one.
      code.stored = found != by_form.end() ? *found->second : "";
      if (found == by_form.end()) unknown.push_back(Quote(code.code));
    }
    if (unknown.empty()) continue;
    // Counts entries, not codes: an entry with two unknown codes adds 1 and gives one warning.
    ++missing;
    std::string codes = unknown[0];
    for (size_t i = 1; i < unknown.size(); ++i) {
      codes += (i + 1 == unknown.size() ? " and " : ", ") + unknown[i];
    }
    warnings->push_back(LineMessage(index->file, entry.line,
                                    std::string("the edition has no ") +
                                        (unknown.size() == 1 ? "code " : "codes ") + codes +
                                        "; the entry is kept without " +
                                        (unknown.size() == 1 ? "it" : "them")));
  }
  return missing;
}
