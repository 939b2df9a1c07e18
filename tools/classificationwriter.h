// Writes a Classification as the databases of the catalogue
// (core/databasecatalogue.h: chapters, groups, codes, and the codes'
// details with the edition), and an edition's alphabetical index as the
// index database: each record through its record class and a POD
// opened as every program opens it (key class, order 29, one tree,
// revisions 'E'), codes in index order.
#ifndef ORDOVIS_TOOLS_CLASSIFICATIONWRITER_H_
#define ORDOVIS_TOOLS_CLASSIFICATIONWRITER_H_

#include <functional>
#include <string>
#include <vector>

#include "core/edition.h"
#include "records/icd10indexentries.h"
#include "tools/alphabeticalindex.h"
#include "tools/classification.h"

// Called now and then while the codes are written: codes done, codes in all.
typedef std::function<void(size_t, size_t)> WriteProgress;

// Creates the files of every database of the classification in `dir` (with
// a trailing "/"), which must not hold them yet: all but the alphabetical
// index's. Returns true, or false with *error naming the record and the
// database error.
bool WriteClassificationDatabases(const Classification& c, const std::string& dir,
                                  const WriteProgress& progress, std::string* error);

// The index's entries as the index database keeps them, in its order:
// grouped by the edition's codes they stand for (ResolveIndexCodes), then
// by their codes as written and their kind, each group in the order of the
// file; so that the same file gives the same database byte for byte.
std::vector<ICD10IndexEntry> StoredIndexEntries(const AlphabeticalIndex& index);

// Creates the index database in dir, which must not hold it yet: the
// record that names the edition the index belongs to, then the entries in
// runs (records/icd10indexentries.h). Returns true, or false with *error.
bool WriteIndexDatabase(const AlphabeticalIndex& index, const Edition& edition,
                        const std::string& dir, std::string* error);

#endif  // ORDOVIS_TOOLS_CLASSIFICATIONWRITER_H_
