#include "tools/classificationparser.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "core/codestem.h"
#include "tools/classificationmessages.h"
#include "tools/codedetailsfields.h"
#include "tools/codefilelayout.h"
#include "tools/sourcedecoding.h"

namespace {

// Fields the parser looks at: code lines have 23 to 30, of which the first 9
// are used; splitting only these keeps the import of a full edition quick.
const size_t kKeptFields = 10;

// A line's fields are views of the decoded text, which outlives the lines:
// a full edition has some 16,000 lines of 30 fields each.
struct Line {
  int number;
  size_t field_count;  // fields on the line
  size_t kept;         // fields split off: the first ones; the last holds the rest
  std::string_view fields[kKeptFields];
};

// Splits decoded text into non-blank lines of ';'-separated fields; CRLF and
// LF line ends both.
std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  const std::string_view all(text);
  size_t pos = 0;
  int number = 0;
  while (pos < all.size()) {
    size_t end = all.find('\n', pos);
    if (end == std::string_view::npos) end = all.size();
    ++number;
    std::string_view line = all.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    Line& l = lines.emplace_back();
    l.number = number;
    l.field_count = 1 + static_cast<size_t>(std::count(line.begin(), line.end(), ';'));
    l.kept = 0;
    size_t start = 0;
    for (;;) {
      size_t semi = l.kept + 1 < kKeptFields ? line.find(';', start) : std::string_view::npos;
      l.fields[l.kept++] = line.substr(start, semi - start);
      if (semi == std::string_view::npos) break;
      start = semi + 1;
    }
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Chapter numbers are written "01" in some editions and "1" in others.
std::string ChapterKey(std::string_view number) {
  std::string_view n = Trim(number);
  if (n.empty() || n.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::string(n);
  }
  size_t nz = n.find_first_not_of('0');
  return nz == std::string_view::npos ? "0" : std::string(n.substr(nz));
}

std::string JoinFrom(const Line& l, size_t first) {
  std::string s;
  for (size_t i = first; i < l.kept; ++i) {
    if (i > first) s += ';';
    s += l.fields[i];
  }
  return s;
}

class Parser {
 public:
  Parser(const ClassificationSource& source, Classification* out,
         std::vector<std::string>* warnings, std::string* error)
      : source_(source), out_(out), warnings_(warnings), error_(error) {}

  bool Run(const std::string& encoding) {
    std::string chapters, groups, codes;
    return Decode(source_.chapters, encoding, &chapters) &&
           Decode(source_.groups, encoding, &groups) &&
           Decode(source_.codes, encoding, &codes) &&
           ReadChapters(SplitLines(chapters)) &&
           ReadGroups(SplitLines(groups)) && ReadCodes(SplitLines(codes));
  }


 private:
  // Decodes the file; a NUL byte, which no field holds and which would cut
  // a stored string short, is an error at its line and field.
  bool Decode(const SourceFile& file, const std::string& encoding,
              std::string* latin1) {
    if (!DecodeToLatin1(file.bytes, encoding, file.name, latin1, error_)) return false;
    const size_t nul = latin1->find('\0');
    if (nul == std::string::npos) return true;
    const size_t line_start = latin1->rfind('\n', nul);
    const size_t from = line_start == std::string::npos ? 0 : line_start + 1;
    const auto begin = latin1->begin();
    const int line = 1 + static_cast<int>(std::count(begin, begin + from, '\n'));
    const int field = 1 + static_cast<int>(std::count(begin + from, begin + nul, ';'));
    return Fail(file, line, "field " + std::to_string(field) + ": a NUL byte");
  }

  bool Fail(const SourceFile& file, int line, const std::string& what) {
    *error_ = LineMessage(file.name, line, what);
    return false;
  }

  bool Fail(const SourceFile& file, int line, const SourceField& field, const std::string& what) {
    *error_ = FieldMessage(file.name, line, field, what);
    return false;
  }

  // An irregularity the import survives: the line is read as said.
  void Warn(const SourceFile& file, int line, const SourceField& field, const std::string& what) {
    warnings_->push_back(FieldMessage(file.name, line, field, what));
  }

  bool ReadChapters(const std::vector<Line>& lines) {
    const SourceFile& f = source_.chapters;
    for (const Line& l : lines) {
      if (l.field_count < 2) {
        return Fail(f, l.number, {2, "title"}, "missing");
      }
      ClassificationChapter c;
      c.number = Trim(l.fields[0]);
      c.title = JoinFrom(l, 1);
      c.line = l.number;
      if (c.number.empty()) return Fail(f, l.number, kChapterNumberField, "empty");
      std::string key = ChapterKey(c.number);
      if (chapter_index_.count(key)) {
        return Fail(f, l.number, kChapterNumberField,
                    "chapter " + Quote(c.number) + " is defined already on line " +
                        std::to_string(out_->chapters[chapter_index_[key]].line));
      }
      chapter_index_[key] = static_cast<int>(out_->chapters.size());
      out_->chapters.push_back(c);
    }
    if (out_->chapters.empty()) return Fail(f, 1, "no chapters in the file");
    return true;
  }

  bool ThreeCharacterCode(int line, const SourceField& field, const std::string& code) {
    if (code.size() == 3) return true;
    return Fail(source_.groups, line, field, Quote(code) + " is not a three-character code");
  }

  bool ReadGroups(const std::vector<Line>& lines) {
    const SourceFile& f = source_.groups;
    for (const Line& l : lines) {
      size_t n = l.field_count;
      if (n < 2) return Fail(f, l.number, {2, "title"}, "missing");
      ClassificationGroup g;
      g.first = Trim(l.fields[0]);
      g.line = l.number;
      std::string_view chapter;
      if (n >= 4) {
        g.last = Trim(l.fields[1]);
        chapter = l.fields[2];
        g.title = JoinFrom(l, 3);
      } else if (n == 3) {
        chapter = l.fields[1];
        g.title = l.fields[2];
      } else {
        g.title = l.fields[1];
      }
      if (!ThreeCharacterCode(l.number, kGroupFirstCodeField, g.first)) return false;
      if (n >= 4 && !ThreeCharacterCode(l.number, {2, "last code"}, g.last)) {
        return false;
      }
      if (n >= 3 && !ResolveGroupChapter(l, n >= 4 ? 3 : 2, chapter, &g)) {
        return false;
      }
      if (group_index_.count(g.first)) {
        return Fail(f, l.number, kGroupFirstCodeField,
                    "a group beginning with " + Quote(g.first) +
                        " is defined already on line " +
                        std::to_string(out_->groups[group_index_[g.first]].line));
      }
      group_index_[g.first] = static_cast<int>(out_->groups.size());
      out_->groups.push_back(g);
    }
    if (out_->groups.empty()) return Fail(f, 1, "no groups in the file");
    return true;
  }

  bool ResolveGroupChapter(const Line& l, int field, std::string_view number,
                           ClassificationGroup* g) {
    auto it = chapter_index_.find(ChapterKey(number));
    if (it == chapter_index_.end()) {
      return Fail(source_.groups, l.number, {field, "chapter"},
                  "chapter " + Quote(Trim(number)) +
                      " is not defined in the chapter file");
    }
    g->chapter = it->second;
    return true;
  }

  // The first line's number of fields tells the layout; every line must
  // have it.
  bool ReadCodes(const std::vector<Line>& lines) {
    const SourceFile& f = source_.codes;
    if (lines.empty()) return Fail(f, 1, "no codes in the file");
    const Line& first = lines.front();
    const CodeFileLayout* layout = CodeFileLayoutWithFields(first.field_count);
    if (layout == nullptr) {
      return Fail(f, first.number,
                  "unknown layout of the code file: the line has " +
                      std::to_string(first.field_count) +
                      " fields; the known layouts have " +
                      KnownCodeFileFieldCounts() + " fields");
    }
    out_->code_layout = layout;
    for (const Line& l : lines) {
      if (l.field_count != layout->field_count) {
        return Fail(f, l.number,
                    "the line has " + std::to_string(l.field_count) +
                        " fields, but the file's layout (line " +
                        std::to_string(first.number) + ") has " +
                        std::to_string(layout->field_count));
      }
      if (!ReadCode(l)) return false;
    }
    return true;
  }

  bool ReadCode(const Line& l) {
    const SourceFile& f = source_.codes;
    ClassificationCode c;
    c.line = l.number;
    c.node_flag = Trim(l.fields[1]) == "N" ? 'N' : 'T';
    std::string_view extra = Trim(l.fields[2]);
    c.extra_flag = extra.empty() ? 0 : extra[0];
    c.code = Trim(l.fields[5]);
    c.title = l.fields[8];
    if (c.code.empty()) return Fail(f, l.number, kCodeCodeField, "empty");
    if (c.code.size() > kMaxCodeLength) {
      return Fail(f, l.number, kCodeCodeField,
                  Quote(c.code) + " is longer than " +
                      std::to_string(kMaxCodeLength) + " characters");
    }
    if (!ReadLevel(l, &c)) return false;
    auto chapter = chapter_index_.find(ChapterKey(l.fields[3]));
    if (chapter == chapter_index_.end()) {
      return Fail(f, l.number, kCodeChapterField,
                  "chapter " + Quote(Trim(l.fields[3])) +
                      " is not defined in the chapter file");
    }
    auto group = group_index_.find(Trim(l.fields[4]));
    if (group == group_index_.end()) {
      return Fail(f, l.number, kCodeGroupField,
                  "no group in the group file begins with " +
                      Quote(Trim(l.fields[4])));
    }
    c.chapter = chapter->second;
    c.group = group->second;
    ReadDetails(l, &c);
    out_->codes.push_back(c);
    return true;
  }

  // The details are read on with a warning for a value the publisher does
  // not define: the tree does not need them.
  void ReadDetails(const Line& l, ClassificationCode* c) {
    std::vector<std::string_view>& fields = details_fields_;
    fields.assign(l.fields, l.fields + l.kept - 1);
    const std::string_view rest = l.fields[l.kept - 1];
    for (size_t start = 0;;) {
      size_t semi = rest.find(';', start);
      fields.emplace_back(rest.substr(start, semi - start));
      if (semi == std::string_view::npos) break;
      start = semi + 1;
    }
    std::vector<DetailsFieldProblem> problems;
    ReadCodeDetails(fields, *out_->code_layout, &c->details, &problems);
    for (const DetailsFieldProblem& p : problems) {
      Warn(source_.codes, l.number, {p.field, p.name.c_str()},
           "unknown value " + Quote(p.value) + " of code " + Quote(c->code) +
               "; the detail is left out");
    }
  }

  // A level field other than 3, 4 or 5 (one edition has "0" on a plain
  // four-character code) gives way to the level of the code's characters.
  bool ReadLevel(const Line& l, ClassificationCode* c) {
    std::string_view level = Trim(l.fields[0]);
    if (level == "3" || level == "4" || level == "5") {
      c->level = level;
      return true;
    }
    int own = CodeLevelFromCharacters(c->code);
    if (own == 0) {
      return Fail(source_.codes, l.number, kCodeLevelField,
                  "unknown level " + Quote(level) +
                      " (3, 4 or 5 expected), and the code " + Quote(c->code) +
                      " has no level of its own");
    }
    c->level = std::to_string(own);
    Warn(source_.codes, l.number, kCodeLevelField,
         "level " + Quote(level) + " is not 3, 4 or 5; code " + Quote(c->code) +
             " is taken as level " + c->level + ", as its characters say");
    return true;
  }

  const ClassificationSource& source_;
  Classification* out_;
  std::vector<std::string>* warnings_;
  std::string* error_;
  std::map<std::string, int> chapter_index_;               // number key -> chapter
  std::map<std::string, int, std::less<>> group_index_;    // first code -> group
  std::vector<std::string_view> details_fields_;  // a code line's fields, room kept
};

}  // namespace

bool ReadClassificationText(const ClassificationSource& source, const std::string& encoding,
                            Classification* out, std::vector<std::string>* warnings,
                            std::string* error) {
  *out = Classification();
  out->chapter_file = source.chapters.name;
  out->group_file = source.groups.name;
  out->code_file = source.codes.name;
  warnings->clear();
  Parser parser(source, out, warnings, error);
  return parser.Run(encoding);
}
