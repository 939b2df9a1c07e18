// One import: reads an edition's text files, and its alphabetical index
// where one is given, writes the browser's database files
// (core/databasecatalogue.h) into a temporary folder inside the target
// folder, checks them (the browser's walk against the files' hierarchy,
// each index against its data file, every entry of the alphabetical index
// read back), adds the manifest that vouches for them (naming the
// edition), and only then puts the files in place, durably and as one
// (editionreplacement.h). An alphabetical index given alone is added to the
// edition the target folder holds: its databases are copied as they are,
// checked against its manifest, and replaced as one with the index's and a
// new manifest. Imports into one folder take turns by the lock file
// ".ordovis-import.lock" in it: a second one says on standard error that it
// waits, and waits. Each import first completes what an interrupted one
// left and removes the temporary folders of killed ones.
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
  // The alphabetical index: its file, or a folder or ZIP archive that holds
  // it; empty for none. Alone (no source, no files named), it is added to
  // the target's edition.
  std::string index;
  std::string encoding;  // empty: recognised per file
  std::string target;    // folder that receives the edition's files; must exist
  bool show_progress = false;  // a progress line on standard error
};

struct ImportCounts {
  size_t chapters = 0, groups = 0, codes = 0;
  size_t index_entries = 0;
  // Entries of the index with a code the edition has not (each warned of).
  size_t entries_without_code = 0;
  // The new edition was committed (also when the import failed after that).
  bool committed = false;
};

// Tells the sources of a command line apart, in either order: an edition
// (its folder or ZIP archive) and its alphabetical index (the file, or a
// folder or archive holding it), the index known by its name or, a file, by
// its first line. With the edition's files named one by one
// (files_named), a source can only be the index. Sets request->source and
// request->index; false with *error saying what cannot be told apart.
bool TellSources(const std::vector<std::string>& sources, bool files_named,
                 ImportRequest* request, std::string* error);

// Returns true and fills *counts, or false with *error (one line).
// *warnings receives the irregularities of the files that the import
// survived, one line each (see classificationparser.h,
// classificationcompletion.h and alphabeticalindex.h), an index's entries
// with a code the edition has not with their number last, and an index
// whose year cannot be told.
bool RunImport(const ImportRequest& request, ImportCounts* counts,
               std::vector<std::string>* warnings, std::string* error);

#endif  // ORDOVIS_TOOLS_IMPORTER_H_
