// ordovis-query: the browser's tree and search on the command line, and a
// code's details and plausibility check.
#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/classificationdatabases.h"
#include "core/codedetailstext.h"
#include "core/plausibilitycheck.h"
#include "core/utf8.h"
#include "tools/commandoption.h"
#include "tools/toolpaths.h"

namespace {

const char kUsage[] =
    "usage: ordovis-query [--data DIR] [--no-verify] --tree\n"
    "       ordovis-query [--data DIR] [--no-verify] --search TEXT\n"
    "       ordovis-query [--data DIR] [--no-verify] --phrase TEXT\n"
    "       ordovis-query [--data DIR] [--no-verify] --info CODE\n"
    "       ordovis-query [--data DIR] [--no-verify] --check CODE --sex M|W --age N(d|w|m|y)\n"
    "       ordovis-query --help | --version\n"
    "\n"
    "--tree prints the classification as the browser's tree, one item a line,\n"
    "indented by two blanks a level. --search searches as the browser does and\n"
    "prints \"code<TAB>title\" for each code that has every word of TEXT in its\n"
    "code or title, in any order and whatever the case; ae, oe, ue and ss also\n"
    "find the umlauts and sharp s, and the other way round; a code may be written\n"
    "with or without its dot and marks (E119, e11.9 and E11.9- all find E11.90).\n"
    "--phrase prints the codes whose code or title contains TEXT as one piece,\n"
    "whatever its case. Both exit with status 1 when nothing is found.\n"
    "--info prints every detail of the code (written as in a search: E119,\n"
    "e11.9) as a labelled German line, and the edition; status 1 for an\n"
    "unknown code. --check checks the code for a patient of the sex (M or W)\n"
    "and the age in completed days, weeks, months or years (12d, 3w, 5m, 34y)\n"
    "and prints \"zul\xC3\xA4ssig\" or each violation with its kind (Muss-Fehler or\n"
    "Kann-Fehler); status 0 when the code may be coded without a must-error,\n"
    "else 1. Both need the details of an import by this version.\n"
    "DIR holds the databases (default: %s).\n"
    "The files are first checked against the manifest of their import (exit\n"
    "status 2 when one was changed since, or comes from another import);\n"
    "--no-verify skips that check.\n"
    "A file found damaged while reading gives exit status 2 and a message\n"
    "naming it, after what could be read.\n"
    "Long options also take their value as --option=VALUE.\n";

// The system's strings are ISO-8859-1; a terminal in another encoding gets
// UTF-8.
bool g_latin1_terminal = false;

// Standard output, gathered in a buffer of its own and written when full: a
// search may list every code and the tree has 16,000 lines. The buffer never
// grows. Each of its pages that printing reaches costs a page fault, more
// than a write: a search's hits (some 17 KB for "diabetes") go through a
// small buffer, written a few times, the whole tree through a larger one.
class TerminalOutput {
 public:
  static const size_t kSmall = 8192;
  static const size_t kLarge = 32768;

  // room: at least 2 (a character takes up to two bytes).
  explicit TerminalOutput(size_t room = kSmall) : buffer_(new char[room]), room_(room) {}
  ~TerminalOutput() { Flush(); }

  void Append(char c) {
    if (used_ == room_) Flush();
    buffer_[used_++] = c;
  }

  // Appends ISO-8859-1 text in the terminal's encoding; a text longer than
  // the buffer goes out in pieces.
  void AppendText(const char* latin1, size_t length) {
    while (length > 0) {
      if (room_ - used_ < 2) Flush();
      char* at = buffer_.get() + used_;
      size_t room = room_ - used_;
      size_t n;
      if (g_latin1_terminal) {
        n = std::min(length, room);
        std::memcpy(at, latin1, n);
        used_ += n;
      } else {
        n = std::min(length, room / 2);  // a byte takes at most two in UTF-8
        used_ += static_cast<size_t>(WriteUtf8FromLatin1(latin1, n, at) - at);
      }
      latin1 += n;
      length -= n;
    }
  }

  void Flush() {
    std::fwrite(buffer_.get(), 1, used_, stdout);
    used_ = 0;
  }

 private:
  std::unique_ptr<char[]> buffer_;  // not cleared: only what is printed is touched
  size_t room_;
  size_t used_ = 0;
};

// Keeps the walk's items, to print them depth-first afterwards: the walk
// may append to an item that is no longer the last one printed. Items are
// linked by index and their texts share one buffer, so that keeping 16,000
// of them costs next to nothing.
class TreePrinter : public ClassificationTreeBuilder {
 public:
  // Room for about `items` items, so that the buffers need not grow.
  explicit TreePrinter(size_t items) {
    nodes_.reserve(items);
    texts_.reserve(items * 96);
  }

  void* AddItem(void* parent, unsigned kind, const char* code,
                const char* title) override {
    Node node;
    node.text_begin = texts_.size();
    texts_ += EntryText(kind, code, title);
    node.text_end = texts_.size();
    size_t id = nodes_.size() + 1;  // handles count from 1: nullptr is the top
    size_t parent_id = reinterpret_cast<size_t>(parent);
    size_t& last = parent_id == 0 ? last_root_ : nodes_[parent_id - 1].last_child;
    size_t& first = parent_id == 0 ? first_root_ : nodes_[parent_id - 1].first_child;
    if (last != 0) {
      nodes_[last - 1].next_sibling = id;
    } else {
      first = id;
    }
    last = id;
    nodes_.push_back(node);
    return reinterpret_cast<void*>(id);
  }

  void Print() const {
    TerminalOutput out(TerminalOutput::kLarge);
    // Depth-first without recursion: the stack holds the next sibling to
    // visit on each level.
    std::vector<size_t> stack;
    if (first_root_ != 0) stack.push_back(first_root_);
    while (!stack.empty()) {
      size_t id = stack.back();
      const Node& n = nodes_[id - 1];
      stack.back() = n.next_sibling;
      for (size_t i = 1; i < stack.size(); ++i) {
        out.Append(' ');
        out.Append(' ');
      }
      out.AppendText(texts_.data() + n.text_begin, n.text_end - n.text_begin);
      out.Append('\n');
      if (n.first_child != 0) stack.push_back(n.first_child);
      while (!stack.empty() && stack.back() == 0) stack.pop_back();
    }
  }

 private:
  struct Node {
    size_t text_begin = 0, text_end = 0;
    size_t first_child = 0, last_child = 0, next_sibling = 0;  // ids, 0 none
  };

  std::vector<Node> nodes_;
  std::string texts_;
  size_t first_root_ = 0, last_root_ = 0;
};

class HitPrinter : public SearchHitSink {
 public:
  void AddHit(const char* code, const char* title) override {
    if (code != nullptr) out_.AppendText(code, std::strlen(code));
    out_.Append('\t');
    if (title != nullptr) out_.AppendText(title, std::strlen(title));
    out_.Append('\n');
  }

 private:
  TerminalOutput out_;
};

// Opens the databases read-only (a query must leave the files as they are),
// after checking those it needs against their import's manifest when
// `verify`; false, with a line on standard error, when the check or the
// opening of one of those it needs fails. A search needs the code database
// alone, and a search started as a process of its own spends a good part of
// its time opening files.
bool Open(ClassificationDatabases& databases, const std::string& dir, bool codes_only,
          bool verify) {
  std::vector<std::string> needed;
  if (verify && codes_only) {
    needed = {DataFileName(kCodeDatabase), IndexFileName(kCodeDatabase)};
  } else if (verify) {
    needed = ClassificationFileNames();
  }
  ReaderWait wait;
  wait.waiting = [](const std::string& folder) {
    std::fprintf(stderr, "ordovis-query: waiting for the import into %s to finish\n",
                 folder.c_str());
  };
  databases.SetReaderWait(wait);
  std::string problem;
  std::vector<DatabaseOpening> openings = databases.OpenChecked(
      dir, ClassificationDatabases::kReadOnly, needed, &problem,
      codes_only ? ClassificationDatabases::kCodesAlone : ClassificationDatabases::kAllDatabases);
  if (!problem.empty()) {
    std::fprintf(stderr, "ordovis-query: %s\n", problem.c_str());
    return false;
  }
  for (const DatabaseOpening& db : openings) {
    if (!db.opened()) {
      std::fprintf(stderr, "ordovis-query: cannot open %s: %s\n", db.data_file.c_str(),
                   db.message.c_str());
      return false;
    }
  }
  return true;
}

int Tree(const std::string& dir, bool verify) {
  ClassificationDatabases databases;
  if (!Open(databases, dir, false, verify)) return 2;
  // The walk adds a chapter and a group even when empty. The count comes
  // from the files: a damaged header must not ask for more.
  const size_t kMostItemsReserved = 1u << 18;
  const size_t items = static_cast<size_t>(databases.KeyCount()) + 2;
  TreePrinter printer(std::min(items, kMostItemsReserved));
  std::string message;
  int complete = databases.Walk(printer, &message);
  printer.Print();
  if (!complete) {
    std::fprintf(stderr, "ordovis-query: the tree is incomplete: %s\n", message.c_str());
    return 2;
  }
  return 0;
}

int Search(const std::string& dir, const std::string& text, bool phrase, bool verify) {
  ClassificationDatabases databases;
  if (!Open(databases, dir, true, verify)) return 2;
  HitPrinter printer;
  // The search takes UTF-8; the window hands it the same.
  const std::string utf8 = g_latin1_terminal ? Utf8FromLatin1(text) : text;
  const int found = phrase ? databases.SearchPhrase(utf8, printer) : databases.Search(utf8, printer);
  if (found < 0) {
    std::fprintf(stderr, "ordovis-query: the search is incomplete: %s\n", databases.Damage().c_str());
    return 2;
  }
  return found ? 0 : 1;
}

// Prints "label: value" lines, the values lined up.
void PrintLabelled(const std::vector<std::pair<std::string, std::string>>& lines) {
  size_t width = 0;
  for (const auto& l : lines) width = std::max(width, l.first.size());
  TerminalOutput out;
  for (const auto& l : lines) {
    std::string line = l.first + ":" + std::string(width + 2 - l.first.size(), ' ') + l.second;
    out.AppendText(line.data(), line.size());
    out.Append('\n');
  }
}

// Opens the code database and finds the code; prints why not on standard
// error. 0, or the exit status.
int OpenAndFind(ClassificationDatabases& databases, const std::string& dir, bool verify,
                const std::string& code, std::string* stored, std::string* title) {
  if (!Open(databases, dir, true, verify)) return 2;
  // A code's characters are ASCII: it needs no conversion.
  if (databases.FindStoredCode(code, stored) && databases.LookUpCode(*stored, stored, title)) {
    return 0;
  }
  if (!databases.DamagedFile().empty()) {
    std::fprintf(stderr, "ordovis-query: the code cannot be looked up: %s\n",
                 databases.Damage().c_str());
    return 2;
  }
  std::fprintf(stderr, "ordovis-query: no code \"%s\" in %s\n", code.c_str(), dir.c_str());
  return 1;
}

// The details of the code, or false with a line on standard error.
bool Details(ClassificationDatabases& databases, const std::string& dir,
             const std::string& stored, CodeDetails* details) {
  if (!databases.HasDetails()) {
    if (databases.DetailsDamaged()) {
      std::fprintf(stderr, "ordovis-query: %s\n", databases.Damage().c_str());
    } else {
      std::fprintf(stderr, "ordovis-query: %s holds no details (%s): import the edition again\n",
                   dir.c_str(), DataFileName(kDetailsDatabase));
    }
    return false;
  }
  if (!databases.LookUpDetails(stored, details)) {
    if (!databases.DamagedFile().empty()) {
      std::fprintf(stderr, "ordovis-query: the details cannot be read: %s\n",
                   databases.Damage().c_str());
    } else {
      std::fprintf(stderr, "ordovis-query: no details for the code in %s\n",
                   DataFileName(kDetailsDatabase));
    }
    return false;
  }
  return true;
}

int Info(const std::string& dir, bool verify, const std::string& code) {
  ClassificationDatabases databases;
  std::string stored, title;
  if (int status = OpenAndFind(databases, dir, verify, code, &stored, &title)) return status;
  CodeDetails details;
  if (!Details(databases, dir, stored, &details)) return 2;
  std::vector<std::pair<std::string, std::string>> lines = {{"Kode", stored}, {"Titel", title}};
  for (const auto& l : DetailsInfoLines(details)) lines.push_back(l);
  EditionInfo edition;
  if (databases.LookUpEdition(&edition) && !edition.name.empty()) {
    lines.push_back({"Ausgabe", edition.name});
    lines.push_back({"Quelle", edition.attribution});
  } else if (!databases.DamagedFile().empty()) {
    std::fprintf(stderr, "ordovis-query: the edition cannot be read: %s\n",
                 databases.Damage().c_str());
    return 2;
  }
  PrintLabelled(lines);
  return 0;
}

int Check(const std::string& dir, bool verify, const std::string& code, char sex,
          const PatientAge& age) {
  ClassificationDatabases databases;
  std::string stored, title;
  if (int status = OpenAndFind(databases, dir, verify, code, &stored, &title)) return status;
  CodeDetails details;
  if (!Details(databases, dir, stored, &details)) return 2;
  std::vector<CheckFinding> findings = CheckCode(details, sex, age);
  TerminalOutput out;
  std::string text = findings.empty() ? "zul\xE4ssig\n" : "";
  for (const CheckFinding& f : findings) {
    text += CheckFindingText(f) + "\n";
  }
  out.AppendText(text.data(), text.size());
  return Codable(findings) ? 0 : 1;
}

// Whether the terminal takes ISO-8859-1 (or -15), as the locale the
// environment names says. Loading a locale (its files, the alias list)
// costs a short query a good part of its time, so a name that cannot stand
// for such an encoding decides without it: none, C, POSIX, or one whose
// codeset (between '.' and '@') is UTF-8, which the C library takes only
// for a UTF-8 locale (and when that one is missing, the C locale's ASCII
// takes its place).
bool Latin1Terminal() {
  std::string name;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != 0) {
      name = value;
      break;
    }
  }
  std::string codeset;
  const size_t dot = name.find('.');
  if (dot != std::string::npos) {
    for (size_t i = dot + 1; i < name.size() && name[i] != '@'; ++i) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      if (std::isalnum(c)) codeset += static_cast<char>(std::tolower(c));
    }
  }
  if (name.empty() || name == "C" || name == "POSIX" || codeset == "utf8") return false;
  std::setlocale(LC_CTYPE, "");
  const char* codeset_in_use = nl_langinfo(CODESET);
  return std::strcmp(codeset_in_use, "ISO-8859-1") == 0 ||
         std::strcmp(codeset_in_use, "ISO-8859-15") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  g_latin1_terminal = Latin1Terminal();
  std::string dir = DefaultDataDirectory();
  bool tree = false, search = false, phrase = false, info = false, check = false;
  bool verify = true;
  std::string text, sex, age_text;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::printf(kUsage, dir.c_str());
      return 0;
    } else if (arg == "--version") {
      std::puts("ordovis-query (Ordovis) " ORDOVIS_VERSION "\n" ORDOVIS_COPYRIGHT);
      return 0;
    } else if (TakeOptionValue(argc, argv, &i, "--data", &dir)) {
      dir = WithSlash(dir);
    } else if (arg == "--tree") {
      tree = true;
    } else if (arg == "--no-verify") {
      verify = false;
    } else if (TakeOptionValue(argc, argv, &i, "--search", &text)) {
      search = true;
      phrase = false;
    } else if (TakeOptionValue(argc, argv, &i, "--phrase", &text)) {
      search = phrase = true;
    } else if (TakeOptionValue(argc, argv, &i, "--info", &text)) {
      info = true;
    } else if (TakeOptionValue(argc, argv, &i, "--check", &text)) {
      check = true;
    } else if (TakeOptionValue(argc, argv, &i, "--sex", &sex) ||
               TakeOptionValue(argc, argv, &i, "--age", &age_text)) {
    } else {
      std::fprintf(stderr, "ordovis-query: unexpected argument \"%s\"\n", arg.c_str());
      tree = search = info = check = false;
      break;
    }
  }
  PatientAge age;
  const bool check_complete = (sex == "M" || sex == "W") && ParsePatientAge(age_text, &age);
  if (tree + search + info + check != 1 || (check && !check_complete) ||
      (!check && !(sex.empty() && age_text.empty()))) {
    std::fprintf(stderr, kUsage, dir.c_str());
    return 2;
  }
  if (info) return Info(dir, verify, text);
  if (check) return Check(dir, verify, text, sex[0], age);
  return tree ? Tree(dir, verify) : Search(dir, text, phrase, verify);
}
