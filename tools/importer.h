// One import: reads an edition's text files, and its alphabetical index
// where one is given, writes the browser's database files
// (core/databasecatalogue.h) into a temporary folder inside the target
// folder, checks them (the browser's walk against the files' hierarchy,
// each index against its data file, every entry of the alphabetical index
// read back), adds the manifest that vouches for them (naming the
// edition), and only then puts the files in place, durably and as one
// (editionreplacement.h). An alphabetical index given alone is added to an
// edition the target keeps or holds: its databases are copied as they are,
// checked against its manifest, and replaced as one with the index's and a
// new manifest. Imports into one folder take turns by the lock
// file ".ordovis-import.lock" in it: a second one says on standard error
// that it waits, and waits. Each import first completes what an
// interrupted one left and removes the temporary folders of killed ones;
// what it may not complete or remove (a journal refused, a link in place of
// a folder) it leaves as it is, with a warning.
//
// The target folder keeps each edition whose year its names tell, and each
// transition between two editions, in a folder of its own
// (core/keptfolders.h); the target's own files are the newest kept
// edition's. An edition is imported into its kept folder, and then, when
// it is the newest, put in place of the target's files as well, from that
// folder (hard links). An edition whose year is not told is imported into
// the target's own files alone, as before, and not kept. Where the target
// holds an edition imported by an older version (no kept folder for it)
// whose manifest tells its year, that edition is kept first, so that an
// import of another one does not lose it. A transition's source (an
// Umsteiger file, or a folder or archive that holds one) is imported into
// its kept folder alone.
//
// An import that fails before its new edition is committed leaves the
// target folder's edition as it was. One that fails after (the disk failed
// while the files were renamed) leaves the new edition committed: the next
// start of any of the programs puts its last files in place. Either way no
// other kept folder is touched; a target whose own files are not yet the
// newest kept edition's (an import interrupted between the two) gets them
// at the next import.
#ifndef ORDOVIS_TOOLS_IMPORTER_H_
#define ORDOVIS_TOOLS_IMPORTER_H_

#include <string>
#include <vector>

#include "core/edition.h"

struct ImportRequest {
  std::string source;  // folder, ZIP archive or Umsteiger file; empty when files are named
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
  // A transition: its years and the links read.
  TransitionKey transition;
  size_t links = 0;
  // The edition's key where it is kept (unknown when it is not).
  EditionKey kept;
  // Whether the target's own files are the edition's now.
  bool shown = false;
  // The alphabetical index: its entries, and those with a code the edition
  // has not (each warned of).
  size_t index_entries = 0;
  size_t entries_without_code = 0;
  // The new edition was committed (also when the import failed after that),
  // in this folder.
  bool committed = false;
  std::string committed_in;
};

// Tells the sources of a command line apart and makes one import of each
// (base gives the target, the encoding and the files named one by one,
// which are an edition of their own): an edition (its folder or ZIP
// archive) or a transition, each edition with the alphabetical index of its
// year among the sources (with one edition, also an index whose year, or
// the edition's, its names do not tell), and, after them, each index that
// goes with none alone. An index is known by its name or, a file, by its
// first line. False with *error when a source cannot go with the files
// named, or an edition would get two indexes.
bool PlanImports(const std::vector<std::string>& sources, const ImportRequest& base,
                 std::vector<ImportRequest>* imports, std::string* error);

// Returns true and fills *counts, or false with *error (one line).
// *warnings receives the irregularities of the files that the import
// survived, one line each (see classificationparser.h,
// classificationcompletion.h, transitionparser.h and alphabeticalindex.h),
// an index's entries with a code the edition has not with their number
// last, and an index whose year cannot be told.
bool RunImport(const ImportRequest& request, ImportCounts* counts,
               std::vector<std::string>* warnings, std::string* error);

// Drops the kept edition (a key's name, or a year: that year's newest) or
// the kept transition ("2014-2015") `name` of target: its folder is renamed
// away first, so that no program meets half of it, then removed. When the
// edition is the one the target's own files are, they are replaced by the
// newest edition left before. The last kept edition is not removed. True with
// *done saying what was removed, or false with *error.
bool RemoveKept(const std::string& target, const std::string& name, std::string* done,
                std::string* error);

#endif  // ORDOVIS_TOOLS_IMPORTER_H_
