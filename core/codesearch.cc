#include "core/codesearch.h"

#include <string.h>

#include <string>

#include "records/icd10code.h"
#include "store/pod.h"

int SearchCodes(POD& codedb, CodeMatcher& matcher, SearchHitSink& sink) {
  gxBtree* index = codedb.Index(0);
  if (index == nullptr) return 0;
  ICD10Code code(&codedb);
  ICD10CodeKey key, compare;
  // Only code and title are taken, as views into one buffer that keeps its
  // room: no allocation per record.
  std::string object, hit;
  std::string_view code_text, title;
  // The node forms step on within the node read last instead of descending
  // from the root for every key.
  BtreeNode node(index->KeySize(), index->NodeOrder());
  int hits = 0;
  for (int found = index->FindFirst(key, node, 0); found;
       found = index->FindNext(key, compare, node, 0)) {
    if (code.ReadCodeAndTitle(key.object_address, &object, &code_text, &title) != gxErrNone) {
      continue;
    }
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
  return hits > 0 ? 1 : 0;
}
