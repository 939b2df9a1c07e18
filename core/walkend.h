// How the walks over a database's index, key by key (codesearch.h,
// indexsearch.h), tell damage: the file, without its folder, and what was
// met, for the caller to name with its folder.
#ifndef ORDOVIS_CORE_WALKEND_H_
#define ORDOVIS_CORE_WALKEND_H_

#include <string>

#include "core/databasecatalogue.h"

class gxBtree;

// Sets *damaged_file and *damage; returns -1.
int WalkDamaged(const char* file, const std::string& what, std::string* damaged_file,
                std::string* damage);

// After a walk over index, the index of `which`, that met `walked` keys
// (`keys` names them in messages: "codes"): 0 when the walk ran to the
// index's end and met as many keys as the index counts; else -1 as
// WalkDamaged, naming the index file.
int CheckWalkEnd(gxBtree& index, ClassificationDatabase which, long walked, const char* keys,
                 std::string* damaged_file, std::string* damage);

#endif  // ORDOVIS_CORE_WALKEND_H_
