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
    "code files are found in it by their names. The eight database files and\n"
    "the manifest of the import go into DIR (-o DIR or --output DIR;\n"
    "default: beside the browser, %s).\n"
    "Encodings UTF-8, ISO-8859-1, Windows-1252 and DOS code page 850 are\n"
    "recognised per file; --encoding NAME reads all three in NAME instead.\n"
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

// What is wrong with the files the request names: a source, or all three
// files one by one; "" when nothing is.
std::string SourceProblem(const ImportRequest& r) {
  std::vector<std::string> missing;
  if (r.chapter_file.empty()) missing.push_back("--chapters");
  if (r.group_file.empty()) missing.push_back("--groups");
  if (r.code_file.empty()) missing.push_back("--codes");
  if (missing.size() == 3) {
    return r.source.empty() ? "no source: give an edition's folder or archive, or --chapters, "
                              "--groups and --codes"
                            : "";
  }
  if (!r.source.empty()) {
    return "a source and --chapters, --groups and --codes: give one or the other";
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
    } else if (arg[0] != '-') {
      return CommandLineError("a second source \"" + arg + "\": one edition at a time");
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
  const std::string problem = SourceProblem(request);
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
  if (!quiet) {
    std::printf("Imported %zu chapters, %zu groups and %zu codes into %s\n",
                counts.chapters, counts.groups, counts.codes, request.target.c_str());
  }
  return 0;
}
