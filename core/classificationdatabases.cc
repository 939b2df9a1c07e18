#include "core/classificationdatabases.h"

#include <unistd.h>

#include <cstdio>

#include "core/classificationmanifest.h"
#include "core/classificationpod.h"
#include "core/editionreplacement.h"
#include "core/folderlock.h"
#include "core/phrasematcher.h"
#include "core/wordmatcher.h"
#include "core/utf8.h"
#include "engine/gxdfptr.h"
#include "records/icd10code.h"
#include "records/icd10details.h"
#include "records/icd10edition.h"
#include "records/icd10group.h"
#include "records/icd10kapitel.h"

namespace {

enum class LookUp { kFound, kNotFound, kDamaged };

const ClassificationDatabase kOpeningOrder[] = {kKapitelDatabase, kGroupDatabase,
                                                kCodeDatabase};

bool Exists(const std::string& file) { return access(file.c_str(), F_OK) == 0; }

// True when the data file is there but it, or an index file beside it,
// cannot be written.
bool PresentButReadOnly(const std::string& data_file, const std::string& index_file) {
  if (!Exists(data_file)) return false;
  if (access(data_file.c_str(), W_OK) != 0) return true;
  return Exists(index_file) && access(index_file.c_str(), W_OK) != 0;
}

// The store made the index file empty because it was missing.
bool IndexCreatedEmpty(const POD& pod) {
  return pod.index_file != nullptr && pod.index_file->count > 0 &&
         pod.index_file->entries[0] != nullptr && pod.index_file->entries[0]->rebuild == 1;
}

// Writes the index file anew with a key for every record of the data file,
// then opens it as index 0 again.
gxDatabaseError RebuildIndex(POD& pod, const DatabaseOpening& o) {
  ICD10Kapitel kapitel(&pod);
  ICD10Group group(&pod);
  ICD10Code code(&pod);
  ICD10Record* records[] = {&kapitel, &group, &code};
  pod.CloseIndex(0);  // the empty file the store made; the rebuild replaces it
  if (!records[o.which]->RebuildIndexFile(o.index_file.c_str(), 0, 1,
                                          kClassificationIndexOrder)) {
    // Not left in part: the next open would take it for whole.
    std::remove(o.index_file.c_str());
    return gxErrFileCreate;
  }
  ICD10KapitelKey kapitel_key;
  ICD10GroupKey group_key;
  ICD10CodeKey code_key;
  DatabaseKeyB* keys[] = {&kapitel_key, &group_key, &code_key};
  gxDatabaseError err = pod.OpenIndex(o.index_file.c_str(), 0, *keys[o.which],
                                      kClassificationIndexOrder, gxOpenReadWrite);
  if (err == gxErrNone) pod.index_file->entries[0]->rebuild = 0;
  return err;
}

gxDatabaseError OpenAsTheBrowser(POD& pod, const std::string& dir, DatabaseOpening& o) {
  gxDatabaseError err = OpenClassificationPod(
      pod, dir, o.which, static_cast<gxDatabaseAccessMode>(gxOpenReadWrite | gxOpenNoCreate));
  if (err == gxErrNone) {
    if (!IndexCreatedEmpty(pod)) return gxErrNone;
    err = RebuildIndex(pod, o);
    if (err != gxErrNone) {
      pod.Close();
      return err;
    }
    o.index_rebuilt = true;
    return gxErrNone;
  }
  // Read-only, a lost index file would be made empty and stay so: refused.
  if (!PresentButReadOnly(o.data_file, o.index_file) || !Exists(o.index_file)) return err;
  // Read-only never creates the data file: it is known to be present.
  if (OpenClassificationPod(pod, dir, o.which, gxOpenReadOnly) == gxErrNone) return gxErrNone;
  pod.Close();
  return err;
}

gxDatabaseError OpenReadOnly(POD& pod, const std::string& dir, const DatabaseOpening& o) {
  // The store creates whatever file is missing, whatever the mode: look
  // first, so that a missing file is an error and nothing is written.
  if (!Exists(o.data_file) || !Exists(o.index_file)) return gxErrFileOpen;
  gxDatabaseError err = OpenClassificationPod(pod, dir, o.which, gxOpenReadOnly);
  if (err != gxErrNone) pod.Close();
  return err;
}

template <typename Record>
bool IndexComplete(POD& pod, const std::string& data_file, std::string* error) {
  Record record(&pod);
  if (record.CompareIndex(0) == 1) return true;
  *error = data_file + ": the index does not hold every record";
  return false;
}

// A record's string, or "" for none.
std::string Text(const char* s) { return s != nullptr ? s : ""; }

AgeLimit Age(gxINT32 value, char unit) {
  AgeLimit age;
  if (value >= 0) {
    age.value = value;
    age.unit = unit;
  }
  return age;
}

CodeDetails DetailsOf(const ICD10Details& r) {
  CodeDetails d;
  d.terminal = r.terminal;
  d.usage_295 = r.usage_295;
  d.usage_301 = r.usage_301;
  d.sex = r.sex;
  d.sex_error = r.sex_error;
  d.lowest_age = Age(r.lowest_age, r.lowest_age_unit);
  d.highest_age = Age(r.highest_age, r.highest_age_unit);
  d.age_error = r.age_error;
  d.rare = r.rare;
  d.has_content = r.has_content;
  d.notifiable = r.notifiable;
  d.laboratory_exclusion = r.laboratory_exclusion;
  return d;
}

// Looks up the record whose code is `code` in the index of `which` and reads
// it; the key string stays the caller's. A step that fails is damage, not "no
// such code": *file gets the file's name (no folder) and *what what failed.
LookUp FindAndRead(POD& pod, ClassificationDatabase which, ICD10Record& record,
                   const std::string& code, std::string* file, std::string* what) {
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
    result = missing ? LookUp::kNotFound : LookUp::kDamaged;
    if (!missing) {
      *file = IndexFileName(which);
      *what = "the index cannot be read looking up " + code + ": " +
              gxDatabaseExceptionMessage(err);
    }
  } else if ((err = record.Read(record.object_address)) != gxErrNone) {
    result = LookUp::kDamaged;
    *file = DataFileName(which);
    *what = "Error reading the object of " + code + ": " + gxDatabaseExceptionMessage(err);
  }
  if (record.code == key) record.code = nullptr;
  return result;
}

// The code's characters without marks, upper case: "e11.9-" -> "E119".
std::string BareCode(const std::string& code) {
  std::string bare;
  for (char c : code) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) bare += c;
  }
  return bare;
}

}  // namespace

ClassificationDatabases::ClassificationDatabases() {
  for (std::unique_ptr<POD>& pod : pods_) pod.reset(new POD);
}

ClassificationDatabases::~ClassificationDatabases() { Close(); }

std::vector<DatabaseOpening> ClassificationDatabases::Open(const std::string& dir,
                                                           Access access) {
  Close();
  dir_ = dir;
  std::vector<DatabaseOpening> openings;
  for (ClassificationDatabase which : kOpeningOrder) openings.push_back(OpenOne(which, access));
  return openings;
}

std::vector<DatabaseOpening> ClassificationDatabases::OpenChecked(
    const std::string& dir, Access access, const std::vector<std::string>& verified,
    std::string* problem, Scope scope) {
  problem->clear();
  FolderLock lock;  // held until the files are open
  std::string damaged_file;
  gxdFPTRForgetBrokenVouch();
  // The details are checked when they are first read (OpenDetails), not
  // here as well: the window would read them whole at every start.
  std::vector<std::string> opened;
  for (const std::string& name : verified) {
    if (name != DataFileName(kDetailsDatabase) && name != IndexFileName(kDetailsDatabase)) {
      opened.push_back(name);
    }
  }
  if (LockForReading(dir, reader_wait_, &lock, problem) && !opened.empty()) {
    // Files opened for reading only are checked a piece at a time as they
    // are read: a search reads them whole once instead of twice.
    if (access == kReadOnly) {
      ClassificationManifest::VouchFolder(dir, opened, &damaged_file, problem);
    } else {
      ClassificationManifest::CheckFolder(dir, opened, &damaged_file, problem);
    }
  }
  std::vector<DatabaseOpening> openings =
      scope == kCodesAlone ? OpenCodes(dir, access) : Open(dir, access);
  gxdFPTRForgetVouches();
  // A file header not as vouched fails the opening: told as the check tells it.
  if (problem->empty() && *gxdFPTRBrokenVouch() != 0) {
    *problem = ClassificationManifest::ChangedSinceImport(gxdFPTRBrokenVouch());
  }
  check_details_ = !verified.empty();
  return openings;
}

std::vector<DatabaseOpening> ClassificationDatabases::OpenCodes(const std::string& dir,
                                                                Access access) {
  Close();
  dir_ = dir;
  return {OpenOne(kCodeDatabase, access)};
}

DatabaseOpening ClassificationDatabases::OpenOne(ClassificationDatabase which, Access access) {
  DatabaseOpening o;
  o.which = which;
  o.data_file = dir_ + DataFileName(which);
  o.index_file = dir_ + IndexFileName(which);
  gxDatabaseError err = access == kReadOnly ? OpenReadOnly(Database(which), dir_, o)
                                            : OpenAsTheBrowser(Database(which), dir_, o);
  o.error = err;
  if (err != gxErrNone) o.message = gxDatabaseExceptionMessage(err);
  return o;
}

int ClassificationDatabases::Close() {
  Database(kDetailsDatabase).Close();
  details_tried_ = details_open_ = details_damaged_ = check_details_ = false;
  Database(kGroupDatabase).Close();
  Database(kKapitelDatabase).Close();
  return Database(kCodeDatabase).Close();
}

int ClassificationDatabases::Walk(ClassificationTreeBuilder& builder, std::string* message) {
  NoteDamage("", "");
  std::string file;
  const int whole = WalkClassification(Database(kKapitelDatabase), Database(kGroupDatabase),
                                       Database(kCodeDatabase), builder, message, &file);
  NoteDamage(file, *message);
  if (!damaged_file_.empty()) *message = damage_;
  return whole;
}

void ClassificationDatabases::NoteDamage(const std::string& file, const std::string& what) {
  damaged_file_ = file.empty() ? std::string() : dir_ + file;
  damage_ = file.empty() ? std::string() : damaged_file_ + ": damaged: " + what;
  // A read that found a piece not as the manifest vouched says so, whatever
  // step failed with it.
  if (!file.empty() && *gxdFPTRBrokenVouch() != 0) {
    damaged_file_ = gxdFPTRBrokenVouch();
    damage_ = ClassificationManifest::ChangedSinceImport(damaged_file_);
  }
  gxdFPTRForgetBrokenVouch();
}

template <class M>
int ClassificationDatabases::SearchWith(const std::string& text_utf8, SearchHitSink& sink) {
  NoteDamage("", "");
  std::string latin1;
  size_t stop;
  // No title holds a character that has no ISO-8859-1 form.
  if (!Latin1FromUtf8(text_utf8.data(), text_utf8.size(), &latin1, &stop)) return 0;
  M matcher(latin1);
  std::string file, what;
  const int found = SearchCodes(Database(kCodeDatabase), matcher, sink, &file, &what);
  NoteDamage(file, what);
  return found;
}

int ClassificationDatabases::Search(const std::string& text_utf8, SearchHitSink& sink) {
  return SearchWith<WordMatcher>(text_utf8, sink);
}

int ClassificationDatabases::SearchPhrase(const std::string& text_utf8, SearchHitSink& sink) {
  return SearchWith<PhraseMatcher>(text_utf8, sink);
}

bool ClassificationDatabases::LookUpCode(const std::string& code, std::string* stored_code,
                                         std::string* title) {
  NoteDamage("", "");
  ICD10Code record(&Database(kCodeDatabase));
  std::string file, what;
  const LookUp found =
      FindAndRead(Database(kCodeDatabase), kCodeDatabase, record, code, &file, &what);
  if (found == LookUp::kFound) {
    *stored_code = Text(record.code);
    *title = Text(record.title);
  }
  record.clear();
  NoteDamage(file, what);
  return found == LookUp::kFound;
}

bool ClassificationDatabases::FindStoredCode(const std::string& code, std::string* stored_code) {
  const std::string bare = BareCode(code);
  if (bare.size() < 3 || bare.size() > 5) return false;
  const std::string stem = bare.size() == 3 ? bare : bare.substr(0, 3) + "." + bare.substr(3);
  // The marks a stored code may carry after its characters.
  static const char* const kMarks[] = {"", "-", ".-", "*", "!", "-!", "-*", ".-!", ".-*"};
  for (const char* marks : kMarks) {
    std::string title;
    if (LookUpCode(stem + marks, stored_code, &title)) return true;
    if (!damaged_file_.empty()) return false;
  }
  return false;
}

bool ClassificationDatabases::HasDetails() {
  if (!details_tried_) {
    details_tried_ = true;
    details_open_ = OpenDetails();
  }
  return details_open_;
}

// Read-only whatever the others: only the importer writes details. When the
// opening checked its files, the details are checked the same way, under
// the folder's shared lock, before they are opened.
bool ClassificationDatabases::OpenDetails() {
  FolderLock lock;
  if (check_details_) {
    std::string file, problem;
    const std::vector<std::string> names = {DataFileName(kDetailsDatabase),
                                            IndexFileName(kDetailsDatabase)};
    if (!LockForReading(dir_, reader_wait_, &lock, &problem) ||
        ClassificationManifest::VouchFolder(dir_, names, &file, &problem) ==
            ClassificationManifest::kDamaged) {
      details_damaged_ = true;
      damaged_file_ = details_damaged_file_ =
          file.empty() ? dir_ + DataFileName(kDetailsDatabase) : file;
      damage_ = details_damage_ = problem;
      return false;
    }
  }
  DatabaseOpening o;
  o.which = kDetailsDatabase;
  o.data_file = dir_ + DataFileName(kDetailsDatabase);
  o.index_file = dir_ + IndexFileName(kDetailsDatabase);
  gxdFPTRForgetBrokenVouch();
  const bool opened = OpenReadOnly(Database(kDetailsDatabase), dir_, o) == gxErrNone;
  gxdFPTRForgetVouches();
  if (*gxdFPTRBrokenVouch() != 0) {
    details_damaged_ = true;
    damaged_file_ = details_damaged_file_ = gxdFPTRBrokenVouch();
    damage_ = details_damage_ = ClassificationManifest::ChangedSinceImport(damaged_file_);
    gxdFPTRForgetBrokenVouch();
  }
  return opened;
}

bool ClassificationDatabases::LookUpDetails(const std::string& stored_code,
                                            CodeDetails* details) {
  if (!StartDetailsLookUp()) return false;
  ICD10Details record(&Database(kDetailsDatabase));
  std::string file, what;
  const LookUp found =
      FindAndRead(Database(kDetailsDatabase), kDetailsDatabase, record, stored_code, &file, &what);
  if (found == LookUp::kFound) *details = DetailsOf(record);
  record.clear();
  NoteDamage(file, what);
  return found == LookUp::kFound;
}

bool ClassificationDatabases::LookUpEdition(EditionInfo* edition) {
  if (!StartDetailsLookUp()) return false;
  ICD10Edition record(&Database(kDetailsDatabase));
  std::string file, what;
  const LookUp found = FindAndRead(Database(kDetailsDatabase), kDetailsDatabase, record,
                                   kEditionRecordCode, &file, &what);
  if (found == LookUp::kFound) {
    edition->name = Text(record.title);
    edition->attribution = Text(record.attribution);
  }
  record.clear();
  NoteDamage(file, what);
  return found == LookUp::kFound;
}

// Damage noted before is not this lookup's; details found damaged by their
// manifest stay so.
bool ClassificationDatabases::StartDetailsLookUp() {
  NoteDamage("", "");
  const bool open = HasDetails();
  if (details_damaged_) {
    damaged_file_ = details_damaged_file_;
    damage_ = details_damage_;
  }
  return open;
}

long ClassificationDatabases::KeyCount() const {
  long keys = 0;
  for (ClassificationDatabase which : kOpeningOrder) {
    gxBtree* index = Database(which).Index(0);
    if (index != nullptr && index->NumKeys() > 0) keys += index->NumKeys();
  }
  return keys;
}

bool ClassificationDatabases::CheckIndexes(std::string* error) {
  return IndexComplete<ICD10Kapitel>(Database(kKapitelDatabase),
                                     dir_ + DataFileName(kKapitelDatabase), error) &&
         IndexComplete<ICD10Group>(Database(kGroupDatabase),
                                   dir_ + DataFileName(kGroupDatabase), error) &&
         IndexComplete<ICD10Code>(Database(kCodeDatabase),
                                  dir_ + DataFileName(kCodeDatabase), error) &&
         (!HasDetails() ||
          (IndexComplete<ICD10Details>(Database(kDetailsDatabase),
                                       dir_ + DataFileName(kDetailsDatabase), error) &&
           IndexComplete<ICD10Edition>(Database(kDetailsDatabase),
                                       dir_ + DataFileName(kDetailsDatabase), error)));
}
