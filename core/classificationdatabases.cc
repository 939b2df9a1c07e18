#include "core/classificationdatabases.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "core/catalogueopening.h"
#include "core/classificationmanifest.h"
#include "core/codedetailsrecord.h"
#include "core/codestem.h"
#include "core/editionrepair.h"
#include "core/editionreplacement.h"
#include "core/folderlock.h"
#include "core/indexsearch.h"
#include "core/phrasematcher.h"
#include "core/transitionentryrecord.h"
#include "core/rankedsearch.h"
#include "core/utf8.h"
#include "core/wordmatcher.h"
#include "engine/gxdbase.h"
#include "engine/gxdfptr.h"
#include "records/icd10code.h"
#include "records/icd10details.h"
#include "records/icd10edition.h"
#include "records/icd10transitioncode.h"
#include "store/pod.h"

namespace {

const ClassificationDatabase kTreeDatabases[] = {kKapitelDatabase, kGroupDatabase, kCodeDatabase};

bool Exists(const std::string& file) { return access(file.c_str(), F_OK) == 0; }

// Whether the file begins as the engine's database files do: a file of
// another program in a database's place is foreign, not ours.
bool BeginsAsADatabase(const std::string& file) {
  gxdFPTR* f = gxdFPTROpen(file.c_str(), gxOpenReadOnly);
  if (f == nullptr) return false;
  char header[sizeof(gxFileHeader)] = {};
  const bool ours = gxdFPTRRead(f, header, sizeof(header)) == sizeof(header) &&
                    std::memcmp(header + offsetof(gxFileHeader, signature),
                                gxDatabase::gxSignature, gxSignatureSize - 1) == 0;
  gxdFPTRClose(f);
  return ours;
}

bool InTree(ClassificationDatabase which) {
  for (ClassificationDatabase w : kTreeDatabases) {
    if (w == which) return true;
  }
  return false;
}

// Takes a search text as Search says: false when no title can hold it.
bool SearchTextLatin1(const std::string& text_utf8, std::string* latin1) {
  size_t stop;
  return Latin1FromUtf8(text_utf8.data(), text_utf8.size(), latin1, &stop);
}

// True when the data file is there but it, or an index file beside it,
// cannot be written.
bool PresentButReadOnly(const std::string& data_file, const std::string& index_file) {
  if (!Exists(data_file)) return false;
  if (access(data_file.c_str(), W_OK) != 0) return true;
  return Exists(index_file) && access(index_file.c_str(), W_OK) != 0;
}

// As the browser always opened them: read and write, no data file created;
// present files that cannot be written are opened read-only. The caller
// looked that both files are there: the store would make a missing index
// empty.
gxDatabaseError OpenAsTheBrowser(POD& pod, const std::string& dir, const DatabaseOpening& o) {
  const gxDatabaseAccessMode mode =
      PresentButReadOnly(o.data_file, o.index_file)
          ? gxOpenReadOnly
          : static_cast<gxDatabaseAccessMode>(gxOpenReadWrite | gxOpenNoCreate);
  return OpenCatalogueDatabase(pod, dir, o.which, mode);
}

// The outcome of a database that could not be opened.
DatabaseOutcome CannotOpen(const DatabaseOpening& o) {
  return DatabaseOutcome::Damaged(o.data_file, o.data_file + ": " + o.message,
                                  o.foreign() ? DatabaseOutcome::kForeign
                                              : DatabaseOutcome::kUnreadable);
}

// A record's string, or "" for none.
std::string Text(const char* s) { return s != nullptr ? s : ""; }

// What FindAndRead met.
enum class LookUp { kFound, kNotFound, kIndexFailed, kReadFailed };

// Looks up the record whose code is `code` in index 0 of pod and reads it;
// the key string stays the caller's. A step that fails is damage, not "no
// such code": *what says what failed.
LookUp FindAndRead(POD& pod, ICD10Record& record, const std::string& code, std::string* what) {
  gxBtree* index = pod.Index(0);
  // An error left from before must not be taken for one of the steps.
  if (index != nullptr) index->SetDatabaseError(gxErrNone);
  std::string wanted = code;
  char* const key = &wanted[0];
  record.code = key;
  LookUp result = LookUp::kFound;
  gxDatabaseError err = gxErrNone;
  if (record.Find() == 0) {
    err = index != nullptr ? index->GetDatabaseError() : gxErrNone;
    const bool missing = err == gxErrNone || err == gxErrEntryNotFound;
    result = missing ? LookUp::kNotFound : LookUp::kIndexFailed;
    if (!missing) {
      *what = "the index cannot be read looking up " + code + ": " +
              DatabaseFileErrorText(pod.IndexDBPtr(0), err);
    }
  } else if ((err = record.Read(record.object_address)) != gxErrNone) {
    result = LookUp::kReadFailed;
    *what = "Error reading the object of " + code + ": " +
            DatabaseFileErrorText(pod.OpenDataFile(), err);
  }
  if (record.code == key) record.code = nullptr;
  return result;
}

long long MtimeNs(const struct stat& st) {
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace

struct EditionVouches {
  ClassificationManifest manifest;
  ClassificationManifest::Check state = ClassificationManifest::kNoManifest;
  // Each database's data and index file; they point into the manifest.
  gxdFileVouch files[kDatabaseCount][2];
};

DatabaseOutcome DatabaseOutcome::Nothing() {
  DatabaseOutcome o;
  o.what = kNothing;
  return o;
}

DatabaseOutcome DatabaseOutcome::Damaged(const std::string& file, const std::string& message,
                                         Cause cause) {
  DatabaseOutcome o;
  o.what = kDamaged;
  o.cause = cause;
  o.file = file;
  o.message = message;
  return o;
}

bool DatabaseOpening::foreign() const { return error == gxErrWrongFileType; }

bool OpeningReport::Rebuilt(ClassificationDatabase which) const {
  for (ClassificationDatabase w : rebuilt) {
    if (w == which) return true;
  }
  return false;
}

ClassificationDatabases::ClassificationDatabases() : vouches_(new EditionVouches) {
  for (std::unique_ptr<POD>& pod : pods_) pod.reset(new POD);
}

ClassificationDatabases::~ClassificationDatabases() { Close(); }

int ClassificationDatabases::Close() {
  int result = 0;
  for (int i = kDatabaseCount - 1; i >= 0; --i) result = pods_[i]->Close();
  *vouches_ = EditionVouches();
  for (bool& deferred : deferred_) deferred = false;
  for (DatabaseOutcome& problem : problems_) problem = DatabaseOutcome();
  edition_ = Edition();
  identity_path_.clear();
  return result;
}

bool ClassificationDatabases::IsOpen(ClassificationDatabase which) const {
  return Database(which).OpenDataFile() != nullptr && Database(which).Index(0) != nullptr;
}

std::vector<ClassificationDatabase> ClassificationDatabases::Needed(OpeningPolicy policy) const {
  switch (policy) {
    case OpeningPolicy::kQueryTree:
      return {kKapitelDatabase, kGroupDatabase, kCodeDatabase};
    case OpeningPolicy::kQuerySearch:
      return {kCodeDatabase, kIndexDatabase};
    case OpeningPolicy::kQueryCode:
      return {kCodeDatabase, kDetailsDatabase};
    case OpeningPolicy::kQueryCodes:
      return {kCodeDatabase};
    case OpeningPolicy::kQueryTransition:
      return CatalogueDatabases(kTransitionFolder);
    case OpeningPolicy::kSelfCheck: {
      // The import writes and checks the alphabetical index on its own, at the
      // same time: the edition's check must not read it half written.
      std::vector<ClassificationDatabase> edition = CatalogueDatabases(kEditionFolder);
      edition.erase(std::remove(edition.begin(), edition.end(), kIndexDatabase), edition.end());
      return edition;
    }
    default:
      return CatalogueDatabases(kEditionFolder);
  }
}

OpeningReport ClassificationDatabases::Open(const std::string& dir, OpeningPolicy policy,
                                            ManifestCheck check) {
  Close();
  dir_ = dir;
  OpeningReport report;
  if (policy == OpeningPolicy::kBrowser) {
    report = OpenBrowsing();
  } else if (policy == OpeningPolicy::kSelfCheck) {
    report = OpenDatabases(policy, Needed(policy), false);
  } else {
    report = OpenForQuery(policy, check);
  }
  TakeEdition();
  return report;
}

DatabaseOutcome ClassificationDatabases::CheckFiles(
    const std::vector<ClassificationDatabase>& read, bool whole,
    std::vector<ClassificationDatabase>* repairable) const {
  const ClassificationManifest& manifest = vouches_->manifest;
  DatabaseOutcome first;
  // Every file the manifest names, also of databases not read now: files of
  // two imports are told by their sizes before anything is answered.
  for (int i = 0; i < kDatabaseCount; ++i) {
    const ClassificationDatabase w = static_cast<ClassificationDatabase>(i);
    if (!manifest.Names(w)) continue;
    const bool reads = std::find(read.begin(), read.end(), w) != read.end();
    // The tree's files are read whole by the walk and checked whole first;
    // the others are checked a piece at a time as they are read, where the
    // manifest gives pieces (its first form does not).
    gxdFileVouch probe;
    const bool whole_file = reads && ((whole && InTree(w)) ||
                                      !manifest.VouchFor(DataFileName(w), &probe) ||
                                      !manifest.VouchFor(IndexFileName(w), &probe));
    std::string data_error, index_error;
    const bool data_whole = manifest.VerifyFile(dir_, DataFileName(w), whole_file, &data_error) !=
                            ClassificationManifest::kDamaged;
    const bool index_whole =
        manifest.VerifyFile(dir_, IndexFileName(w), whole_file, &index_error) !=
        ClassificationManifest::kDamaged;
    if (data_whole && !index_whole && repairable != nullptr) repairable->push_back(w);
    if (first.what == DatabaseOutcome::kDone && !(data_whole && index_whole)) {
      const std::string file = dir_ + (data_whole ? IndexFileName(w) : DataFileName(w));
      first = DatabaseOutcome::Damaged(file, data_whole ? index_error : data_error,
                                       Exists(file) ? DatabaseOutcome::kNotAsImported
                                                    : DatabaseOutcome::kMissing);
    }
  }
  return first;
}

DatabaseOutcome ClassificationDatabases::WithoutItsManifest() const {
  // A database that not every edition has came after the manifest: a folder
  // that holds one was written by an import that wrote a manifest too.
  for (ClassificationDatabase w : CatalogueDatabases(kEditionFolder)) {
    const CatalogueEntry& entry = CatalogueEntryOf(w);
    if (entry.always || !BeginsAsADatabase(dir_ + entry.data_file)) continue;
    const std::string manifest = dir_ + ClassificationManifest::kFileName;
    return DatabaseOutcome::Damaged(
        manifest, manifest + ": missing, but " + dir_ + entry.data_file +
                      " is there, which only an import that writes a manifest writes: the files "
                      "may be of two imports; import the edition again");
  }
  return DatabaseOutcome::Done();
}

// Lost or damaged indexes are rebuilt first, then everything is opened at
// once under the shared lock: the window shows one edition.
OpeningReport ClassificationDatabases::OpenBrowsing() {
  std::vector<ClassificationDatabase> rebuilt;
  for (int round = 0;; ++round) {
    FolderLock lock;  // held until the files are open
    std::string problem;
    const bool locked = LockForReading(dir_, reader_wait_, &lock, &problem);
    std::string manifest_error;
    vouches_->state = vouches_->manifest.Read(dir_, &manifest_error);
    std::vector<ClassificationDatabase> repairable;
    DatabaseOutcome check;
    if (!locked) {
      check = DatabaseOutcome::Damaged(dir_, problem, DatabaseOutcome::kUnreadable);
    } else if (vouches_->state == ClassificationManifest::kDamaged) {
      check = DatabaseOutcome::Damaged(dir_ + ClassificationManifest::kFileName, manifest_error);
    } else if (vouches_->state == ClassificationManifest::kWhole) {
      check = CheckFiles(CatalogueDatabases(kEditionFolder), true, &repairable);
    } else {
      // Without its manifest a folder is an older import, whose lost index is
      // still rebuilt, unless it holds what only an import with one writes.
      check = WithoutItsManifest();
      for (ClassificationDatabase w : kTreeDatabases) {
        if (check.damaged()) break;
        if (Exists(dir_ + DataFileName(w)) && !Exists(dir_ + IndexFileName(w))) {
          repairable.push_back(w);
        }
      }
    }
    if (round == 0 && !repairable.empty()) {
      lock.Unlock();
      std::string why;
      const bool may = MayRepairIndexes(dir_, repairable, &why);
      if (may && RepairIndexes(dir_, repairable, &rebuilt, &why)) continue;
      if (check.what == DatabaseOutcome::kDone) {
        check = DatabaseOutcome::Damaged(dir_ + IndexFileName(repairable[0]), why,
                                         may ? DatabaseOutcome::kNotRebuilt
                                             : DatabaseOutcome::kRebuiltByOthers);
      } else {
        check.message += "; " + why;
      }
      // Read again under the lock: the manifest may have changed meanwhile.
      vouches_->state = vouches_->manifest.Read(dir_, &manifest_error);
      if (vouches_->state == ClassificationManifest::kDamaged) vouches_->manifest = ClassificationManifest();
      LockForReading(dir_, reader_wait_, &lock, &problem);
    }
    OpeningReport report =
        OpenDatabases(OpeningPolicy::kBrowser, CatalogueDatabases(kEditionFolder),
                      vouches_->state == ClassificationManifest::kWhole);
    report.rebuilt = rebuilt;
    if (report.check.what == DatabaseOutcome::kDone) report.check = check;
    return report;
  }
}

OpeningReport ClassificationDatabases::OpenForQuery(OpeningPolicy policy, ManifestCheck check) {
  FolderLock lock;  // held until the files are open
  std::string problem;
  DatabaseOutcome found;
  if (!LockForReading(dir_, reader_wait_, &lock, &problem)) {
    found = DatabaseOutcome::Damaged(dir_, problem, DatabaseOutcome::kUnreadable);
  }
  const std::vector<ClassificationDatabase> needed = Needed(policy);
  bool checked = false;
  if (check == ManifestCheck::kChecked) {
    std::string manifest_error;
    vouches_->state = vouches_->manifest.Read(dir_, &manifest_error);
    if (vouches_->state == ClassificationManifest::kDamaged && found.what == DatabaseOutcome::kDone) {
      found = DatabaseOutcome::Damaged(dir_ + ClassificationManifest::kFileName, manifest_error);
    }
    checked = vouches_->state == ClassificationManifest::kWhole;
    if (found.what == DatabaseOutcome::kDone) {
      found = checked ? CheckFiles(needed, false, nullptr)
                      : vouches_->state == ClassificationManifest::kNoManifest ? WithoutItsManifest()
                                                                               : found;
    }
  }
  OpeningReport report = OpenDatabases(policy, needed, checked);
  if (found.what != DatabaseOutcome::kDone) report.check = found;
  return report;
}

OpeningReport ClassificationDatabases::OpenDatabases(
    OpeningPolicy policy, const std::vector<ClassificationDatabase>& which, bool checked) {
  OpeningReport report;
  for (ClassificationDatabase w : which) {
    const CatalogueEntry& entry = CatalogueEntryOf(w);
    // A database an edition may lack is looked for only where it is: in a
    // checked folder, where the manifest names it.
    if (!entry.always && (checked ? !vouches_->manifest.Names(w) : !Exists(dir_ + entry.data_file))) {
      continue;
    }
    // The window opens the tree's at its start, the others when first needed.
    if (policy == OpeningPolicy::kBrowser && !InTree(w)) {
      deferred_[w] = true;
      deferred_checked_ = checked;
      continue;
    }
    report.databases.push_back(OpenOne(w, policy, checked));
    const DatabaseOpening& o = report.databases.back();
    // A header piece not as vouched fails the opening: told as the check tells it.
    const DatabaseOutcome damage = Damage(w, "", "");
    if (damage.damaged() && report.check.what == DatabaseOutcome::kDone) report.check = damage;
    if (!entry.always && !o.opened()) {
      problems_[w] = damage.damaged() ? damage : CannotOpen(o);
    }
  }
  NoteIdentity();
  return report;
}

DatabaseOpening ClassificationDatabases::OpenOne(ClassificationDatabase which,
                                                 OpeningPolicy policy, bool checked) {
  DatabaseOpening o;
  o.which = which;
  o.data_file = dir_ + DataFileName(which);
  o.index_file = dir_ + IndexFileName(which);
  gxdFileVouch* data_vouch = nullptr;
  gxdFileVouch* index_vouch = nullptr;
  if (checked && vouches_->manifest.VouchFor(DataFileName(which), &vouches_->files[which][0]) &&
      vouches_->manifest.VouchFor(IndexFileName(which), &vouches_->files[which][1])) {
    data_vouch = &vouches_->files[which][0];
    index_vouch = &vouches_->files[which][1];
  }
  // The store creates whatever file is missing, whatever the mode: a
  // missing file is an error, and nothing is written.
  for (const std::string& file : {o.data_file, o.index_file}) {
    if (!Exists(file)) {
      o.error = gxErrFileOpen;
      o.message = gxDatabaseExceptionMessage(gxErrFileOpen) + std::string(" (") + file + ": " +
                  std::strerror(ENOENT) + ")";
      return o;
    }
  }
  const bool writes = (policy == OpeningPolicy::kBrowser || policy == OpeningPolicy::kSelfCheck) &&
                      InTree(which);
  POD& pod = Database(which);
  gxDatabaseError err =
      writes ? OpenAsTheBrowser(pod, dir_, o)
             : OpenCatalogueDatabase(pod, dir_, which, gxOpenReadOnly, data_vouch, index_vouch);
  o.error = err;
  if (err != gxErrNone) {
    o.message = CatalogueErrorText(pod, err);
    pod.Close();
  }
  return o;
}

void ClassificationDatabases::NoteIdentity() {
  identity_path_ = dir_ + (vouches_->state != ClassificationManifest::kNoManifest
                               ? ClassificationManifest::kFileName
                               : DataFileName(kCodeDatabase));
  struct stat st;
  if (stat(identity_path_.c_str(), &st) != 0) {
    identity_path_.clear();
    return;
  }
  identity_device_ = st.st_dev;
  identity_inode_ = st.st_ino;
  identity_mtime_ns_ = MtimeNs(st);
}

bool ClassificationDatabases::OpenDeferred(ClassificationDatabase which) {
  if (!deferred_[which]) return IsOpen(which);
  deferred_[which] = false;
  FolderLock lock;  // no import replaces the files while they are opened
  std::string problem;
  if (!LockForReading(dir_, reader_wait_, &lock, &problem)) {
    problems_[which] = DatabaseOutcome::Damaged(dir_, problem, DatabaseOutcome::kUnreadable);
    return false;
  }
  if (EditionReplaced()) {
    problems_[which].what = DatabaseOutcome::kReplaced;
    problems_[which].file = dir_;
    problems_[which].message =
        dir_ + ": the edition was replaced since it was opened; open the folder again to read it";
    return false;
  }
  const DatabaseOpening o = OpenOne(which, OpeningPolicy::kBrowser, deferred_checked_);
  const DatabaseOutcome damage = Damage(which, "", "");
  if (!o.opened()) problems_[which] = damage.damaged() ? damage : CannotOpen(o);
  return o.opened();
}

bool ClassificationDatabases::EditionReplaced() const {
  if (identity_path_.empty()) return false;
  struct stat st;
  if (stat(identity_path_.c_str(), &st) != 0) return true;
  return st.st_dev != identity_device_ || st.st_ino != identity_inode_ ||
         MtimeNs(st) != identity_mtime_ns_;
}

void ClassificationDatabases::TakeEdition() {
  if (vouches_->state == ClassificationManifest::kWhole) {
    edition_ = NamedEdition(vouches_->manifest.edition());
    return;
  }
  // An import without a manifest names the edition in its details alone.
  edition_ = Edition();
  Edition stored;
  if (HasDetails() && LookUpEdition(&stored)) edition_ = stored;
}

DatabaseOutcome ClassificationDatabases::Damage(ClassificationDatabase which,
                                                const std::string& file,
                                                const std::string& what) const {
  // A read that found a piece not as the manifest vouched says so, whatever
  // step failed with it.
  for (int i = 0; i < 2; ++i) {
    if (vouches_->files[which][i].broken) {
      const std::string path = dir_ + (i == 0 ? DataFileName(which) : IndexFileName(which));
      return DatabaseOutcome::Damaged(path, ClassificationManifest::ChangedSinceImport(path),
                                      DatabaseOutcome::kNotAsImported);
    }
  }
  if (file.empty()) return DatabaseOutcome::Done();
  return DatabaseOutcome::Damaged(dir_ + file, dir_ + file + ": damaged: " + what);
}

DatabaseOutcome ClassificationDatabases::Walk(ClassificationTreeBuilder& builder) {
  std::string message, file;
  const int whole = WalkClassification(Database(kKapitelDatabase), Database(kGroupDatabase),
                                       Database(kCodeDatabase), builder, &message, &file);
  return WalkOutcome(whole, message, file);
}

DatabaseOutcome ClassificationDatabases::WalkChapters(ClassificationTreeBuilder& builder) {
  std::string message, file;
  const int whole = ::WalkChapters(Database(kKapitelDatabase), Database(kGroupDatabase),
                                   Database(kCodeDatabase), builder, &message, &file);
  return WalkOutcome(whole, message, file);
}

DatabaseOutcome ClassificationDatabases::WalkOutcome(int whole, const std::string& message,
                                                     const std::string& file) const {
  if (whole) return DatabaseOutcome::Done();
  if (file.empty()) {
    DatabaseOutcome incomplete;
    incomplete.what = DatabaseOutcome::kIncomplete;
    incomplete.message = message;
    return incomplete;
  }
  ClassificationDatabase which = kCodeDatabase;
  DatabaseOfFile(file, &which);
  for (ClassificationDatabase w : kTreeDatabases) {
    // Whichever step failed, a piece of any of the three found changed is the cause.
    DatabaseOutcome changed = Damage(w, "", "");
    if (changed.damaged()) return changed;
  }
  return Damage(which, file, message);
}

DatabaseOutcome ClassificationDatabases::SearchInOrder(CodeMatcher& matcher, SearchHitSink& sink) {
  std::string file, what;
  const int found = SearchCodes(Database(kCodeDatabase), matcher, sink, &file, &what);
  if (found < 0) return Damage(kCodeDatabase, file, what);
  return found > 0 ? DatabaseOutcome::Done() : DatabaseOutcome::Nothing();
}

DatabaseOutcome ClassificationDatabases::Search(const std::string& text_utf8,
                                                SearchHitSink& sink) {
  std::string latin1;
  if (!SearchTextLatin1(text_utf8, &latin1)) return DatabaseOutcome::Nothing();
  RankedSearch search(latin1);
  // The empty text lists every code, as the walk meets them.
  if (!search.matcher().HasWords()) return SearchInOrder(search.matcher(), sink);
  std::string file, what;
  // An index that could not be opened is told once the codes are searched;
  // the window opens it at the first search, while the edition it shows is
  // still the folder's (else the codes are searched alone, and the search
  // says kReplaced).
  OpenDeferred(kIndexDatabase);
  DatabaseOutcome outcome = problems_[kIndexDatabase];
  if (IsOpen(kIndexDatabase)) {
    if (SearchIndexRuns(Database(kIndexDatabase), search.matcher(), search, &file, &what) < 0) {
      outcome = Damage(kIndexDatabase, file, what);
    }
  } else if (WalkCodes(Database(kCodeDatabase), search, &file, &what) < 0) {
    outcome = Damage(kCodeDatabase, file, what);
  }
  const size_t hits = search.Report(sink);
  if (outcome.what != DatabaseOutcome::kDone) return outcome;
  return hits > 0 ? DatabaseOutcome::Done() : DatabaseOutcome::Nothing();
}

bool ClassificationDatabases::ListsEveryCode(const std::string& text_utf8) {
  std::string latin1;
  return SearchTextLatin1(text_utf8, &latin1) && SearchWords(latin1).empty();
}

DatabaseOutcome ClassificationDatabases::SearchPhrase(const std::string& text_utf8,
                                                      SearchHitSink& sink) {
  std::string latin1;
  if (!SearchTextLatin1(text_utf8, &latin1)) return DatabaseOutcome::Nothing();
  PhraseMatcher matcher(latin1);
  return SearchInOrder(matcher, sink);
}

DatabaseOutcome ClassificationDatabases::FindRecord(ClassificationDatabase which,
                                                    ICD10Record& record, const std::string& code) {
  std::string what;
  switch (FindAndRead(Database(which), record, code, &what)) {
    case LookUp::kFound:
      return DatabaseOutcome::Done();
    case LookUp::kNotFound:
      return DatabaseOutcome::Nothing();
    case LookUp::kIndexFailed:
      return Damage(which, IndexFileName(which), what);
    default:
      return Damage(which, DataFileName(which), what);
  }
}

DatabaseOutcome ClassificationDatabases::LookUpCode(const std::string& code,
                                                    std::string* stored_code, std::string* title) {
  ICD10Code record(&Database(kCodeDatabase));
  const DatabaseOutcome found = FindRecord(kCodeDatabase, record, code);
  if (found) {
    *stored_code = Text(record.code);
    *title = Text(record.title);
  }
  record.clear();
  return found;
}

DatabaseOutcome ClassificationDatabases::FindStoredCode(const std::string& code,
                                                        std::string* stored_code) {
  for (const std::string& candidate : StoredCodeCandidates(code)) {
    std::string title;
    DatabaseOutcome found = LookUpCode(candidate, stored_code, &title);
    if (found.what != DatabaseOutcome::kNothing) return found;
  }
  return DatabaseOutcome::Nothing();
}

bool ClassificationDatabases::HasDetails() { return OpenDeferred(kDetailsDatabase); }

DatabaseOutcome ClassificationDatabases::LookUpDetails(const std::string& stored_code,
                                                       CodeDetails* details) {
  if (!HasDetails()) {
    return DetailsProblem() ? DatabaseOutcome::Nothing() : DetailsProblem();
  }
  ICD10Details record(&Database(kDetailsDatabase));
  const DatabaseOutcome found = FindRecord(kDetailsDatabase, record, stored_code);
  if (found) *details = DetailsFromRecord(record);
  record.clear();
  return found;
}

DatabaseOutcome ClassificationDatabases::LookUpEdition(Edition* edition) {
  if (!HasDetails()) {
    return DetailsProblem() ? DatabaseOutcome::Nothing() : DetailsProblem();
  }
  ICD10Edition record(&Database(kDetailsDatabase));
  const DatabaseOutcome found = FindRecord(kDetailsDatabase, record, kEditionRecordCode);
  if (found) {
    edition->name = Text(record.title);
    edition->attribution = Text(record.attribution);
    edition->key = EditionKey();
    edition->key.year = YearOfEditionName(edition->name);
  }
  record.clear();
  return found;
}

DatabaseOutcome ClassificationDatabases::LookUpTransition(ClassificationDatabase which,
                                                          const std::string& code,
                                                          TransitionEntry* entry) {
  if (!IsOpen(which)) {
    const std::string file = dir_ + DataFileName(which);
    return DatabaseOutcome::Damaged(file, file + ": not open");
  }
  // The record of the class the catalogue gives the database.
  std::unique_ptr<ICD10Record> made = CatalogueEntryOf(which).new_records[0](&Database(which));
  if (made == nullptr) return Damage(which, DataFileName(which), "no memory for a record");
  ICD10TransitionCode& record = static_cast<ICD10TransitionCode&>(*made);
  const DatabaseOutcome found = FindRecord(which, record, code);
  if (found) *entry = EntryFromRecord(record);
  record.clear();
  return found;
}

long ClassificationDatabases::KeyCount() const {
  long keys = 0;
  for (ClassificationDatabase which : kTreeDatabases) {
    gxBtree* index = Database(which).Index(0);
    if (index != nullptr && index->NumKeys() > 0) keys += index->NumKeys();
  }
  return keys;
}

DatabaseOutcome ClassificationDatabases::CheckIndexes() {
  for (int i = 0; i < kDatabaseCount; ++i) {
    const ClassificationDatabase which = static_cast<ClassificationDatabase>(i);
    if (!OpenDeferred(which)) continue;
    POD& pod = Database(which);
    // An error left from before must not be taken for the check's.
    pod.SetDataFileError(gxErrNone);
    pod.SetIndexFileError(gxErrNone);
    if (CatalogueIndexComplete(pod, which)) continue;
    const std::string data_file = dir_ + DataFileName(which);
    const std::string index_file = dir_ + IndexFileName(which);
    // A read that failed is the cause, not a key missing.
    const gxDatabaseError data_error = pod.GetDataFileError();
    const gxDatabaseError index_error = pod.GetIndexFileError();
    if (index_error != gxErrNone && index_error != gxErrEntryNotFound) {
      return DatabaseOutcome::Damaged(
          index_file, index_file + ": cannot be read to check it: " +
                          DatabaseFileErrorText(pod.IndexDBPtr(0), index_error));
    }
    if (data_error != gxErrNone) {
      return DatabaseOutcome::Damaged(
          data_file, data_file + ": cannot be read to check its index: " +
                         DatabaseFileErrorText(pod.OpenDataFile(), data_error));
    }
    return DatabaseOutcome::Damaged(data_file, data_file + ": the index does not hold every record");
  }
  return DatabaseOutcome::Done();
}
