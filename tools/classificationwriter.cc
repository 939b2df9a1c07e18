#include "tools/classificationwriter.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/catalogueopening.h"
#include "core/codedetailsrecord.h"
#include "core/transitionentryrecord.h"
#include "records/icd10code.h"
#include "records/icd10details.h"
#include "records/icd10edition.h"
#include "records/icd10group.h"
#include "records/icd10kapitel.h"
#include "records/icd10transitioncode.h"
#include "tools/concurrentjobs.h"

namespace {

const size_t kProgressStep = 500;

char* Chars(const std::string& s) { return const_cast<char*>(s.c_str()); }

// The message of err, with the system's reason when a file operation
// failed (kept by the data file or the index file): a full disk is told as
// one.
std::string DatabaseError(POD& pod, const std::string& file, gxDatabaseError err) {
  return file + ": " + CatalogueErrorText(pod, err);
}

// Creates the database `which` in dir; a new data file needs mode
// gxOpenReadWrite without gxOpenNoCreate.
bool Create(POD& pod, const std::string& dir, ClassificationDatabase which,
            std::string* error) {
  gxDatabaseError err = OpenCatalogueDatabase(pod, dir, which, gxOpenReadWrite);
  if (err != gxErrNone) *error = DatabaseError(pod, dir + DataFileName(which), err);
  // The records come in key order and the index is only read from then on:
  // nodes filled to the brim halve what a search or the tree walks.
  if (err == gxErrNone && pod.Index(0) != nullptr) pod.Index(0)->PackLoads(true);
  return err == gxErrNone;
}

// Writes a record whose strings point into the Classification, then
// forgets them: they are not the record's to release.
bool WriteRecord(ICD10Record& record, POD& pod, const std::string& file,
                 std::string* error) {
  gxDatabaseError err = record.Write();
  std::string code = record.code;
  record.code = nullptr;
  record.title = nullptr;
  if (err != gxErrNone) {
    *error = DatabaseError(pod, file, err) + " (writing \"" + code + "\")";
  }
  return err == gxErrNone;
}

bool WriteChapters(const Classification& c, POD& pod, const std::string& file,
                   std::string* error) {
  ICD10Kapitel record(&pod);
  for (const ClassificationChapter& chapter : c.chapters) {
    record.code = Chars(chapter.code);
    record.title = Chars(chapter.title);
    if (!WriteRecord(record, pod, file, error)) return false;
  }
  return true;
}

bool WriteGroups(const Classification& c, POD& pod, const std::string& file,
                 std::string* error) {
  ICD10Group record(&pod);
  for (const ClassificationGroup& group : c.groups) {
    record.code = Chars(group.code);
    record.title = Chars(group.title);
    if (!WriteRecord(record, pod, file, error)) return false;
  }
  return true;
}

bool WriteCodes(const Classification& c, POD& pod, const std::string& file,
                const WriteProgress& progress, std::string* error) {
  ICD10Code record(&pod);
  for (size_t i = 0; i < c.codes.size(); ++i) {
    const ClassificationCode& code = c.codes[i];
    record.code = Chars(code.code);
    record.title = Chars(code.title);
    record.level = Chars(code.level);
    record.chapter_code = Chars(c.chapters[code.chapter].code);
    record.group_code = Chars(c.groups[code.group].code);
    record.node_flag = code.node_flag;
    record.extra_flag = code.extra_flag;
    bool ok = WriteRecord(record, pod, file, error);
    record.level = record.chapter_code = record.group_code = nullptr;
    if (!ok) return false;
    if (progress && (i + 1) % kProgressStep == 0) progress(i + 1, c.codes.size());
  }
  if (progress) progress(c.codes.size(), c.codes.size());
  return true;
}

// The edition's record first, then each code's details.
bool WriteDetails(const Classification& c, POD& pod, const std::string& file,
                  std::string* error) {
  ICD10Edition edition(&pod);
  edition.code = const_cast<char*>(kEditionRecordCode);
  edition.title = Chars(c.edition.name);
  edition.attribution = Chars(c.edition.attribution);
  bool ok = WriteRecord(edition, pod, file, error);
  edition.attribution = nullptr;
  ICD10Details record(&pod);
  for (size_t i = 0; ok && i < c.codes.size(); ++i) {
    record.code = Chars(c.codes[i].code);
    DetailsToRecord(c.codes[i].details, &record);
    ok = WriteRecord(record, pod, file, error);
  }
  return ok;
}

bool Close(POD& pod, const std::string& file, bool ok, std::string* error) {
  gxDatabaseError err = pod.Close();
  if (ok && err != gxErrNone) {
    *error = DatabaseError(pod, file, err);
    return false;
  }
  return ok;
}

// The records of one database of the catalogue.
bool WriteRecords(const Classification& c, ClassificationDatabase which, POD& pod,
                  const std::string& file, const WriteProgress& progress, std::string* error) {
  switch (which) {
    case kKapitelDatabase:
      return WriteChapters(c, pod, file, error);
    case kGroupDatabase:
      return WriteGroups(c, pod, file, error);
    case kCodeDatabase:
      return WriteCodes(c, pod, file, progress, error);
    case kDetailsDatabase:
      return WriteDetails(c, pod, file, error);
    case kOlderCodesDatabase:
    case kNewerCodesDatabase:
      break;  // not an edition's
  }
  return false;
}

// The entries of one of a transition's databases, each through a record
// of the class the catalogue gives it.
bool WriteEntries(const std::vector<TransitionEntry>& entries, ClassificationDatabase which,
                  POD& pod, const std::string& file, std::string* error) {
  std::unique_ptr<ICD10Record> made = CatalogueEntryOf(which).new_records[0](&pod);
  if (made == nullptr) {
    *error = file + ": no memory for a record";
    return false;
  }
  ICD10TransitionCode& record = static_cast<ICD10TransitionCode&>(*made);
  for (const TransitionEntry& entry : entries) {
    record.code = Chars(entry.code);
    record.title = Chars(entry.title);
    LinksToRecord(entry, &record);
    if (!WriteRecord(record, pod, file, error)) return false;
  }
  return true;
}

}  // namespace

bool WriteClassificationDatabases(const Classification& c, const std::string& dir,
                                  const WriteProgress& progress, std::string* error) {
  // Each database is a pair of files of its own, read only from c: they are
  // written at once, and the first failure in catalogue order is told.
  const std::vector<ClassificationDatabase>& databases = CatalogueDatabases(kEditionFolder);
  std::vector<std::string> errors(databases.size());
  std::vector<char> written(databases.size(), 0);
  std::vector<std::function<void()>> jobs;
  for (size_t i = 0; i < databases.size(); ++i) {
    jobs.push_back([&c, &dir, &progress, &databases, &errors, &written, i] {
      const ClassificationDatabase which = databases[i];
      POD pod;
      const std::string file = dir + DataFileName(which);
      const bool ok = Create(pod, dir, which, &errors[i]) &&
                      WriteRecords(c, which, pod, file, progress, &errors[i]);
      written[i] = Close(pod, file, ok, &errors[i]);
    });
  }
  RunConcurrently(jobs);
  for (size_t i = 0; i < databases.size(); ++i) {
    if (!written[i]) {
      *error = errors[i];
      return false;
    }
  }
  return true;
}

bool WriteTransitionDatabases(const Transition& t, const std::string& dir, std::string* error) {
  for (ClassificationDatabase which : CatalogueDatabases(kTransitionFolder)) {
    POD pod;
    const std::string file = dir + DataFileName(which);
    const bool ok = Create(pod, dir, which, error) &&
                    WriteEntries(which == kOlderCodesDatabase ? t.older : t.newer, which, pod,
                                 file, error);
    if (!Close(pod, file, ok, error)) return false;
  }
  return true;
}
