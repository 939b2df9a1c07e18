// ordovis-import: builds the browser's databases from the official
// ICD-10-GM text files ("Systematik", machine-readable edition).
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/keptfolders.h"
#include "tools/commandoption.h"
#include "tools/importer.h"
#include "tools/toolpaths.h"

namespace {

// Turns the command line into one base request and a list of sources, then either removes a kept
// edition or transition, or lets PlanImports make the list of imports and runs them in order. The
// options are read to the end before they are judged together, so their order does not matter.
// Results go to standard output, warnings and errors to standard error; --quiet silences the
// results and the progress line, not the warnings and errors. The usage text is itself a printf
// format with a single %s for the default folder, so a literal percent sign in it must be doubled.
const char kUsage[] =
    "usage: ordovis-import [-o DIR] [--encoding NAME] [--quiet] SOURCE...\n"
    "       ordovis-import [-o DIR] [--encoding NAME] [--quiet]\n"
    "                      --chapters FILE --groups FILE --codes FILE [INDEX]\n"
    "       ordovis-import [-o DIR] --remove KEY\n"
    "       ordovis-import --help | --version\n"
    "\n"
    "Each SOURCE is the folder or the ZIP archive of an edition as published (an\n"
    "archive that holds the edition's own archive too), or of a transition\n"
    "between two editions (\"Ueberleitung\"), or a transition's Umsteiger file\n"
    "alone, or an edition's alphabetical index (\"Alphabetisches Verzeichnis\",\n"
    "EDV edition: its file, or a folder or ZIP archive that holds it, told by its\n"
    "name or its first line); in any order. The chapter, group and code files,\n"
    "and a transition's files, are found in it by their names. An index goes\n"
    "with the edition of its year among the sources (with the only edition, one\n"
    "whose year its names do not tell); else it is added to the kept edition of\n"
    "its year, or to the edition DIR holds; it must be of the edition's year.\n"
    "The database files and the manifest of the import go into DIR (-o DIR or\n"
    "--output DIR; default: beside the browser, %s).\n"
    "Each edition whose year its names tell is kept in DIR/editions/YEAR, each\n"
    "transition in DIR/transitions/FROM-TO; DIR itself shows the newest kept\n"
    "edition. An edition or transition kept already is replaced. --remove KEY\n"
    "drops a kept edition (2015, or 2023-20221206) or transition (2014-2015);\n"
    "the last kept edition is not removed.\n"
    "Encodings UTF-8, ISO-8859-1, Windows-1252 and DOS code pages 850 and 437 are\n"
    "recognised per file; --encoding NAME reads every file in NAME instead.\n"
    "Exit status 1: an import failed (the message says what was changed; the\n"
    "sources after it are not imported); 2: the command line is wrong.\n"
    "Long options also take their value as --option=VALUE.\n";

const int kUsageError = 2;

// The caller chooses stream and status together: --help prints to standard output with 0, a call
// without arguments to standard error with 2.
int Usage(FILE* out, int status) {
  std::fprintf(out, kUsage, DefaultDataDirectory().c_str());
  return status;
}

int CommandLineError(const std::string& problem) {
  std::fprintf(stderr, "ordovis-import: %s\n", problem.c_str());
  return kUsageError;
}

// What is wrong with the files the request names: sources, or all three
// files one by one (alone or with indexes), or a kept edition or
// transition to remove; "" when nothing is.
std::string SourceProblem(const ImportRequest& r, const std::vector<std::string>& sources,
                          const std::string& remove) {
  // The number of missing options decides: three means that no file was named, none that the set
  // is complete, one or two that it is broken.
  std::vector<std::string> missing;
  if (r.chapter_file.empty()) missing.push_back("--chapters");
  if (r.group_file.empty()) missing.push_back("--groups");
  if (r.code_file.empty()) missing.push_back("--codes");
  // Tested first, because for a removal the lack of sources is right, while the next test would
  // refuse it.
  if (!remove.empty()) {
    return sources.empty() && missing.size() == 3 ? "" : "--remove goes alone: no source with it";
  }
  if (missing.size() == 3) {
    return sources.empty() ? "no source: give an edition's folder or archive, or --chapters, "
                             "--groups and --codes"
                           : "";
  }
  // Sources beside the three files pass here; PlanImports looks at what they are and refuses those
  // that cannot go with the files.
  if (missing.empty()) return "";
  std::string named = missing[0];
  // With only --codes given, the text becomes "--chapters and --groups are missing"; with only
  // --groups left out, "--groups is missing".
  for (size_t i = 1; i < missing.size(); ++i) {
    named += (i + 1 == missing.size() ? " and " : ", ") + missing[i];
  }
  return named + (missing.size() == 1 ? " is" : " are") +
         " missing: --chapters, --groups and --codes go together";
}

// What one import did, on standard output.
void Report(const ImportRequest& request, const ImportCounts& counts) {
  const char* dir = request.target.c_str();
  // A transition fills links instead of chapters, groups and codes, so it must leave before the
  // edition's wording below.
  if (counts.transition.known()) {
    std::printf("Imported the transition %s (%zu links) into %s%s/%s\n",
                TransitionKeyText(counts.transition).c_str(), counts.links, WithSlash(dir).c_str(),
                kKeptTransitionsFolder, TransitionKeyText(counts.transition).c_str());
    return;
  }
  // Stays empty for an edition that is not kept; the choice of wording below rests on that.
  const std::string kept = counts.kept.known() ? WithSlash(dir) + kKeptEditionsFolder + "/" +
                                                      EditionKeyName(counts.kept)
                                                : "";
  // Three outcomes: not kept names the target alone; kept and shown names the target and adds the
  // kept folder; kept but not shown names the kept folder first and says that the target shows a
  // newer edition.
  const std::string where = kept.empty() || counts.shown
                                ? std::string(dir) + (kept.empty() ? "" : ", kept as " + kept)
                                : kept + " (" + dir + " shows a newer edition)";
  // Neither source nor code file means an index imported alone. Testing the code file is enough,
  // since SourceProblem lets the three files through only together.
  if (request.source.empty() && request.code_file.empty()) {
    std::printf("Imported %zu index entries into %s\n", counts.index_entries, where.c_str());
  } else if (!request.index.empty()) {
    std::printf("Imported %zu chapters, %zu groups, %zu codes and %zu index entries into %s\n",
                counts.chapters, counts.groups, counts.codes, counts.index_entries, where.c_str());
  } else {
    std::printf("Imported %zu chapters, %zu groups and %zu codes into %s\n", counts.chapters,
                counts.groups, counts.codes, where.c_str());
  }
}

// What an import is of, in its messages.
std::string ImportName(const ImportRequest& r) {
  // The code file stands for all three files named one by one. An index alone gives just its own
  // name, without " with ".
  std::string name = r.source.empty() ? r.code_file : r.source;
  if (!r.index.empty()) name += (name.empty() ? "" : " with ") + r.index;
  return name;
}

// Imports each in turn; stops at the first that fails.
int ImportAll(const std::vector<ImportRequest>& imports, bool quiet) {
  for (size_t i = 0; i < imports.size(); ++i) {
    const ImportRequest& request = imports[i];
    // Fresh for each import: a committed flag left from an earlier one would make a later failure
    // claim a committed edition.
    ImportCounts counts;
    std::vector<std::string> warnings;
    std::string error;
    const bool ok = RunImport(request, &counts, &warnings, &error);
    // Printed before the result is looked at, so a failed import shows its warnings too.
    for (const std::string& warning : warnings) {
      std::fprintf(stderr, "ordovis-import: warning: %s\n", warning.c_str());
    }
    if (!ok) {
      std::fprintf(stderr, "ordovis-import: %s\n", error.c_str());
      // A failure does not by itself mean that nothing changed: the import may have failed after
      // its commit, and the user must be told which it was.
      if (counts.committed) {
        std::fprintf(stderr,
                     "ordovis-import: the new edition is committed in %s; the next start of "
                     "ordovis, ordovis-query or ordovis-import puts its last files in place\n",
                     counts.committed_in.c_str());
      } else {
        std::fprintf(stderr, "ordovis-import: nothing was changed in %s\n",
                     counts.committed_in.empty() ? request.target.c_str()
                                                 : counts.committed_in.c_str());
      }
      // Imports before the failed one are not undone; the list names those still to be run.
      for (size_t j = i + 1; j < imports.size(); ++j) {
        std::fprintf(stderr, "ordovis-import: not imported: %s\n", ImportName(imports[j]).c_str());
      }
      return 1;
    }
    if (!quiet) Report(request, counts);
  }
  return 0;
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
  // Freed memory at the top of the heap is given back only once it exceeds 128 MB. Both settings
  // come before the import's buffers are allocated, so that they apply to them.
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  if (argc < 2) return Usage(stderr, kUsageError);
  ImportRequest request;
  std::vector<std::string> sources;
  std::string remove;
  bool quiet = false;
  // The index is handed to TakeOptionValue by address, so that it can step over a value standing
  // in the next argument.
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
               TakeOptionValue(argc, argv, &i, "--codes", &request.code_file) ||
               TakeOptionValue(argc, argv, &i, "--remove", &remove)) {
      continue;
    } else if (arg[0] != '-') {
      // A source whose name begins with a dash has to be written with a path, such as ./-name.
      sources.push_back(arg);
    } else {
      // This list must be kept in step with the options taken above, or the message describes them
      // wrongly.
      return CommandLineError(UnexpectedArgument(
          arg,
          {{"-o", "a folder"},
           {"--output", "a folder"},
           {"--encoding", "an encoding name"},
           {"--chapters", "a file"},
           {"--groups", "a file"},
           {"--codes", "a file"},
           {"--remove", "a kept edition or transition"}},
          {"--quiet", "--help", "--version"}));
    }
  }
  const std::string problem = SourceProblem(request, sources, remove);
  if (!problem.empty()) return CommandLineError(problem);
  if (request.target.empty()) request.target = DefaultDataDirectory();
  // An empty default falls back to the current folder, so the calls below get a target that is not
  // empty.
  if (request.target.empty()) request.target = ".";
  if (!remove.empty()) {
    std::string done, error;
    if (!RemoveKept(request.target, remove, &done, &error)) {
      std::fprintf(stderr, "ordovis-import: %s\n", error.c_str());
      return 1;
    }
    if (!quiet) std::printf("Removed %s from %s\n", done.c_str(), request.target.c_str());
    return 0;
  }
  // Only a terminal gets the progress line; standard error sent to a file stays free of it.
  request.show_progress = !quiet && isatty(STDERR_FILENO);
  std::vector<ImportRequest> imports;
  std::string error;
  // Nothing has been imported at this point, so a refused plan counts as a wrong command line,
  // with status 2 and not 1.
  if (!PlanImports(sources, request, &imports, &error)) return CommandLineError(error);
  return ImportAll(imports, quiet);
}
