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
    "usage: ordovis-import [-o DIR] [--encoding NAME] [--quiet] SOURCE [INDEX]\n"
    "       ordovis-import [-o DIR] [--encoding NAME] [--quiet]\n"
    "                      --chapters FILE --groups FILE --codes FILE [INDEX]\n"
    "       ordovis-import [-o DIR] [--encoding NAME] [--quiet] INDEX\n"
    "       ordovis-import --help | --version\n"
    "\n"
    "SOURCE is the folder or the ZIP archive of an edition as published (an\n"
    "archive that holds the edition's own archive too); the chapter, group and\n"
    "code files are found in it by their names.\n"
    "INDEX is the edition's alphabetical index (\"Alphabetisches Verzeichnis\",\n"
    "EDV edition): its file, or a folder or ZIP archive that holds it, told\n"
    "from the edition by its name or its first line; it must be of the\n"
    "edition's year. Given alone, it is added to the edition that DIR holds.\n"
    "The database files and the manifest of the import go into DIR\n"
    "(-o DIR or --output DIR; default: beside the browser, %s).\n"
    "Encodings UTF-8, ISO-8859-1, Windows-1252 and DOS code page 850 are\n"
    "recognised per file; --encoding NAME reads every file in NAME instead.\n"
    "Exit status 1: the import failed (the message says what was changed);\n"
    "2: the command line is wrong.\n"
    "Long options also take their value as --option=VALUE.\n";

const int kUsageError = 2;

int Usage(FILE* out, int status) {
  std::fprintf(out, kUsage, DefaultDataDirectory().c_str());
  return status;
}

int CommandLineError(const std::string& problem) {
  std::fprintf(stderr, "ordovis-import: %s\n", problem.c_str());
  return kUsageError;
}

// What is wrong with the files the request names: a source, all three
// files one by one, or an alphabetical index alone; "" when nothing is.
std::string SourceProblem(const ImportRequest& r) {
  std::vector<std::string> missing;
  if (r.chapter_file.empty()) missing.push_back("--chapters");
  if (r.group_file.empty()) missing.push_back("--groups");
  if (r.code_file.empty()) missing.push_back("--codes");
  if (missing.size() == 3) {
    return r.source.empty() && r.index.empty()
               ? "no source: give an edition's folder or archive, or --chapters, --groups and "
                 "--codes"
               : "";
  }
  if (missing.empty()) return "";
  std::string named = missing[0];
  for (size_t i = 1; i < missing.size(); ++i) {
    named += (i + 1 == missing.size() ? " and " : ", ") + missing[i];
  }
  return named + (missing.size() == 1 ? " is" : " are") +
         " missing: --chapters, --groups and --codes go together";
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
  if (argc < 2) return Usage(stderr, kUsageError);
  ImportRequest request;
  std::vector<std::string> sources;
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
    } else if (arg[0] != '-') {
      sources.push_back(arg);
    } else {
      return CommandLineError(UnexpectedArgument(
          arg,
          {{"-o", "a folder"},
           {"--output", "a folder"},
           {"--encoding", "an encoding name"},
           {"--chapters", "a file"},
           {"--groups", "a file"},
           {"--codes", "a file"}},
          {"--quiet", "--help", "--version"}));
    }
  }
  std::string problem;
  const bool files_named = !request.chapter_file.empty() || !request.group_file.empty() ||
                           !request.code_file.empty();
  if (!TellSources(sources, files_named, &request, &problem)) return CommandLineError(problem);
  problem = SourceProblem(request);
  if (!problem.empty()) return CommandLineError(problem);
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
  if (quiet) return 0;
  if (request.source.empty() && request.code_file.empty()) {
    std::printf("Imported %zu index entries into %s\n", counts.index_entries,
                request.target.c_str());
  } else if (!request.index.empty()) {
    std::printf("Imported %zu chapters, %zu groups, %zu codes and %zu index entries into %s\n",
                counts.chapters, counts.groups, counts.codes, counts.index_entries,
                request.target.c_str());
  } else {
    std::printf("Imported %zu chapters, %zu groups and %zu codes into %s\n", counts.chapters,
                counts.groups, counts.codes, request.target.c_str());
  }
  return 0;
}
