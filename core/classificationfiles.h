// The three databases of the classification and where they lie. Chapters
// live in "data2.dat"/"data2.ndx", groups in "data1.dat"/"data1.ndx", codes
// in "data3.dat"/"data3.ndx"; the browser takes them from the folder of its
// own executable.
#ifndef ORDOVIS_CORE_CLASSIFICATIONFILES_H_
#define ORDOVIS_CORE_CLASSIFICATIONFILES_H_

#include <string>

// In the order the browser opens them.
enum ClassificationDatabase { kKapitelDatabase, kGroupDatabase, kCodeDatabase };

// "data2.dat", "data1.dat" or "data3.dat".
const char* DataFileName(ClassificationDatabase which);
// "data2.ndx", "data1.ndx" or "data3.ndx".
const char* IndexFileName(ClassificationDatabase which);

// The folder of the running executable with a trailing "/", or "" when it
// cannot be told (the current folder is then meant).
std::string ExecutableDirectory();

#endif  // ORDOVIS_CORE_CLASSIFICATIONFILES_H_
