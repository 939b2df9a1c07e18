// One import: reads an edition's text files, writes the browser's database
// files (core/databasecatalogue.h) into a temporary folder inside the target folder, checks
// them (the browser's walk against the files' hierarchy, each index against
// its data file), adds the manifest that vouches for them (naming the
// edition), and only then puts the files in place, durably and as one
// (editionreplacement.h). Imports into one folder take turns by the lock
// file ".ordovis-import.lock" in it: a second one says on standard error
// that it waits, and waits. Each import first completes what an
// interrupted one left and removes the temporary folders of killed ones;
// what it may not complete or remove (a journal refused, a link in place of
// a folder) it leaves as it is, with a warning.
//
// An import that fails before its new edition is committed leaves the
// target folder's edition as it was. One that fails after (the disk failed
// while the files were renamed) leaves the new edition committed: the next
// start of any of the programs puts its last files in place.
#ifndef ORDOVIS_TOOLS_IMPORTER_H_
#define ORDOVIS_TOOLS_IMPORTER_H_

#include <string>
#include <vector>

struct ImportRequest {
  std::string source;  // folder or ZIP archive; empty when files are named
  std::string chapter_file, group_file, code_file;  // named one by one
  std::string encoding;  // empty: recognised per file
  std::string target;    // folder that receives the edition's files; must exist
  bool show_progress = false;  // a progress line on standard error
};

struct ImportCounts {
  size_t chapters = 0, groups = 0, codes = 0;
  // The new edition was committed (also when the import failed after that).
  bool committed = false;
};

// Returns true and fills *counts, or false with *error (one line).
// *warnings receives the irregularities of the files that the import
// survived, one line each (see classificationparser.h and
// classificationcompletion.h).
bool RunImport(const ImportRequest& request, ImportCounts* counts,
               std::vector<std::string>* warnings, std::string* error);

#endif  // ORDOVIS_TOOLS_IMPORTER_H_
