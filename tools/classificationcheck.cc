#include "tools/classificationcheck.h"

#include <deque>

#include "core/classificationdatabases.h"
#include "core/utf8.h"

namespace {

// Keeps the walk's items as a tree, to list them depth-first afterwards.
class TreeRecorder : public ClassificationTreeBuilder {
 public:
  void* AddItem(void* parent, unsigned kind, const char* code,
                const char* title) override {
    nodes_.push_back(Node{EntryText(kind, code, title), {}});
    Node* node = &nodes_.back();
    (parent == nullptr ? roots_ : static_cast<Node*>(parent)->children)
        .push_back(node);
    return node;
  }

  void List(std::vector<std::string>* lines) const {
    for (const Node* n : roots_) List(*n, 0, lines);
  }

 private:
  struct Node {
    std::string text;
    std::vector<Node*> children;
  };

  static void List(const Node& n, int depth, std::vector<std::string>* lines) {
    lines->push_back(std::string(2 * depth, ' ') + n.text);
    for (const Node* child : n.children) List(*child, depth + 1, lines);
  }

  std::deque<Node> nodes_;  // stable addresses
  std::vector<Node*> roots_;
};

std::string Line(int depth, unsigned kind, const std::string& code,
                 const std::string& title) {
  return std::string(2 * depth, ' ') + EntryText(kind, code.c_str(), title.c_str());
}

void ListCode(const Classification& c, const std::vector<std::vector<int>>& below,
              int i, int depth, std::vector<std::string>* lines) {
  const ClassificationCode& code = c.codes[i];
  unsigned kind = code.node_flag == 'N' ? kNodeCodeEntry : kLeafCodeEntry;
  lines->push_back(Line(depth, kind, code.code, code.title));
  for (int child : below[i]) ListCode(c, below, child, depth + 1, lines);
}

// Opens the databases in dir as the browser does and walks them into lines.
bool Walk(ClassificationDatabases& databases, const std::string& dir,
          std::vector<std::string>* lines, std::string* error) {
  for (const DatabaseOpening& db : databases.Open(dir, ClassificationDatabases::kAsTheBrowser)) {
    if (!db.opened()) {
      *error = db.data_file + ": " + db.message;
      return false;
    }
  }
  TreeRecorder recorder;
  std::string message;
  if (databases.Walk(recorder, &message) != 1) {
    *error = "self-check: the walk over the new databases stopped: " + message;
    return false;
  }
  lines->clear();
  recorder.List(lines);
  return true;
}

// A lookup of the details that found nothing: what it met when it could
// not read, else what was missing.
std::string LookUpFailure(const ClassificationDatabases& databases, const std::string& missing) {
  return "self-check: " + (databases.Damage().empty() ? missing : databases.Damage());
}

// Every code's details and the edition read back by key as written.
bool CheckDetails(const Classification& c, ClassificationDatabases& databases,
                  const std::string& dir, std::string* error) {
  const std::string file = dir + DataFileName(kDetailsDatabase);
  if (!databases.HasDetails()) {
    *error = "self-check: " + file + " cannot be opened";
    return false;
  }
  EditionInfo edition;
  if (!databases.LookUpEdition(&edition)) {
    *error = LookUpFailure(databases, file + " holds no edition");
    return false;
  }
  if (edition.name != c.edition.name || edition.attribution != c.edition.attribution) {
    *error = "self-check: " + file + " does not name the edition \"" + c.edition.name + "\"";
    return false;
  }
  for (const ClassificationCode& code : c.codes) {
    CodeDetails details;
    const std::string shown = "\"" + Utf8FromLatin1(code.code) + "\"";
    if (!databases.LookUpDetails(code.code, &details)) {
      *error = LookUpFailure(databases, file + " holds no details of code " + shown);
      return false;
    }
    if (details != code.details) {
      *error = "self-check: " + file + " does not give the details of code " + shown + " as read";
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> ExpectedTree(const Classification& c) {
  std::vector<std::vector<int>> below(c.codes.size());
  std::vector<std::vector<int>> in_group(c.groups.size());
  for (size_t i = 0; i < c.codes.size(); ++i) {
    const ClassificationCode& code = c.codes[i];
    (code.parent >= 0 ? below[code.parent] : in_group[code.group])
        .push_back(static_cast<int>(i));
  }
  std::vector<std::string> lines;
  for (size_t ch = 0; ch < c.chapters.size(); ++ch) {
    lines.push_back(Line(0, kChapterEntry, c.chapters[ch].code, c.chapters[ch].title));
    for (size_t g = 0; g < c.groups.size(); ++g) {
      if (c.groups[g].chapter != static_cast<int>(ch)) continue;
      lines.push_back(Line(1, kGroupEntry, c.groups[g].code, c.groups[g].title));
      for (int i : in_group[g]) ListCode(c, below, i, 2, &lines);
    }
  }
  return lines;
}

bool WalkedTree(const std::string& dir, std::vector<std::string>* lines,
                std::string* error) {
  ClassificationDatabases databases;
  return Walk(databases, dir, lines, error);
}

bool CheckClassificationDatabases(const Classification& c, const std::string& dir,
                                  std::string* error) {
  ClassificationDatabases databases;
  std::vector<std::string> walked;
  if (!Walk(databases, dir, &walked, error)) return false;
  std::vector<std::string> expected = ExpectedTree(c);
  for (size_t i = 0; i < expected.size() || i < walked.size(); ++i) {
    const char* none = "(nothing)";
    if (i < expected.size() && i < walked.size() && expected[i] == walked[i]) {
      continue;
    }
    *error = "self-check: tree item " + std::to_string(i + 1) + " should be \"" +
             Utf8FromLatin1(i < expected.size() ? expected[i] : none) +
             "\" but the walk gives \"" +
             Utf8FromLatin1(i < walked.size() ? walked[i] : none) + "\"";
    return false;
  }
  return CheckDetails(c, databases, dir, error) && databases.CheckIndexes(error);
}
