#include "core/classificationdatabases.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/catalogueopening.h"
#include "core/classificationmanifest.h"
#include "core/codedetailsrecord.h"
#include "core/codestem.h"
#include "core/editionrepair.h"
#include "core/editionreplacement.h"
#include "core/folderlock.h"
#include "core/indexsearch.h"
#include "core/phrasematcher.h"
#include "core/rankedsearch.h"
#include "core/utf8.h"
#include "core/wordmatcher.h"
#include "records/icd10code.h"
#include "records/icd10details.h"
#include "records/icd10edition.h"
#include "store/pod.h"

namespace {

const ClassificationDatabase kTreeDatabases[] = {kKapitelDatabase, kGroupDatabase, kCodeDatabase};

bool Exists(const std::string& file) { return access(file.c_str(), F_OK) == 0; }

bool InTree(ClassificationDatabase which) {
  for (ClassificationDatabase w : kTreeDatabases) {
    if (w == which) return true;
  }
  return false;
}

// The databases the window opens at its start: the tree's, and the index,
// which the first search reads, so that a search reads the edition the tree
// shows.
bool OpenedAtStart(ClassificationDatabase which) {
  return InTree(which) || which == kIndexDatabase;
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
// present files that cannot be written are opened read-only. A missing
// index file is not made: the store would make it empty.
gxDatabaseError OpenAsTheBrowser(POD& pod, const std::string& dir, const DatabaseOpening& o) {
  if (!Exists(o.data_file) || !Exists(o.index_file)) return gxErrFileOpen;
  const gxDatabaseAccessMode mode =
      PresentButReadOnly(o.data_file, o.index_file)
          ? gxOpenReadOnly
          : static_cast<gxDatabaseAccessMode>(gxOpenReadWrite | gxOpenNoCreate);
  gxDatabaseError err = OpenCatalogueDatabase(pod, dir, o.which, mode);
  if (err != gxErrNone) pod.Close();
  return err;
}

gxDatabaseError OpenReadOnly(POD& pod, const std::string& dir, const DatabaseOpening& o,
                             gxdFileVouch* data_vouch, gxdFileVouch* index_vouch) {
  // The store creates whatever file is missing, whatever the mode: look
  // first, so that a missing file is an error and nothing is written.
  if (!Exists(o.data_file) || !Exists(o.index_file)) return gxErrFileOpen;
  gxDatabaseError err =
      OpenCatalogueDatabase(pod, dir, o.which, gxOpenReadOnly, data_vouch, index_vouch);
  if (err != gxErrNone) pod.Close();
  return err;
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
      *what = "the index cannot be read looking up " + code + ": " + gxDatabaseExceptionMessage(err);
    }
  } else if ((err = record.Read(record.object_address)) != gxErrNone) {
    result = LookUp::kReadFailed;
    *what = "Error reading the object of " + code + ": " + gxDatabaseExceptionMessage(err);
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

DatabaseOutcome DatabaseOutcome::Damaged(const std::string& file, const std::string& message) {
  DatabaseOutcome o;
  o.what = kDamaged;
  o.file = file;
  o.message = message;
  return o;
}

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
    default:
      return CatalogueDatabases();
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
    const std::vector<ClassificationDatabase>& which, bool whole,
    std::vector<ClassificationDatabase>* repairable) const {
  DatabaseOutcome first;
  for (ClassificationDatabase w : which) {
    if (!vouches_->manifest.Names(w)) continue;
    std::string data_error, index_error;
    // The tree's files are read whole by the walk and checked whole first;
    // the others are checked a piece at a time as they are read, where the
    // manifest gives pieces (its first form does not).
    gxdFileVouch probe;
    const bool whole_file = (whole && InTree(w)) ||
                            !vouches_->manifest.VouchFor(DataFileName(w), &probe) ||
                            !vouches_->manifest.VouchFor(IndexFileName(w), &probe);
    const bool data_whole = vouches_->manifest.VerifyFile(dir_, DataFileName(w), whole_file, &data_error) !=
                            ClassificationManifest::kDamaged;
    const bool index_whole = vouches_->manifest.VerifyFile(dir_, IndexFileName(w), whole_file,
                                                  &index_error) != ClassificationManifest::kDamaged;
    if (data_whole && !index_whole && repairable != nullptr) repairable->push_back(w);
    if (first.what == DatabaseOutcome::kDone && !(data_whole && index_whole)) {
      first = DatabaseOutcome::Damaged(dir_ + (data_whole ? IndexFileName(w) : DataFileName(w)),
                                       data_whole ? index_error : data_error);
    }
  }
  return first;
}

// Lost or damaged indexes are rebuilt first, then everything is opened at
// once under the shared lock: the window shows one edition.
OpeningReport ClassificationDatabases::OpenBrowsing() {
  std::vector<ClassificationDatabase> rebuilt;
  for (int round = 0;; ++round) {
    FolderLock lock;  // held until the files are open
    std::string problem;
    const bool locked = LockForReading(dir_, &lock, &problem);
    std::string manifest_error;
    vouches_->state = vouches_->manifest.Read(dir_, &manifest_error);
    std::vector<ClassificationDatabase> repairable;
    DatabaseOutcome check;
    if (!locked) {
      check = DatabaseOutcome::Damaged(dir_, problem);
    } else if (vouches_->state == ClassificationManifest::kDamaged) {
      check = DatabaseOutcome::Damaged(dir_ + ClassificationManifest::kFileName, manifest_error);
    } else if (vouches_->state == ClassificationManifest::kWhole) {
      check = CheckFiles(CatalogueDatabases(), true, &repairable);
    } else {
      // An older import, which has no manifest: a lost index is still rebuilt.
      for (ClassificationDatabase w : kTreeDatabases) {
        if (Exists(dir_ + DataFileName(w)) && !Exists(dir_ + IndexFileName(w))) {
          repairable.push_back(w);
        }
      }
    }
    if (round == 0 && !repairable.empty()) {
      lock.Unlock();
      std::string why;
      if (RepairIndexes(dir_, repairable, &rebuilt, &why)) continue;
      if (check.what == DatabaseOutcome::kDone) {
        check = DatabaseOutcome::Damaged(dir_ + IndexFileName(repairable[0]), why);
      } else {
        check.message += "; " + why;
      }
      // Read again under the lock: the manifest may have changed meanwhile.
      vouches_->state = vouches_->manifest.Read(dir_, &manifest_error);
      if (vouches_->state == ClassificationManifest::kDamaged) vouches_->manifest = ClassificationManifest();
      LockForReading(dir_, &lock, &problem);
    }
    OpeningReport report =
        OpenDatabases(OpeningPolicy::kBrowser, CatalogueDatabases(),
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
  if (!LockForReading(dir_, &lock, &problem)) found = DatabaseOutcome::Damaged(dir_, problem);
  const std::vector<ClassificationDatabase> needed = Needed(policy);
  bool checked = false;
  if (check == ManifestCheck::kChecked) {
    std::string manifest_error;
    vouches_->state = vouches_->manifest.Read(dir_, &manifest_error);
    if (vouches_->state == ClassificationManifest::kDamaged && found.what == DatabaseOutcome::kDone) {
      found = DatabaseOutcome::Damaged(dir_ + ClassificationManifest::kFileName, manifest_error);
    }
    checked = vouches_->state == ClassificationManifest::kWhole;
    if (checked && found.what == DatabaseOutcome::kDone) found = CheckFiles(needed, false, nullptr);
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
    if (policy == OpeningPolicy::kBrowser && !OpenedAtStart(w)) {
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
      problems_[w] = damage.damaged() ? damage
                                      : DatabaseOutcome::Damaged(o.data_file,
                                                                 o.data_file + ": " + o.message);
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
  const bool writes = (policy == OpeningPolicy::kBrowser || policy == OpeningPolicy::kSelfCheck) &&
                      InTree(which);
  gxDatabaseError err = writes ? OpenAsTheBrowser(Database(which), dir_, o)
                               : OpenReadOnly(Database(which), dir_, o, data_vouch, index_vouch);
  o.error = err;
  if (err != gxErrNone) o.message = gxDatabaseExceptionMessage(err);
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
  if (!LockForReading(dir_, &lock, &problem)) {
    problems_[which] = DatabaseOutcome::Damaged(dir_, problem);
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
  if (!o.opened()) {
    problems_[which] =
        damage.damaged() ? damage : DatabaseOutcome::Damaged(o.data_file, o.data_file + ": " + o.message);
  }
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
    edition_ = EditionOfKey(vouches_->manifest.edition().key);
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
      return DatabaseOutcome::Damaged(path, ClassificationManifest::ChangedSinceImport(path));
    }
  }
  if (file.empty()) return DatabaseOutcome::Done();
  return DatabaseOutcome::Damaged(dir_ + file, dir_ + file + ": damaged: " + what);
}

DatabaseOutcome ClassificationDatabases::Walk(ClassificationTreeBuilder& builder) {
  std::string message, file;
  const int whole = WalkClassification(Database(kKapitelDatabase), Database(kGroupDatabase),
                                       Database(kCodeDatabase), builder, &message, &file);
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
  // An index that could not be opened is told once the codes are searched.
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

DatabaseOutcome ClassificationDatabases::SearchPhrase(const std::string& text_utf8,
                                                      SearchHitSink& sink) {
  std::string latin1;
  if (!SearchTextLatin1(text_utf8, &latin1)) return DatabaseOutcome::Nothing();
  PhraseMatcher matcher(latin1);
  return SearchInOrder(matcher, sink);
}

DatabaseOutcome ClassificationDatabases::LookUpCode(const std::string& code,
                                                    std::string* stored_code, std::string* title) {
  ICD10Code record(&Database(kCodeDatabase));
  std::string what;
  const LookUp found = FindAndRead(Database(kCodeDatabase), record, code, &what);
  if (found == LookUp::kFound) {
    *stored_code = Text(record.code);
    *title = Text(record.title);
  }
  record.clear();
  switch (found) {
    case LookUp::kFound:
      return DatabaseOutcome::Done();
    case LookUp::kNotFound:
      return DatabaseOutcome::Nothing();
    case LookUp::kIndexFailed:
      return Damage(kCodeDatabase, IndexFileName(kCodeDatabase), what);
    default:
      return Damage(kCodeDatabase, DataFileName(kCodeDatabase), what);
  }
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
  std::string what;
  const LookUp found = FindAndRead(Database(kDetailsDatabase), record, stored_code, &what);
  if (found == LookUp::kFound) *details = DetailsFromRecord(record);
  record.clear();
  switch (found) {
    case LookUp::kFound:
      return DatabaseOutcome::Done();
    case LookUp::kNotFound:
      return DatabaseOutcome::Nothing();
    case LookUp::kIndexFailed:
      return Damage(kDetailsDatabase, IndexFileName(kDetailsDatabase), what);
    default:
      return Damage(kDetailsDatabase, DataFileName(kDetailsDatabase), what);
  }
}

DatabaseOutcome ClassificationDatabases::LookUpEdition(Edition* edition) {
  if (!HasDetails()) {
    return DetailsProblem() ? DatabaseOutcome::Nothing() : DetailsProblem();
  }
  ICD10Edition record(&Database(kDetailsDatabase));
  std::string what;
  const LookUp found = FindAndRead(Database(kDetailsDatabase), record, kEditionRecordCode, &what);
  if (found == LookUp::kFound) {
    edition->name = Text(record.title);
    edition->attribution = Text(record.attribution);
    edition->key = EditionKey();
    edition->key.year = YearOfEditionName(edition->name);
  }
  record.clear();
  switch (found) {
    case LookUp::kFound:
      return DatabaseOutcome::Done();
    case LookUp::kNotFound:
      return DatabaseOutcome::Nothing();
    case LookUp::kIndexFailed:
      return Damage(kDetailsDatabase, IndexFileName(kDetailsDatabase), what);
    default:
      return Damage(kDetailsDatabase, DataFileName(kDetailsDatabase), what);
  }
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
  for (ClassificationDatabase which : CatalogueDatabases()) {
    if (!OpenDeferred(which)) continue;
    if (!CatalogueIndexComplete(Database(which), which)) {
      const std::string file = dir_ + DataFileName(which);
      return DatabaseOutcome::Damaged(file, file + ": the index does not hold every record");
    }
  }
  return DatabaseOutcome::Done();
}
