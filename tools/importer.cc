#include "tools/importer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/classificationfiles.h"
#include "tools/classificationcheck.h"
#include "tools/classificationparser.h"
#include "tools/classificationsource.h"
#include "tools/classificationwriter.h"
#include "tools/toolpaths.h"

namespace {

const char kBackupPrefix[] = "previous-";

std::vector<std::string> DatabaseFileNames() {
  std::vector<std::string> names;
  for (ClassificationDatabase which :
       {kKapitelDatabase, kGroupDatabase, kCodeDatabase, kDetailsDatabase}) {
    names.push_back(DataFileName(which));
    names.push_back(IndexFileName(which));
  }
  return names;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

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

// Removes the temporary folder and whatever the import left in it.
void RemoveFolder(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
        unlink((dir + "/" + e->d_name).c_str());
      }
    }
    closedir(d);
  }
  rmdir(dir.c_str());
}

// Copies a file, for folders on file systems without hard links.
bool CopyFile(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  FILE* out = std::fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buf[65536];
  size_t n;
  while (ok && (n = std::fread(buf, 1, sizeof(buf), in)) > 0) {
    ok = std::fwrite(buf, 1, n, out) == n;
  }
  ok = ok && std::ferror(in) == 0;
  std::fclose(in);
  if (out != nullptr && std::fclose(out) != 0) ok = false;
  return ok;
}

// Keeps the previous file as a hard link (or, where links are not
// possible, a copy) in the temporary folder.
bool KeepPrevious(const std::string& old, const std::string& backup) {
  return link(old.c_str(), backup.c_str()) == 0 || CopyFile(old, backup);
}

// Puts back what the first `moved` renames replaced.
void Restore(const std::string& temp, const std::string& target,
             const std::vector<std::string>& names, size_t moved) {
  for (size_t i = 0; i < moved; ++i) {
    std::string backup = temp + kBackupPrefix + names[i];
    if (Exists(backup)) {
      rename(backup.c_str(), (target + names[i]).c_str());
    } else {
      unlink((target + names[i]).c_str());
    }
  }
}

// Replaces the eight files in target by those in temp. The old files are kept
// in temp first, so that a failed rename can be undone.
bool MoveIntoPlace(const std::string& temp, const std::string& target,
                   std::string* error) {
  std::vector<std::string> names = DatabaseFileNames();
  for (const std::string& name : names) {
    std::string old = target + name;
    if (Exists(old) && !KeepPrevious(old, temp + kBackupPrefix + name)) {
      *error = old + ": cannot keep the previous file (" + std::strerror(errno) + ")";
      return false;
    }
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (rename((temp + names[i]).c_str(), (target + names[i]).c_str()) != 0) {
      *error = target + names[i] + ": cannot be replaced (" + std::strerror(errno) + ")";
      Restore(temp, target, names, i);
      return false;
    }
  }
  return true;
}

bool Load(const ImportRequest& request, ClassificationSource* source,
          std::string* error) {
  if (!request.source.empty()) {
    return LoadClassificationSource(request.source, source, error);
  }
  return LoadClassificationFiles(request.chapter_file, request.group_file,
                                 request.code_file, source, error);
}

// The edition as the code file's name, or else the source's, tells it.
EditionInfo EditionOf(const ClassificationSource& source, const ImportRequest& request) {
  int year = EditionYearFromName(source.codes.name);
  if (year == 0) year = EditionYearFromName(request.source);
  return EditionOfYear(year);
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

}  // namespace

bool RunImport(const ImportRequest& request, ImportCounts* counts,
               std::vector<std::string>* warnings, std::string* error) {
  std::string target = WithSlash(request.target);
  bool show = request.show_progress;
  ClassificationSource source;
  Classification c;
  Stage(show, "Reading the classification files");
  warnings->clear();
  bool ok = CheckTarget(request.target, error) && Load(request, &source, error) &&
            ParseClassification(source, request.encoding, &c, warnings, error);
  if (ok) {
    c.edition = EditionOf(source, request);
    std::string pattern = target + ".ordovis-import-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
      *error = request.target + ": cannot make a temporary folder (" +
               std::strerror(errno) + ")";
      ok = false;
    } else {
      std::string temp = std::string(buf.data()) + "/";
      ok = BuildAndCheck(c, temp, show, error) && MoveIntoPlace(temp, target, error);
      RemoveFolder(buf.data());
    }
  }
  if (show) std::fputs("\r\033[K", stderr);
  counts->chapters = c.chapters.size();
  counts->groups = c.groups.size();
  counts->codes = c.codes.size();
  return ok;
}
