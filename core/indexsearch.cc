#include "core/indexsearch.h"

#include <string.h>

#include "core/catalogueopening.h"
#include "core/databasecatalogue.h"
#include "core/walkend.h"
#include "core/wordmatcher.h"
#include "engine/gxderror.h"
#include "records/icd10edition.h"
#include "records/icd10indexnumbers.h"
#include "records/icd10indexrun.h"
#include "store/pod.h"

namespace {

std::string RunDamage(long run, const char* what) {
  return "the " + std::to_string(run) + ". run of the index " + what;
}

// The last line before `before` that begins with mark, or npos.
size_t LastLineWith(std::string_view lines, char mark, size_t before) {
  const void* found = memrchr(lines.data(), mark, before);
  return found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - lines.data())
                          : std::string_view::npos;
}

// The line that begins at `start`, without its '\n'.
std::string_view LineAt(std::string_view lines, size_t start) {
  return lines.substr(start, lines.find('\n', start) - start);
}

// Looks through one run's lines; false when they are not laid out as
// stored.
class RunSearch {
 public:
  RunSearch(WordMatcher& matcher, IndexHitSink& sink) : matcher_(matcher), sink_(sink) {}

  bool Search(std::string_view lines) {
    if (lines.empty()) return true;
    // Every line ends with '\n', and the first is a code's.
    if (lines[0] != ICD10IndexRun::kCodeMark || lines.back() != '\n') return false;
    if (matcher_.HasPieceOfCodeOrTitle()) return LookAt(lines, kPieceOfCodeOrTitle);
    // Words written as codes may be found in the code alone: every code's
    // line, then the entries' that hold a piece.
    return LookAt(lines, kCodeLines) && LookAt(lines, kEntryLinesWithPiece);
  }

 private:
  // The lines one pass looks at.
  enum Pass { kPieceOfCodeOrTitle, kCodeLines, kEntryLinesWithPiece };

  bool LookAt(std::string_view lines, Pass pass) {
    for (size_t from = 0;;) {
      const size_t start = NextLine(lines, from, pass);
      if (start == std::string_view::npos) return true;
      const std::string_view line = LineAt(lines, start);
      from = start + line.size() + 1;
      const bool code_line = !line.empty() && line[0] == ICD10IndexRun::kCodeMark;
      if (pass == kEntryLinesWithPiece && code_line) continue;
      if (!Look(lines, start, line)) return false;
    }
  }

  // Where the next line of the pass begins at or after from (a line's
  // start), or npos.
  size_t NextLine(std::string_view lines, size_t from, Pass pass) const {
    if (from >= lines.size()) return std::string_view::npos;
    const std::string_view rest = lines.substr(from);
    size_t at;
    if (pass == kCodeLines) {
      const void* mark = memchr(rest.data(), ICD10IndexRun::kCodeMark, rest.size());
      at = mark != nullptr ? static_cast<size_t>(static_cast<const char*>(mark) - rest.data())
                           : std::string_view::npos;
    } else {
      at = pass == kPieceOfCodeOrTitle ? matcher_.FindPieceOfCodeOrTitle(rest)
                                       : matcher_.FindPiece(rest);
    }
    if (at == std::string_view::npos) return at;
    at += from;
    while (at > from && lines[at - 1] != '\n') --at;
    return at;
  }

  bool Look(std::string_view lines, size_t start, std::string_view line) {
    std::string_view code, title;
    if (line.empty()) return false;
    if (line[0] == ICD10IndexRun::kCodeMark) {
      if (!ICD10IndexRun::TakeCodeLine(line, &code, &title)) return false;
      if (!code.empty()) sink_.Visit(code, title);
      return true;
    }
    if (line[0] == ICD10IndexRun::kCodesMark || !matcher_.Matches(std::string_view(), line)) {
      return true;
    }
    // The entry's group and code stand before it.
    ICD10IndexGroup group;
    const size_t group_line = LastLineWith(lines, ICD10IndexRun::kCodesMark, start);
    const size_t code_line = LastLineWith(lines, ICD10IndexRun::kCodeMark, start);
    if (group_line == std::string_view::npos || code_line == std::string_view::npos ||
        group_line < code_line ||
        !ICD10IndexRun::TakeGroupLine(LineAt(lines, group_line), &group) ||
        !ICD10IndexRun::TakeCodeLine(LineAt(lines, code_line), &code, &title)) {
      return false;
    }
    if (code.empty()) return true;
    written_.clear();
    for (const std::string_view written : group.written) {
      if (written.empty()) continue;
      if (!written_.empty()) written_ += ' ';
      written_ += written;
    }
    sink_.AddIndexHit(code, title, line, written_);
    return true;
  }

  WordMatcher& matcher_;
  IndexHitSink& sink_;
  std::string written_;  // keeps its room from one entry to the next
};

}  // namespace

int SearchIndexRuns(POD& indexdb, WordMatcher& matcher, IndexHitSink& sink,
                    std::string* damaged_file, std::string* damage) {
  damaged_file->clear();
  damage->clear();
  gxBtree* index = indexdb.Index(0);
  if (index == nullptr) return 0;
  index->SetDatabaseError(gxErrNone);
  ICD10IndexRun run(&indexdb);
  ICD10IndexKey key, compare;
  BtreeNode node(index->KeySize(), index->NodeOrder());
  RunSearch search(matcher, sink);
  long records = 0, runs = 0;
  for (int more = index->FindFirst(key, node, 0); more;
       more = index->FindNext(key, compare, node, 0)) {
    ++records;
    // The record that names the edition, and the numbers of the runs; a key
    // of any other class is another database's index in this one's place.
    if (key.class_id == ClassICD10EditionID || key.class_id == ClassICD10IndexNumbersID) continue;
    if (key.class_id != ClassICD10IndexRunID) {
      return WalkDamaged(IndexFileName(kIndexDatabase),
                         "a key of a record that is not the index's (class " +
                             std::to_string(key.class_id) + ")",
                         damaged_file, damage);
    }
    ++runs;
    const gxDatabaseError read = run.ReadInPlace(key.object_address, ICD10IndexRun::kFieldCount);
    if (read != gxErrNone) {
      return WalkDamaged(DataFileName(kIndexDatabase),
                         RunDamage(runs, "cannot be read") + ": " +
                             DatabaseFileErrorText(indexdb.OpenDataFile(), read),
                         damaged_file, damage);
    }
    if (!search.Search(run.StringView(ICD10IndexRun::kLinesField))) {
      return WalkDamaged(DataFileName(kIndexDatabase),
                         RunDamage(runs, "is not laid out as stored"), damaged_file, damage);
    }
  }
  // Every code of the edition has its run: an index without one is not the
  // import's.
  if (records > 0 && runs == 0) {
    return WalkDamaged(IndexFileName(kIndexDatabase), "no run of the index", damaged_file, damage);
  }
  return CheckWalkEnd(*index, kIndexDatabase, records, "records", damaged_file, damage);
}
