/*
 * Builds and takes apart the text of a run of index entries, in which neighbours coded alike share
 * one codes line. ICD10IndexRunText gathers entries and numbers as two strings; TakeEntries walks
 * both in step to rebuild the entries, while CodesOf goes back from a single entry line to its
 * codes. The record itself stores only the entries string, beside its code and title.
 */
#include "records/icd10indexentries.h"

#include <string.h>

#include <cstdio>
#include <new>

namespace {

// The number of a numbers line: at most nine digits, as the index gives it.
const size_t kMostNumberDigits = 9;

// The result is both the line written and the key by which Add tells whether two entries are coded
// alike, so it must contain every part of the coding. The kind has to be 0 to 9 to give one digit.
std::string CodesLine(const ICD10IndexEntry& entry) {
  std::string line(1, ICD10IndexEntries::kCodesMark);
  line += static_cast<char>('0' + entry.kind);
  for (int i = 0; i < kIndexCodeFields; ++i) {
    line += ICD10IndexEntries::kFieldMark;
    line += entry.written[i];
    line += ICD10IndexEntries::kStoredMark;
    line += entry.stored[i];
  }
  return line;
}

// The line of text at `at`: up to its '\n', which *next passes. False when
// none ends it.
bool NextLine(std::string_view text, size_t* at, std::string_view* line) {
  // Without a closing '\n' neither *at nor *line is changed.
  const size_t end = text.find('\n', *at);
  if (end == std::string_view::npos) return false;
  *line = text.substr(*at, end - *at);
  *at = end + 1;
  return true;
}

// A codes line, its mark included.
bool TakeCodesLine(std::string_view line, ICD10IndexCodes* codes) {
  if (line.size() < 2 || line[0] != ICD10IndexEntries::kCodesMark || line[1] < '0' ||
      line[1] > '9') {
    return false;
  }
  codes->kind = line[1] - '0';
  line.remove_prefix(2);
  for (int i = 0; i < kIndexCodeFields; ++i) {
    if (line.empty() || line[0] != ICD10IndexEntries::kFieldMark) return false;
    line.remove_prefix(1);
    // With "A01.0+", kStoredMark, "A01.0" and the next kFieldMark, stored is 6 and end is 12:
    // written takes bytes 0 to 5, stored the five bytes from 7.
    const size_t stored = line.find(ICD10IndexEntries::kStoredMark);
    if (stored == std::string_view::npos) return false;
    // The last field has no field mark after it; find then gives npos, and the minimum makes the
    // field end with the line.
    const size_t end = std::min(line.find(ICD10IndexEntries::kFieldMark, stored), line.size());
    codes->written[i] = line.substr(0, stored);
    codes->stored[i] = line.substr(stored + 1, end - stored - 1);
    line.remove_prefix(end);
  }
  // Anything left here would be a fifth field.
  return line.empty();
}

// A numbers line: digits, a blank, '0' or '1'.
bool TakeNumberLine(std::string_view line, ICD10IndexEntry* entry) {
  // The shortest line is one digit, a blank and the flag. The limit of nine digits keeps the
  // number at 999999999 or less, so the sum below fits 32 bits.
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
    if (written[i] != other.written[i] || stored[i] != other.stored[i]) return false;
  }
  return kind == other.kind && number == other.number && printed == other.printed &&
         text == other.text;
}

void ICD10IndexRunText::Add(const ICD10IndexEntry& entry) {
  std::string line = CodesLine(entry);
  // Only the entry just before counts: codings A, A, B, A give three groups, the last repeating
  // the codes line of the first.
  if (entries_.empty() || line != codes_line_) {
    entries_ += line;
    entries_ += '\n';
    codes_line_ = std::move(line);
  }
  entries_ += entry.text;
  entries_ += '\n';
  numbers_ += std::to_string(entry.number);
  numbers_ += entry.printed ? " 1\n" : " 0\n";
}

void ICD10IndexRunText::Clear() {
  entries_.clear();
  numbers_.clear();
  // The remembered codes line has to go with the text, as the next run must begin with a codes
  // line of its own.
  codes_line_.clear();
}

ICD10IndexEntries::ICD10IndexEntries(POD* p)
    : ICD10Record(p, ClassICD10IndexEntriesID), entries(nullptr) {}

std::string ICD10IndexEntries::RunName(long n) {
  char name[16];
  // Leading zeros make the names sort as the numbers do: "000002" comes before "000010".
  std::snprintf(name, sizeof(name), "%06ld", n);
  return name;
}

FAU ICD10IndexEntries::ObjectLength() {
  return StringFileLength(code) + StringFileLength(title) + StringFileLength(entries);
}

void ICD10IndexEntries::clear() {
  ClearCodeAndTitle();
  delete[] entries;
  // Set to null so that a second clear() does not free the string again.
  entries = nullptr;
}

bool ICD10IndexEntries::CodesOf(std::string_view entries, size_t line, ICD10IndexCodes* codes) {
  if (line == 0 || line > entries.size()) return false;
  // Searches only the bytes before the entry line, from the back. As codes and texts hold no such
  // byte, the nearest mark begins the codes line of the entry's own group.
  const void* mark = memrchr(entries.data(), kCodesMark, line);
  if (mark == nullptr) return false;
  size_t at = static_cast<size_t>(static_cast<const char*>(mark) - entries.data());
  std::string_view codes_line;
  return NextLine(entries, &at, &codes_line) && TakeCodesLine(codes_line, codes);
}

bool ICD10IndexEntries::TakeEntries(std::string_view entries, std::string_view numbers,
                                    std::vector<ICD10IndexEntry>* out) {
  // Its views point into entries, so they stay valid from one line to the next; each entry gets
  // copies.
  ICD10IndexCodes codes;
  bool in_group = false;
  size_t at = 0, number_at = 0;
  std::string_view line, number_line;
  while (at < entries.size()) {
    // An empty line is refused before line[0] is looked at.
    if (!NextLine(entries, &at, &line) || line.empty()) return false;
    if (line[0] == kCodesMark) {
      if (!TakeCodesLine(line, &codes)) return false;
      in_group = true;
      continue;
    }
    // Only entry lines use up a numbers line. On failure, entries taken so far remain in *out.
    if (!in_group || !NextLine(numbers, &number_at, &number_line)) return false;
    ICD10IndexEntry entry;
    if (!TakeNumberLine(number_line, &entry)) return false;
    entry.kind = codes.kind;
    for (int i = 0; i < kIndexCodeFields; ++i) {
      entry.written[i] = codes.written[i];
      entry.stored[i] = codes.stored[i];
    }
    entry.text = line;
    out->push_back(std::move(entry));
  }
  // Numbers left over mean that the two strings do not belong together.
  return number_at == numbers.size();
}

gxDatabaseError ICD10IndexEntries::ReadFields(ObjectBytes& bytes) {
  return bytes.TakeString(&entries);
}

void ICD10IndexEntries::WriteFields(std::string* object) { AppendString(entries, object); }

std::unique_ptr<ICD10Record> ICD10IndexEntries::NewRecord() const {
  return std::unique_ptr<ICD10Record>(new (std::nothrow) ICD10IndexEntries(pod));
}
