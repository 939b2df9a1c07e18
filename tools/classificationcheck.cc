/*
 * Reads databases back from disk and compares them with the model they should hold, reporting the
 * first difference as one line in *error. CheckClassificationDatabases compares the walked tree
 * with the one ExpectedTree builds from the model, looks up each code's details and has the
 * indexes checked, all at once. CheckTransitionDatabases looks up each transition entry by its
 * code. CheckIndexDatabase decodes the runs of the index database and compares them code by code.
 * The model's codes and titles are ISO-8859-1 and are turned into UTF-8 for messages.
 */
#include "tools/classificationcheck.h"

#include <map>

#include "btree/gxbtree.h"
#include "core/catalogueopening.h"
#include "core/classificationdatabases.h"
#include "core/codeplacement.h"
#include "core/indentedtree.h"
#include "core/utf8.h"
#include "records/icd10edition.h"
#include "records/icd10indexrun.h"
#include "records/icd10indexnumbers.h"
#include "store/pod.h"
#include "tools/classificationwriter.h"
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
  // Looks up by key rather than walking the file, so details that are stored but cannot be found
  // by their code fail too.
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

// The edition's record of the index database, read back by key.
bool IndexNamesEdition(POD& pod, const Edition& edition) {
  ICD10Edition record(&pod);
  // The constant is lent for the search and taken back before Read and clear() handle the record's
  // fields, so that neither meets a pointer the record does not own.
  record.code = const_cast<char*>(kEditionRecordCode);
  const bool found = record.Find() == 1;
  record.code = nullptr;
  const auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
  const bool same = found && record.Read(record.object_address) == gxErrNone &&
                    edition.name == text(record.title) &&
                    edition.attribution == text(record.attribution);
  record.clear();
  return same;
}

// Every code of the index database's runs, in the order of its index, read
// in place as the search reads them, with the numbers of each run.
bool ReadIndexCodes(POD& pod, std::vector<ICD10IndexCode>* codes) {
  gxBtree* index = pod.Index(0);
  if (index == nullptr) return false;
  ICD10IndexRun run(&pod);
  ICD10IndexNumbers numbers(&pod);
  ICD10IndexKey key, compare;
  std::vector<std::string> runs;
  std::map<std::string, std::string> numbers_of;  // by the run's name
  // Runs and their numbers sit in the one index, so both are gathered first and paired afterwards;
  // the loop does not depend on which comes first.
  for (int more = index->FindFirst(key); more; more = index->FindNext(key, compare)) {
    if (key.class_id == ClassICD10IndexRunID) {
      if (run.ReadInPlace(key.object_address, ICD10IndexRun::kFieldCount) != gxErrNone) {
        return false;
      }
      // Copied, because run is reused for the next record read in place.
      runs.emplace_back(run.StringView(ICD10IndexRun::kLinesField));
    } else if (key.class_id == ClassICD10IndexNumbersID) {
      if (numbers.ReadInPlace(key.object_address, ICD10IndexNumbers::kFieldCount) != gxErrNone) {
        return false;
      }
      // The first character of the code is dropped, which leaves the name of the run the numbers
      // belong to.
      numbers_of[std::string(numbers.CodeView().substr(1))] =
          numbers.StringView(ICD10IndexNumbers::kNumbersField);
    }
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    // Runs are named by their place from 1: runs[0] looks for RunName(1). The pairing thus rests
    // on the index giving the runs in the order of their names.
    const auto found = numbers_of.find(ICD10IndexRun::RunName(static_cast<long>(i + 1)));
    if (found == numbers_of.end() || !ICD10IndexRun::TakeCodes(runs[i], found->second, codes)) {
      return false;
    }
  }
  // The loop over the index also ends when FindNext fails, hence the look at the database error.
  // Each run has found its numbers by now, so a differing size means numbers that belong to no
  // run.
  return index->GetDatabaseError() == gxErrNone && numbers_of.size() == runs.size();
}

std::string Quoted(const std::string& latin1) { return "\"" + Utf8FromLatin1(latin1) + "\""; }

// The first difference of two codes of the index database, "" for none.
std::string Difference(const ICD10IndexCode& expected, const ICD10IndexCode& read) {
  if (expected.code != read.code || expected.title != read.title) {
    return "code " + Quoted(expected.code) + " with its title is read as " + Quoted(read.code);
  }
  // Goes to the end of the longer list, so a missing or extra entry shows as "(none)": with 2
  // expected and 3 read, i = 2 reports the third.
  for (size_t i = 0; i < expected.entries.size() || i < read.entries.size(); ++i) {
    if (i < expected.entries.size() && i < read.entries.size() &&
        expected.entries[i] == read.entries[i]) {
      continue;
    }
    return "the entry " +
           (i < expected.entries.size() ? Quoted(expected.entries[i].text) : "(none)") + " of " +
           Quoted(expected.code) + " is read as " +
           (i < read.entries.size() ? Quoted(read.entries[i].text) : "(none)");
  }
  return "";
}

bool CompareIndexCodes(const std::vector<ICD10IndexCode>& expected, POD& pod,
                       const std::string& file, std::string* error) {
  std::vector<ICD10IndexCode> read;
  if (!ReadIndexCodes(pod, &read)) {
    *error = "self-check: " + file + ": the runs cannot be read back";
    return false;
  }
  // Takes the place of a code past the end of the shorter list, so that a missing or extra code
  // comes out as a difference.
  const ICD10IndexCode none;
  for (size_t i = 0; i < expected.size() || i < read.size(); ++i) {
    const std::string difference = Difference(i < expected.size() ? expected[i] : none,
                                              i < read.size() ? read[i] : none);
    if (difference.empty()) continue;
    *error = "self-check: " + file + ": " + difference;
    return false;
  }
  return true;
}

}  // namespace

// Needs a completed classification in order: chapter and group serve directly as indexes into the
// items added before, so neither may be -1.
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
  // One slot for each place an item can hang under. kNoItem is the size and so no valid index,
  // hence the tests for it before parents is used.
  void* parents[CodePlacement::kNoItem] = {};
  for (size_t i = 0; i < c.codes.size(); ++i) {
    const ClassificationCode& code = c.codes[i];
    // Relies on the codes of a group standing together. Just the kGroup slot is set anew; the
    // others keep items of the group before, so placement has to start over with the group in
    // order not to lead to them.
    if (i == 0 || code.group != c.codes[i - 1].group) {
      placement.StartGroup();
      parents[CodePlacement::kGroup] = groups[code.group];
    }
    const CodePlacement::Place place = placement.PlaceCode(code.level, code.code);
    // A code without a place gets no line in the expected tree.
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
  // Each job writes variables of its own, which is why they need no lock; they are read after
  // RunConcurrently has returned.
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
  // Told before the comparison: a failed walk leaves walked empty, and the first tree item would
  // be blamed instead.
  if (!walk_ok) {
    *error = walk_error;
    return false;
  }
  // Up to the longer of the two, so a walk that ends early or goes on too long is a difference
  // too: with 5 expected and 4 walked lines, item 5 is given as "(nothing)".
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
  // Set just when the details passed, so that their message is not overwritten.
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
    // Each database of the folder is compared with its own list: older for kOlderCodesDatabase,
    // newer otherwise.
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

bool CheckIndexDatabase(const std::vector<ICD10IndexCode>& codes, const Edition& edition,
                        const std::string& dir, std::string* error) {
  const std::string file = dir + DataFileName(kIndexDatabase);
  POD pod;
  const gxDatabaseError err = OpenCatalogueDatabase(pod, dir, kIndexDatabase, gxOpenReadOnly);
  // ok carries the outcome through the steps: each check runs if those before it passed, so *error
  // keeps the message of the first failure, and pod.Close() is reached in either case.
  bool ok = err == gxErrNone;
  if (!ok) *error = "self-check: " + file + ": " + gxDatabaseExceptionMessage(err);
  if (ok && !IndexNamesEdition(pod, edition)) {
    *error = "self-check: " + file + " does not name the edition \"" + edition.name + "\"";
    ok = false;
  }
  ok = ok && CompareIndexCodes(codes, pod, file, error);
  // CompareIndexCodes meets the records the index leads to; whether a record is left out of the
  // index is asked here.
  if (ok && !CatalogueIndexComplete(pod, kIndexDatabase)) {
    *error = "self-check: " + file + ": the index does not hold every record";
    ok = false;
  }
  pod.Close();
  return ok;
}
