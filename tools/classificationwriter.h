// Writes a Classification as the databases of an edition's folder
// (core/databasecatalogue.h: chapters, groups, codes, and the codes'
// details with the edition), or a Transition as those of a transition's
// folder (the two editions' codes with their links): each record through its record class and a POD
// opened as every program opens it (key class, order 29, one tree,
// revisions 'E'), codes in index order.
#ifndef ORDOVIS_TOOLS_CLASSIFICATIONWRITER_H_
#define ORDOVIS_TOOLS_CLASSIFICATIONWRITER_H_

#include <functional>
#include <string>

#include "tools/classification.h"
#include "tools/transitionparser.h"

// Called now and then while the codes are written: codes done, codes in all.
typedef std::function<void(size_t, size_t)> WriteProgress;

// Creates the files of every database in `dir` (with a trailing "/"), which
// must not hold them yet. Returns true, or false with *error naming the record and the
// database error.
bool WriteClassificationDatabases(const Classification& c, const std::string& dir,
                                  const WriteProgress& progress, std::string* error);

// The same for a transition: the databases of a transition's folder, the
// older edition's codes and the newer's, each in index order.
bool WriteTransitionDatabases(const Transition& t, const std::string& dir, std::string* error);

#endif  // ORDOVIS_TOOLS_CLASSIFICATIONWRITER_H_
