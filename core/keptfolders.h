// How a data folder keeps many editions and the transitions between them
// beside the one every program opens:
//
//   DIR/                          the default edition's files, as always
//   DIR/editions/2015/            a kept edition: a whole edition folder
//   DIR/editions/2023-20221206/   (the key's name, edition.h)
//   DIR/transitions/2014-2015/    a kept transition between two editions
//
// Each kept folder holds its databases and a manifest of its own and is
// replaced as DIR is (editionreplacement.h), under its own lock, so that
// replacing one never touches another. DIR's files are the newest kept
// edition's (hard links, where the file system has them). A folder
// imported by an older version has no editions/ or transitions/ folder:
// DIR alone is its edition.
//
// Listing reads the folders' names and looks for the manifest (or the
// journal of a replacement still to be completed) in each: no database is
// opened, so a window can list the editions whenever its menu opens.
#ifndef ORDOVIS_CORE_KEPTFOLDERS_H_
#define ORDOVIS_CORE_KEPTFOLDERS_H_

#include <string>
#include <vector>

#include "core/edition.h"

extern const char kKeptEditionsFolder[];     // "editions"
extern const char kKeptTransitionsFolder[];  // "transitions"

// The folder of a kept edition or transition of dir (dir with a trailing
// "/"; the result has one too).
std::string KeptEditionDir(const std::string& dir, const EditionKey& key);
std::string KeptTransitionDir(const std::string& dir, const TransitionKey& key);

struct KeptEdition {
  EditionKey key;
  std::string name;  // "ICD-10-GM 2015" (EditionOfKey)
  std::string dir;   // its folder, with a trailing "/"
};

struct KeptTransition {
  TransitionKey key;
  std::string dir;
};

// The kept editions of dir, oldest first; none for a folder that keeps
// none.
std::vector<KeptEdition> ListKeptEditions(const std::string& dir);
// The kept transitions of dir, by their years.
std::vector<KeptTransition> ListKeptTransitions(const std::string& dir);

// The edition of dir's own files, as their manifest names it (NamedEdition:
// the sample by its name); an unknown key where it names none or the folder
// has no whole manifest.
Edition ShownEdition(const std::string& dir);

// The kept edition that `name` means: a key's name ("2023-20221206"), or a
// year alone ("2023"), which means that year's newest. False when none is
// kept.
bool FindKeptEdition(const std::vector<KeptEdition>& kept, const std::string& name,
                     KeptEdition* found);

#endif  // ORDOVIS_CORE_KEPTFOLDERS_H_
