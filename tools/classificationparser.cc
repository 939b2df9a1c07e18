#include "tools/classificationparser.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/codestem.h"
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

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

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
           ReadGroups(SplitLines(groups)) && ReadCodes(SplitLines(codes)) &&
           CompleteGroups() && CompleteChapters() && SortAll() &&
           CheckWalkOrder() && CheckLevels() && CheckGroupRanges();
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
    *error_ = Where(file, line) + "field " + std::to_string(field) + ": a NUL byte";
    return false;
  }

  static std::string At(const SourceFile& file, int line) {
    return file.name + ":" + std::to_string(line);
  }

  static std::string Where(const SourceFile& file, int line) { return At(file, line) + ": "; }

  static std::string Field(int field, const std::string& name) {
    return "field " + std::to_string(field) + " (" + name + "): ";
  }

  bool Fail(const SourceFile& file, int line, const std::string& what) {
    *error_ = Where(file, line) + what;
    return false;
  }

  bool Fail(const SourceFile& file, int line, int field,
            const std::string& name, const std::string& what) {
    return Fail(file, line, Field(field, name) + what);
  }

  // An irregularity the import survives: the line is read as said.
  void Warn(const SourceFile& file, int line, int field,
            const std::string& name, const std::string& what) {
    warnings_->push_back(Where(file, line) + Field(field, name) + what);
  }

  bool ReadChapters(const std::vector<Line>& lines) {
    const SourceFile& f = source_.chapters;
    for (const Line& l : lines) {
      if (l.field_count < 2) {
        return Fail(f, l.number, 2, "title", "missing");
      }
      ClassificationChapter c;
      c.number = Trim(l.fields[0]);
      c.title = JoinFrom(l, 1);
      c.line = l.number;
      if (c.number.empty()) return Fail(f, l.number, 1, "number", "empty");
      std::string key = ChapterKey(c.number);
      if (chapter_index_.count(key)) {
        return Fail(f, l.number, 1, "number",
                    "chapter " + Quote(c.number) + " is defined already on line " +
                        std::to_string(out_->chapters[chapter_index_[key]].line));
      }
      chapter_index_[key] = static_cast<int>(out_->chapters.size());
      out_->chapters.push_back(c);
    }
    if (out_->chapters.empty()) return Fail(f, 1, "no chapters in the file");
    return true;
  }

  bool ThreeCharacterCode(int line, int field, const std::string& name,
                          const std::string& code) {
    if (code.size() == 3) return true;
    return Fail(source_.groups, line, field, name,
                Quote(code) + " is not a three-character code");
  }

  bool ReadGroups(const std::vector<Line>& lines) {
    const SourceFile& f = source_.groups;
    for (const Line& l : lines) {
      size_t n = l.field_count;
      if (n < 2) return Fail(f, l.number, 2, "title", "missing");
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
      if (!ThreeCharacterCode(l.number, 1, "first code", g.first)) return false;
      if (n >= 4 && !ThreeCharacterCode(l.number, 2, "last code", g.last)) {
        return false;
      }
      if (n >= 3 && !ResolveGroupChapter(l, n >= 4 ? 3 : 2, chapter, &g)) {
        return false;
      }
      if (group_index_.count(g.first)) {
        return Fail(f, l.number, 1, "first code",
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
      return Fail(source_.groups, l.number, field, "chapter",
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
    if (c.code.empty()) return Fail(f, l.number, 6, "code", "empty");
    if (c.code.size() > kMaxCodeLength) {
      return Fail(f, l.number, 6, "code",
                  Quote(c.code) + " is longer than " +
                      std::to_string(kMaxCodeLength) + " characters");
    }
    if (!ReadLevel(l, &c)) return false;
    auto chapter = chapter_index_.find(ChapterKey(l.fields[3]));
    if (chapter == chapter_index_.end()) {
      return Fail(f, l.number, 4, "chapter",
                  "chapter " + Quote(Trim(l.fields[3])) +
                      " is not defined in the chapter file");
    }
    auto group = group_index_.find(Trim(l.fields[4]));
    if (group == group_index_.end()) {
      return Fail(f, l.number, 5, "group",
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
      Warn(source_.codes, l.number, p.field, p.name,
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
      return Fail(source_.codes, l.number, 1, "level",
                  "unknown level " + Quote(level) +
                      " (3, 4 or 5 expected), and the code " + Quote(c->code) +
                      " has no level of its own");
    }
    c->level = std::to_string(own);
    Warn(source_.codes, l.number, 1, "level",
         "level " + Quote(level) + " is not 3, 4 or 5; code " + Quote(c->code) +
             " is taken as level " + c->level + ", as its characters say");
    return true;
  }

  // Fills in what a group line left out, and checks that a group's codes all
  // lie in one chapter: the walk cannot split a group across chapters.
  bool CompleteGroups() {
    std::vector<int> count(out_->groups.size(), 0);
    for (const ClassificationCode& c : out_->codes) {
      ClassificationGroup& g = out_->groups[c.group];
      if (g.chapter < 0) g.chapter = c.chapter;
      if (g.chapter != c.chapter) {
        return Fail(source_.codes, c.line, 4, "chapter",
                    "code " + Quote(c.code) + " names chapter " +
                        Quote(out_->chapters[c.chapter].number) +
                        " but its group " + Quote(g.first) +
                        " belongs to chapter " +
                        Quote(out_->chapters[g.chapter].number));
      }
      ++count[c.group];
    }
    for (size_t i = 0; i < out_->groups.size(); ++i) {
      ClassificationGroup& g = out_->groups[i];
      if (count[i] == 0) {
        return Fail(source_.groups, g.line, 1, "first code",
                    "no code names the group " + Quote(g.first) +
                        "; the tree would misplace the groups after it");
      }
      if (g.last.empty()) {
        g.last = LastThreeCharacterCode(static_cast<int>(i));
        last_from_codes_.insert(g.first);
      }
      g.code = g.first + "-" + g.last;
    }
    return true;
  }

  // A code lies in its group's range, and no group's range holds a code of
  // another chapter: the group would be shown apart from codes it names.
  // Where the group file gave no last code, the range is what the group's
  // codes span, so its own codes always lie in it.
  bool CheckGroupRanges() {
    const std::vector<ClassificationGroup>& groups = out_->groups;
    std::vector<std::string> low(groups.size());
    for (size_t i = 0; i < groups.size(); ++i) low[i] = groups[i].first;
    for (const ClassificationCode& c : out_->codes) {
      const std::string stem = c.code.substr(0, 3);
      const ClassificationGroup& g = groups[c.group];
      if (last_from_codes_.count(g.first)) {
        low[c.group] = std::min(low[c.group], stem);
      } else if (stem < g.first || stem > g.last) {
        return Fail(source_.codes, c.line, 6, "code",
                    "code " + Quote(c.code) + " lies outside the range " + Quote(g.code) +
                        " of its group (" + At(source_.groups, g.line) + ")");
      }
    }
    // Groups by the low end of their range; with the greatest high end up
    // to each, a code's search for the ranges that hold it stops early.
    std::vector<int> order(groups.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return low[a] < low[b]; });
    std::vector<std::string> highest(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      highest[k] = std::max(k > 0 ? highest[k - 1] : std::string(), groups[order[k]].last);
    }
    for (const ClassificationCode& c : out_->codes) {
      const std::string stem = c.code.substr(0, 3);
      size_t k = std::upper_bound(order.begin(), order.end(), stem,
                                  [&](const std::string& s, int i) { return s < low[i]; }) -
                 order.begin();
      while (k-- > 0 && highest[k] >= stem) {
        const ClassificationGroup& h = groups[order[k]];
        if (h.chapter == c.chapter || stem > h.last) continue;
        return Fail(source_.groups, h.line, 1, "first code",
                    "the range of group " + Quote(h.code) + " of chapter " +
                        Quote(out_->chapters[h.chapter].number) + " holds code " +
                        Quote(c.code) + " of chapter " + Quote(out_->chapters[c.chapter].number) +
                        " (" + At(source_.codes, c.line) + ")");
      }
    }
    return true;
  }

  std::string LastThreeCharacterCode(int group) const {
    std::string last;
    for (const ClassificationCode& c : out_->codes) {
      if (c.group == group) last = std::max(last, c.code.substr(0, 3));
    }
    return last;
  }

  // A chapter's record code spans its groups, from the first code of the
  // first to the last code of the last.
  bool CompleteChapters() {
    std::vector<std::string> first(out_->chapters.size());
    std::vector<std::string> last(out_->chapters.size());
    for (const ClassificationGroup& g : out_->groups) {
      std::string& f = first[g.chapter];
      std::string& l = last[g.chapter];
      if (f.empty() || g.first < f) f = g.first;
      if (l.empty() || g.last > l) l = g.last;
    }
    for (size_t i = 0; i < out_->chapters.size(); ++i) {
      ClassificationChapter& c = out_->chapters[i];
      if (first[i].empty()) {
        return Fail(source_.chapters, c.line, 1, "number",
                    "chapter " + Quote(c.number) +
                        " has no groups; the tree would misplace the chapters "
                        "after it");
      }
      c.code = first[i] + "-" + last[i];
    }
    return true;
  }

  // Puts the three lists into index order and renumbers the references.
  bool SortAll() {
    std::vector<int> chapter_map = SortByCode(&out_->chapters);
    std::vector<int> group_map = SortByCode(&out_->groups);
    for (ClassificationGroup& g : out_->groups) g.chapter = chapter_map[g.chapter];
    for (ClassificationCode& c : out_->codes) {
      c.chapter = chapter_map[c.chapter];
      c.group = group_map[c.group];
    }
    std::stable_sort(out_->codes.begin(), out_->codes.end(),
                     [](const ClassificationCode& a, const ClassificationCode& b) {
                       return a.code < b.code;
                     });
    for (size_t i = 1; i < out_->codes.size(); ++i) {
      const ClassificationCode& a = out_->codes[i - 1];
      const ClassificationCode& b = out_->codes[i];
      if (a.code == b.code) {
        return Fail(source_.codes, std::max(a.line, b.line), 6, "code",
                    "code " + Quote(b.code) + " is defined already on line " +
                        std::to_string(std::min(a.line, b.line)));
      }
    }
    return true;
  }

  // Sorts by record code; returns old index -> new index.
  template <typename T>
  static std::vector<int> SortByCode(std::vector<T>* items) {
    std::vector<int> order(items->size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [items](int a, int b) {
      return (*items)[a].code < (*items)[b].code;
    });
    std::vector<T> sorted;
    std::vector<int> map(items->size());
    for (size_t i = 0; i < order.size(); ++i) {
      map[order[i]] = static_cast<int>(i);
      sorted.push_back((*items)[order[i]]);
    }
    items->swap(sorted);
    return map;
  }

  // Walking the codes in index order, each change of group (chapter) must
  // step to the next group (chapter) of its own index: the groups' codes
  // contiguous and in the groups' order. Every group has codes, so a step
  // that only ever goes forward meets each group in turn.
  bool CheckWalkOrder() {
    std::vector<bool> group_seen(out_->groups.size(), false);
    std::vector<bool> chapter_seen(out_->chapters.size(), false);
    const ClassificationCode* previous = nullptr;
    for (const ClassificationCode& c : out_->codes) {
      if (previous != nullptr &&
          (!StepsForward(c, *previous, true, &group_seen) ||
           !StepsForward(c, *previous, false, &chapter_seen))) {
        return false;
      }
      group_seen[c.group] = true;
      chapter_seen[c.chapter] = true;
      previous = &c;
    }
    return true;
  }

  bool StepsForward(const ClassificationCode& c, const ClassificationCode& previous,
                    bool group, std::vector<bool>* seen) {
    int next = group ? c.group : c.chapter;
    int current = group ? previous.group : previous.chapter;
    if (next >= current) return true;
    const char* kind = group ? "group" : "chapter";
    const std::string& name =
        group ? out_->groups[next].code : out_->chapters[next].code;
    const std::string& other =
        group ? out_->groups[current].code : out_->chapters[current].code;
    std::string what =
        (*seen)[next]
            ? std::string("codes of ") + kind + " " + Quote(name) +
                  " are not contiguous in code order"
            : std::string(kind) + " " + Quote(name) + " sorts before " + kind +
                  " " + Quote(other) + " but its codes come after";
    return Fail(source_.codes, c.line, group ? 5 : 4, kind,
                what + ": " + Quote(c.code) + " follows " +
                    Quote(previous.code) + " of " + kind + " " + Quote(other));
  }

  // The walk hangs a level-4 code under the last level-3 code before it and
  // a level-5 code under the last level-4 code when those are its own
  // parents in its group: they must be. A level-4 code whose level-3 code
  // does not exist in the edition at all (several editions have such codes)
  // hangs under its group.
  bool CheckLevels() {
    std::set<std::string> level3_stems;
    for (const ClassificationCode& c : out_->codes) {
      if (c.level == "3") level3_stems.insert(CodeStem(c.code.c_str()));
    }
    int level3 = -1, level4 = -1;
    for (size_t i = 0; i < out_->codes.size(); ++i) {
      ClassificationCode& c = out_->codes[i];
      if (c.level == "3") {
        level3 = static_cast<int>(i);
        continue;
      }
      int above = c.level == "4" ? level3 : level4;
      if (IsParent(above, c)) {
        c.parent = above;
      } else if (c.level == "4" && CodeLevelFromCharacters(c.code) == 4 &&
                 level3_stems.count(ParentCodeStem(c.code.c_str())) == 0) {
        Warn(source_.codes, c.line, 6, "code",
             "level-4 code " + Quote(c.code) + " has no level-3 code " +
                 Quote(ParentCodeStem(c.code.c_str())) +
                 " in the edition; it is shown directly under its group " +
                 Quote(out_->groups[c.group].code));
      } else {
        return NotAfterParent(c, above);
      }
      if (c.level == "4") level4 = static_cast<int>(i);
    }
    return true;
  }

  bool IsParent(int above, const ClassificationCode& c) const {
    return above >= 0 &&
           CodeStem(out_->codes[above].code.c_str()) == ParentCodeStem(c.code.c_str()) &&
           out_->codes[above].group == c.group;
  }

  bool NotAfterParent(const ClassificationCode& c, int above) {
    const char* parent_level = c.level == "4" ? "3" : "4";
    std::string what = "level-" + c.level + " code " + Quote(c.code) +
                       " does not follow its level-" + parent_level + " code";
    if (above >= 0 &&
        CodeStem(out_->codes[above].code.c_str()) == ParentCodeStem(c.code.c_str())) {
      what = "level-" + c.level + " code " + Quote(c.code) + " of group " +
             Quote(out_->groups[c.group].code) + " has its level-" + parent_level +
             " code " + Quote(out_->codes[above].code) + " in group " +
             Quote(out_->groups[out_->codes[above].group].code);
    } else if (above >= 0) {
      what += " (the level-" + std::string(parent_level) +
              " code before it is " + Quote(out_->codes[above].code) + ")";
    }
    return Fail(source_.codes, c.line, 6, "code", what);
  }

  const ClassificationSource& source_;
  Classification* out_;
  std::vector<std::string>* warnings_;
  std::string* error_;
  std::map<std::string, int> chapter_index_;               // number key -> chapter
  std::map<std::string, int, std::less<>> group_index_;    // first code -> group
  std::vector<std::string_view> details_fields_;  // a code line's fields, room kept
  std::set<std::string> last_from_codes_;      // groups the group file gave no last code
};

}  // namespace

bool ParseClassification(const ClassificationSource& source,
                         const std::string& encoding, Classification* out,
                         std::vector<std::string>* warnings,
                         std::string* error) {
  *out = Classification();
  warnings->clear();
  Parser parser(source, out, warnings, error);
  return parser.Run(encoding);
}
