// The search of a folder with the alphabetical index: the walk over the
// index database (databasecatalogue.h), which holds every code of the
// edition with its title and the index's entries that find it
// (records/icd10indexrun.h), in runs of many codes. Each run is looked
// through at once for the rarest piece of the words
// (WordMatcher::FindRarestPiece), as grep looks through a file, and only
// the lines that hold it are matched: a code's line is handed to the
// visitor as the walk over the code index hands every code; an entry's line
// is matched with its text as the title and no code, and is a hit of the
// code it stands under when it holds every word. A text whose words are all
// written as codes has no such piece: every line is looked at.
#ifndef ORDOVIS_CORE_INDEXSEARCH_H_
#define ORDOVIS_CORE_INDEXSEARCH_H_

#include <string>
#include <string_view>

#include "core/codesearch.h"

class POD;
class WordMatcher;

// Receives the codes the search through the index may find (Visit: a code
// and its title, for the visitor to match) and the entries it finds.
class IndexHitSink : public CodeVisitor {
 public:
  // An entry that holds every word, under the code it finds: code and title
  // are that code's, text the entry's, codes the entry's codes as the index
  // writes them, blank between two ("A01.0+ G01*"); ISO-8859-1, valid only
  // during the call.
  virtual void AddIndexHit(std::string_view code, std::string_view title, std::string_view text,
                           std::string_view codes) = 0;
};

// Walks the index of indexdb in key order. REQUIRES: the matcher has words.
// Returns 0 when the walk ran to its end (also when there is no index); -1
// when it stopped at damage: an index step that failed, a run that cannot
// be read or is not laid out as stored, or fewer or more records walked
// than the index counts. *damaged_file then names the file ("data5.ndx" or
// "data5.dat") and *damage says what; what was handed on before stands.
int SearchIndexRuns(POD& indexdb, WordMatcher& matcher, IndexHitSink& sink,
                    std::string* damaged_file, std::string* damage);

#endif  // ORDOVIS_CORE_INDEXSEARCH_H_
