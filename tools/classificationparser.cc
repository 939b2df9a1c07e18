#include "tools/classificationparser.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "core/codestem.h"
#include "tools/classificationmessages.h"
#include "tools/codedetailsfields.h"
#include "tools/codefilelayout.h"
#include "tools/concurrentjobs.h"
#include "tools/sourcedecoding.h"

namespace {

// A line's fields are views of the decoded text, which outlives the line.
// One Line is filled for each line in turn: a full edition has some 16,000
// code lines of up to 30 fields, and none is kept once read.
struct Line {
  int number = 0;
  std::string_view text;                 // without its line end
  std::vector<std::string_view> fields;  // every field, split at ';'
  size_t field_count() const { return fields.size(); }
  // The line from field i on, its ';' kept: a title that holds one.
  std::string_view From(size_t i) const {
    return text.substr(static_cast<size_t>(fields[i].data() - text.data()));
  }
};

// Splits text, a line without its end, into l's fields.
void SplitFields(std::string_view text, Line* l) {
  l->text = text;
  l->fields.clear();
  const char* start = text.data();
  const char* const end = start + text.size();
  // A plain scan: fields are a few bytes long, too short for memchr to pay.
  for (const char* p = start; p != end; ++p) {
    if (*p == ';') {
      l->fields.emplace_back(start, static_cast<size_t>(p - start));
      start = p + 1;
    }
  }
  l->fields.emplace_back(start, static_cast<size_t>(end - start));
}

// Calls read for each non-blank line of text in turn, its fields split,
// the first numbered first_line (ForEachLine). False when read returns
// false.
bool ReadLines(std::string_view text, int first_line, const std::function<bool(const Line&)>& read) {
  Line l;
  return ForEachLine(text, first_line, [&l, &read](int number, std::string_view line) {
    l.number = number;
    SplitFields(line, &l);
    return read(l);
  });
}

// The number of c in s.
size_t CountOf(std::string_view s, char c) {
  size_t n = 0;
  for (size_t at = s.find(c); at != std::string_view::npos; at = s.find(c, at + 1)) ++n;
  return n;
}

// Chapter numbers are written "01" in some editions and "1" in others.
std::string ChapterKey(std::string_view number) {
  std::string_view n = TrimBlanks(number);
  if (n.empty() || n.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::string(n);
  }
  size_t nz = n.find_first_not_of('0');
  return nz == std::string_view::npos ? "0" : std::string(n.substr(nz));
}

typedef std::map<std::string, int> ChapterIndex;              // number key -> chapter
typedef std::map<std::string, int, std::less<>> GroupIndex;  // first code -> group

// Where a reader puts what it finds wrong: one error, which ends the
// reading, and the irregularities it reads on with.
class Findings {
 public:
  Findings(std::vector<std::string>* warnings, std::string* error)
      : warnings_(warnings), error_(error) {}

 protected:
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

  std::vector<std::string>* warnings_;
  std::string* error_;
};

// A piece of the code file, whole lines, and what reading it gave: the
// pieces of a full edition are decoded and read at once.
struct CodePiece {
  std::string_view text;  // decoded; or the file's bytes, until the piece decodes them
  std::string decoded;    // text's room where the piece decodes its bytes
  int first_line = 1;
  size_t lines = 0;
  bool decodes = true;    // the bytes decode (and hold no NUL byte)
  bool read = false;
  std::vector<ClassificationCode> codes;
  std::vector<std::string> warnings;
  std::string error;
};

// At most this many pieces, of at least kLeastPieceBytes each: a thread
// costs about what reading 200 code lines does.
const size_t kMostPieces = 4;
const size_t kLeastPieceBytes = 256 * 1024;

// Cuts text into pieces of whole lines, each numbered from its first line.
std::vector<CodePiece> CutIntoPieces(std::string_view text) {
  const size_t count = std::max<size_t>(1, std::min(kMostPieces, text.size() / kLeastPieceBytes));
  std::vector<CodePiece> pieces(count);
  size_t start = 0;
  int line = 1;
  for (size_t i = 0; i < count; ++i) {
    size_t end = text.size();
    if (i + 1 < count) {
      end = text.find('\n', std::max(start, text.size() / count * (i + 1)));
      end = end == std::string_view::npos ? text.size() : end + 1;
    }
    pieces[i].text = text.substr(start, end - start);
    pieces[i].first_line = line;
    pieces[i].lines = CountOf(pieces[i].text, '\n') + 1;
    line += static_cast<int>(pieces[i].lines - 1);
    start = end;
  }
  return pieces;
}

// Reads code lines into the codes of one piece; what it reads through, the
// chapters, the groups and the layout, does not change meanwhile.
class CodeReader : public Findings {
 public:
  CodeReader(const SourceFile& file, const CodeFileLayout& layout, int layout_line,
             const ChapterIndex& chapters, const GroupIndex& groups, CodePiece* piece)
      : Findings(&piece->warnings, &piece->error),
        file_(file),
        layout_(layout),
        layout_line_(layout_line),
        chapters_(chapters),
        groups_(groups),
        codes_(&piece->codes) {}

  // Every line must have the layout's number of fields.
  bool ReadCode(const Line& l) {
    if (l.field_count() != layout_.field_count) {
      return Fail(file_, l.number,
                  "the line has " + std::to_string(l.field_count()) +
                      " fields, but the file's layout (line " +
                      std::to_string(layout_line_) + ") has " +
                      std::to_string(layout_.field_count));
    }
    const SourceFile& f = file_;
    ClassificationCode c;
    c.line = l.number;
    c.node_flag = TrimBlanks(l.fields[1]) == "N" ? 'N' : 'T';
    std::string_view extra = TrimBlanks(l.fields[2]);
    c.extra_flag = extra.empty() ? 0 : extra[0];
    c.code = TrimBlanks(l.fields[5]);
    c.title = l.fields[8];
    if (c.code.empty()) return Fail(f, l.number, kCodeCodeField, "empty");
    if (c.code.size() > kMaxCodeLength) {
      return Fail(f, l.number, kCodeCodeField,
                  Quote(c.code) + " is longer than " +
                      std::to_string(kMaxCodeLength) + " characters");
    }
    if (!ReadLevel(l, &c)) return false;
    auto chapter = chapters_.find(ChapterKey(l.fields[3]));
    if (chapter == chapters_.end()) {
      return Fail(f, l.number, kCodeChapterField,
                  "chapter " + Quote(TrimBlanks(l.fields[3])) +
                      " is not defined in the chapter file");
    }
    auto group = groups_.find(TrimBlanks(l.fields[4]));
    if (group == groups_.end()) {
      return Fail(f, l.number, kCodeGroupField,
                  "no group in the group file begins with " +
                      Quote(TrimBlanks(l.fields[4])));
    }
    c.chapter = chapter->second;
    c.group = group->second;
    ReadDetails(l, &c);
    codes_->push_back(std::move(c));
    return true;
  }

  // The details are read on with a warning for a value the publisher does
  // not define: the tree does not need them.
  void ReadDetails(const Line& l, ClassificationCode* c) {
    std::vector<DetailsFieldProblem> problems;
    ReadCodeDetails(l.fields, layout_, &c->details, &problems);
    for (const DetailsFieldProblem& p : problems) {
      Warn(file_, l.number, {p.field, p.name.c_str()},
           "unknown value " + Quote(p.value) + " of code " + Quote(c->code) +
               "; the detail is left out");
    }
  }

  // A level field other than 3, 4 or 5 (one edition has "0" on a plain
  // four-character code) gives way to the level of the code's characters.
  bool ReadLevel(const Line& l, ClassificationCode* c) {
    std::string_view level = TrimBlanks(l.fields[0]);
    if (level == "3" || level == "4" || level == "5") {
      c->level = level;
      return true;
    }
    int own = CodeLevelFromCharacters(c->code);
    if (own == 0) {
      return Fail(file_, l.number, kCodeLevelField,
                  "unknown level " + Quote(level) +
                      " (3, 4 or 5 expected), and the code " + Quote(c->code) +
                      " has no level of its own");
    }
    c->level = std::to_string(own);
    Warn(file_, l.number, kCodeLevelField,
         "level " + Quote(level) + " is not 3, 4 or 5; code " + Quote(c->code) +
             " is taken as level " + c->level + ", as its characters say");
    return true;
  }

 private:
  const SourceFile& file_;
  const CodeFileLayout& layout_;
  const int layout_line_;  // whose number of fields tells the layout
  const ChapterIndex& chapters_;
  const GroupIndex& groups_;
  std::vector<ClassificationCode>* codes_;
};

class Parser : public Findings {
 public:
  Parser(const ClassificationSource& source, Classification* out,
         std::vector<std::string>* warnings, std::string* error)
      : Findings(warnings, error), source_(source), out_(out) {}

  // The three files are decoded, then read: a file that does not decode
  // is refused before any is read. The code file, in an encoding that
  // decodes line by line, is decoded in the pieces it is read in, at once;
  // where a piece does not decode, the whole file is decoded for the
  // message, as it would have been first.
  bool Run(const std::string& encoding) {
    std::string chapters, groups;
    if (!Decode(source_.chapters, encoding, &chapters) ||
        !Decode(source_.groups, encoding, &groups)) {
      return false;
    }
    const std::string codes_encoding =
        encoding.empty() ? DetectEncoding(source_.codes.bytes) : encoding;
    std::string codes;
    if (!DecodesByLines(codes_encoding)) {
      return Decode(source_.codes, codes_encoding, &codes) && ReadHeads(chapters, groups) &&
             ReadCodes(codes, nullptr, true);
    }
    const bool heads_read = ReadHeads(chapters, groups);
    const std::string heads_error = *error_;
    if (ReadCodes(source_.codes.bytes, &codes_encoding, heads_read)) return true;
    if (!codes_undecoded_) {
      if (!heads_read) *error_ = heads_error;
      return false;
    }
    // Decoded whole, the file is refused as the piece refused it (should it
    // decode whole after all, it is read as a file of another encoding is).
    if (!Decode(source_.codes, codes_encoding, &codes)) return false;
    if (!heads_read) {
      *error_ = heads_error;
      return false;
    }
    return ReadCodes(codes, nullptr, true);
  }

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

  // The chapters, then the groups.
  bool ReadHeads(const std::string& chapters, const std::string& groups) {
    return ReadLines(chapters, 1, [this](const Line& l) { return ReadChapter(l); }) &&
           ReadChaptersEnd() &&
           ReadLines(groups, 1, [this](const Line& l) { return ReadGroup(l); }) &&
           ReadGroupsEnd();
  }

  bool ReadChapter(const Line& l) {
    const SourceFile& f = source_.chapters;
    if (l.field_count() < 2) {
      return Fail(f, l.number, {2, "title"}, "missing");
    }
    ClassificationChapter c;
    c.number = TrimBlanks(l.fields[0]);
    c.title = l.From(1);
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
    return true;
  }

  bool ReadChaptersEnd() {
    if (out_->chapters.empty()) return Fail(source_.chapters, 1, "no chapters in the file");
    return true;
  }

  bool ThreeCharacterCode(int line, const SourceField& field, const std::string& code) {
    if (code.size() == 3) return true;
    return Fail(source_.groups, line, field, Quote(code) + " is not a three-character code");
  }

  bool ReadGroup(const Line& l) {
    const SourceFile& f = source_.groups;
    size_t n = l.field_count();
    if (n < 2) return Fail(f, l.number, {2, "title"}, "missing");
    ClassificationGroup g;
    g.first = TrimBlanks(l.fields[0]);
    g.line = l.number;
    std::string_view chapter;
    if (n >= 4) {
      g.last = TrimBlanks(l.fields[1]);
      chapter = l.fields[2];
      g.title = l.From(3);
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
    return true;
  }

  bool ReadGroupsEnd() {
    if (out_->groups.empty()) return Fail(source_.groups, 1, "no groups in the file");
    return true;
  }

  bool ResolveGroupChapter(const Line& l, int field, std::string_view number,
                           ClassificationGroup* g) {
    auto it = chapter_index_.find(ChapterKey(number));
    if (it == chapter_index_.end()) {
      return Fail(source_.groups, l.number, {field, "chapter"},
                  "chapter " + Quote(TrimBlanks(number)) +
                      " is not defined in the chapter file");
    }
    g->chapter = it->second;
    return true;
  }

  // The first line's number of fields tells the layout; the pieces of the
  // file are read at once, and what they give joined in the file's order:
  // the codes, the warnings up to the first error, and that error. With
  // `raw_encoding`, text is the file's bytes in that encoding (one that
  // decodes by lines), which the pieces decode first, at once; a piece that
  // does not decode sets codes_undecoded_ and fails the reading, and no
  // piece is read. Else text is decoded. The lines are read only where
  // `read_lines` is set (the chapters and groups were read).
  bool ReadCodes(std::string_view text, const std::string* raw_encoding, bool read_lines) {
    const SourceFile& f = source_.codes;
    std::vector<CodePiece> pieces = CutIntoPieces(text);
    std::vector<std::function<void()>> jobs;
    if (raw_encoding != nullptr) {
      for (size_t i = 0; i < pieces.size(); ++i) {
        CodePiece& piece = pieces[i];
        jobs.push_back([raw_encoding, &piece, i] {
          piece.decodes = DecodePieceToLatin1(piece.text, *raw_encoding, i == 0, &piece.decoded) &&
                          piece.decoded.find('\0') == std::string::npos;
          piece.text = piece.decoded;
        });
      }
      RunConcurrently(jobs);
      for (const CodePiece& piece : pieces) {
        if (!piece.decodes) {
          codes_undecoded_ = true;
          return false;
        }
      }
    }
    if (!read_lines) return false;
    size_t fields = 0;
    int layout_line = 0;
    for (size_t i = 0; i < pieces.size() && layout_line == 0; ++i) {
      ReadLines(pieces[i].text, pieces[i].first_line, [&fields, &layout_line](const Line& l) {
        fields = l.field_count();
        layout_line = l.number;
        return false;
      });
    }
    if (layout_line == 0) return Fail(f, 1, "no codes in the file");
    const CodeFileLayout* layout = CodeFileLayoutWithFields(fields);
    if (layout == nullptr) {
      return Fail(f, layout_line,
                  "unknown layout of the code file: the line has " + std::to_string(fields) +
                      " fields; the known layouts have " + KnownCodeFileFieldCounts() + " fields");
    }
    out_->code_layout = layout;
    jobs.clear();
    for (CodePiece& piece : pieces) {
      jobs.push_back([this, &f, layout, layout_line, &piece] {
        piece.codes.reserve(piece.lines);
        CodeReader reader(f, *layout, layout_line, chapter_index_, group_index_, &piece);
        piece.read = ReadLines(piece.text, piece.first_line,
                               [&reader](const Line& l) { return reader.ReadCode(l); });
      });
    }
    RunConcurrently(jobs);
    size_t codes = 0;
    for (const CodePiece& piece : pieces) codes += piece.codes.size();
    out_->codes.reserve(codes);
    for (CodePiece& piece : pieces) {
      warnings_->insert(warnings_->end(), piece.warnings.begin(), piece.warnings.end());
      std::move(piece.codes.begin(), piece.codes.end(), std::back_inserter(out_->codes));
      if (!piece.read) {
        *error_ = piece.error;
        return false;
      }
    }
    return true;
  }

  const ClassificationSource& source_;
  Classification* out_;
  ChapterIndex chapter_index_;
  GroupIndex group_index_;
  bool codes_undecoded_ = false;  // a piece of the code file did not decode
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
