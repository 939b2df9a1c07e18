/*
 * Builds and takes apart the text of a run arranged by code: a code line with its title, then
 * group lines, each followed by the texts of entries coded alike. ICD10IndexRunText::Add writes
 * this form and puts numbers and print flags into a second string; TakeCodes reads both in step
 * and restores the nested codes and entries. The marks that begin code and group lines tell them
 * from entry texts, so the writing and reading sides must change together.
 */
#include "records/icd10indexrun.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// The number of a numbers line: at most nine digits, as the index gives it.
const size_t kMostNumberDigits = 9;

// Each field gets its mark even when empty, so position alone tells which field a code is in: kind
// 2 with A01.0+ and G01* ends in two bare field marks.
std::string GroupLine(const ICD10IndexEntry& entry) {
  std::string line(1, ICD10IndexRun::kCodesMark);
  line += static_cast<char>('0' + entry.kind);
  for (const std::string& code : entry.written) {
    line += ICD10IndexRun::kFieldMark;
    line += code;
  }
  return line;
}

// The line of text at *at, up to its '\n', which *at then passes. False
// when none ends it.
bool NextLine(std::string_view text, size_t* at, std::string_view* line) {
  // On failure *at stays where it was, so the caller cannot take an unfinished line for a whole
  // one.
  const size_t end = text.find('\n', *at);
  if (end == std::string_view::npos) return false;
  *line = text.substr(*at, end - *at);
  *at = end + 1;
  return true;
}

// A numbers line: digits, a blank, '0' or '1'.
bool TakeNumberLine(std::string_view line, ICD10IndexEntry* entry) {
  // "18696 0" passes with five digits, a blank and the flag. More than nine digits are refused,
  // which keeps the number below 1000000000 and within 32 bits.
  if (line.size() < 3 || line.size() > kMostNumberDigits + 2 || line[line.size() - 2] != ' ') {
    return false;
  }
  const char flag = line.back();
  if (flag != '0' && flag != '1') return false;
  gxINT32 number = 0;
  for (const char digit : line.substr(0, line.size() - 2)) {
    if (digit < '0' || digit > '9') return false;
    number = number * 10 + (digit - '0');
  }
  entry->number = number;
  entry->printed = flag == '1';
  return true;
}

}  // namespace

bool ICD10IndexEntry::operator==(const ICD10IndexEntry& other) const {
  for (int i = 0; i < kIndexCodeFields; ++i) {
    if (written[i] != other.written[i]) return false;
  }
  return kind == other.kind && number == other.number && printed == other.printed &&
         text == other.text;
}

// A code without entries still gets its code line, and adds nothing to the numbers.
void ICD10IndexRunText::Add(const ICD10IndexCode& code) {
  lines_ += ICD10IndexRun::kCodeMark;
  lines_ += code.code;
  lines_ += ICD10IndexRun::kTitleMark;
  lines_ += code.title;
  lines_ += '\n';
  // Starts empty for each code, and a group line is never empty, so the first entry always writes
  // one, even if the code before ended with the same coding.
  std::string group;
  for (const ICD10IndexEntry& entry : code.entries) {
    std::string line = GroupLine(entry);
    if (line != group) {
      lines_ += line;
      lines_ += '\n';
      group = std::move(line);
    }
    lines_ += entry.text;
    lines_ += '\n';
    // One numbers line per entry, in the order of the texts; TakeCodes pairs them by this order
    // alone.
    numbers_ += std::to_string(entry.number);
    numbers_ += entry.printed ? " 1\n" : " 0\n";
  }
}

void ICD10IndexRunText::Clear() {
  lines_.clear();
  numbers_.clear();
}

ICD10IndexRun::ICD10IndexRun(POD* p) : ICD10Record(p, ClassICD10IndexRunID), lines(nullptr) {}

std::string ICD10IndexRun::RunName(long n) {
  char name[16];
  std::snprintf(name, sizeof(name), "%06ld", n);
  return name;
}

FAU ICD10IndexRun::ObjectLength() {
  return StringFileLength(code) + StringFileLength(title) + StringFileLength(lines);
}

void ICD10IndexRun::clear() {
  ClearCodeAndTitle();
  // The record owns this string; it must come from new[] to match.
  delete[] lines;
  lines = nullptr;
}

bool ICD10IndexRun::TakeCodeLine(std::string_view line, std::string_view* code,
                                 std::string_view* title) {
  if (line.empty() || line[0] != kCodeMark) return false;
  // The first title mark ends the code, so a code must not contain one. The code is what lies
  // between the two marks, the title all that follows and possibly empty.
  const size_t mark = line.find(kTitleMark);
  if (mark == std::string_view::npos) return false;
  *code = line.substr(1, mark - 1);
  *title = line.substr(mark + 1);
  return true;
}

bool ICD10IndexRun::TakeGroupLine(std::string_view line, ICD10IndexGroup* group) {
  if (line.size() < 2 || line[0] != kCodesMark || line[1] < '0' || line[1] > '9') return false;
  group->kind = line[1] - '0';
  line.remove_prefix(2);
  for (int i = 0; i < kIndexCodeFields; ++i) {
    if (line.empty() || line[0] != kFieldMark) return false;
    line.remove_prefix(1);
    // The next field mark ends this field, or the end of the line for the last one. An empty field
    // gives end 0, and the mark of the next field is then first in line.
    const size_t end = std::min(line.find(kFieldMark), line.size());
    group->written[i] = line.substr(0, end);
    line.remove_prefix(end);
  }
  // False if a fifth field follows.
  return line.empty();
}

bool ICD10IndexRun::TakeCodes(std::string_view lines, std::string_view numbers,
                              std::vector<ICD10IndexCode>* out) {
  ICD10IndexGroup group;
  bool in_code = false, in_group = false;
  size_t at = 0, number_at = 0;
  std::string_view line, number_line, code, title;
  while (at < lines.size()) {
    if (!NextLine(lines, &at, &line) || line.empty()) return false;
    if (line[0] == kCodeMark) {
      if (!TakeCodeLine(line, &code, &title)) return false;
      out->push_back({std::string(code), std::string(title), {}});
      in_code = true;
      // The group of the code before does not carry over: an entry text straight after a code line
      // is refused below.
      in_group = false;
      continue;
    }
    if (line[0] == kCodesMark) {
      // A group line ahead of the first code line has no code to belong to.
      if (!in_code || !TakeGroupLine(line, &group)) return false;
      in_group = true;
      continue;
    }
    // in_group implies that a code line has been read, so out->back() below is the code this call
    // added last, even if *out held others before.
    if (!in_group || !NextLine(numbers, &number_at, &number_line)) return false;
    ICD10IndexEntry entry;
    if (!TakeNumberLine(number_line, &entry)) return false;
    entry.kind = group.kind;
    for (int i = 0; i < kIndexCodeFields; ++i) entry.written[i] = group.written[i];
    entry.text = line;
    // Codes and entries added before a later line fails stay in *out; a caller must not use them
    // after false.
    out->back().entries.push_back(std::move(entry));
  }
  // Each number must have found its entry; one line too many fails the whole run.
  return number_at == numbers.size();
}

gxDatabaseError ICD10IndexRun::ReadFields(ObjectBytes& bytes) { return bytes.TakeString(&lines); }

void ICD10IndexRun::WriteFields(std::string* object) { AppendString(lines, object); }

std::unique_ptr<ICD10Record> ICD10IndexRun::NewRecord() const {
  // Allocation failure gives a null pointer instead of an exception, so the result has to be
  // tested.
  return std::unique_ptr<ICD10Record>(new (std::nothrow) ICD10IndexRun(pod));
}
