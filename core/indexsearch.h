// The walk of a search through the alphabetical index (the index database
// of databasecatalogue.h): its runs of entries in the order of its index,
// each looked through at once for the rarest piece of the words
// (WordMatcher::FindRarestPiece), as grep looks through a file; only an
// entry whose line holds the piece is matched whole, its text as the title
// and no code: an entry is found when every word is in its text. It is a
// hit of the codes it is coded with first: its primary (or dagger) code and
// a second primary code; its star and additional codes come with it, as the
// index writes them, and are hits of their own only in an entry that has no
// primary code (an additional code alone).
#ifndef ORDOVIS_CORE_INDEXSEARCH_H_
#define ORDOVIS_CORE_INDEXSEARCH_H_

#include <string>
#include <string_view>

class POD;
class WordMatcher;

// Receives the entries a search through the index finds.
class IndexHitSink {
 public:
  virtual ~IndexHitSink() = default;
  // An entry found, once for each code of the edition it is a hit of (see
  // above): code is that code, text the entry's, codes all of the entry's
  // codes as the index writes them, blank between two ("A01.0+ G01*");
  // ISO-8859-1, valid only during the call.
  virtual void AddIndexHit(std::string_view code, std::string_view text,
                           std::string_view codes) = 0;
};

// Walks the index of indexdb in key order and reports every entry the
// matcher takes. REQUIRES: the matcher has words. Returns 1 when an entry
// was reported, else 0 (also when there is no index); -1 when the walk
// stopped at damage: an index step that failed, a record that cannot be
// read or whose entries are not laid out as stored (icd10indexentries.h),
// or fewer or more records walked than the index counts. *damaged_file then
// names the file ("data5.ndx" or "data5.dat") and *damage says what; the
// entries reported before stand.
int SearchIndexEntries(POD& indexdb, WordMatcher& matcher, IndexHitSink& sink,
                       std::string* damaged_file, std::string* damage);

#endif  // ORDOVIS_CORE_INDEXSEARCH_H_
