// ordovis-import: builds the browser's databases from the official
// ICD-10-GM text files ("Systematik", machine-readable edition).
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/commandoption.h"
#include "tools/importer.h"
#include "tools/toolpaths.h"

namespace {

const char kUsage[] =
    "usage: ordovis-import [-o DIR] [--encoding NAME] [--quiet] SOURCE\n"
    "       ordovis-import [-o DIR] [--encoding NAME] [--quiet]\n"
    "                      --chapters FILE --groups FILE --codes FILE\n"
    "       ordovis-import --help | --version\n"
    "\n"
    "SOURCE is the folder or the ZIP archive of an edition as published (an\n"
    "archive that holds the edition's own archive too); the chapter, group and\n"
    "code files are found in it by their names. The six database files go into\n"
    "DIR (-o DIR or --output DIR; default: beside the browser, %s).\n"
    "Encodings UTF-8, ISO-8859-1, Windows-1252 and DOS code page 850 are\n"
    "recognised per file; --encoding NAME reads all three in NAME instead.\n"
    "Long options also take their value as --option=VALUE.\n";

int Usage(FILE* out, int status) {
  std::fprintf(out, kUsage, DefaultDataDirectory().c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The import makes and drops buffers of megabytes: the unpacked files,
  // their text, their lines. By default each gets a mapping of its own that
  // goes back to the system when freed, and the next buffer touches fresh
  // pages again, a page fault each; kept, the freed memory is used again
  // (a third fewer faults, a tenth of the import's time).
  // (32 MB is the largest threshold the C library takes.)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  ImportRequest request;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") return Usage(stdout, 0);
    if (arg == "--version") {
      std::puts("ordovis-import (Ordovis) " ORDOVIS_VERSION "\n" ORDOVIS_COPYRIGHT);
      return 0;
    }
    if (arg == "--quiet") {
      quiet = true;
    } else if (TakeOptionValue(argc, argv, &i, "-o", &request.target) ||
               TakeOptionValue(argc, argv, &i, "--output", &request.target) ||
               TakeOptionValue(argc, argv, &i, "--encoding", &request.encoding) ||
               TakeOptionValue(argc, argv, &i, "--chapters", &request.chapter_file) ||
               TakeOptionValue(argc, argv, &i, "--groups", &request.group_file) ||
               TakeOptionValue(argc, argv, &i, "--codes", &request.code_file)) {
      continue;
    } else if (arg[0] != '-' && request.source.empty()) {
      request.source = arg;
    } else {
      std::fprintf(stderr, "ordovis-import: unexpected argument \"%s\"\n", arg.c_str());
      return Usage(stderr, 2);
    }
  }
  bool named = !request.chapter_file.empty() || !request.group_file.empty() ||
               !request.code_file.empty();
  bool all_named = !request.chapter_file.empty() && !request.group_file.empty() &&
                   !request.code_file.empty();
  if (request.source.empty() == !all_named || (named && !all_named)) {
    return Usage(stderr, 2);
  }
  if (request.target.empty()) request.target = DefaultDataDirectory();
  if (request.target.empty()) request.target = ".";
  request.show_progress = !quiet && isatty(STDERR_FILENO);
  ImportCounts counts;
  std::vector<std::string> warnings;
  std::string error;
  bool ok = RunImport(request, &counts, &warnings, &error);
  for (const std::string& warning : warnings) {
    std::fprintf(stderr, "ordovis-import: warning: %s\n", warning.c_str());
  }
  if (!ok) {
    std::fprintf(stderr, "ordovis-import: %s\n", error.c_str());
    if (counts.committed) {
      std::fprintf(stderr,
                   "ordovis-import: the new edition is committed in %s; the next start of "
                   "ordovis, ordovis-query or ordovis-import puts its last files in place\n",
                   request.target.c_str());
    } else {
      std::fprintf(stderr, "ordovis-import: nothing was changed in %s\n",
                   request.target.c_str());
    }
    return 1;
  }
  if (!quiet) {
    std::printf("Imported %zu chapters, %zu groups and %zu codes into %s\n",
                counts.chapters, counts.groups, counts.codes, request.target.c_str());
  }
  return 0;
}
