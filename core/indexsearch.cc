#include "core/indexsearch.h"

#include "core/databasecatalogue.h"
#include "core/wordmatcher.h"
#include "engine/gxderror.h"
#include "records/icd10indexentries.h"
#include "store/pod.h"

namespace {

int Damaged(const char* file, const std::string& what, std::string* damaged_file,
            std::string* damage) {
  *damaged_file = file;
  *damage = what;
  return -1;
}

std::string RunDamage(long run, const char* what) {
  return "the " + std::to_string(run) + ". record of index entries " + what;
}

// Looks through one run's entries; false when they are not laid out as
// stored. *found is set when an entry was reported.
class RunSearch {
 public:
  RunSearch(WordMatcher& matcher, IndexHitSink& sink) : matcher_(matcher), sink_(sink) {}

  bool Search(std::string_view entries, bool* found) {
    if (entries.empty()) return true;
    // Every line ends with '\n', and the first is a codes line.
    if (entries[0] != ICD10IndexEntries::kCodesMark || entries.back() != '\n') return false;
    for (size_t from = 0; from < entries.size();) {
      const size_t piece = matcher_.FindRarestPiece(entries.substr(from));
      if (piece == std::string_view::npos) break;
      size_t start = from + piece;
      while (start > 0 && entries[start - 1] != '\n') --start;
      const size_t end = entries.find('\n', from + piece);
      from = end + 1;
      if (entries[start] == ICD10IndexEntries::kCodesMark) continue;
      const std::string_view text = entries.substr(start, end - start);
      if (!matcher_.Matches(std::string_view(), text)) continue;
      if (!Report(entries, start, text)) return false;
      *found = true;
    }
    return true;
  }

 private:
  bool Report(std::string_view entries, size_t line, std::string_view text) {
    ICD10IndexCodes codes;
    if (!ICD10IndexEntries::CodesOf(entries, line, &codes)) return false;
    written_.clear();
    for (const std::string_view code : codes.written) {
      if (code.empty()) continue;
      if (!written_.empty()) written_ += ' ';
      written_ += code;
    }
    const bool primary = !codes.written[kPrimaryField].empty() ||
                         !codes.written[kSecondPrimaryField].empty();
    for (int field = 0; field < kIndexCodeFields; ++field) {
      if (primary && field != kPrimaryField && field != kSecondPrimaryField) continue;
      if (!codes.stored[field].empty()) sink_.AddIndexHit(codes.stored[field], text, written_);
    }
    return true;
  }

  WordMatcher& matcher_;
  IndexHitSink& sink_;
  std::string written_;  // keeps its room from one entry to the next
};

}  // namespace

int SearchIndexEntries(POD& indexdb, WordMatcher& matcher, IndexHitSink& sink,
                       std::string* damaged_file, std::string* damage) {
  damaged_file->clear();
  damage->clear();
  gxBtree* index = indexdb.Index(0);
  if (index == nullptr) return 0;
  index->SetDatabaseError(gxErrNone);
  ICD10IndexEntries run(&indexdb);
  ICD10IndexKey key, compare;
  BtreeNode node(index->KeySize(), index->NodeOrder());
  RunSearch search(matcher, sink);
  bool found = false;
  long records = 0, runs = 0;
  for (int more = index->FindFirst(key, node, 0); more;
       more = index->FindNext(key, compare, node, 0)) {
    ++records;
    // The record that names the edition, and the numbers of the runs.
    if (key.class_id != ClassICD10IndexEntriesID) continue;
    ++runs;
    if (run.ReadInPlace(key.object_address, ICD10IndexEntries::kEntriesField + 1) != gxErrNone) {
      return Damaged(DataFileName(kIndexDatabase), RunDamage(runs, "cannot be read"),
                     damaged_file, damage);
    }
    if (!search.Search(run.StringView(ICD10IndexEntries::kEntriesField), &found)) {
      return Damaged(DataFileName(kIndexDatabase), RunDamage(runs, "is not laid out as stored"),
                     damaged_file, damage);
    }
  }
  const gxDatabaseError err = index->GetDatabaseError();
  if (err != gxErrNone) {
    return Damaged(IndexFileName(kIndexDatabase),
                   "the index cannot be read on after " + std::to_string(records) +
                       " records: " + gxDatabaseExceptionMessage(err),
                   damaged_file, damage);
  }
  if (records != index->NumKeys()) {
    return Damaged(IndexFileName(kIndexDatabase),
                   "the index counts " + std::to_string(index->NumKeys()) +
                       " records, the search met " + std::to_string(records),
                   damaged_file, damage);
  }
  return found ? 1 : 0;
}
