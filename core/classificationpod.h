// How a classification database is opened: the one place that knows the
// browser's arguments to POD::Open. Each database has one index of its
// record's key class, of order 29, in files of revision 'E'.
#ifndef ORDOVIS_CORE_CLASSIFICATIONPOD_H_
#define ORDOVIS_CORE_CLASSIFICATIONPOD_H_

#include <string>

#include "core/classificationfiles.h"
#include "engine/gxderror.h"
#include "engine/gxdtypes.h"
#include "store/pod.h"

// B-tree order of every classification index.
const long kClassificationIndexOrder = 29;

// Opens the database `which` in dir (with a trailing "/") with the browser's
// arguments and the given mode: a default key of the database's key class,
// order 29, index 0 used, static area 0, one tree, revisions 'E'. The
// browser passes gxOpenReadWrite|gxOpenNoCreate; the importer creates the
// files with gxOpenReadWrite. Returns 0 or the store's gxDatabaseError.
gxDatabaseError OpenClassificationPod(POD& pod, const std::string& dir,
                                      ClassificationDatabase which,
                                      gxDatabaseAccessMode mode);

#endif  // ORDOVIS_CORE_CLASSIFICATIONPOD_H_
