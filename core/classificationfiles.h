// The databases of the classification and where they lie. Chapters live in
// "data2.dat"/"data2.ndx", groups in "data1.dat"/"data1.ndx", codes in
// "data3.dat"/"data3.ndx", and each code's details with the edition's name
// in "data4.dat"/"data4.ndx" (older imports lack it); the browser takes them
// from the folder of its own executable.
#ifndef ORDOVIS_CORE_CLASSIFICATIONFILES_H_
#define ORDOVIS_CORE_CLASSIFICATIONFILES_H_

#include <string>
#include <vector>

// The first three in the order the browser opens them at start; the details
// only when they are asked for.
enum ClassificationDatabase {
  kKapitelDatabase,
  kGroupDatabase,
  kCodeDatabase,
  kDetailsDatabase
};

// "data2.dat", "data1.dat", "data3.dat" or "data4.dat".
const char* DataFileName(ClassificationDatabase which);
// "data2.ndx", "data1.ndx", "data3.ndx" or "data4.ndx".
const char* IndexFileName(ClassificationDatabase which);

// The eight file names, each database's data file then its index file, in
// the order of ClassificationDatabase.
std::vector<std::string> ClassificationFileNames();

// The folder of the running executable with a trailing "/", or "" when it
// cannot be told (the current folder is then meant).
std::string ExecutableDirectory();

#endif  // ORDOVIS_CORE_CLASSIFICATIONFILES_H_
