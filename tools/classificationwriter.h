// Writes a Classification as the databases of the catalogue
// (core/databasecatalogue.h: chapters, groups, codes, and the codes'
// details with the edition): each record through its record class and a POD
// opened as every program opens it (key class, order 29, one tree,
// revisions 'E'), codes in index order.
#ifndef ORDOVIS_TOOLS_CLASSIFICATIONWRITER_H_
#define ORDOVIS_TOOLS_CLASSIFICATIONWRITER_H_

#include <functional>
#include <string>

#include "tools/classification.h"

// Called now and then while the codes are written: codes done, codes in all.
typedef std::function<void(size_t, size_t)> WriteProgress;

// Creates the files of every database in `dir` (with a trailing "/"), which
// must not hold them yet. Returns true, or false with *error naming the record and the
// database error.
bool WriteClassificationDatabases(const Classification& c, const std::string& dir,
                                  const WriteProgress& progress, std::string* error);

#endif  // ORDOVIS_TOOLS_CLASSIFICATIONWRITER_H_
