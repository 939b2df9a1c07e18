// Writes a Classification as the databases of an edition's folder
// (core/databasecatalogue.h: chapters, groups, codes, and the codes'
// details with the edition), an edition's alphabetical index as the index
// database, or a Transition as those of a transition's folder (the two
// editions' codes with their links): each record through its record class
// and a POD opened as every program opens it (key class, order 29, one
// tree, revisions 'E'), codes in index order.
#ifndef ORDOVIS_TOOLS_CLASSIFICATIONWRITER_H_
#define ORDOVIS_TOOLS_CLASSIFICATIONWRITER_H_

#include <functional>
#include <string>
#include <vector>

#include "core/edition.h"
#include "tools/alphabeticalindex.h"
#include "tools/classification.h"
#include "tools/transitionparser.h"

struct ICD10IndexCode;  // records/icd10indexrun.h

// Called now and then while the codes are written: codes done, codes in all.
typedef std::function<void(size_t, size_t)> WriteProgress;

// Creates the files of every database of the classification in `dir` (with
// a trailing "/"), which must not hold them yet: all but the alphabetical
// index's. Returns true, or false with *error naming the record and the
// database error.
bool WriteClassificationDatabases(const Classification& c, const std::string& dir,
                                  const WriteProgress& progress, std::string* error);

// The same for a transition: the databases of a transition's folder, the
// older edition's codes and the newer's, each in index order.
bool WriteTransitionDatabases(const Transition& t, const std::string& dir, std::string* error);

// A code of the edition and its title (ISO-8859-1).
struct EditionCode {
  std::string code, title;
};

// What the index database holds (records/icd10indexrun.h): every code of
// the edition, in the order given (the code index's), with its title and
// the index's entries that find it: its primary and second primary codes,
// or, having neither, the codes it has (ResolveIndexCodes found them in the
// edition). First, with an empty code and title, the entries that find
// none, when there are any. A code's entries are grouped by their codes as
// written and their kind, each group in the order of the file; so the same
// files give the same database byte for byte.
std::vector<ICD10IndexCode> IndexDatabaseCodes(const std::vector<EditionCode>& codes,
                                               const AlphabeticalIndex& index);

// Creates the index database in dir, which must not hold it yet: the
// record that names the edition the index belongs to, the runs of the
// codes, then each run's numbers. Returns true, or false with *error.
bool WriteIndexDatabase(const std::vector<ICD10IndexCode>& codes, const Edition& edition,
                        const std::string& dir, std::string* error);

#endif  // ORDOVIS_TOOLS_CLASSIFICATIONWRITER_H_
