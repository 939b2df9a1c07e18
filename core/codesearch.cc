#include "core/codesearch.h"

#include <string.h>

#include <string>

#include "core/catalogueopening.h"
#include "core/databasecatalogue.h"
#include "engine/gxderror.h"
#include "records/icd10code.h"
#include "store/pod.h"

namespace {

int Damaged(const char* file, const std::string& what, std::string* damaged_file,
            std::string* damage) {
  *damaged_file = file;
  *damage = what;
  return -1;
}

}  // namespace

int SearchCodes(POD& codedb, CodeMatcher& matcher, SearchHitSink& sink,
                std::string* damaged_file, std::string* damage) {
  damaged_file->clear();
  damage->clear();
  gxBtree* index = codedb.Index(0);
  if (index == nullptr) return 0;
  // An error left from before must not be taken for one of the steps.
  index->SetDatabaseError(gxErrNone);
  ICD10Code code(&codedb);
  ICD10CodeKey key, compare;
  // Only code and title are taken, as the record's views: no allocation
  // per record.
  std::string hit;
  // The node forms step on within the node read last instead of descending
  // from the root for every key.
  BtreeNode node(index->KeySize(), index->NodeOrder());
  int hits = 0;
  long codes = 0;
  for (int found = index->FindFirst(key, node, 0); found;
       found = index->FindNext(key, compare, node, 0)) {
    ++codes;
    const gxDatabaseError read = code.ReadInPlace(key.object_address);
    if (read != gxErrNone) {
      return Damaged(DataFileName(kCodeDatabase),
                     "Error reading the object of the " + std::to_string(codes) + ". code: " +
                         DatabaseFileErrorText(codedb.OpenDataFile(), read),
                     damaged_file, damage);
    }
    const std::string_view code_text = code.CodeView();
    const std::string_view title = code.TitleView();
    if (matcher.Matches(code_text, title)) {
      // The sink wants zero-terminated strings: both go into one buffer
      // that keeps its room.
      size_t need = code_text.size() + title.size() + 2;
      if (hit.size() < need) hit.resize(need);
      char* hit_code = &hit[0];
      char* hit_title = hit_code + code_text.size() + 1;
      memcpy(hit_code, code_text.data(), code_text.size());
      hit_code[code_text.size()] = 0;
      memcpy(hit_title, title.data(), title.size());
      hit_title[title.size()] = 0;
      sink.AddHit(hit_code, hit_title);
      ++hits;
    }
  }
  const gxDatabaseError err = index->GetDatabaseError();
  if (err != gxErrNone) {
    return Damaged(IndexFileName(kCodeDatabase),
                   "the index cannot be read on after " + std::to_string(codes) + " codes: " +
                       DatabaseFileErrorText(index->gxDatabasePtr(), err),
                   damaged_file, damage);
  }
  if (codes != index->NumKeys()) {
    return Damaged(IndexFileName(kCodeDatabase),
                   "the index counts " + std::to_string(index->NumKeys()) +
                       " codes, the search met " + std::to_string(codes),
                   damaged_file, damage);
  }
  return hits > 0 ? 1 : 0;
}
