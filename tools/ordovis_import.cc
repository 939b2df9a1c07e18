// ordovis-import: builds the browser's databases from the official
// ICD-10-GM text files ("Systematik", machine-readable edition).
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/importer.h"
#include "tools/toolpaths.h"

namespace {

const char kUsage[] =
    "usage: ordovis-import [-o DIR] [--encoding NAME] [--quiet] SOURCE\n"
    "       ordovis-import [-o DIR] [--encoding NAME] [--quiet]\n"
    "                      --chapters FILE --groups FILE --codes FILE\n"
    "\n"
    "SOURCE is the folder or the ZIP archive of an edition as published; the\n"
    "chapter, group and code files are found in it by their names. The six\n"
    "database files go into DIR (default: beside the browser, %s).\n"
    "Encodings UTF-8, ISO-8859-1 and Windows-1252 are recognised; name others\n"
    "with --encoding (the oldest editions use CP850).\n";

int Usage(FILE* out, int status) {
  std::fprintf(out, kUsage, DefaultDataDirectory().c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  ImportRequest request;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "-h" || arg == "--help") return Usage(stdout, 0);
    if (arg == "--quiet") {
      quiet = true;
    } else if ((arg == "-o" || arg == "--output") && has_value) {
      request.target = argv[++i];
    } else if (arg == "--encoding" && has_value) {
      request.encoding = argv[++i];
    } else if (arg == "--chapters" && has_value) {
      request.chapter_file = argv[++i];
    } else if (arg == "--groups" && has_value) {
      request.group_file = argv[++i];
    } else if (arg == "--codes" && has_value) {
      request.code_file = argv[++i];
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
  std::string error;
  if (!RunImport(request, &counts, &error)) {
    std::fprintf(stderr, "ordovis-import: %s\n", error.c_str());
    std::fprintf(stderr, "ordovis-import: nothing was changed in %s\n",
                 request.target.c_str());
    return 1;
  }
  if (!quiet) {
    std::printf("Imported %zu chapters, %zu groups and %zu codes into %s\n",
                counts.chapters, counts.groups, counts.codes, request.target.c_str());
  }
  return 0;
}
