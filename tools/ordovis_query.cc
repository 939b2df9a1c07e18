// ordovis-query: the browser's tree and search on the command line, and a
// code's details and plausibility check.
#include <langinfo.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/classificationdatabases.h"
#include "core/codedetailstext.h"
#include "core/codehistory.h"
#include "core/indentedtree.h"
#include "core/keptfolders.h"
#include "core/plausibilitycheck.h"
#include "core/utf8.h"
#include "tools/commandoption.h"
#include "tools/toolpaths.h"

namespace {

const char kUsage[] =
    "usage: ordovis-query [--data DIR] [--edition KEY] [--no-verify] --tree\n"
    "       ordovis-query [--data DIR] [--edition KEY] [--no-verify] --search TEXT\n"
    "       ordovis-query [--data DIR] [--edition KEY] [--no-verify] --phrase TEXT\n"
    "       ordovis-query [--data DIR] [--edition KEY] [--no-verify] --info CODE\n"
    "       ordovis-query [--data DIR] [--edition KEY] [--no-verify] --check CODE\n"
    "                     --sex M|W|D|X --age N(d|w|m|y) [--section 295|301]\n"
    "       ordovis-query [--data DIR] [--edition KEY] [--no-verify] --history CODE\n"
    "       ordovis-query [--data DIR] [--no-verify] --map CODE --from YEAR --to YEAR\n"
    "       ordovis-query [--data DIR] --editions\n"
    "       ordovis-query --help | --version\n"
    "\n"
    "--tree prints the classification as the browser's tree, one item a line,\n"
    "indented by two blanks a level. --search searches as the browser does and\n"
    "prints \"code<TAB>title\" for each code that has every word of TEXT in its\n"
    "code or title, in any order and whatever the case; ae, oe, ue and ss also\n"
    "find the umlauts and sharp s, and the other way round; a code may be written\n"
    "with or without its dot and marks (E119, e11.9 and E11.9- all find E11.90).\n"
    "Where the folder has the alphabetical index, a code is also found through\n"
    "the text of an entry coded with it first (as its primary code): its line\n"
    "adds \"<TAB>text (codes)\", the entry's text and all its codes as the index\n"
    "writes them. Each code comes once, the closest first: the code TEXT names,\n"
    "a title or entry that is TEXT, those holding every word whole (beginning\n"
    "with them first), then those holding a word as a part of one; a title\n"
    "before an entry, then code order.\n"
    "--phrase prints the codes whose code or title contains TEXT as one piece,\n"
    "whatever its case, in code order. Both exit with status 1 when nothing is\n"
    "found.\n"
    "--info prints every detail of the code (written as in a search: E119,\n"
    "e11.9) as a labelled German line, and the edition; status 1 for an\n"
    "unknown code. --check checks the code as practice software does, for a\n"
    "patient of the sex (M male, W female, D divers, X unbestimmt; a sex limit\n"
    "cannot be checked for D and X) and the age in completed days, weeks,\n"
    "months or years up to 200 years (12d, 3w, 5m, 34y), under the use field\n"
    "of section 295 (the default) or 301: it prints \"zul\xC3\xA4ssig\" when there\n"
    "is no error, then each finding with its kind (Muss-Fehler, Kann-Fehler,\n"
    "or Hinweis for a note such as a code that is no end point but allowed\n"
    "by the section); status 0 when the code may be coded without a\n"
    "must-error, else 1. Both need the details of an import by this version.\n"
    "--editions lists the editions and transitions kept in DIR. --edition KEY\n"
    "runs a query against a kept edition (2015, or 2023-20221206) instead of\n"
    "the one DIR shows. --history prints the code's line through the kept\n"
    "editions, oldest first: \"YEARS CODE TITLE\" where it stays the same, and\n"
    "\"FROM->TO KIND: OLD -> NEW (MARKS)\" for each step that changes it (new,\n"
    "dropped, title changed, split, merged, split and merged, replaced), marked\n"
    "automatic or not as the publisher marks it; status 1 for an unknown code.\n"
    "--map prints \"code<TAB>title<TAB>automatic|not automatic\" for each code of\n"
    "the edition of --to that the code of the edition of --from leads to through\n"
    "every link of every kept transition between them (backwards by the marks\n"
    "back); status 0 when every target is automatic, 1 when a coder must choose\n"
    "(or the code leads to none), 2 for no such code.\n"
    "DIR holds the databases (default: %s).\n"
    "The files are first checked against the manifest of their import;\n"
    "--no-verify skips that check.\n"
    "Exit status 2: the command line is wrong (also an edition that is not\n"
    "kept). Exit status 3: the databases cannot be used: a file is missing,\n"
    "cannot be opened, was changed since its import or comes from another one,\n"
    "is found damaged while reading (after what could be read), the folder has\n"
    "no details (an import by an older version), or no transition is kept for\n"
    "a step of --map (--history names such a gap as a line of its own); the\n"
    "message names the file or the years.\n"
    "Long options also take their value as --option=VALUE.\n";

// Exit statuses beside 0 and 1 (nothing found, not codable).
const int kUsageError = 2;
// The databases cannot be used: missing, damaged, changed since their import
// or from another one, or without the details a command needs.
const int kUnusableData = 3;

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

// A hit a line: "code<TAB>title", and for a hit through the alphabetical
// index "<TAB>text (codes)", the entry's text and its codes as the index
// writes them.
class HitPrinter : public SearchHitSink {
 public:
  void AddHit(const char* code, const char* title) override {
    Text(code);
    out_.Append('\t');
    Text(title);
    out_.Append('\n');
  }

  void AddIndexHit(const char* code, const char* title, const char* index_text,
                   const char* index_codes) override {
    Text(code);
    out_.Append('\t');
    Text(title);
    out_.Append('\t');
    Text(index_text);
    out_.AppendText(" (", 2);
    Text(index_codes);
    out_.AppendText(")\n", 2);
  }

 private:
  void Text(const char* latin1) {
    if (latin1 != nullptr) out_.AppendText(latin1, std::strlen(latin1));
  }

  TerminalOutput out_;
};

void PrintTree(const IndentedTree& tree) {
  TerminalOutput out(TerminalOutput::kLarge);
  tree.List([&out](size_t depth, std::string_view text) {
    for (size_t i = 0; i < depth; ++i) {
      out.Append(' ');
      out.Append(' ');
    }
    out.AppendText(text.data(), text.size());
    out.Append('\n');
  });
}

// A wait for an import that holds a folder, said on standard error.
ReaderWait QueryReaderWait() {
  ReaderWait wait;
  wait.waiting = [](const std::string& folder) {
    std::fprintf(stderr, "ordovis-query: waiting for the import into %s to finish\n",
                 folder.c_str());
  };
  return wait;
}

// Opens the databases as a query does (read-only: a query leaves the files
// as they are; checked against their import's manifest when `verify`);
// false, with a line on standard error, when the check or the opening of
// one of those it needs fails.
bool Open(ClassificationDatabases& databases, const std::string& dir, OpeningPolicy policy,
          bool verify) {
  databases.SetReaderWait(QueryReaderWait());
  const OpeningReport report = databases.Open(
      dir, policy, verify ? ManifestCheck::kChecked : ManifestCheck::kUnchecked);
  if (report.check.damaged()) {
    std::fprintf(stderr, "ordovis-query: %s\n", report.check.message.c_str());
    return false;
  }
  for (const DatabaseOpening& db : report.databases) {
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
  if (!Open(databases, dir, OpeningPolicy::kQueryTree, verify)) return kUnusableData;
  // The walk adds a chapter and a group even when empty. The count comes
  // from the files: a damaged header must not ask for more.
  const size_t kMostItemsReserved = 1u << 18;
  const size_t items = static_cast<size_t>(databases.KeyCount()) + 2;
  IndentedTree tree(std::min(items, kMostItemsReserved));
  const DatabaseOutcome walked = databases.Walk(tree);
  PrintTree(tree);
  if (!walked) {
    std::fprintf(stderr, "ordovis-query: the tree is incomplete: %s\n", walked.message.c_str());
    return kUnusableData;
  }
  return 0;
}

int Search(const std::string& dir, const std::string& text, bool phrase, bool verify) {
  ClassificationDatabases databases;
  if (!Open(databases, dir, OpeningPolicy::kQuerySearch, verify)) return kUnusableData;
  HitPrinter printer;
  // The search takes UTF-8; the window hands it the same.
  const std::string utf8 = g_latin1_terminal ? Utf8FromLatin1(text) : text;
  const DatabaseOutcome found =
      phrase ? databases.SearchPhrase(utf8, printer) : databases.Search(utf8, printer);
  if (found.damaged()) {
    std::fprintf(stderr, "ordovis-query: the search is incomplete: %s\n", found.message.c_str());
    return kUnusableData;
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

// Opens the code and details databases and finds the code; prints why not
// on standard error. 0, or the exit status.
int OpenAndFind(ClassificationDatabases& databases, const std::string& dir, bool verify,
                const std::string& code, std::string* stored, std::string* title) {
  if (!Open(databases, dir, OpeningPolicy::kQueryCode, verify)) return kUnusableData;
  // A code's characters are ASCII: it needs no conversion.
  DatabaseOutcome found = databases.FindStoredCode(code, stored);
  if (found) found = databases.LookUpCode(*stored, stored, title);
  if (found) return 0;
  if (found.damaged()) {
    std::fprintf(stderr, "ordovis-query: the code cannot be looked up: %s\n",
                 found.message.c_str());
    return kUnusableData;
  }
  std::fprintf(stderr, "ordovis-query: no code \"%s\" in %s\n", code.c_str(), dir.c_str());
  return 1;
}

// The details of the code, or false with a line on standard error.
bool Details(ClassificationDatabases& databases, const std::string& dir,
             const std::string& stored, CodeDetails* details) {
  if (!databases.HasDetails()) {
    if (databases.DetailsProblem().damaged()) {
      std::fprintf(stderr, "ordovis-query: %s\n", databases.DetailsProblem().message.c_str());
    } else {
      std::fprintf(stderr, "ordovis-query: %s holds no details (%s): import the edition again\n",
                   dir.c_str(), DataFileName(kDetailsDatabase));
    }
    return false;
  }
  const DatabaseOutcome found = databases.LookUpDetails(stored, details);
  if (!found) {
    if (found.damaged()) {
      std::fprintf(stderr, "ordovis-query: the details cannot be read: %s\n",
                   found.message.c_str());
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
  if (!Details(databases, dir, stored, &details)) return kUnusableData;
  std::vector<std::pair<std::string, std::string>> lines = {{"Kode", stored}, {"Titel", title}};
  for (const auto& l : DetailsInfoLines(details)) lines.push_back(l);
  Edition edition;
  const DatabaseOutcome found = databases.LookUpEdition(&edition);
  if (found && !edition.name.empty()) {
    lines.push_back({"Ausgabe", edition.name});
    lines.push_back({"Quelle", edition.attribution});
  } else if (found.damaged()) {
    std::fprintf(stderr, "ordovis-query: the edition cannot be read: %s\n",
                 found.message.c_str());
    return kUnusableData;
  }
  PrintLabelled(lines);
  return 0;
}

int Check(const std::string& dir, bool verify, const std::string& code, CodingSection section,
          char sex, const PatientAge& age) {
  ClassificationDatabases databases;
  std::string stored, title;
  if (int status = OpenAndFind(databases, dir, verify, code, &stored, &title)) return status;
  CodeDetails details;
  if (!Details(databases, dir, stored, &details)) return kUnusableData;
  const std::vector<CheckFinding> findings = CheckCode(details, section, sex, age);
  const std::string text = CheckReport(findings);
  TerminalOutput out;
  out.AppendText(text.data(), text.size());
  return Codable(findings) ? 0 : 1;
}

// Prints ISO-8859-1 text in the terminal's encoding.
void PrintText(const std::string& text) {
  TerminalOutput out;
  out.AppendText(text.data(), text.size());
}

int Editions(const std::string& dir) {
  const std::vector<KeptEdition> editions = ListKeptEditions(dir);
  const std::vector<KeptTransition> transitions = ListKeptTransitions(dir);
  std::string text;
  for (size_t i = 0; i < editions.size(); ++i) {
    text += "edition " + EditionKeyName(editions[i].key) + " " + editions[i].name +
            (i + 1 == editions.size() ? " (shown by default)" : "") + "\n";
  }
  const Edition own = ShownEdition(dir);
  if (editions.empty() && own.key.known()) {
    text += "edition " + EditionKeyName(own.key) + " " + own.name +
            " (shown by default; the folder's own, not kept)\n";
  }
  for (const KeptTransition& t : transitions) {
    text += "transition " + TransitionKeyText(t.key) + "\n";
  }
  PrintText(text);
  return text.empty() ? 1 : 0;
}

// The words of a step's marks.
std::string MarksText(const StepLink& l) {
  if (!l.listed) return "not in the Umsteiger file";
  return std::string(l.automatic ? "automatic" : "not automatic") +
         (l.automatic_back ? ", back automatic" : ", back not automatic");
}

const char* StepKindText(StepKind kind) {
  switch (kind) {
    case StepKind::kTitleChanged: return "title changed";
    case StepKind::kNew: return "new";
    case StepKind::kDropped: return "dropped";
    case StepKind::kSplit: return "split";
    case StepKind::kMerged: return "merged";
    case StepKind::kRegrouped: return "split and merged";
    default: return "replaced";
  }
}

// "A04.7 -> A04.70, A04.71 (not automatic, back automatic)": the links by
// their one older code, or their one newer code, else each link; the marks
// once where all links have the same.
std::string StepText(const HistoryItem& step) {
  const std::vector<StepLink>& links = step.links;
  bool one_older = true, one_newer = true, same_marks = true;
  for (const StepLink& l : links) {
    one_older = one_older && l.older == links[0].older;
    one_newer = one_newer && l.newer == links[0].newer;
    same_marks = same_marks && MarksText(l) == MarksText(links[0]);
  }
  std::string text = std::to_string(step.first_year) + "->" + std::to_string(step.last_year) +
                     " " + StepKindText(step.kind) + ": ";
  if (step.kind == StepKind::kTitleChanged) {
    text += links[0].older;
  } else if (one_older || one_newer) {
    std::string olders, newers;
    for (const StepLink& l : links) {
      const std::string marks = same_marks ? "" : " (" + MarksText(l) + ")";
      if (one_older) newers += (newers.empty() ? "" : ", ") + l.newer + marks;
      if (!one_older) olders += (olders.empty() ? "" : ", ") + l.older + marks;
    }
    text += (one_older ? links[0].older : olders) + " -> " + (one_older ? newers : links[0].newer);
  } else {
    for (size_t i = 0; i < links.size(); ++i) {
      text += (i > 0 ? ", " : "") + links[i].older + " -> " + links[i].newer +
              (same_marks ? "" : " (" + MarksText(links[i]) + ")");
    }
  }
  return text + (same_marks ? " (" + MarksText(links[0]) + ")" : "");
}

std::string HistoryText(const CodeLine& line) {
  std::string text;
  for (const HistoryItem& item : line.items) {
    const std::string years = std::to_string(item.first_year) +
                              (item.last_year != item.first_year
                                   ? "-" + std::to_string(item.last_year)
                                   : "");
    if (item.what == HistoryItem::kSpan) {
      text += years + " " + item.code + " " + item.title + "\n";
    } else if (item.what == HistoryItem::kStep) {
      text += StepText(item) + "\n";
    } else {
      text += std::to_string(item.first_year) + "->" + std::to_string(item.last_year) +
              " gap: no transition is kept between these editions\n";
    }
  }
  return text;
}

int History(const std::string& dir, const EditionKey& edition, bool verify,
            const std::string& code) {
  CodeHistory history(dir, verify ? ManifestCheck::kChecked : ManifestCheck::kUnchecked);
  history.SetReaderWait(QueryReaderWait());
  CodeLine line;
  const DatabaseOutcome found = history.History(code, edition, &line);
  if (found.damaged()) {
    std::fprintf(stderr, "ordovis-query: %s\n", found.message.c_str());
    return kUnusableData;
  }
  if (!found) {
    std::fprintf(stderr, "ordovis-query: no code \"%s\" in the edition\n", code.c_str());
    return 1;
  }
  PrintText(HistoryText(line));
  return 0;
}

int Map(const std::string& dir, bool verify, const std::string& code, int from, int to) {
  CodeHistory history(dir, verify ? ManifestCheck::kChecked : ManifestCheck::kUnchecked);
  history.SetReaderWait(QueryReaderWait());
  CodeMapping mapping;
  const DatabaseOutcome found = history.Map(code, from, to, &mapping);
  if (!found && found.what != DatabaseOutcome::kNothing) {
    std::fprintf(stderr, "ordovis-query: %s\n", found.message.c_str());
    return kUnusableData;
  }
  if (!found) {
    if (!found.message.empty()) {
      std::fprintf(stderr, "ordovis-query: %s\n", found.message.c_str());
    } else {
      std::fprintf(stderr, "ordovis-query: no code \"%s\" in the edition %d\n", code.c_str(),
                   from);
    }
    return kUsageError;
  }
  std::string text;
  for (const CodeTarget& t : mapping.targets) {
    text += t.code + "\t" + t.title + "\t" + (t.automatic ? "automatic" : "not automatic") + "\n";
  }
  PrintText(text);
  std::fflush(stdout);
  for (const CodeDeadEnd& end : mapping.dead_ends) {
    std::fprintf(stderr, "ordovis-query: %s leads to no code of %d: the transition %s %s\n",
                 end.code.c_str(), to < from ? end.step.from : end.step.to,
                 TransitionKeyText(end.step).c_str(),
                 end.dropped ? "links it to UNDEF" : "does not list it");
  }
  if (mapping.targets.empty()) {
    std::fprintf(stderr, "ordovis-query: %s of %d leads to no code of %d\n",
                 mapping.code.c_str(), from, to);
  }
  return mapping.Automatic() ? 0 : 1;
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

enum Mode { kNoMode, kTree, kSearch, kPhrase, kInfo, kCheck, kEditions, kHistory, kMap };

// What the command line asks for.
struct Request {
  bool help = false, version = false;
  Mode mode = kNoMode;
  std::string mode_option;  // as given: "--search"
  std::string text;         // the search text, or the code
  std::string dir;
  bool verify = true;
  std::string check_option;  // the first of --sex, --age and --section given
  char sex = 0;              // 0: not given
  PatientAge age;
  bool age_given = false;
  CodingSection section = kSection295;
  std::string edition;       // --edition's value; "" for the default
  std::string map_option;    // the first of --from and --to given
  int from = 0, to = 0;      // --map's years
};

// The options that take a value, and what it is; those that take none.
const std::vector<ValueOption> kValueOptions = {
    {"--data", "a folder"},
    {"--search", "a text"},
    {"--phrase", "a text"},
    {"--info", "a code"},
    {"--check", "a code"},
    {"--sex", "a sex (M, W, D or X)"},
    {"--age", "an age (e.g. 34y)"},
    {"--section", "a section (295 or 301)"},
    {"--edition", "a kept edition (e.g. 2015)"},
    {"--history", "a code"},
    {"--map", "a code"},
    {"--from", "a year"},
    {"--to", "a year"},
};
const std::vector<std::string> kFlags = {"--tree", "--editions", "--no-verify", "--help",
                                         "--version"};

// --from or --to with its year.
std::string SetMapYear(Request* r, const std::string& option, const std::string& value) {
  if (r->map_option.empty()) r->map_option = option;
  const bool digits =
      value.size() == 4 && value.find_first_not_of("0123456789") == std::string::npos;
  const int year = digits ? std::stoi(value) : 0;
  if (year < kFirstTransitionYear || year > kLastTransitionYear) {
    return option + ": " + value + ": a year is written with four digits (e.g. 2016)";
  }
  (option == "--from" ? r->from : r->to) = year;
  return "";
}

std::string SetMode(Request* r, Mode mode, const std::string& option, const std::string& text) {
  if (r->mode != kNoMode) {
    if (option == r->mode_option) return option + " is given twice";
    return r->mode_option + " and " + option + " cannot be given together";
  }
  r->mode = mode;
  r->mode_option = option;
  r->text = text;
  return "";
}

// One of --sex, --age and --section with its value.
std::string SetCheckOption(Request* r, const std::string& option, const std::string& value) {
  if (r->check_option.empty()) r->check_option = option;
  if (option == "--sex" && !ParsePatientSex(value, &r->sex)) {
    return "--sex: " + value + ": a sex is M, W, D or X";
  }
  if (option == "--age") {
    r->age_given = ParsePatientAge(value, &r->age);
    if (!r->age_given) {
      return "--age: " + value + ": an age is a number with d, w, m or y (e.g. 34y)";
    }
  }
  if (option == "--section" && !ParseCodingSection(value, &r->section)) {
    return "--section: " + value + ": a section is 295 or 301";
  }
  return "";
}

// What each mode needs, and what goes with --check only.
std::string Incomplete(const Request& r) {
  if (r.mode == kNoMode) {
    return "nothing to do: give --tree, --search, --phrase, --info, --check, --history, --map or "
           "--editions";
  }
  if (r.mode != kCheck && !r.check_option.empty()) {
    return r.check_option + " goes with --check only";
  }
  if (r.mode != kMap && !r.map_option.empty()) return r.map_option + " goes with --map only";
  if (r.mode == kMap && r.from == 0) return "--map needs --from (a year)";
  if (r.mode == kMap && r.to == 0) return "--map needs --to (a year)";
  if ((r.mode == kMap || r.mode == kEditions) && !r.edition.empty()) {
    return "--edition does not go with " + r.mode_option;
  }
  if (r.mode == kCheck && r.sex == 0) return "--check needs --sex (M, W, D or X)";
  if (r.mode == kCheck && !r.age_given) return "--check needs --age (e.g. 34y)";
  return "";
}

// Reads the command line into *r: "", or what is wrong with it. Stops at
// --help and --version.
std::string ReadArguments(int argc, char** argv, Request* r) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value, problem;
    if (arg == "-h" || arg == "--help") {
      r->help = true;
      return "";
    } else if (arg == "--version") {
      r->version = true;
      return "";
    } else if (arg == "--tree") {
      problem = SetMode(r, kTree, arg, "");
    } else if (arg == "--editions") {
      problem = SetMode(r, kEditions, arg, "");
    } else if (arg == "--no-verify") {
      r->verify = false;
    } else if (TakeOptionValue(argc, argv, &i, "--data", &value)) {
      r->dir = WithSlash(value);
    } else if (TakeOptionValue(argc, argv, &i, "--search", &value)) {
      problem = SetMode(r, kSearch, "--search", value);
    } else if (TakeOptionValue(argc, argv, &i, "--phrase", &value)) {
      problem = SetMode(r, kPhrase, "--phrase", value);
    } else if (TakeOptionValue(argc, argv, &i, "--info", &value)) {
      problem = SetMode(r, kInfo, "--info", value);
    } else if (TakeOptionValue(argc, argv, &i, "--check", &value)) {
      problem = SetMode(r, kCheck, "--check", value);
    } else if (TakeOptionValue(argc, argv, &i, "--history", &value)) {
      problem = SetMode(r, kHistory, "--history", value);
    } else if (TakeOptionValue(argc, argv, &i, "--map", &value)) {
      problem = SetMode(r, kMap, "--map", value);
    } else if (TakeOptionValue(argc, argv, &i, "--from", &value)) {
      problem = SetMapYear(r, "--from", value);
    } else if (TakeOptionValue(argc, argv, &i, "--to", &value)) {
      problem = SetMapYear(r, "--to", value);
    } else if (TakeOptionValue(argc, argv, &i, "--edition", &value)) {
      r->edition = value;
    } else if (TakeOptionValue(argc, argv, &i, "--sex", &value)) {
      problem = SetCheckOption(r, "--sex", value);
    } else if (TakeOptionValue(argc, argv, &i, "--age", &value)) {
      problem = SetCheckOption(r, "--age", value);
    } else if (TakeOptionValue(argc, argv, &i, "--section", &value)) {
      problem = SetCheckOption(r, "--section", value);
    } else {
      problem = UnexpectedArgument(arg, kValueOptions, kFlags);
    }
    if (!problem.empty()) return problem;
  }
  return Incomplete(*r);
}

// "" when dir is a folder, else what it is.
std::string FolderProblem(const std::string& dir) {
  struct stat st;
  if (stat(dir.empty() ? "." : dir.c_str(), &st) == 0) {
    return S_ISDIR(st.st_mode) ? "" : "not a folder";
  }
  if (errno == ENOENT) return "no such folder";
  return errno == ENOTDIR ? "not a folder" : std::strerror(errno);
}

}  // namespace

int main(int argc, char** argv) {
  g_latin1_terminal = Latin1Terminal();
  const std::string default_dir = DefaultDataDirectory();
  if (argc < 2) {
    std::fprintf(stderr, kUsage, default_dir.c_str());
    return kUsageError;
  }
  Request r;
  r.dir = default_dir;
  const std::string problem = ReadArguments(argc, argv, &r);
  if (!problem.empty()) {
    std::fprintf(stderr, "ordovis-query: %s\n", problem.c_str());
    return kUsageError;
  }
  if (r.help) {
    std::printf(kUsage, default_dir.c_str());
    return 0;
  }
  if (r.version) {
    std::puts("ordovis-query (Ordovis) " ORDOVIS_VERSION "\n" ORDOVIS_COPYRIGHT);
    return 0;
  }
  const std::string folder = FolderProblem(r.dir);
  if (!folder.empty()) {
    std::fprintf(stderr, "ordovis-query: %s: %s\n", r.dir.c_str(), folder.c_str());
    return kUsageError;
  }
  // The edition asked for: a kept one, or the folder's own.
  const std::string data_dir = r.dir;
  EditionKey edition;
  if (!r.edition.empty()) {
    const std::vector<KeptEdition> kept = ListKeptEditions(r.dir);
    KeptEdition found;
    EditionKey key;
    const Edition own = ShownEdition(r.dir);
    if (FindKeptEdition(kept, r.edition, &found)) {
      edition = found.key;
      r.dir = found.dir;
    } else if (!ParseEditionKeyName(r.edition, &key) || !own.key.known() ||
               !(own.key == key || (r.edition.size() == 4 && own.key.year == key.year))) {
      std::string list;
      for (const KeptEdition& e : kept) list += (list.empty() ? "" : ", ") + EditionKeyName(e.key);
      std::fprintf(stderr, "ordovis-query: --edition: no edition %s is kept in %s (kept: %s)\n",
                   r.edition.c_str(), r.dir.c_str(), list.empty() ? "none" : list.c_str());
      return kUsageError;
    }
  }
  switch (r.mode) {
    case kEditions: return Editions(r.dir);
    case kHistory: return History(data_dir, edition, r.verify, r.text);
    case kMap: return Map(r.dir, r.verify, r.text, r.from, r.to);
    case kTree: return Tree(r.dir, r.verify);
    case kSearch: return Search(r.dir, r.text, false, r.verify);
    case kPhrase: return Search(r.dir, r.text, true, r.verify);
    case kInfo: return Info(r.dir, r.verify, r.text);
    default: return Check(r.dir, r.verify, r.text, r.section, r.sex, r.age);
  }
}
