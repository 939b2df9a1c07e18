#include "core/codesearch.h"

#include <string.h>

#include <string>

#include "core/catalogueopening.h"
#include "core/databasecatalogue.h"
#include "core/walkend.h"
#include "engine/gxderror.h"
#include "records/icd10code.h"
#include "store/pod.h"

namespace {

// Copies a hit into one buffer that keeps its room and hands it to the
// sink, which wants zero-terminated strings.
class HitReporter {
 public:
  explicit HitReporter(SearchHitSink& sink) : sink_(sink) {}

  void Report(std::string_view code, std::string_view title) {
    size_t need = code.size() + title.size() + 2;
    if (hit_.size() < need) hit_.resize(need);
    char* hit_code = &hit_[0];
    char* hit_title = hit_code + code.size() + 1;
    memcpy(hit_code, code.data(), code.size());
    hit_code[code.size()] = 0;
    memcpy(hit_title, title.data(), title.size());
    hit_title[title.size()] = 0;
    sink_.AddHit(hit_code, hit_title);
    ++hits_;
  }

  int hits() const { return hits_; }

 private:
  SearchHitSink& sink_;
  std::string hit_;
  int hits_ = 0;
};

// The walk, handing each code to visit(code, title). A template that the
// two walks below instantiate: the walk calls it for every code, and a
// call the compiler sees costs less than one through a visitor's table.
template <class Visit>
int Walk(POD& codedb, Visit&& visit, std::string* damaged_file, std::string* damage) {
  damaged_file->clear();
  damage->clear();
  gxBtree* index = codedb.Index(0);
  if (index == nullptr) return 0;
  // An error left from before must not be taken for one of the steps.
  index->SetDatabaseError(gxErrNone);
  ICD10Code code(&codedb);
  ICD10CodeKey key, compare;
  // The node forms step on within the node read last instead of descending
  // from the root for every key.
  BtreeNode node(index->KeySize(), index->NodeOrder());
  long codes = 0;
  for (int found = index->FindFirst(key, node, 0); found;
       found = index->FindNext(key, compare, node, 0)) {
    ++codes;
    // Only code and title are taken, as the record's views: no allocation
    // per record.
    const gxDatabaseError read = code.ReadInPlace(key.object_address);
    if (read != gxErrNone) {
      return WalkDamaged(DataFileName(kCodeDatabase),
                         "Error reading the object of the " + std::to_string(codes) + ". code: " +
                             DatabaseFileErrorText(codedb.OpenDataFile(), read),
                         damaged_file, damage);
    }
    visit(code.CodeView(), code.TitleView());
  }
  return CheckWalkEnd(*index, kCodeDatabase, codes, "codes", damaged_file, damage);
}

}  // namespace

int WalkCodes(POD& codedb, CodeVisitor& visitor, std::string* damaged_file, std::string* damage) {
  const auto visit = [&visitor](std::string_view code, std::string_view title) {
    visitor.Visit(code, title);
  };
  return Walk(codedb, visit, damaged_file, damage);
}

int SearchCodes(POD& codedb, CodeMatcher& matcher, SearchHitSink& sink,
                std::string* damaged_file, std::string* damage) {
  HitReporter reporter(sink);
  const auto visit = [&](std::string_view code, std::string_view title) {
    if (matcher.Matches(code, title)) reporter.Report(code, title);
  };
  if (Walk(codedb, visit, damaged_file, damage) < 0) return -1;
  return reporter.hits() > 0 ? 1 : 0;
}
