// The three databases of the classification, named and opened the way the
// browser opens them. Chapters live in "data2.dat"/"data2.ndx", groups in
// "data1.dat"/"data1.ndx", codes in "data3.dat"/"data3.ndx"; each has one
// index of its record's key class, of order 29, in files of revision 'E'.
#ifndef ORDOVIS_APP_CORE_CLASSIFICATIONFILES_H_
#define ORDOVIS_APP_CORE_CLASSIFICATIONFILES_H_

#include <string>

#include "engine/gxderror.h"
#include "store/pod.h"

enum ClassificationDatabase { kKapitelDatabase, kGroupDatabase, kCodeDatabase };

// B-tree order of every classification index.
const long kClassificationIndexOrder = 29;

// "data2.dat", "data1.dat" or "data3.dat".
const char* DataFileName(ClassificationDatabase which);
// "data2.ndx", "data1.ndx" or "data3.ndx".
const char* IndexFileName(ClassificationDatabase which);

// Opens one database as the browser does: a default key of the database's
// key class, order 29, mode gxOpenReadWrite|gxOpenNoCreate (a missing data
// file is an error), index 0 used, static area 0, one tree, revisions 'E'.
// When that fails and the present files cannot be written (a read-only
// folder or file), opens them read-only instead. Returns 0, or the
// gxDatabaseError of the first attempt.
//
// A missing index file beside a writable data file, which the store
// creates empty, is rebuilt from the data file, and *index_rebuilt (when
// given) says so; gxErrFileCreate when that fails. Beside a data file that
// cannot be written it is not rebuilt: the open fails and creates nothing.
gxDatabaseError OpenClassificationDatabase(POD& pod, const std::string& data_file,
                                           const std::string& index_file,
                                           ClassificationDatabase which,
                                           bool* index_rebuilt = nullptr);

// Opens one database like OpenClassificationDatabase, but read-only
// (gxOpenReadOnly) from the start: the files are never written, not even
// their headers at close; a missing data or index file is gxErrFileOpen.
// For tools that only display.
gxDatabaseError OpenClassificationDatabaseReadOnly(POD& pod, const std::string& data_file,
                                                   const std::string& index_file,
                                                   ClassificationDatabase which);

#endif  // ORDOVIS_APP_CORE_CLASSIFICATIONFILES_H_
