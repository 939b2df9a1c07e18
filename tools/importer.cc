#include "tools/importer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/classificationdatabases.h"
#include "core/classificationmanifest.h"
#include "core/editionreplacement.h"
#include "core/folderlock.h"
#include "engine/gxdfptr.h"
#include "records/icd10indexrun.h"
#include "tools/alphabeticalindex.h"
#include "tools/classificationcheck.h"
#include "tools/classificationcompletion.h"
#include "tools/classificationparser.h"
#include "tools/classificationsource.h"
#include "tools/classificationwriter.h"
#include "tools/toolpaths.h"

namespace {

// The first line of an index is short; this is plenty to tell one.
const std::streamsize kIndexSniffBytes = 65536;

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

bool HasEdition(const ImportRequest& request) {
  return !request.source.empty() || !request.code_file.empty();
}

// Whether path is an alphabetical index: by its names, or a file by its
// first line.
bool IsIndexSource(const std::string& path) {
  if (NamesAlphabeticalIndex(path)) return true;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  std::string start(static_cast<size_t>(kIndexSniffBytes), '\0');
  in.read(&start[0], kIndexSniffBytes);
  start.resize(static_cast<size_t>(in.gcount()));
  return start.compare(0, 4, "PK\x03\x04") != 0 && LooksLikeAlphabeticalIndex(start);
}

// Reads the index; its reader's warnings are added to *warnings.
bool LoadIndex(const ImportRequest& request, AlphabeticalIndex* index,
               std::vector<std::string>* warnings, std::string* error) {
  SourceFile file;
  std::vector<std::string> read;
  const bool ok = LoadAlphabeticalIndexSource(request.index, &file, error) &&
                  ReadAlphabeticalIndex(file, request.encoding, index, &read, error);
  warnings->insert(warnings->end(), read.begin(), read.end());
  return ok;
}

// An index belongs to the edition of its year, as its file's name tells it
// (else the name of the folder or archive it came from): another year is
// refused; a year that cannot be told is warned of.
bool CheckIndexYear(const AlphabeticalIndex& index, const std::string& from,
                    const EditionKey& edition, std::vector<std::string>* warnings,
                    std::string* error) {
  EditionKey key = EditionKeyFromName(index.file);
  if (!key.known()) key = EditionKeyFromName(from);
  if (key.known() && edition.known() && key.year != edition.year) {
    *error = index.file + ": the alphabetical index of " + std::to_string(key.year) +
             " does not belong to the edition of " + std::to_string(edition.year);
    return false;
  }
  if (!key.known()) {
    warnings->push_back(index.file + ": the year of the alphabetical index cannot be told from " +
                        "its name; it is taken as the edition's");
  } else if (!edition.known()) {
    warnings->push_back(index.file + ": the edition's year cannot be told; the alphabetical " +
                        "index of " + std::to_string(key.year) + " is taken as its");
  }
  return true;
}

// The index's codes found in the edition; the count of those it lacks is
// warned of last.
void ResolveCodes(const std::vector<EditionCode>& edition_codes, AlphabeticalIndex* index,
                  ImportCounts* counts, std::vector<std::string>* warnings) {
  std::vector<std::string> codes;
  codes.reserve(edition_codes.size());
  for (const EditionCode& code : edition_codes) codes.push_back(code.code);
  counts->index_entries = index->entries.size();
  counts->entries_without_code = ResolveIndexCodes(codes, index, warnings);
  if (counts->entries_without_code > 0) {
    warnings->push_back(index->file + ": " + std::to_string(counts->entries_without_code) +
                        " of " + std::to_string(index->entries.size()) +
                        " entries have a code the edition has not");
  }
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

// Writes and checks the index database of the edition's codes; none
// without an index.
bool BuildAndCheckIndex(const std::vector<EditionCode>& codes, const AlphabeticalIndex* index,
                        const Edition& edition, const std::string& temp, bool show_progress,
                        std::string* error) {
  if (index == nullptr) return true;
  Stage(show_progress, "Writing the alphabetical index");
  const std::vector<ICD10IndexCode> database = IndexDatabaseCodes(codes, *index);
  if (!WriteIndexDatabase(database, edition, temp, error)) return false;
  Stage(show_progress, "Checking the alphabetical index");
  return CheckIndexDatabase(database, edition, temp, error);
}

bool WriteManifest(const std::string& temp, const Edition& edition, std::string* error) {
  ClassificationManifest manifest;
  return manifest.Measure(temp, edition, error) &&
         manifest.Write(temp + ClassificationManifest::kFileName, error);
}

// A temporary folder of target, with a trailing "/"; false with *error.
bool MakeImportFolder(const ImportRequest& request, const std::string& target, std::string* temp,
                      std::string* error) {
  std::string pattern = target + kImportFolderPrefix + "XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) {
    *error = request.target + ": cannot make a temporary folder (" + std::strerror(errno) + ")";
    return false;
  }
  *temp = pattern + "/";
  return true;
}

// Puts the files of temp in place; the temporary folder goes unless the
// new files are committed, when it holds what the next start puts in place.
bool PutInPlace(const ImportRequest& request, const std::string& target, const std::string& temp,
                bool ok, bool* committed, std::string* error) {
  Stage(request.show_progress, "Putting the new databases in place");
  ok = ok && ReplaceEdition(target, temp, committed, error);
  if (!*committed) RemoveImportFolder(temp);
  return ok;
}

// Writes the new files into a temporary folder of target and puts them in
// place; the caller holds the import lock.
bool Replace(const ImportRequest& request, const Classification& c, const Edition& edition,
             const std::vector<EditionCode>& codes, const AlphabeticalIndex* index,
             const std::string& target, bool* committed, std::string* error) {
  std::string temp;
  if (!MakeImportFolder(request, target, &temp, error)) return false;
  const bool ok =
      BuildAndCheck(c, temp, request.show_progress, error) &&
      BuildAndCheckIndex(codes, index, c.edition, temp, request.show_progress, error) &&
      WriteManifest(temp, edition, error);
  return PutInPlace(request, target, temp, ok, committed, error);
}

// Collects the codes of a search with their titles.
class CodeCollector : public SearchHitSink {
 public:
  void AddHit(const char* code, const char* title) override { codes.push_back({code, title}); }
  std::vector<EditionCode> codes;
};

// What the target folder holds: its edition, its codes and its manifest.
struct TargetEdition {
  Edition edition;
  std::vector<EditionCode> codes;
  ClassificationManifest manifest;
  bool has_manifest = false;
};

// Reads the edition of target, as a query reads it: checked against its
// manifest, every code walked.
bool ReadTargetEdition(const ImportRequest& request, const std::string& target,
                       TargetEdition* out, std::string* error) {
  const std::string code_file = target + DataFileName(kCodeDatabase);
  if (access(code_file.c_str(), F_OK) != 0) {
    *error = request.target + ": holds no edition to add the alphabetical index to; import " +
             "the edition with it";
    return false;
  }
  std::string problem;
  const ClassificationManifest::Check manifest = out->manifest.Read(target, &problem);
  if (manifest == ClassificationManifest::kDamaged) {
    *error = problem;
    return false;
  }
  out->has_manifest = manifest == ClassificationManifest::kWhole;
  ClassificationDatabases databases;
  const OpeningReport report = databases.Open(target, OpeningPolicy::kQueryTree);
  DatabaseOutcome read = report.check;
  for (const DatabaseOpening& db : report.databases) {
    if (read && !db.opened()) {
      read = DatabaseOutcome::Damaged(db.data_file, db.data_file + ": " + db.message);
    }
  }
  CodeCollector all;
  if (read) read = databases.Search("", all);
  if (read.damaged()) {
    *error = "the edition of " + request.target + " cannot be read: " + read.message;
    return false;
  }
  out->edition = databases.edition();
  out->codes = std::move(all.codes);
  return true;
}

// Copies a file of dir into temp, through the file layer.
bool CopyFile(const std::string& dir, const std::string& temp, const std::string& name,
              std::string* error) {
  std::string bytes;
  std::int64_t size = 0;
  unsigned char buf[65536];
  auto take = [](void* context, const unsigned char* p, std::size_t n) {
    static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(p), n);
    return 1;
  };
  if (gxdFPTRScanFile((dir + name).c_str(), buf, sizeof(buf), take, &bytes, &size) != 0) {
    *error = dir + name + ": cannot be read (" + std::strerror(errno) + ")";
    return false;
  }
  if (gxdFPTRWriteFile((temp + name).c_str(), bytes.data(), bytes.size()) != 0) {
    *error = temp + name + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

bool IsIndexFile(const std::string& name) {
  ClassificationDatabase which;
  return DatabaseOfFile(name, &which) && which == kIndexDatabase;
}

// The files of target's edition, all but an index it had: those its
// manifest names, else those of the catalogue it holds.
std::vector<std::string> EditionFiles(const TargetEdition& old, const std::string& target) {
  std::vector<std::string> names;
  if (old.has_manifest) {
    for (const ClassificationManifest::Entry& e : old.manifest.entries()) names.push_back(e.name);
  } else {
    for (const std::string& name : ClassificationFileNames()) {
      if (access((target + name).c_str(), F_OK) == 0) names.push_back(name);
    }
  }
  std::vector<std::string> kept;
  for (const std::string& name : names) {
    if (!IsIndexFile(name)) kept.push_back(name);
  }
  return kept;
}

// The new manifest of the target's edition with the index: each copy must
// be the file the old one vouched for.
bool WriteManifestWithIndex(const TargetEdition& old, const std::string& target,
                            const std::string& temp, std::string* error) {
  ClassificationManifest manifest;
  if (!manifest.Measure(temp, old.has_manifest ? old.manifest.edition() : old.edition, error)) {
    return false;
  }
  for (const ClassificationManifest::Entry& vouched : old.manifest.entries()) {
    if (IsIndexFile(vouched.name)) continue;
    bool same = false;
    for (const ClassificationManifest::Entry& copied : manifest.entries()) {
      same = same || (copied.name == vouched.name && copied.size == vouched.size &&
                      copied.crc == vouched.crc);
    }
    if (!same) {
      *error = ClassificationManifest::ChangedSinceImport(target + vouched.name) +
               "; import the edition again";
      return false;
    }
  }
  return manifest.Write(temp + ClassificationManifest::kFileName, error);
}

// Adds the index to the edition of target; the caller holds the import
// lock.
bool AddIndex(const ImportRequest& request, AlphabeticalIndex* index, const std::string& target,
              ImportCounts* counts, std::vector<std::string>* warnings, std::string* error) {
  TargetEdition old;
  if (!ReadTargetEdition(request, target, &old, error) ||
      !CheckIndexYear(*index, request.index, old.edition.key, warnings, error)) {
    return false;
  }
  ResolveCodes(old.codes, index, counts, warnings);
  std::string temp;
  if (!MakeImportFolder(request, target, &temp, error)) return false;
  Stage(request.show_progress, "Copying the edition's databases");
  bool ok = true;
  for (const std::string& name : EditionFiles(old, target)) {
    ok = ok && CopyFile(target, temp, name, error);
  }
  ok = ok &&
       BuildAndCheckIndex(old.codes, index, old.edition, temp, request.show_progress, error) &&
       WriteManifestWithIndex(old, target, temp, error);
  return PutInPlace(request, target, temp, ok, &counts->committed, error);
}

// Imports the edition, with the index when there is one; the caller holds
// the import lock.
bool ImportEdition(const ImportRequest& request, const ClassificationSource& source,
                   Classification* c, AlphabeticalIndex* index, const std::string& target,
                   ImportCounts* counts, std::vector<std::string>* warnings, std::string* error) {
  c->edition = EditionOfKey(EditionKeyOfSource(source, request.source));
  std::vector<EditionCode> codes;
  if (index != nullptr) {
    if (!CheckIndexYear(*index, request.index, c->edition.key, warnings, error)) return false;
    codes.reserve(c->codes.size());
    for (const ClassificationCode& code : c->codes) codes.push_back({code.code, code.title});
    ResolveCodes(codes, index, counts, warnings);
  }
  return Replace(request, *c, ManifestEdition(*c, source), codes, index, target,
                 &counts->committed, error);
}

}  // namespace

bool TellSources(const std::vector<std::string>& sources, bool files_named,
                 ImportRequest* request, std::string* error) {
  for (const std::string& source : sources) {
    std::string& slot = IsIndexSource(source) ? request->index : request->source;
    if (slot.empty()) {
      slot = source;
      continue;
    }
    *error = &slot == &request->index
                 ? "a second alphabetical index \"" + source + "\": one at a time"
                 : "a second source \"" + source + "\": one edition at a time";
    return false;
  }
  if (files_named && !request->source.empty()) {
    *error = "a source and --chapters, --groups and --codes: give one or the other";
    return false;
  }
  return true;
}

bool RunImport(const ImportRequest& request, ImportCounts* counts,
               std::vector<std::string>* warnings, std::string* error) {
  std::string target = WithSlash(request.target);
  bool show = request.show_progress;
  ClassificationSource source;
  Classification c;
  AlphabeticalIndex index;
  const bool has_edition = HasEdition(request);
  const bool has_index = !request.index.empty();
  warnings->clear();
  *counts = ImportCounts();
  bool ok = CheckTarget(request.target, error);
  if (ok && has_edition) {
    Stage(show, "Reading the classification files");
    ok = Load(request, &source, error) &&
         ReadClassificationText(source, request.encoding, &c, warnings, error) &&
         CompleteClassification(&c, warnings, error);
  }
  if (ok && has_index) {
    Stage(show, "Reading the alphabetical index");
    ok = LoadIndex(request, &index, warnings, error);
  }
  FolderLock import_lock;
  if (ok && LockImports(target, &import_lock, error)) {
    std::string why;
    ok = CompleteReplacement(target, &why);
    if (!ok) *error = request.target + ": an interrupted import cannot be completed: " + why;
    if (ok) RemoveLeftovers(target);
    if (ok && has_edition) {
      ok = ImportEdition(request, source, &c, has_index ? &index : nullptr, target, counts,
                         warnings, error);
    } else if (ok) {
      ok = AddIndex(request, &index, target, counts, warnings, error);
    }
  } else {
    ok = false;
  }
  if (show) std::fputs("\r\033[K", stderr);
  counts->chapters = c.chapters.size();
  counts->groups = c.groups.size();
  counts->codes = c.codes.size();
  return ok;
}
