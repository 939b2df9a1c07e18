// One import: reads an edition's text files, writes the browser's eight
// database files into a temporary folder inside the target folder, checks
// them (the browser's walk against the files' hierarchy, each index against
// its data file) and only then moves them into place. An import that fails
// at any step leaves the target folder as it was.
#ifndef ORDOVIS_TOOLS_IMPORTER_H_
#define ORDOVIS_TOOLS_IMPORTER_H_

#include <string>
#include <vector>

struct ImportRequest {
  std::string source;  // folder or ZIP archive; empty when files are named
  std::string chapter_file, group_file, code_file;  // named one by one
  std::string encoding;  // empty: recognised per file
  std::string target;    // folder that receives the eight files; must exist
  bool show_progress = false;  // a progress line on standard error
};

struct ImportCounts {
  size_t chapters = 0, groups = 0, codes = 0;
};

// Returns true and fills *counts, or false with *error (one line).
// *warnings receives the irregularities of the files that the import
// survived, one line each (see classificationparser.h).
bool RunImport(const ImportRequest& request, ImportCounts* counts,
               std::vector<std::string>* warnings, std::string* error);

#endif  // ORDOVIS_TOOLS_IMPORTER_H_
