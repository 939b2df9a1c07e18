/*
 * Turns the link file of one transition, and its two code lists where given, into two sorted sets
 * of entries whose links mirror each other. Run decodes the texts, reads the code lists and only
 * then the links, since a code without an entry by that time is made on the spot, with a warning
 * where there are lists. Reader keeps the two maps these steps share and moves their entries to
 * the output at the very end. An error ends the reading at once; a warning lets it go on.
 */
#include "tools/transitionparser.h"

#include <map>
#include <string_view>

#include "tools/classificationmessages.h"
#include "tools/classificationparser.h"
#include "tools/sourcedecoding.h"

namespace {

const SourceField kOlderCodeField = {1, "older code"};
const SourceField kNewerCodeField = {2, "newer code"};
const SourceField kCodeListCodeField = {1, "code"};
const SourceField kCodeListTitleField = {2, "title"};

// Keyed by code, so that iterating gives the byte order Transition promises for its vectors.
typedef std::map<std::string, TransitionEntry> Entries;

// The fields of each non-blank line of decoded text, with its number.
struct Line {
  int number;
  // Views into the text given to SplitLines, not copies: that text must outlive the lines, as
  // Run's local strings do.
  std::vector<std::string_view> fields;
};

// Cuts each line at its semicolons into at most most_fields fields; the last takes the rest,
// semicolons included. With 2, "A00;x;y" gives "A00" and "x;y".
std::vector<Line> SplitLines(std::string_view text, size_t most_fields) {
  std::vector<Line> lines;
  ForEachLine(text, 1, [&lines, most_fields](int number, std::string_view line) {
    Line& l = lines.emplace_back();
    l.number = number;
    for (size_t start = 0;;) {
      const size_t semi = l.fields.size() + 1 < most_fields ? line.find(';', start)
                                                              : std::string_view::npos;
      l.fields.push_back(line.substr(start, semi - start));
      if (semi == std::string_view::npos) break;
      // After a semicolon that ends the line, start equals the line's length and the next substr
      // is empty, so "A00;B00;;" gives four fields, the last two empty.
      start = semi + 1;
    }
    return true;
  });
  return lines;
}

// A code as the transition files write it: 3 to kMaxCodeLength capital
// letters, digits and dots, beginning with a letter; or kUndefinedCode.
bool IsCode(std::string_view s) {
  // The length is tested first, so that s[0] is never read from an empty field.
  if (s.size() < 3 || s.size() > kMaxCodeLength || s[0] < 'A' || s[0] > 'Z') return false;
  for (char c : s) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.')) return false;
  }
  return true;
}

class Reader {
 public:
  Reader(const TransitionSource& source, Transition* out, std::vector<std::string>* warnings,
         std::string* error)
      : source_(source), out_(out), warnings_(warnings), error_(error) {}

  bool Run(const std::string& encoding) {
    std::string umsteiger, older, newer;
    // The older list's name decides for both lists; without it the links alone make the entries,
    // which then have no titles.
    const bool lists = !source_.older_codes.name.empty();
    if (!Decode(source_.umsteiger, encoding, &umsteiger)) return false;
    if (lists && !(Decode(source_.older_codes, encoding, &older) &&
                   Decode(source_.newer_codes, encoding, &newer) &&
                   ReadCodeList(source_.older_codes, older, &older_) &&
                   ReadCodeList(source_.newer_codes, newer, &newer_))) {
      return false;
    }
    if (!ReadUmsteiger(umsteiger, lists)) return false;
    // Each edition has codes: a side without any is no transition.
    if (older_.empty() || newer_.empty()) {
      // Reached without code lists when every link has kUndefinedCode on the same side; with
      // lists, ReadCodeList has already refused an empty one.
      return Fail(source_.umsteiger, 1, older_.empty() ? kOlderCodeField : kNewerCodeField,
                  std::string("no code of the ") + (older_.empty() ? "older" : "newer") +
                      " edition in the file");
    }
    out_->key = source_.key;
    for (auto& e : older_) out_->older.push_back(std::move(e.second));
    for (auto& e : newer_) out_->newer.push_back(std::move(e.second));
    return true;
  }

 private:
  bool Decode(const SourceFile& file, const std::string& encoding, std::string* latin1) {
    return DecodeToLatin1(file.bytes, encoding, file.name, latin1, error_);
  }

  bool Fail(const SourceFile& file, int line, const SourceField& field, const std::string& what) {
    *error_ = FieldMessage(file.name, line, field, what);
    return false;
  }

  bool ReadCodeList(const SourceFile& file, const std::string& text, Entries* entries) {
    // Two fields at most, so a title keeps its own semicolons.
    for (const Line& l : SplitLines(text, 2)) {
      const std::string_view code = l.fields[0];
      if (!IsCode(code)) {
        return Fail(file, l.number, kCodeListCodeField, Quote(code) + " is no code");
      }
      if (l.fields.size() < 2) return Fail(file, l.number, kCodeListTitleField, "missing");
      if (l.fields[1].find('\0') != std::string_view::npos) {
        return Fail(file, l.number, kCodeListTitleField, "a NUL byte");
      }
      // Skipped only after the checks above, so this line needs a title field too; a list holding
      // nothing else counts as empty.
      if (code == kUndefinedCode) continue;
      TransitionEntry& e = (*entries)[std::string(code)];
      // operator[] makes a blank entry for a new key, and IsCode admits no empty code, so a filled
      // code means an earlier line had it.
      if (!e.code.empty()) {
        return Fail(file, l.number, kCodeListCodeField, Quote(code) + " is listed twice");
      }
      e.code = std::string(code);
      e.title = std::string(l.fields[1]);
    }
    if (entries->empty()) return Fail(file, 1, kCodeListCodeField, "no codes in the file");
    return true;
  }

  // The entry of a code in `entries`; one the code list does not name is
  // made, with a warning where the source has code lists.
  TransitionEntry& EntryOf(Entries* entries, std::string_view code, bool lists,
                           const SourceFile& list, int line, const SourceField& field) {
    TransitionEntry& e = (*entries)[std::string(code)];
    // The entry made here stays, so an unlisted code is warned of at its first link only.
    if (e.code.empty()) {
      e.code = std::string(code);
      if (lists) {
        warnings_->push_back(FieldMessage(source_.umsteiger.name, line, field,
                                          Quote(code) + " is not in the code list " + list.name));
      }
    }
    return e;
  }

  bool ReadUmsteiger(const std::string& text, bool lists) {
    const SourceFile& f = source_.umsteiger;
    size_t width = 0;
    // One more than the widest form: a line with surplus fields yields 7 and fails the width check
    // instead of hiding the surplus in its sixth field.
    for (const Line& l : SplitLines(text, 7)) {
      // The first non-blank line sets the width for the whole file: after a line of 4 fields, one
      // of 6 is an error.
      if (width == 0) width = l.fields.size();
      if (l.fields.size() != width || (width != 4 && width != 6)) {
        *error_ = LineMessage(f.name, l.number,
                              std::to_string(l.fields.size()) + " fields where a line has " +
                                  (width == 4 || width == 6 ? std::to_string(width) : "4 or 6"));
        return false;
      }
      const std::string_view older = l.fields[0], newer = l.fields[1];
      if (!IsCode(older)) return Fail(f, l.number, kOlderCodeField, Quote(older) + " is no code");
      if (!IsCode(newer)) return Fail(f, l.number, kNewerCodeField, Quote(newer) + " is no code");
      // Link relies on this: one of its two entries must exist for it to search.
      if (older == kUndefinedCode && newer == kUndefinedCode) {
        return Fail(f, l.number, kNewerCodeField, "links no code to no code");
      }
      bool marks[2];
      for (int i = 0; i < 2; ++i) {
        const std::string_view m = l.fields[2 + i];
        if (m != "" && m != "A") {
          // Field numbers in messages count from 1: i = 1 reads l.fields[3] and reports field 4.
          return Fail(f, l.number, {3 + i, i == 0 ? "automatic" : "automatic back"},
                      Quote(m) + " is neither \"A\" nor empty");
        }
        marks[i] = m == "A";
      }
      // A repeated link is not counted in out_->links.
      if (!Link(older, newer, marks, lists, l.number)) continue;
      ++out_->links;
    }
    if (width == 0) return Fail(f, 1, kOlderCodeField, "no links in the file");
    if (width == 6) {
      warnings_->push_back(f.name + ": fields 5 and 6 of its 6-field form are not described by "
                                    "the publisher and are not kept");
    }
    return true;
  }

  // Puts the link into the older code's entry and the newer code's; false,
  // with a warning, for a link given before.
  bool Link(std::string_view older, std::string_view newer, const bool marks[2], bool lists,
            int line) {
    CodeLink forward, back;
    forward.code = std::string(newer);
    back.code = std::string(older);
    // Both records carry the marks unswapped: automatic means older to newer in the newer code's
    // entry as well.
    forward.automatic = back.automatic = marks[0];
    forward.automatic_back = back.automatic_back = marks[1];
    TransitionEntry* from = nullptr;
    TransitionEntry* to = nullptr;
    // kUndefinedCode gets no entry of its own but stays as the link's code on the other side:
    // "UNDEF;A00.1" adds to A00.1 a link to UNDEF.
    if (older != kUndefinedCode) {
      from = &EntryOf(&older_, older, lists, source_.older_codes, line, kOlderCodeField);
    }
    if (newer != kUndefinedCode) {
      to = &EntryOf(&newer_, newer, lists, source_.newer_codes, line, kNewerCodeField);
    }
    const TransitionEntry& either = from != nullptr ? *from : *to;
    const std::string& other = from != nullptr ? forward.code : back.code;
    // Links between two real codes are added to both entries together, so searching one side is
    // enough. Only the codes are compared: a repeat with different marks is dropped too.
    for (const CodeLink& known : either.links) {
      if (known.code == other) {
        warnings_->push_back(LineMessage(source_.umsteiger.name, line,
                                         Quote(older) + " to " + Quote(newer) +
                                             " is linked already; this line is passed over"));
        return false;
      }
    }
    if (from != nullptr) from->links.push_back(forward);
    if (to != nullptr) to->links.push_back(back);
    return true;
  }

  const TransitionSource& source_;
  Transition* out_;
  std::vector<std::string>* warnings_;
  std::string* error_;
  Entries older_, newer_;
};

}  // namespace

// Whatever *out held is replaced, while *warnings is added to, not cleared. After a failure both
// vectors are empty, though links may already count lines read.
bool ReadTransitionText(const TransitionSource& source, const std::string& encoding,
                        Transition* out, std::vector<std::string>* warnings, std::string* error) {
  *out = Transition();
  Reader reader(source, out, warnings, error);
  return reader.Run(encoding);
}
