// A plain walk over every entry of an alphabetical index as a search through
// the index does it: the file decoded and split into entries
// (ReadAlphabeticalIndex), every entry's text and codes matched against the
// search text (WordMatcher), the hits' closeness computed and ranked. Timed
// as a whole process against grep by bench/index_walk_bench.sh.
//
//   index_walk_bench [--phases] INDEX_FILE TEXT
//
// Prints the entries walked and the codes hit; --phases adds the time of
// each step on stderr in milliseconds, as pairs of name and figure: reading
// the file, decoding it alone, then decoding and splitting it, the match,
// the ranking, and all.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/hitcloseness.h"
#include "core/rankedhits.h"
#include "core/utf8.h"
#include "core/wordmatcher.h"
#include "tools/alphabeticalindex.h"
#include "tools/sourcedecoding.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  const bool phases = argc > 1 && std::strcmp(argv[1], "--phases") == 0;
  if (argc != (phases ? 4 : 3)) {
    std::fprintf(stderr, "usage: index_walk_bench [--phases] INDEX_FILE TEXT\n");
    return 2;
  }
  const char* path = argv[phases ? 2 : 1];
  const std::string text_utf8 = argv[phases ? 3 : 2];
  const Clock::time_point start = Clock::now();
  SourceFile file = {path, ""};
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  file.bytes.resize(in ? static_cast<size_t>(in.tellg()) : 0);
  if (!in || !in.seekg(0).read(&file.bytes[0], static_cast<std::streamsize>(file.bytes.size()))) {
    std::fprintf(stderr, "%s: cannot be read\n", path);
    return 2;
  }
  std::string text, error;
  size_t stop;
  if (!Latin1FromUtf8(text_utf8.data(), text_utf8.size(), &text, &stop)) text = text_utf8;
  const Clock::time_point read = Clock::now();
  Clock::time_point decoded = read;
  if (phases) {
    std::string latin1;
    DecodeToLatin1(file.bytes, "", file.name, &latin1, &error);
    decoded = Clock::now();
  }
  AlphabeticalIndex index;
  std::vector<std::string> warnings;
  if (!ReadAlphabeticalIndex(file, "", &index, &warnings, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  const Clock::time_point split = Clock::now();
  WordMatcher matcher(text);
  const HitCloseness closeness(text);
  struct Hit {
    const IndexEntry* entry;
    const IndexCode* code;
  };
  std::vector<Hit> hits;
  for (const IndexEntry& entry : index.entries) {
    for (const IndexCode& code : entry.codes) {
      if (matcher.Matches(code.code, entry.text)) hits.push_back({&entry, &code});
    }
  }
  const Clock::time_point matched = Clock::now();
  RankedHits ranked;
  for (const Hit& hit : hits) {
    ranked.Offer(hit.code->code, closeness.Of(hit.code->code, hit.entry->text, kIndexTextHit),
                 kIndexTextHit, hit.entry->text);
  }
  const size_t codes = ranked.InOrder().size();
  const Clock::time_point done = Clock::now();
  std::printf("%zu entries, %zu hits, %zu codes\n", index.entries.size(), hits.size(), codes);
  if (phases) {
    std::fprintf(stderr, "read %.2f decode %.2f decode+split %.2f match %.2f rank %.2f all %.2f\n",
                 Milliseconds(start, read), Milliseconds(read, decoded),
                 Milliseconds(decoded, split), Milliseconds(split, matched),
                 Milliseconds(matched, done), Milliseconds(start, done));
  }
  return 0;
}
