#include "tools/importer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <vector>

#include "core/classificationdatabases.h"
#include "core/classificationmanifest.h"
#include "core/edition.h"
#include "core/editionreplacement.h"
#include "core/folderlock.h"
#include "core/keptfolders.h"
#include "engine/gxdfptr.h"
#include "records/icd10indexrun.h"
#include "tools/alphabeticalindex.h"
#include "tools/classificationcheck.h"
#include "tools/classificationcompletion.h"
#include "tools/classificationparser.h"
#include "tools/classificationsource.h"
#include "tools/classificationwriter.h"
#include "tools/concurrentjobs.h"
#include "tools/toolpaths.h"
#include "tools/transitionparser.h"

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
// go, so every one found now is a leftover; what is not one (a link, a
// folder with other files) is left alone and told.
void RemoveLeftovers(const std::string& target, std::vector<std::string>* warnings) {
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
  for (const std::string& folder : leftovers) {
    std::string why;
    if (!RemoveImportFolder(folder, &why)) warnings->push_back(why);
  }
}

// Completes what an interrupted import left, then removes the leftovers. A
// replacement that cannot be completed keeps its journal and its folder
// (this import's edition, once committed, takes their place) and is told.
void CleanUp(const std::string& target, std::vector<std::string>* warnings) {
  std::string why;
  if (CompleteReplacement(target, &why)) {
    RemoveLeftovers(target, warnings);
  } else {
    warnings->push_back("an interrupted import is left as it is: " + why);
  }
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
  // The new files go to the disk while they are checked: the replacement's
  // own sync then finds little left to do.
  std::string check_error, sync_error;
  bool checked = false, synced = false;
  RunConcurrently({
      [&] { checked = CheckClassificationDatabases(c, temp, &check_error); },
      [&] { synced = SyncEditionFiles(temp, &sync_error); },
  });
  if (!checked || !synced) *error = checked ? sync_error : check_error;
  return checked && synced;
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

// Writes a folder's new files into the temporary folder given.
typedef std::function<bool(const std::string& temp, std::string* error)> FolderWriter;

// Writes the new files into a temporary folder of target and puts them in
// place; the caller holds the import lock.
bool Replace(const FolderWriter& write, const std::string& target, bool show_progress,
             bool* committed, std::string* error) {
  std::string pattern = target + kImportFolderPrefix + "XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) {
    *error = target + ": cannot make a temporary folder (" + std::strerror(errno) + ")";
    return false;
  }
  const std::string temp = pattern + "/";
  bool ok = write(temp, error);
  Stage(show_progress, "Putting the new databases in place");
  ok = ok && ReplaceEdition(target, temp, committed, error);
  // Once committed, the temporary folder holds what the next start puts in
  // place; else the next import removes what is left of it.
  std::string ignored;
  if (!*committed) RemoveImportFolder(temp, &ignored);
  return ok;
}

// The edition's files, and its index's where one is given (index, the
// edition's codes), checked, and the manifest that names the edition.
FolderWriter EditionWriter(const Classification& c, const Edition& edition,
                           const std::vector<EditionCode>& codes, const AlphabeticalIndex* index,
                           bool show_progress) {
  return [&c, edition, &codes, index, show_progress](const std::string& temp, std::string* error) {
    // The index's database needs nothing of the others: it is written and
    // checked at the same time (its stages untold, not to cross the codes'
    // progress line).
    std::string build_error, index_error;
    bool built = false, indexed = false;
    RunConcurrently({
        [&] { indexed = BuildAndCheckIndex(codes, index, c.edition, temp, false, &index_error); },
        [&] { built = BuildAndCheck(c, temp, show_progress, &build_error); },
    });
    if (!built || !indexed) {
      *error = built ? index_error : build_error;
      return false;
    }
    ClassificationManifest manifest;
    return manifest.Measure(temp, edition, error) &&
           manifest.Write(temp + ClassificationManifest::kFileName, error);
  };
}

bool MakeFolder(const std::string& folder, std::string* error) {
  if (mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) return true;
  *error = folder + ": cannot be made (" + std::strerror(errno) + ")";
  return false;
}

// A kept folder of target made ready for a replacement: made where it is
// missing, what an interrupted import left completed or removed. *lock
// holds the folder's own import lock, by which repairs of its indexes take
// turns with imports.
bool PrepareKeptFolder(const std::string& target, const char* kind, const std::string& folder,
                       FolderLock* lock, std::vector<std::string>* warnings, std::string* error) {
  if (!MakeFolder(target + kind, error) || !MakeFolder(folder, error) ||
      !lock->Lock(folder + kImportLockName, FolderLock::kExclusive, error)) {
    return false;
  }
  CleanUp(folder, warnings);
  return true;
}

std::string ManifestText(const std::string& dir) {
  std::string text;
  std::filesystem::path path(dir + ClassificationManifest::kFileName);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return text;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

// Puts the kept edition's files in place of target's own where they are
// not its yet.
bool ShowEdition(const std::string& target, const KeptEdition& edition, bool* committed,
                 std::string* error) {
  const std::string shown = ManifestText(target);
  if (!shown.empty() && shown == ManifestText(edition.dir)) return true;
  FolderLock lock;  // the kept folder stays as it is while its files are taken
  std::string why;
  if (!LockForReading(edition.dir, ReaderWait(), &lock, &why)) {
    *error = why;
    return false;
  }
  return ReplaceEditionFrom(target, edition.dir, committed, error);
}

// The same for the newest kept edition; *newest gets its key (unknown when
// none is kept).
bool ShowNewest(const std::string& target, EditionKey* newest, bool* committed,
                std::string* error) {
  const std::vector<KeptEdition> kept = ListKeptEditions(target);
  *newest = EditionKey();
  if (kept.empty()) return true;
  *newest = kept.back().key;
  return ShowEdition(target, kept.back(), committed, error);
}

// Keeps the edition target's own files hold, where it was imported by an
// older version (no kept folder has it) and its manifest tells its key: the
// files, checked whole, become a kept folder's too. Nothing to do for
// `incoming`, the edition about to be kept anyway, nor for one that does
// not check out.
bool KeepShownEdition(const std::string& target, const EditionKey& incoming,
                      std::vector<std::string>* warnings, std::string* error) {
  ClassificationManifest manifest;
  std::string why;
  if (manifest.Read(target, &why) != ClassificationManifest::kWhole) return true;
  const EditionKey key = manifest.edition().key;
  KeptEdition found;
  if (!key.known() || key == incoming ||
      (FindKeptEdition(ListKeptEditions(target), EditionKeyName(key), &found) &&
       found.key == key)) {
    return true;
  }
  for (const ClassificationManifest::Entry& e : manifest.entries()) {
    if (manifest.VerifyFile(target, e.name, true, &why) != ClassificationManifest::kWhole) {
      warnings->push_back(why + "; the edition shown is not kept among the editions");
      return true;
    }
  }
  const std::string folder = KeptEditionDir(target, key);
  FolderLock lock;
  bool committed = false;
  return PrepareKeptFolder(target, kKeptEditionsFolder, folder, &lock, warnings, error) &&
         ReplaceEditionFrom(folder, target, &committed, error);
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
bool ReadTargetEdition(const std::string& target, TargetEdition* out, std::string* error) {
  const std::string folder = target.substr(0, target.size() - 1);  // as messages name it
  const std::string code_file = target + DataFileName(kCodeDatabase);
  if (access(code_file.c_str(), F_OK) != 0) {
    *error = folder + ": holds no edition to add the alphabetical index to; import " +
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
    *error = "the edition of " + folder + " cannot be read: " + read.message;
    return false;
  }
  out->edition = databases.edition();
  out->codes = std::move(all.codes);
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

// Adds the index to the edition of folder (the target's own, or a kept
// edition's); the caller holds its import lock.
bool AddIndex(const ImportRequest& request, AlphabeticalIndex* index, const std::string& folder,
              ImportCounts* counts, std::vector<std::string>* warnings, std::string* error) {
  TargetEdition old;
  if (!ReadTargetEdition(folder, &old, error) ||
      !CheckIndexYear(*index, request.index, old.edition.key, warnings, error)) {
    return false;
  }
  ResolveCodes(old.codes, index, counts, warnings);
  const bool show = request.show_progress;
  const FolderWriter write = [&](const std::string& temp, std::string* error) {
    Stage(show, "Copying the edition's databases");
    for (const std::string& name : EditionFiles(old, folder)) {
      if (!CopyEditionFile(folder + name, temp + name, error)) return false;
    }
    return BuildAndCheckIndex(old.codes, index, old.edition, temp, show, error) &&
           WriteManifestWithIndex(old, folder, temp, error);
  };
  return Replace(write, folder, show, &counts->committed, error);
}

// Adds an alphabetical index given alone: to the kept edition of its year
// (then shown again where the target shows it), else, where its year is not
// told, to the kept edition the target shows, else to the target's own.
bool ImportIndexAlone(const ImportRequest& request, const std::string& target,
                      ImportCounts* counts, std::vector<std::string>* warnings,
                      std::string* error) {
  AlphabeticalIndex index;
  Stage(request.show_progress, "Reading the alphabetical index");
  FolderLock import_lock;
  if (!LoadIndex(request, &index, warnings, error) ||
      !LockImports(target, &import_lock, error)) {
    return false;
  }
  CleanUp(target, warnings);
  EditionKey year = EditionKeyFromName(index.file);
  if (!year.known()) year = EditionKeyFromName(request.index);
  if (!year.known()) year = ShownEdition(target).key;
  const std::vector<KeptEdition> kept = ListKeptEditions(target);
  KeptEdition edition;
  if (!year.known() || !FindKeptEdition(kept, std::to_string(year.year), &edition)) {
    counts->committed_in = target;
    return AddIndex(request, &index, target, counts, warnings, error);
  }
  FolderLock kept_lock;
  counts->committed_in = edition.dir;
  if (!PrepareKeptFolder(target, kKeptEditionsFolder, edition.dir, &kept_lock, warnings, error) ||
      !AddIndex(request, &index, edition.dir, counts, warnings, error)) {
    return false;
  }
  counts->kept = edition.key;
  kept_lock.Unlock();
  EditionKey newest;
  bool shown_committed = false;
  const bool ok = ShowNewest(target, &newest, &shown_committed, error);
  if (shown_committed) counts->committed_in = target;
  counts->shown = ok && newest == edition.key;
  return ok;
}

bool ImportEdition(const ImportRequest& request, const std::string& target,
                   ImportCounts* counts, std::vector<std::string>* warnings, std::string* error) {
  ClassificationSource source;
  Classification c;
  const bool show = request.show_progress;
  Stage(show, "Reading the classification files");
  bool ok = Load(request, &source, error) &&
            ReadClassificationText(source, request.encoding, &c, warnings, error) &&
            CompleteClassification(&c, warnings, error);
  counts->chapters = c.chapters.size();
  counts->groups = c.groups.size();
  counts->codes = c.codes.size();
  AlphabeticalIndex index;
  const bool has_index = !request.index.empty();
  if (ok && has_index) {
    Stage(show, "Reading the alphabetical index");
    ok = LoadIndex(request, &index, warnings, error);
  }
  FolderLock import_lock;
  if (!ok || !LockImports(target, &import_lock, error)) return false;
  c.edition = EditionOfSource(source, request.source);
  std::vector<EditionCode> codes;
  if (has_index) {
    if (!CheckIndexYear(index, request.index, c.edition.key, warnings, error)) return false;
    codes.reserve(c.codes.size());
    for (const ClassificationCode& code : c.codes) codes.push_back({code.code, code.title});
    ResolveCodes(codes, &index, counts, warnings);
  }
  CleanUp(target, warnings);
  const FolderWriter write =
      EditionWriter(c, ManifestEdition(c, source), codes, has_index ? &index : nullptr, show);
  const EditionKey key = c.edition.key;
  if (!key.known()) {
    counts->committed_in = target;
    ok = Replace(write, target, show, &counts->committed, error);
    counts->shown = ok;
    return ok;
  }
  const std::string folder = KeptEditionDir(target, key);
  FolderLock kept_lock;
  counts->committed_in = folder;
  ok = KeepShownEdition(target, key, warnings, error) &&
       PrepareKeptFolder(target, kKeptEditionsFolder, folder, &kept_lock, warnings, error) &&
       Replace(write, folder, show, &counts->committed, error);
  if (!ok) return false;
  counts->kept = key;
  kept_lock.Unlock();
  EditionKey newest;
  bool shown_committed = false;
  ok = ShowNewest(target, &newest, &shown_committed, error);
  if (shown_committed) counts->committed_in = target;
  counts->shown = ok && newest == key;
  return ok;
}

bool ImportTransition(const ImportRequest& request, const std::string& target,
                      ImportCounts* counts, std::vector<std::string>* warnings,
                      std::string* error) {
  TransitionSource source;
  Transition t;
  const bool show = request.show_progress;
  Stage(show, "Reading the transition files");
  FolderLock import_lock;
  if (!LoadTransitionSource(request.source, &source, error) ||
      !ReadTransitionText(source, request.encoding, &t, warnings, error) ||
      !LockImports(target, &import_lock, error)) {
    return false;
  }
  counts->transition = t.key;
  counts->links = t.links;
  const std::string folder = KeptTransitionDir(target, t.key);
  counts->committed_in = folder;
  FolderLock kept_lock;
  const FolderWriter write = [&t, show](const std::string& temp, std::string* error) {
    ClassificationManifest manifest;
    Stage(show, "Writing the transition");
    return WriteTransitionDatabases(t, temp, error) &&
           CheckTransitionDatabases(t, temp, error) && manifest.Measure(temp, t.key, error) &&
           manifest.Write(temp + ClassificationManifest::kFileName, error);
  };
  return PrepareKeptFolder(target, kKeptTransitionsFolder, folder, &kept_lock, warnings, error) &&
         Replace(write, folder, show, &counts->committed, error);
}

bool Import(const ImportRequest& request, ImportCounts* counts,
            std::vector<std::string>* warnings, std::string* error) {
  const std::string target = WithSlash(request.target);
  warnings->clear();
  *counts = ImportCounts();
  bool ok = CheckTarget(request.target, error);
  if (ok && !request.source.empty() && IsTransitionSource(request.source)) {
    ok = ImportTransition(request, target, counts, warnings, error);
  } else if (ok && !HasEdition(request)) {
    ok = ImportIndexAlone(request, target, counts, warnings, error);
  } else if (ok) {
    ok = ImportEdition(request, target, counts, warnings, error);
  }
  if (request.show_progress) std::fputs("\r\033[K", stderr);
  return ok;
}

// The edition a request's names tell, for pairing an index with it.
EditionKey NamedEdition(const ImportRequest& r) {
  return EditionKeyFromName(r.source.empty() ? r.code_file : r.source);
}

}  // namespace

bool PlanImports(const std::vector<std::string>& sources, const ImportRequest& base,
                 std::vector<ImportRequest>* imports, std::string* error) {
  imports->clear();
  if (HasEdition(base)) imports->push_back(base);  // the files named one by one
  std::vector<std::string> indexes;
  std::vector<size_t> editions;  // of imports
  for (const std::string& source : sources) {
    if (IsIndexSource(source)) {
      indexes.push_back(source);
      continue;
    }
    if (HasEdition(base)) {
      *error = "a source and --chapters, --groups and --codes: give one or the other";
      return false;
    }
    ImportRequest r = base;
    r.source = source;
    imports->push_back(r);
  }
  for (size_t i = 0; i < imports->size(); ++i) {
    const ImportRequest& r = (*imports)[i];
    if (r.source.empty() || !IsTransitionSource(r.source)) editions.push_back(i);
  }
  std::vector<ImportRequest> alone;
  for (const std::string& index : indexes) {
    const EditionKey year = EditionKeyFromName(index);
    size_t with = imports->size();
    for (size_t i : editions) {
      const EditionKey edition = NamedEdition((*imports)[i]);
      const bool same = year.known() && edition.known() && year.year == edition.year;
      const bool only = editions.size() == 1 && (!year.known() || !edition.known());
      if (same || only) with = i;
    }
    if (with == imports->size()) {
      ImportRequest r = base;
      r.chapter_file = r.group_file = r.code_file = "";
      r.index = index;
      alone.push_back(r);
      continue;
    }
    ImportRequest& edition = (*imports)[with];
    if (!edition.index.empty()) {
      *error = "a second alphabetical index \"" + index + "\" for the edition \"" +
               (edition.source.empty() ? edition.code_file : edition.source) +
               "\": one at a time";
      return false;
    }
    edition.index = index;
  }
  imports->insert(imports->end(), alone.begin(), alone.end());
  return true;
}

bool RunImport(const ImportRequest& request, ImportCounts* counts,
               std::vector<std::string>* warnings, std::string* error) {
  // The files' sizes are bounded, what their text takes in memory is not
  // quite: running out of memory is a refusal like any other.
  try {
    return Import(request, counts, warnings, error);
  } catch (const std::bad_alloc&) {
    *error = request.target + ": not enough memory for the import";
  } catch (const std::exception& e) {
    *error = request.target + ": the import stopped: " + e.what();
  }
  if (request.show_progress) std::fputs("\r\033[K", stderr);
  return false;
}

namespace {

// Renames the folder away and removes it with all it holds.
bool DropFolder(const std::string& folder, std::string* error) {
  const std::string path = folder.substr(0, folder.size() - 1);
  const size_t slash = path.find_last_of('/');
  const std::string gone = path.substr(0, slash + 1) + ".ordovis-removed-" +
                           path.substr(slash + 1) + "-" + std::to_string(getpid());
  if (gxdFPTRRename(path.c_str(), gone.c_str()) != 0) {
    *error = path + ": cannot be removed (" + std::strerror(errno) + ")";
    return false;
  }
  std::error_code ec;
  std::filesystem::remove_all(gone, ec);
  return true;
}

std::string KeptList(const std::vector<KeptEdition>& kept) {
  std::string list;
  for (const KeptEdition& e : kept) list += (list.empty() ? "" : ", ") + EditionKeyName(e.key);
  return list.empty() ? "none" : list;
}

}  // namespace

bool RemoveKept(const std::string& target_dir, const std::string& name, std::string* done,
                std::string* error) {
  const std::string target = WithSlash(target_dir);
  FolderLock import_lock;
  if (!CheckTarget(target_dir, error) || !LockImports(target, &import_lock, error)) return false;
  TransitionKey transition;
  if (ParseTransitionKey(name, &transition)) {
    for (const KeptTransition& t : ListKeptTransitions(target)) {
      if (t.key != transition) continue;
      *done = "the transition " + name;
      return DropFolder(t.dir, error);
    }
    *error = target_dir + ": no transition " + name + " is kept";
    return false;
  }
  const std::vector<KeptEdition> kept = ListKeptEditions(target);
  KeptEdition edition;
  if (!FindKeptEdition(kept, name, &edition)) {
    *error = target_dir + ": no edition " + name + " is kept (kept: " + KeptList(kept) + ")";
    return false;
  }
  if (kept.size() == 1) {
    *error = target_dir + ": " + EditionKeyName(edition.key) +
             " is the only edition kept, the one the browser shows: import another edition "
             "first, then remove this one";
    return false;
  }
  *done = "the edition " + EditionKeyName(edition.key);
  // The folder shows the newest edition left before the edition goes: it
  // never shows one that is not kept.
  bool committed = false;
  const KeptEdition& newest_left =
      kept.back().key == edition.key ? kept[kept.size() - 2] : kept.back();
  return ShowEdition(target, newest_left, &committed, error) && DropFolder(edition.dir, error);
}
