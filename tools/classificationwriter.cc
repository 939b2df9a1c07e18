/*
 * Turns a Classification, a Transition or an alphabetical index held in memory into database
 * files. Each database goes the same way: Create opens the POD, a Write function points a reused
 * record object at the caller's strings and hands it to WriteRecord, and Close ends the POD and
 * settles the result. Records have to be handed over in key order, because Create sets the index
 * to pack its nodes. An edition's databases are written as concurrent jobs, each with its own POD
 * and error text, a transition's one after the other. IndexDatabaseCodes arranges in memory what
 * WriteIndexDatabase then stores.
 */
#include "tools/classificationwriter.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/catalogueopening.h"
#include "core/codedetailsrecord.h"
#include "core/transitionentryrecord.h"
#include "records/icd10code.h"
#include "records/icd10details.h"
#include "records/icd10edition.h"
#include "records/icd10group.h"
#include "records/icd10indexrun.h"
#include "records/icd10indexnumbers.h"
#include "records/icd10kapitel.h"
#include "records/icd10transitioncode.h"
#include "tools/concurrentjobs.h"

namespace {

// Codes between two progress calls: with 1200 codes WriteCodes tells 500, 1000 and, after its
// loop, 1200.
const size_t kProgressStep = 500;

// Lends a string to a record field without copying it. The pointer holds only while s lives
// unchanged, so s must outlast the write, and the field must be set to null before the record
// could release it.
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
  // Copied before the field is cleared, because the error message below still names the code.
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
  // One record object serves all codes; each pass sets every field again, since the pointers are
  // cleared after each write.
  ICD10Code record(&pod);
  for (size_t i = 0; i < c.codes.size(); ++i) {
    const ClassificationCode& code = c.codes[i];
    record.code = Chars(code.code);
    record.title = Chars(code.title);
    record.level = Chars(code.level);
    // chapter and group are positions in c.chapters and c.groups and are not checked here, so they
    // must be in range.
    record.chapter_code = Chars(c.chapters[code.chapter].code);
    record.group_code = Chars(c.groups[code.group].code);
    record.node_flag = code.node_flag;
    record.extra_flag = code.extra_flag;
    bool ok = WriteRecord(record, pod, file, error);
    // WriteRecord clears only code and title. These three are borrowed from c as well, so they are
    // cleared before the early return too, which is why the result is first kept in ok.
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
  // The edition shares this database with the details, under the fixed key kEditionRecordCode. It
  // goes first to keep the key order.
  ICD10Edition edition(&pod);
  edition.code = const_cast<char*>(kEditionRecordCode);
  edition.title = Chars(c.edition.name);
  edition.attribution = Chars(c.edition.attribution);
  bool ok = WriteRecord(edition, pod, file, error);
  edition.attribution = nullptr;
  ICD10Details record(&pod);
  // A failed edition record leaves ok false, so the loop does not start and its message stays in
  // *error.
  for (size_t i = 0; ok && i < c.codes.size(); ++i) {
    record.code = Chars(c.codes[i].code);
    DetailsToRecord(c.codes[i].details, &record);
    ok = WriteRecord(record, pod, file, error);
  }
  return ok;
}

// Closes the POD whether or not the writing succeeded. A failure on closing is told only when all
// went well before; otherwise *error keeps the first message, which names the real cause.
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
    case kIndexDatabase:  // not the classification's: WriteIndexDatabase
    case kOlderCodesDatabase:
    case kNewerCodesDatabase:  // not an edition's
      break;
  }
  // Only databases without records in a Classification get here, and *error is left unset;
  // WriteClassificationDatabases leaves out the index database beforehand.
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
  // The cast is unchecked: the catalogue must give both of a transition's databases a record class
  // that is an ICD10TransitionCode.
  ICD10TransitionCode& record = static_cast<ICD10TransitionCode&>(*made);
  for (const TransitionEntry& entry : entries) {
    record.code = Chars(entry.code);
    record.title = Chars(entry.title);
    LinksToRecord(entry, &record);
    if (!WriteRecord(record, pod, file, error)) return false;
  }
  return true;
}

// The index's field of a code.
IndexCodeField FieldOf(IndexCodeRole role) {
  switch (role) {
    case kStarCode:
      return kStarField;
    case kAdditionalCode:
      return kAdditionalField;
    case kSecondPrimaryCode:
      return kSecondPrimaryField;
    // Every role not named above counts as primary, which also decides in FoundCodes whether an
    // entry is found by its other codes.
    default:
      return kPrimaryField;
  }
}

// Puts an entry's codes into fixed places by their field, so that GroupKey can compare entries
// place by place. It takes the code as written, whereas FoundCodes goes by the stored one.
ICD10IndexEntry StoredIndexEntry(const IndexEntry& entry) {
  ICD10IndexEntry stored;
  stored.kind = entry.kind;
  stored.number = static_cast<gxINT32>(entry.number);
  stored.printed = entry.printed;
  for (const IndexCode& code : entry.codes) stored.written[FieldOf(code.role)] = code.code;
  stored.text = entry.text;
  return stored;
}

// The edition's codes the entry finds: those of its primary fields, or,
// with neither, all it has.
std::vector<std::string> FoundCodes(const IndexEntry& entry) {
  // Two passes are needed, as a primary code may follow the others. An entry with a primary and a
  // star code is found by the primary alone; one with only a star code is found by that.
  bool primary = false;
  for (const IndexCode& code : entry.codes) {
    primary = primary || FieldOf(code.role) == kPrimaryField ||
              FieldOf(code.role) == kSecondPrimaryField;
  }
  std::vector<std::string> found;
  for (const IndexCode& code : entry.codes) {
    const IndexCodeField field = FieldOf(code.role);
    const bool finds = !primary || field == kPrimaryField || field == kSecondPrimaryField;
    // An empty stored code finds nothing, but a primary one still keeps the other codes from
    // finding the entry. The result can then be empty, and the entry goes to those without a code.
    if (finds && !code.stored.empty()) found.push_back(code.stored);
  }
  return found;
}

// What groups a code's entries: their codes as written and their kind,
// each field ended by a byte no code holds.
std::string GroupKey(const ICD10IndexEntry& entry) {
  std::string key;
  // Empty fields add their end byte too, so the fields stay aligned: "A0" then "1" differs from
  // "A" then "01". The byte sorts below printable characters, so "A00" comes before "A00.0".
  for (const std::string& code : entry.written) key += code + '\x01';
  return key + static_cast<char>('0' + entry.kind);
}

// Each key is made once and each entry moved once: a code can have
// hundreds of entries, each with half a dozen strings.
void GroupEntries(std::vector<ICD10IndexEntry>* entries) {
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(entries->size());
  for (size_t i = 0; i < entries->size(); ++i) keys.emplace_back(GroupKey((*entries)[i]), i);
  // Only the keys are compared, and the stable sort leaves entries with equal keys in the order of
  // the file.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const std::pair<std::string, size_t>& a,
                      const std::pair<std::string, size_t>& b) { return a.first < b.first; });
  std::vector<ICD10IndexEntry> grouped;
  grouped.reserve(entries->size());
  for (const std::pair<std::string, size_t>& key : keys) {
    // All keys were made before this loop, because a moved entry no longer has its strings. Each
    // position occurs once in keys, so none is moved twice.
    grouped.push_back(std::move((*entries)[key.second]));
  }
  entries->swap(grouped);
}

bool WriteEditionRecord(const Edition& edition, POD& pod, const std::string& file,
                        std::string* error) {
  ICD10Edition record(&pod);
  record.code = const_cast<char*>(kEditionRecordCode);
  record.title = Chars(edition.name);
  record.attribution = Chars(edition.attribution);
  const bool ok = WriteRecord(record, pod, file, error);
  record.attribution = nullptr;
  return ok;
}

bool WriteRun(const ICD10IndexRunText& text, long number, POD& pod, const std::string& file,
              std::string* error) {
  // Kept in a local variable because run.code points into it until the record is written.
  const std::string name = ICD10IndexRun::RunName(number);
  ICD10IndexRun run(&pod);
  run.code = Chars(name);
  run.lines = Chars(text.lines());
  const bool ok = WriteRecord(run, pod, file, error);
  run.lines = nullptr;
  return ok;
}

bool WriteNumbers(const std::string& numbers, long number, POD& pod, const std::string& file,
                  std::string* error) {
  const std::string name = ICD10IndexNumbers::RunName(number);
  ICD10IndexNumbers record(&pod);
  record.code = Chars(name);
  record.numbers = Chars(numbers);
  const bool ok = WriteRecord(record, pod, file, error);
  record.numbers = nullptr;
  return ok;
}

// The edition's record, the codes in runs of about
// ICD10IndexRun::kRunTextBytes, then the numbers of each run.
bool WriteIndexRecords(const std::vector<ICD10IndexCode>& codes, const Edition& edition, POD& pod,
                       const std::string& file, std::string* error) {
  if (!WriteEditionRecord(edition, pod, file, error)) return false;
  ICD10IndexRunText text;
  std::vector<std::string> numbers;
  for (size_t i = 0; i < codes.size(); ++i) {
    text.Add(codes[i]);
    // A run is closed once its text reaches the limit or the codes end. The code that crosses the
    // limit stays whole in its run, so a run can be somewhat longer than kRunTextBytes.
    if (text.lines().size() < ICD10IndexRun::kRunTextBytes && i + 1 < codes.size()) continue;
    // Taken before text is cleared, and added before WriteRun so that the new size is the run's
    // number: the first run is 1.
    numbers.push_back(text.numbers());
    if (!WriteRun(text, static_cast<long>(numbers.size()), pod, file, error)) return false;
    text.Clear();
  }
  // The numbers wait in memory until the last run is stored, as their records follow all the runs.
  // Entry 0 belongs to run 1, hence run + 1.
  for (size_t run = 0; run < numbers.size(); ++run) {
    if (!WriteNumbers(numbers[run], static_cast<long>(run + 1), pod, file, error)) return false;
  }
  return true;
}

}  // namespace

bool WriteClassificationDatabases(const Classification& c, const std::string& dir,
                                  const WriteProgress& progress, std::string* error) {
  // Each database is a pair of files of its own, read only from c: they are
  // written at once, and the first failure in catalogue order is told.
  std::vector<ClassificationDatabase> databases;
  for (ClassificationDatabase which : CatalogueDatabases(kEditionFolder)) {
    if (which != kIndexDatabase) databases.push_back(which);  // WriteIndexDatabase's
  }
  std::vector<std::string> errors(databases.size());
  // Chars rather than bool: a vector of bool packs several flags into one byte, and jobs setting
  // neighbouring flags at once would disturb each other.
  std::vector<char> written(databases.size(), 0);
  std::vector<std::function<void()>> jobs;
  for (size_t i = 0; i < databases.size(); ++i) {
    // i is captured by value, since the loop changes it; the rest by reference, so these variables
    // must outlive the jobs. progress is called from within the code database's job, perhaps on
    // another thread.
    jobs.push_back([&c, &dir, &progress, &databases, &errors, &written, i] {
      const ClassificationDatabase which = databases[i];
      POD pod;
      const std::string file = dir + DataFileName(which);
      const bool ok = Create(pod, dir, which, &errors[i]) &&
                      WriteRecords(c, which, pod, file, progress, &errors[i]);
      written[i] = Close(pod, file, ok, &errors[i]);
    });
  }
  // The results are read right after this, so every job must have ended when it returns.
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
    // Stops at the first failure; the files of a database written before it stay in dir.
    if (!Close(pod, file, ok, error)) return false;
  }
  return true;
}

std::vector<ICD10IndexCode> IndexDatabaseCodes(const std::vector<EditionCode>& codes,
                                               const AlphabeticalIndex& index) {
  // Entries by the stored code that finds them. An entry with two primary codes is copied under
  // each, so it can appear at several codes.
  std::unordered_map<std::string, std::vector<ICD10IndexEntry>> found;
  std::vector<ICD10IndexEntry> none;
  for (const IndexEntry& entry : index.entries) {
    const std::vector<std::string> finds = FoundCodes(entry);
    if (finds.empty()) none.push_back(StoredIndexEntry(entry));
    for (const std::string& code : finds) found[code].push_back(StoredIndexEntry(entry));
  }
  std::vector<ICD10IndexCode> database;
  database.reserve(codes.size() + 1);
  if (!none.empty()) {
    GroupEntries(&none);
    // The empty code sorts before every other, so this element has to come first.
    database.push_back({"", "", std::move(none)});
  }
  for (const EditionCode& code : codes) {
    database.push_back({code.code, code.title, {}});
    const auto entries = found.find(code.code);
    // A code without entries stays in the result with its title and an empty list.
    if (entries == found.end()) continue;
    database.back().entries = std::move(entries->second);
    GroupEntries(&database.back().entries);
  }
  return database;
}

bool WriteIndexDatabase(const std::vector<ICD10IndexCode>& codes, const Edition& edition,
                        const std::string& dir, std::string* error) {
  POD pod;
  const std::string file = dir + DataFileName(kIndexDatabase);
  const bool ok = Create(pod, dir, kIndexDatabase, error) &&
                  WriteIndexRecords(codes, edition, pod, file, error);
  return Close(pod, file, ok, error);
}
