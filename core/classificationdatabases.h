// ClassificationDatabases: the databases of one edition in one folder, and
// all the browser does with them: open them, walk them into the tree,
// search the codes, look up one code and its details; or the databases of
// one transition between two editions (databasecatalogue.h), and a code's
// links across it. The window, ordovis-query, the history of a code
// (codehistory.h) and the importer's self-check all use the databases
// through this class; one object holds one folder, and everything it hands
// out comes from the files it opened.
//
// Every call returns its outcome (DatabaseOutcome): done, nothing found, or
// the file that could not be used and a line that says why. Nothing is kept
// for a caller to ask about later, and nothing is written to standard
// output or standard error.
#ifndef ORDOVIS_CORE_CLASSIFICATIONDATABASES_H_
#define ORDOVIS_CORE_CLASSIFICATIONDATABASES_H_

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "core/classificationwalk.h"
#include "core/codedetails.h"
#include "core/codesearch.h"
#include "core/databasecatalogue.h"
#include "core/edition.h"
#include "core/editionreplacement.h"
#include "core/transitionentry.h"

class ICD10Record;
class POD;
struct EditionVouches;

// What one call met.
struct DatabaseOutcome {
  enum What {
    kDone,        // found; the search had hits; the walk ran to its end
    kNothing,     // not found, or no hit: nothing was wrong
    kIncomplete,  // the walk stopped at a missing index ("No Index for Kapitel: 0")
    kDamaged,     // a file could not be read as it should; what was handed out before stands
    kReplaced     // the edition was replaced since it was opened; nothing was read of the new one
  };

  // What is wrong with the file of kDamaged, for a program that says it in
  // words of its own (the window, in German).
  enum Cause {
    kDamagedFile,     // a read or a step through an index failed
    kUnreadable,      // cannot be opened, locked or read
    kForeign,         // not a database of this system: another program's file
    kMissing,         // not there, though the import's manifest names it
    kNotAsImported,   // changed since the import, or left from another import
    kNotRebuilt,      // a lost or damaged index that could not be rebuilt
    kRebuiltByOthers  // a lost or damaged index that only a user who may
                      // write the folder and its files rebuilds
  };

  What what = kDone;
  Cause cause = kDamagedFile;  // of kDamaged
  std::string file;     // the file concerned, with its folder; "" for none
  std::string message;  // one line that names the file and says what; "" when done or nothing

  explicit operator bool() const { return what == kDone; }
  bool damaged() const { return what == kDamaged; }

  static DatabaseOutcome Done() { return DatabaseOutcome(); }
  static DatabaseOutcome Nothing();
  static DatabaseOutcome Damaged(const std::string& file, const std::string& message,
                                 Cause cause = kDamagedFile);
};

// How one database of Open went.
struct DatabaseOpening {
  ClassificationDatabase which;
  std::string data_file, index_file;  // as named to the store
  int error = 0;                      // 0, or the store's gxDatabaseError
  std::string message;                // the error's text; "" when opened

  bool opened() const { return error == 0; }
  // Whether the files are there but are not a database of this system.
  bool foreign() const;
};

// How Open went: each database the policy opens, in catalogue order, and
// what the check of the folder found (its outcome is kDone, or kDamaged
// naming the file; the databases are opened all the same, to show what can
// be read).
struct OpeningReport {
  std::vector<DatabaseOpening> databases;
  DatabaseOutcome check;
  // The databases whose lost or damaged index file was rebuilt from the data file.
  std::vector<ClassificationDatabase> rebuilt;

  bool Rebuilt(ClassificationDatabase which) const;
};

// How a program opens an edition's folder.
enum class OpeningPolicy {
  // The window: every database of the catalogue the folder holds, under the
  // folder's shared lock (an interrupted import completed first), so that no
  // import replaces them halfway, and all at once, so that a window shows
  // one edition. Chapters, groups and codes are opened for reading and
  // writing as the browser always opened them (closing rewrites their file
  // headers as they were; present files that cannot be written are opened
  // read-only) and checked whole against the import's manifest first; the
  // others (the details, the alphabetical index) read-only when they are
  // first needed, and only while the folder still holds the edition opened
  // (else the lookup or search says kReplaced), so that a window shows one
  // edition; these checked a piece at a time as they are read. An index
  // file that is lost, or not as the manifest says while its data file is,
  // is rebuilt as an import replaces an edition (editionrepair.h) by whoever
  // may write the folder; for others the check says what to do. A missing
  // data file is an error and nothing is created.
  kBrowser,
  // ordovis-query: read-only, never a byte written; a missing file is an
  // error (gxErrFileOpen); under the shared lock; the files' sizes checked
  // against the manifest first and each piece as it is read. The tree needs
  // chapters, groups and codes; a search the codes and the alphabetical
  // index (a search started as a process of its own spends a good part of
  // its time opening files); a code's lookup the codes and the details; a
  // code's history (codehistory.h) the codes alone.
  kQueryTree,
  kQuerySearch,
  kQueryCode,
  kQueryCodes,
  // A transition's folder, as the queries open an edition's: both its
  // databases, read-only, checked against its manifest.
  kQueryTransition,
  // The importer's self-check of the files it has just written into a
  // folder no program sees yet: as the window opens them, but without lock,
  // manifest or repair, and without the alphabetical index, which the
  // import writes and checks on its own while it checks the others.
  kSelfCheck
};

// Whether the files are checked against their import's manifest (queries
// only: --no-verify).
enum class ManifestCheck { kChecked, kUnchecked };

class ClassificationDatabases {
 public:
  ClassificationDatabases();
  ~ClassificationDatabases();  // closes
  ClassificationDatabases(const ClassificationDatabases&) = delete;
  ClassificationDatabases& operator=(const ClassificationDatabases&) = delete;

  // Closes what is open, then opens the databases of dir (with a trailing
  // "/"; "" is the current folder) as the policy says, and goes on after a
  // failure.
  OpeningReport Open(const std::string& dir, OpeningPolicy policy,
                     ManifestCheck check = ManifestCheck::kChecked);

  // How Open, and opening a database when first needed, wait for an import
  // that holds the folder (editionreplacement.h).
  void SetReaderWait(const ReaderWait& wait) { reader_wait_ = wait; }

  // Closes every database, in reverse catalogue order; the result of the
  // last (the chapters').
  int Close();

  // The edition the folder held when it was opened: its key from the
  // manifest, else its name from the details database; one the import could
  // not tell has an empty name, the sample its own (kSampleEditionName).
  const Edition& edition() const { return edition_; }

  // Whether the folder's files were replaced since Open (a later import):
  // what this object hands out still comes from the files it opened. Cheap:
  // one look at the manifest's (or the code file's) place in the folder.
  bool EditionReplaced() const;

  // The top level of the browser's tree alone (WalkChapters in
  // classificationwalk.h): the chapters, with Walk's outcomes (below) for a
  // missing index and for damage met on the way.
  DatabaseOutcome WalkChapters(ClassificationTreeBuilder& builder);

  // The browser's tree (see classificationwalk.h): kDone when the walk over
  // the codes ran to its end and found the tree whole; kIncomplete with the
  // browser's console line ("No Index for Kapitel: 0") for a missing index;
  // kDamaged naming the file ("DIR/data3.ndx: damaged: ..."). The items
  // handed over before stay.
  DatabaseOutcome Walk(ClassificationTreeBuilder& builder);

  // The browser's search for text in UTF-8 (rankedsearch.h): every code
  // that has each word of the text in its code or title (wordmatcher.h),
  // or in the text of an entry of the alphabetical index that finds it
  // (where the folder has the index), once, closest first: through its
  // title as AddHit, through the index as AddIndexHit with the entry's text
  // and codes. With the index the search reads the index database alone,
  // which holds every code's title too (indexsearch.h); without it the
  // codes. Titles are ISO-8859-1, stored with plain quotes, dashes, "..."
  // and "+" for the typographic ones; the text is taken the same way. A
  // text with any other character ISO-8859-1 cannot hold, or with bytes
  // that are not UTF-8, finds nothing. A text without words lists every
  // code in the order of the code index, through its title. kDone with
  // hits, kNothing without; kDamaged when the walk stopped at damage, or
  // the folder's index could not be opened (the codes are then searched
  // without it): the hits found are handed on all the same.
  DatabaseOutcome Search(const std::string& text_utf8, SearchHitSink& sink);

  // Whether Search lists every code for the text, through its title: a
  // text without words.
  static bool ListsEveryCode(const std::string& text_utf8);

  // The search of the first rule: the whole text as one piece of the code
  // or title, whatever its case (phrasematcher.h), in the order of the code
  // index as the walk meets them; the index is not read.
  DatabaseOutcome SearchPhrase(const std::string& text_utf8, SearchHitSink& sink);

  // Whether the folder's alphabetical index can be searched: the window's
  // is opened here, or at the first search, while the edition it shows is
  // still the folder's.
  bool HasIndex() { return OpenDeferred(kIndexDatabase); }

  // Looks up the code record of `code` (ISO-8859-1) in the code index:
  // kDone with the stored code and title; kNothing when there is none;
  // kDamaged when it cannot be read.
  DatabaseOutcome LookUpCode(const std::string& code, std::string* stored_code,
                             std::string* title);

  // Finds the stored code meant by `code` written in any notation, as the
  // search takes code words: "E119", "e11.9" and "E11.9-" all give
  // "E11.9-"; "A00" gives "A00.-". kNothing when no such code is in the
  // code database.
  DatabaseOutcome FindStoredCode(const std::string& code, std::string* stored_code);

  // The details of a stored code (ISO-8859-1, as LookUpCode gives it):
  // kDone; kNothing when the code has none or the folder has no details
  // database; kDamaged when they cannot be read.
  DatabaseOutcome LookUpDetails(const std::string& stored_code, CodeDetails* details);

  // Whether the details database is there and open (opening it if it is
  // yet to be opened).
  bool HasDetails();
  // Why the details database is not open although the folder has it: the
  // check found it not as the import's manifest says, or it could not be
  // opened (kDamaged), or the edition was replaced before it was first
  // needed (kReplaced); kDone when it is open or not there at all.
  const DatabaseOutcome& DetailsProblem() const { return problems_[kDetailsDatabase]; }

  // The edition named in the details database: kDone; kNothing when there
  // is none.
  DatabaseOutcome LookUpEdition(Edition* edition);

  // In a transition's folder: the entry of `code` (as the transition files
  // write it, "E11.9") among the older edition's codes (kOlderCodesDatabase)
  // or the newer's (kNewerCodesDatabase). kDone; kNothing when that
  // edition's code list has no such code; kDamaged when it cannot be read.
  DatabaseOutcome LookUpTransition(ClassificationDatabase which, const std::string& code,
                                   TransitionEntry* entry);

  // The keys the open indexes count (untrusted: for sizing buffers).
  long KeyCount() const;

  // Whether each index of the folder holds every record of its data file
  // (those yet to be opened are opened): kDone, or kDamaged naming the
  // first data file whose index does not.
  DatabaseOutcome CheckIndexes();

 private:
  POD& Database(ClassificationDatabase which) const { return *pods_[which]; }
  bool IsOpen(ClassificationDatabase which) const;
  // Opens one database in dir_; checked: against the manifest.
  DatabaseOpening OpenOne(ClassificationDatabase which, OpeningPolicy policy, bool checked);
  // The databases a policy opens, and the checks before them.
  std::vector<ClassificationDatabase> Needed(OpeningPolicy policy) const;
  OpeningReport OpenBrowsing();
  OpeningReport OpenForQuery(OpeningPolicy policy, ManifestCheck check);
  OpeningReport OpenDatabases(OpeningPolicy policy, const std::vector<ClassificationDatabase>& which,
                              bool checked);
  // Checks every file the manifest names: its size; of the databases
  // `read`, those of the tree also whole when `whole` is set, and any whose
  // manifest gives no pieces to check as they are read. *repairable gets the
  // databases whose index alone is lost or changed.
  DatabaseOutcome CheckFiles(const std::vector<ClassificationDatabase>& read, bool whole,
                             std::vector<ClassificationDatabase>* repairable) const;
  // A folder without a manifest that holds what only an import with one
  // writes: damaged, not an older import; else kDone.
  DatabaseOutcome WithoutItsManifest() const;
  // Looks up the record of `code` in the database `which` and reads it:
  // kDone, kNothing, or the damage met.
  DatabaseOutcome FindRecord(ClassificationDatabase which, ICD10Record& record,
                             const std::string& code);
  // Walks the codes with the rule and reports its hits as it meets them.
  DatabaseOutcome SearchInOrder(CodeMatcher& matcher, SearchHitSink& sink);
  // The outcome of damage met in `file` (no folder) of `which`: a piece
  // that a vouch found changed is told as such, whatever step failed.
  DatabaseOutcome Damage(ClassificationDatabase which, const std::string& file,
                         const std::string& what) const;
  // Notes where the folder's files lie, to tell a replacement later.
  void NoteIdentity();
  // Opens a database the browser opens when first needed, under the
  // folder's shared lock and only while the folder holds the edition opened.
  bool OpenDeferred(ClassificationDatabase which);
  // The edition from the manifest, else from the details.
  void TakeEdition();
  // The outcome of a walk of the tree: whole (1), or its message and the
  // file it names.
  DatabaseOutcome WalkOutcome(int whole, const std::string& message, const std::string& file) const;

  std::string dir_;  // as given to Open
  std::unique_ptr<POD> pods_[kDatabaseCount];
  // The folder's manifest, and what vouches for the files opened read-only:
  // kept while they are open.
  std::unique_ptr<EditionVouches> vouches_;
  // Databases to open when first needed, and whether against the manifest.
  bool deferred_[kDatabaseCount] = {};
  bool deferred_checked_ = false;
  // Why a database the folder has is not open (kDone when it is, or is not
  // there at all); the details' is DetailsProblem.
  DatabaseOutcome problems_[kDatabaseCount];
  ReaderWait reader_wait_;
  Edition edition_;
  // The folder's manifest (or code file) at Open: which file and when it
  // was written; a replacement renames another one into its place.
  std::string identity_path_;
  dev_t identity_device_ = 0;
  ino_t identity_inode_ = 0;
  long long identity_mtime_ns_ = 0;
};

#endif  // ORDOVIS_CORE_CLASSIFICATIONDATABASES_H_
