// ClassificationDatabases: the databases of the classification in one
// folder, and all the browser does with them: open them, walk them into the
// tree, search the codes, look up one code and its details. The window, ordovis-query and
// the importer's self-check all use the databases through this class.
//
// It writes nothing to standard output or standard error: what goes wrong
// comes back as error codes and messages for the caller to show.
#ifndef ORDOVIS_CORE_CLASSIFICATIONDATABASES_H_
#define ORDOVIS_CORE_CLASSIFICATIONDATABASES_H_

#include <memory>
#include <string>
#include <vector>

#include "core/classificationfiles.h"
#include "core/classificationwalk.h"
#include "core/codedetails.h"
#include "core/codesearch.h"
#include "core/editionreplacement.h"

class POD;

// How one database of Open went.
struct DatabaseOpening {
  ClassificationDatabase which;
  std::string data_file, index_file;  // as named to the store
  int error;                          // 0, or the store's gxDatabaseError
  std::string message;                // the error's text; "" when opened
  bool index_rebuilt = false;         // a lost index file was rebuilt from the data file

  bool opened() const { return error == 0; }
};

class ClassificationDatabases {
 public:
  enum Access {
    // As the browser opens them: read and write; a missing data file is an
    // error; a missing index file beside a present, writable data file is
    // rebuilt from the data file (index_rebuilt says so), beside a data file
    // that cannot be written the open fails and creates nothing. Present
    // files that cannot be written (a read-only folder or file) are opened
    // read-only instead. Closing rewrites the file headers.
    kAsTheBrowser,
    // Read only, for tools that only display: the files are never written,
    // not even their headers at close; a missing data or index file is an
    // error (gxErrFileOpen).
    kReadOnly
  };

  ClassificationDatabases();
  ~ClassificationDatabases();  // closes
  ClassificationDatabases(const ClassificationDatabases&) = delete;
  ClassificationDatabases& operator=(const ClassificationDatabases&) = delete;

  // Closes what is open, then opens the three databases in dir (with a
  // trailing "/"; "" is the current folder), chapters, groups and codes in
  // this order, and goes on after a failure. One entry each, in that order.
  std::vector<DatabaseOpening> Open(const std::string& dir, Access access);

  // Open as a program that shows the files does (the window, ordovis-query;
  // not the importer's self-check, whose files no program sees yet): an
  // interrupted import into dir is completed first, the files are opened
  // under dir's shared lock, so that no import replaces them halfway, and
  // the files `verified` (none: no check) are checked against their
  // import's manifest first (those of the details database, when named, when
  // the details are first read instead; editionreplacement.h,
  // classificationmanifest.h). *problem gets what went wrong there, naming
  // the file ("" when nothing did, also for a folder without a manifest);
  // the databases are opened all the same: the three as Open does, or the
  // code database alone as OpenCodes does (scope). Read-only (kReadOnly),
  // the files are checked a piece at a time as they are read, where the
  // manifest gives pieces (ClassificationManifest::VouchFolder): a piece
  // found changed then fails that read, and the walk, search or lookup
  // names the file with the check's words; the sizes, and a changed file
  // header, are told here.
  enum Scope { kAllDatabases, kCodesAlone };
  std::vector<DatabaseOpening> OpenChecked(const std::string& dir, Access access,
                                           const std::vector<std::string>& verified,
                                           std::string* problem,
                                           Scope scope = kAllDatabases);

  // How OpenChecked, and the first details lookup after it, wait for an
  // import that holds the folder (editionreplacement.h).
  void SetReaderWait(const ReaderWait& wait) { reader_wait_ = wait; }

  // Closes what is open, then opens the code database alone: enough for
  // Search, SearchPhrase and LookUpCode, and a search started as a process
  // of its own spends a good part of its time opening files. One entry.
  std::vector<DatabaseOpening> OpenCodes(const std::string& dir, Access access);

  // Closes the details, groups, chapters and codes, in this order; the
  // result of the last.
  int Close();

  // The browser's tree (see classificationwalk.h). Returns 1 when the walk
  // over the codes ran to its end and found the tree whole; 0 when it
  // stopped early, with the browser's console line for it in *message ("No
  // Index for Kapitel: 0", ...; for damage Damage(); no line end).
  int Walk(ClassificationTreeBuilder& builder, std::string* message);

  // The browser's search for text in UTF-8: every code that has each word
  // of the text in its code or title (wordmatcher.h), in the order of the
  // code index. Titles are ISO-8859-1, stored with plain quotes, dashes,
  // "..." and "+" for the typographic ones; the text is taken the same way.
  // A text with any other character ISO-8859-1 cannot hold, or with bytes
  // that are not UTF-8, finds nothing. Returns 1 when at least one hit was
  // reported, else 0; -1 when the search stopped at damage (Damage()), the
  // hits reported before standing.
  int Search(const std::string& text_utf8, SearchHitSink& sink);

  // The same with the first rule: the whole text as one piece of the code or
  // title, whatever its case (phrasematcher.h).
  int SearchPhrase(const std::string& text_utf8, SearchHitSink& sink);

  // Looks up the code record of `code` (ISO-8859-1) in the code index; true
  // with the stored code and title, false when it is not found or cannot be
  // read. A lookup that met damage says so in DamagedFile() and Damage(),
  // as do FindStoredCode, LookUpDetails and LookUpEdition; not finding is no
  // damage.
  bool LookUpCode(const std::string& code, std::string* stored_code,
                  std::string* title);

  // After a Walk, a search or a lookup that met damaged files: the file, with its
  // folder, and a line that names it and says what was found ("DIR/data3.ndx:
  // damaged: ..."); both "" when the last one met none.
  const std::string& DamagedFile() const { return damaged_file_; }
  const std::string& Damage() const { return damage_; }

  // Finds the stored code meant by `code` written in any notation, as the
  // search takes code words: "E119", "e11.9" and "E11.9-" all give
  // "E11.9-"; "A00" gives "A00.-". False when no such code is in the code
  // database. REQUIRES: the code database is open.
  bool FindStoredCode(const std::string& code, std::string* stored_code);

  // The details of a stored code (ISO-8859-1, as LookUpCode gives it). The
  // details database is opened read-only at the first call, never written,
  // and stays open; a folder without it has no details. False when there are
  // none for the code or they cannot be read.
  bool LookUpDetails(const std::string& stored_code, CodeDetails* details);
  // The edition named in the details database; false when there is none.
  bool LookUpEdition(EditionInfo* edition);

  // Whether the details database is there and opens (opening it if needed).
  bool HasDetails();
  // HasDetails found the details database not as the import's manifest says
  // (after OpenChecked with files to check): DamagedFile() and Damage() say
  // how, and there are no details.
  bool DetailsDamaged() const { return details_damaged_; }

  // The keys the three index headers count (untrusted: for sizing buffers).
  long KeyCount() const;

  // Whether each index holds every record of its data file (of the details
  // database too, when it is there); false with *error naming the first
  // data file whose index does not.
  bool CheckIndexes(std::string* error);

 private:
  POD& Database(ClassificationDatabase which) const { return *pods_[which]; }
  // Opens one database in dir_.
  DatabaseOpening OpenOne(ClassificationDatabase which, Access access);
  // Takes the text as Search says and walks the codes with the rule M.
  template <class M>
  int SearchWith(const std::string& text_utf8, SearchHitSink& sink);
  // Keeps what a walk or a search reported: file ("" for none) in dir_.
  void NoteDamage(const std::string& file, const std::string& what);

  std::string dir_;  // as given to Open
  std::string damaged_file_, damage_;
  std::unique_ptr<POD> pods_[4];
  // Opens the details database, checked first when the opening was.
  bool OpenDetails();
  // Clears the damage noted before a details lookup; whether the details
  // are open.
  bool StartDetailsLookUp();

  // The details database was tried since the last Open: it opened, or not,
  // or its files were not as the manifest says.
  bool details_tried_ = false;
  bool details_open_ = false;
  bool details_damaged_ = false;
  std::string details_damaged_file_, details_damage_;  // what Damage() gave then
  // OpenChecked checked files: the details are checked too, when first read.
  bool check_details_ = false;
  ReaderWait reader_wait_;
};

#endif  // ORDOVIS_CORE_CLASSIFICATIONDATABASES_H_
