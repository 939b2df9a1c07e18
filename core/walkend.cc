/*
 * Decides whether a walk over an index reached its proper end, and reports damage through two
 * strings and a return of -1. Both strings stay untouched when the walk was complete.
 */
#include "core/walkend.h"

#include "btree/gxbtree.h"
#include "core/catalogueopening.h"
#include "engine/gxderror.h"

int WalkDamaged(const char* file, const std::string& what, std::string* damaged_file,
                std::string* damage) {
  *damaged_file = file;
  *damage = what;
  return -1;
}

int CheckWalkEnd(gxBtree& index, ClassificationDatabase which, long walked, const char* keys,
                 std::string* damaged_file, std::string* damage) {
  // The error is looked at before the count, since a walk broken off by a read error would also
  // fall short and be reported as a wrong count.
  const gxDatabaseError err = index.GetDatabaseError();
  if (err != gxErrNone) {
    return WalkDamaged(IndexFileName(which),
                       "the index cannot be read on after " + std::to_string(walked) + " " +
                           keys + ": " + DatabaseFileErrorText(index.gxDatabasePtr(), err),
                       damaged_file, damage);
  }
  if (walked != index.NumKeys()) {
    return WalkDamaged(IndexFileName(which),
                       "the index counts " + std::to_string(index.NumKeys()) + " " + keys +
                           ", the search met " + std::to_string(walked),
                       damaged_file, damage);
  }
  return 0;
}
