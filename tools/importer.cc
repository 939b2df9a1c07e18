#include "tools/importer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/classificationmanifest.h"
#include "core/edition.h"
#include "core/editionreplacement.h"
#include "core/folderlock.h"
#include "tools/classificationcheck.h"
#include "tools/classificationcompletion.h"
#include "tools/classificationparser.h"
#include "tools/classificationsource.h"
#include "tools/classificationwriter.h"
#include "tools/toolpaths.h"

namespace {

void Stage(bool show, const char* what) {
  if (show) std::fprintf(stderr, "\r\033[K%s", what);
}

bool CheckTarget(const std::string& target, std::string* error) {
  struct stat st;
  if (stat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = target + ": no such folder";
    return false;
  }
  if (access(target.c_str(), W_OK) != 0) {
    *error = target + ": the folder cannot be written";
    return false;
  }
  return true;
}

// Imports into one folder take turns: a second one waits for the first.
bool LockImports(const std::string& target, FolderLock* lock, std::string* error) {
  std::string path = target + kImportLockName;
  bool busy = false;
  if (lock->TryLock(path, FolderLock::kExclusive, &busy, error)) return true;
  if (!busy) return false;
  std::fprintf(stderr, "ordovis-import: waiting for another import into %s to finish\n",
               target.c_str());
  return lock->Lock(path, FolderLock::kExclusive, error);
}

// Temporary folders that killed imports left behind. Imports hold the
// import lock, and the one that made a folder removes it before it lets
// go, so every one found now is a leftover.
void RemoveLeftovers(const std::string& target) {
  std::vector<std::string> leftovers;
  if (DIR* d = opendir(target.c_str())) {
    size_t prefix = std::strlen(kImportFolderPrefix);
    while (struct dirent* e = readdir(d)) {
      if (std::strncmp(e->d_name, kImportFolderPrefix, prefix) == 0) {
        leftovers.push_back(target + e->d_name);
      }
    }
    closedir(d);
  }
  for (const std::string& folder : leftovers) RemoveImportFolder(folder);
}

// The edition the source's names tell; the bundled sample (data/sample),
// whose code file no edition of the publisher's is named like, by its own
// name.
Edition EditionOfSource(const ClassificationSource& source, const std::string& from) {
  Edition edition = EditionOfKey(EditionKeyOfSource(source, from));
  const std::string& codes = source.codes.name;
  if (!edition.key.known() && codes.substr(codes.find_last_of('/') + 1) == "sample_kodes.txt") {
    edition.name = kSampleEditionName;
  }
  return edition;
}

// The edition as the manifest names it: as the details do, else by the code
// file's name.
Edition ManifestEdition(const Classification& c, const ClassificationSource& source) {
  Edition edition = c.edition;
  const std::string& codes = source.codes.name;
  if (edition.name.empty()) {
    edition.name = "ICD-10-GM, year not named (" + codes.substr(codes.find_last_of('/') + 1) + ")";
  }
  return edition;
}

bool Load(const ImportRequest& request, ClassificationSource* source,
          std::string* error) {
  if (!request.source.empty()) {
    return LoadClassificationSource(request.source, source, error);
  }
  return LoadClassificationFiles(request.chapter_file, request.group_file,
                                 request.code_file, source, error);
}

bool BuildAndCheck(const Classification& c, const std::string& temp,
                   bool show_progress, std::string* error) {
  WriteProgress progress;
  if (show_progress) {
    progress = [](size_t done, size_t all) {
      std::fprintf(stderr, "\r\033[KWriting codes: %zu of %zu", done, all);
    };
  }
  Stage(show_progress, "Writing chapters and groups");
  if (!WriteClassificationDatabases(c, temp, progress, error)) return false;
  Stage(show_progress, "Checking the new databases");
  return CheckClassificationDatabases(c, temp, error);
}

bool WriteManifest(const std::string& temp, const Edition& edition, std::string* error) {
  ClassificationManifest manifest;
  return manifest.Measure(temp, edition, error) &&
         manifest.Write(temp + ClassificationManifest::kFileName, error);
}

// Writes the new files into a temporary folder of target and puts them in
// place; the caller holds the import lock.
bool Replace(const ImportRequest& request, const Classification& c, const Edition& edition,
             const std::string& target, bool* committed, std::string* error) {
  std::string pattern = target + kImportFolderPrefix + "XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    *error = request.target + ": cannot make a temporary folder (" + std::strerror(errno) + ")";
    return false;
  }
  std::string temp = std::string(buf.data()) + "/";
  bool ok = BuildAndCheck(c, temp, request.show_progress, error) &&
            WriteManifest(temp, edition, error);
  Stage(request.show_progress, "Putting the new databases in place");
  ok = ok && ReplaceEdition(target, temp, committed, error);
  // Once committed, the temporary folder holds what the next start puts in place.
  if (!*committed) RemoveImportFolder(temp);
  return ok;
}

}  // namespace

bool RunImport(const ImportRequest& request, ImportCounts* counts,
               std::vector<std::string>* warnings, std::string* error) {
  std::string target = WithSlash(request.target);
  bool show = request.show_progress;
  ClassificationSource source;
  Classification c;
  Stage(show, "Reading the classification files");
  warnings->clear();
  counts->committed = false;
  bool ok = CheckTarget(request.target, error) && Load(request, &source, error) &&
            ReadClassificationText(source, request.encoding, &c, warnings, error) &&
            CompleteClassification(&c, warnings, error);
  FolderLock import_lock;
  if (ok && LockImports(target, &import_lock, error)) {
    c.edition = EditionOfSource(source, request.source);
    std::string why;
    ok = CompleteReplacement(target, &why);
    if (!ok) *error = request.target + ": an interrupted import cannot be completed: " + why;
    if (ok) RemoveLeftovers(target);
    ok = ok && Replace(request, c, ManifestEdition(c, source), target, &counts->committed, error);
  } else {
    ok = false;
  }
  if (show) std::fputs("\r\033[K", stderr);
  counts->chapters = c.chapters.size();
  counts->groups = c.groups.size();
  counts->codes = c.codes.size();
  return ok;
}
