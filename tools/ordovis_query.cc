// ordovis-query: the browser's tree and search on the command line.
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/core/classificationfiles.h"
#include "app/core/classificationwalk.h"
#include "app/core/codesearch.h"
#include "tools/latin1text.h"
#include "tools/toolpaths.h"

namespace {

const char kUsage[] =
    "usage: ordovis-query [--data DIR] --tree\n"
    "       ordovis-query [--data DIR] --search TEXT\n"
    "\n"
    "--tree prints the classification as the browser's tree, one item a line,\n"
    "indented by two blanks a level. --search prints \"code<TAB>title\" for each\n"
    "code whose code or title contains TEXT, whatever its case (exit status 1\n"
    "when there is none). DIR holds the databases (default: %s).\n";

// The system's strings are ISO-8859-1; a terminal in another encoding gets
// UTF-8.
bool g_latin1_terminal = false;

std::string ForTerminal(const std::string& latin1) {
  return g_latin1_terminal ? latin1 : Latin1ToUtf8(latin1);
}

class TreePrinter : public ClassificationTreeBuilder {
 public:
  void* AddItem(void* parent, unsigned kind, const char* code,
                const char* title) override {
    nodes_.push_back(Node{EntryText(kind, code, title), {}});
    Node* node = &nodes_.back();
    (parent == nullptr ? roots_ : static_cast<Node*>(parent)->children)
        .push_back(node);
    return node;
  }

  void Print() const {
    for (const Node* n : roots_) Print(*n, 0);
  }

 private:
  struct Node {
    std::string text;
    std::vector<Node*> children;
  };

  static void Print(const Node& n, int depth) {
    std::string line(2 * depth, ' ');
    line += ForTerminal(n.text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    for (const Node* child : n.children) Print(*child, depth + 1);
  }

  std::deque<Node> nodes_;
  std::vector<Node*> roots_;
};

class HitPrinter : public SearchHitSink {
 public:
  void AddHit(const char* code, const char* title) override {
    std::string line = code == nullptr ? "" : code;
    line += '\t';
    if (title != nullptr) line += title;
    line = ForTerminal(line);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
};

bool Open(POD& pod, const std::string& dir, ClassificationDatabase which) {
  std::string data = dir + DataFileName(which);
  gxDatabaseError err =
      OpenClassificationDatabase(pod, data, dir + IndexFileName(which), which);
  if (err != gxErrNone) {
    std::fprintf(stderr, "ordovis-query: cannot open %s: %s\n", data.c_str(),
                 gxDatabaseExceptionMessage(err));
  }
  return err == gxErrNone;
}

int Tree(const std::string& dir) {
  POD kapiteldb, groupdb, codedb;
  if (!Open(kapiteldb, dir, kKapitelDatabase) || !Open(groupdb, dir, kGroupDatabase) ||
      !Open(codedb, dir, kCodeDatabase)) {
    return 2;
  }
  TreePrinter printer;
  int complete = WalkClassification(kapiteldb, groupdb, codedb, printer);
  printer.Print();
  if (!complete) {
    std::fprintf(stderr, "ordovis-query: the tree is incomplete: the walk stopped early\n");
    return 2;
  }
  return 0;
}

int Search(const std::string& dir, const std::string& text) {
  std::string latin1, error;
  if (!DecodeToLatin1(text, "", "search text", &latin1, &error)) {
    std::fprintf(stderr, "ordovis-query: %s\n", error.c_str());
    return 2;
  }
  POD codedb;
  if (!Open(codedb, dir, kCodeDatabase)) return 2;
  HitPrinter printer;
  return SearchCodes(codedb, latin1, printer) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  g_latin1_terminal = std::strcmp(codeset, "ISO-8859-1") == 0 ||
                      std::strcmp(codeset, "ISO-8859-15") == 0;
  std::string dir = DefaultDataDirectory();
  bool tree = false, search = false;
  std::string text;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::printf(kUsage, dir.c_str());
      return 0;
    } else if (arg == "--data" && i + 1 < argc) {
      dir = WithSlash(argv[++i]);
    } else if (arg == "--tree") {
      tree = true;
    } else if (arg == "--search" && i + 1 < argc) {
      search = true;
      text = argv[++i];
    } else {
      std::fprintf(stderr, "ordovis-query: unexpected argument \"%s\"\n", arg.c_str());
      tree = search = false;
      break;
    }
  }
  if (tree == search) {
    std::fprintf(stderr, kUsage, dir.c_str());
    return 2;
  }
  return tree ? Tree(dir) : Search(dir, text);
}
