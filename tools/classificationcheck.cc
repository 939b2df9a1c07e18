#include "tools/classificationcheck.h"

#include "core/classificationdatabases.h"
#include "core/codeplacement.h"
#include "core/indentedtree.h"
#include "core/utf8.h"
#include "tools/concurrentjobs.h"

namespace {

void* Add(IndentedTree* tree, void* parent, unsigned kind, const std::string& code,
          const std::string& title) {
  return tree->AddItem(parent, kind, code.c_str(), title.c_str());
}

// Opens the databases in dir as the browser does.
bool OpenAll(ClassificationDatabases& databases, const std::string& dir, std::string* error) {
  for (const DatabaseOpening& db : databases.Open(dir, OpeningPolicy::kSelfCheck).databases) {
    if (!db.opened()) {
      *error = db.data_file + ": " + db.message;
      return false;
    }
  }
  return true;
}

// Opens the databases in dir as the browser does and walks them into lines.
bool Walk(ClassificationDatabases& databases, const std::string& dir,
          std::vector<std::string>* lines, std::string* error) {
  if (!OpenAll(databases, dir, error)) return false;
  IndentedTree tree;
  const DatabaseOutcome walked = databases.Walk(tree);
  if (!walked) {
    *error = "self-check: the walk over the new databases stopped: " + walked.message;
    return false;
  }
  *lines = tree.Lines();
  return true;
}

// A lookup of the details that found nothing: what it met when it could
// not read, else what was missing.
std::string LookUpFailure(const DatabaseOutcome& found, const std::string& missing) {
  return "self-check: " + (found.damaged() ? found.message : missing);
}

// Every code's details and the edition read back by key as written.
bool CheckDetails(const Classification& c, ClassificationDatabases& databases,
                  const std::string& dir, std::string* error) {
  const std::string file = dir + DataFileName(kDetailsDatabase);
  if (!databases.HasDetails()) {
    *error = LookUpFailure(databases.DetailsProblem(), file + " cannot be opened");
    return false;
  }
  Edition edition;
  const DatabaseOutcome found = databases.LookUpEdition(&edition);
  if (!found) {
    *error = LookUpFailure(found, file + " holds no edition");
    return false;
  }
  if (edition.name != c.edition.name || edition.attribution != c.edition.attribution) {
    *error = "self-check: " + file + " does not name the edition \"" + c.edition.name + "\"";
    return false;
  }
  for (const ClassificationCode& code : c.codes) {
    CodeDetails details;
    const std::string shown = "\"" + Utf8FromLatin1(code.code) + "\"";
    const DatabaseOutcome looked_up = databases.LookUpDetails(code.code, &details);
    if (!looked_up) {
      *error = LookUpFailure(looked_up, file + " holds no details of code " + shown);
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
  IndentedTree tree(c.chapters.size() + c.groups.size() + c.codes.size());
  std::vector<void*> chapters, groups;
  for (const ClassificationChapter& chapter : c.chapters) {
    chapters.push_back(Add(&tree, nullptr, kChapterEntry, chapter.code, chapter.title));
  }
  for (const ClassificationGroup& group : c.groups) {
    groups.push_back(Add(&tree, chapters[group.chapter], kGroupEntry, group.code, group.title));
  }
  // The codes of each group placed as the walk places them.
  CodePlacement placement;
  void* parents[CodePlacement::kNoItem] = {};
  for (size_t i = 0; i < c.codes.size(); ++i) {
    const ClassificationCode& code = c.codes[i];
    if (i == 0 || code.group != c.codes[i - 1].group) {
      placement.StartGroup();
      parents[CodePlacement::kGroup] = groups[code.group];
    }
    const CodePlacement::Place place = placement.PlaceCode(code.level, code.code);
    if (place.under == CodePlacement::kNoItem) continue;
    unsigned kind = code.node_flag == 'N' ? kNodeCodeEntry : kLeafCodeEntry;
    void* item = Add(&tree, parents[place.under], kind, code.code, code.title);
    if (place.becomes != CodePlacement::kNoItem) parents[place.becomes] = item;
  }
  return tree.Lines();
}

bool WalkedTree(const std::string& dir, std::vector<std::string>* lines,
                std::string* error) {
  ClassificationDatabases databases;
  return Walk(databases, dir, lines, error);
}

bool CheckClassificationDatabases(const Classification& c, const std::string& dir,
                                  std::string* error) {
  // The walk, the tree it must give, the details and the indexes are
  // checked at once, each through handles of its own; the first of them
  // that fails, in this order, is told.
  ClassificationDatabases walking, looking_up, indexing;
  std::vector<std::string> walked, expected;
  std::string walk_error, details_error, index_error;
  bool walk_ok = false, details_ok = false, index_ok = false;
  RunConcurrently({
      [&] { walk_ok = Walk(walking, dir, &walked, &walk_error); },
      [&] { expected = ExpectedTree(c); },
      [&] {
        details_ok = OpenAll(looking_up, dir, &details_error) &&
                     CheckDetails(c, looking_up, dir, &details_error);
      },
      [&] {
        DatabaseOutcome indexes;
        index_ok = OpenAll(indexing, dir, &index_error) &&
                   static_cast<bool>(indexes = indexing.CheckIndexes());
        if (!indexes) index_error = indexes.message;
      },
  });
  if (!walk_ok) {
    *error = walk_error;
    return false;
  }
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
  if (!details_ok) *error = details_error;
  if (details_ok && !index_ok) *error = index_error;
  return details_ok && index_ok;
}


bool CheckTransitionDatabases(const Transition& t, const std::string& dir, std::string* error) {
  ClassificationDatabases databases;
  const OpeningReport report =
      databases.Open(dir, OpeningPolicy::kQueryTransition, ManifestCheck::kUnchecked);
  for (const DatabaseOpening& db : report.databases) {
    if (!db.opened()) {
      *error = db.data_file + ": " + db.message;
      return false;
    }
  }
  for (ClassificationDatabase which : CatalogueDatabases(kTransitionFolder)) {
    for (const TransitionEntry& entry : which == kOlderCodesDatabase ? t.older : t.newer) {
      TransitionEntry read;
      if (!databases.LookUpTransition(which, entry.code, &read) || !(read == entry)) {
        *error = "self-check: " + dir + DataFileName(which) + " does not give code \"" +
                 Utf8FromLatin1(entry.code) + "\" as read";
        return false;
      }
    }
  }
  const DatabaseOutcome indexes = databases.CheckIndexes();
  if (!indexes) *error = indexes.message;
  return static_cast<bool>(indexes);
}
