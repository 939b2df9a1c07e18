// CodeHistory: a code's line through the kept editions of a data folder
// and the transitions kept between them (keptfolders.h), and the codes a
// code of one edition leads to in another. Everything comes from the files:
// the transitions' databases (the publisher's links with their marks, and
// both editions' titles where the transition came with its code lists) and
// the kept editions' code databases (a code written in any notation, and
// the titles a transition lacks). Each folder is opened, read-only and
// checked against its manifest, when first needed and kept open for the
// object's life. Codes are written as the transition files write them,
// without the marks of a stored code ("E11.9"); texts are ISO-8859-1.
// Nothing is printed.
//
// A history runs from the code in its edition back through every
// transition whose newer edition the line reaches (by the links back from
// the newer codes) and forward through every transition from an edition
// it reaches (by the links from the older codes): its ancestors and its
// descendants. Where no kept transition reaches an edition or transition
// kept beyond the line's end, the gap is an item of its own: the line is
// not carried across by the code's characters.
#ifndef ORDOVIS_CORE_CODEHISTORY_H_
#define ORDOVIS_CORE_CODEHISTORY_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/classificationdatabases.h"
#include "core/edition.h"
#include "core/editionreplacement.h"
#include "core/keptfolders.h"
#include "core/transitionentry.h"

// What a step between two editions did to the codes it joins.
enum class StepKind {
  kTitleChanged,  // the same code, another title
  kNew,           // from no code (the publisher's UNDEF)
  kDropped,       // to no code
  kSplit,         // one code to several
  kMerged,        // several codes to one
  kRegrouped,     // several to several
  kReplaced       // one code to another one
};

// One link of a step, from a code of the older edition to one of the newer.
struct StepLink {
  std::string older, newer;  // kUndefinedCode for none
  bool automatic = false;
  bool automatic_back = false;
  // From the Umsteiger file; false for the same code in both code lists
  // that the Umsteiger does not list (one with subdivisions), or for a code
  // the transition does not link at all: the publisher marks neither.
  bool listed = true;
};

struct HistoryItem {
  enum What {
    kSpan,  // the code with one title through first_year to last_year
    kStep,  // a change between the editions first_year and last_year
    kGap    // no kept transition joins first_year and last_year
  };
  What what = kSpan;
  int first_year = 0, last_year = 0;
  std::string code, title;      // of a span
  StepKind kind = StepKind::kNew;  // of a step
  std::vector<StepLink> links;  // of a step, by older code
};

// A code's history: the code as the transitions write it, the year of the
// edition it was asked in, and the items oldest first (the steps into a
// year before the spans that begin there).
struct CodeLine {
  std::string code;
  int year = 0;
  std::vector<HistoryItem> items;
};

// Where a code leads in another edition.
struct CodeTarget {
  std::string code, title;
  bool automatic = false;  // some path to it is automatic at every step
};

// A code that a path ends at, and the step it ends in.
struct CodeDeadEnd {
  std::string code;
  TransitionKey step;
  bool dropped = false;  // the publisher's UNDEF; else the transition does not know the code
};

struct CodeMapping {
  std::string code, title;          // the code asked for, in the first edition
  std::vector<CodeTarget> targets;  // in the order of their codes
  std::vector<CodeDeadEnd> dead_ends;

  // Whether a coder need not choose: targets, each automatic, no dead end.
  bool Automatic() const;
};

class CodeHistory {
 public:
  // dir: the data folder (with a trailing "/"); its own files are the
  // default edition.
  CodeHistory(const std::string& dir, ManifestCheck check);
  ~CodeHistory();
  CodeHistory(const CodeHistory&) = delete;
  CodeHistory& operator=(const CodeHistory&) = delete;

  // The history of `code`, written in any notation ("E119", "e11.90"), in
  // the edition `edition` (kept, or the folder's own; an unknown key means
  // the folder's own). kDone; kNothing when that edition has no such code;
  // kDamaged naming the file that could not be used, or the edition that is
  // not kept or whose year is not known.
  DatabaseOutcome History(const std::string& code, const EditionKey& edition, CodeLine* line);

  // The codes of the edition of year `to` that `code` of the edition of
  // year `from` leads to by every link of every step between them (from a
  // newer to an older year by the links back). kDone; kNothing when the
  // edition of `from` has no such code; kIncomplete naming the years no
  // kept transition joins (the gap); kDamaged as for History.
  DatabaseOutcome Map(const std::string& code, int from, int to, CodeMapping* mapping);

  // How a folder that an import holds is waited for (editionreplacement.h),
  // for the folders opened from now on: its caller says that it waits.
  void SetReaderWait(const ReaderWait& wait) { reader_wait_ = wait; }

 private:
  struct Step;
  // The folder of the edition, and whether it is kept or the folder's own.
  bool EditionDir(const EditionKey& key, std::string* dir) const;
  // The newest edition of a year that can be read (kept, or the folder's own).
  bool YearDir(int year, std::string* dir) const;
  // The databases of the folder dir as the policy opens them, opened when
  // first needed.
  DatabaseOutcome OpenFolder(const std::string& dir, OpeningPolicy policy,
                             ClassificationDatabases** opened);
  // The edition's code database, opened when first needed.
  DatabaseOutcome EditionDatabases(const std::string& dir, ClassificationDatabases** opened);
  // The transition's databases, opened when first needed.
  DatabaseOutcome TransitionDatabases(const TransitionKey& key, ClassificationDatabases** opened);
  // The kept transition that leads on from `year` towards `toward`: into
  // the year from an older one (back), or from it to a newer one; false
  // when none is kept.
  bool NextTransition(int year, bool back, TransitionKey* key) const;
  // The nearest year beyond `year` that a kept edition or transition
  // names, or 0.
  int KnownYearBeyond(int year, bool back) const;
  // The entry of `code` on one side of a transition; kNothing when that
  // edition's code list has no such code.
  DatabaseOutcome Entry(const TransitionKey& key, bool newer, const std::string& code,
                        TransitionEntry* entry);
  // The title of `code` in the year, from the transition's entry, else from
  // the kept edition of the year.
  DatabaseOutcome Title(int year, const std::string& code, const TransitionEntry& entry,
                        std::string* title);
  // Finds the stored code a notation means in the edition folder dir: its
  // stem and title. kNothing when there is none.
  DatabaseOutcome FindInEdition(const std::string& dir, const std::string& code,
                                std::string* stem, std::string* title);
  // Walks one way from the year's codes; fills *steps and *gap.
  DatabaseOutcome Walk(int year, const std::map<std::string, std::string>& codes, bool back,
                       std::vector<Step>* steps, HistoryItem* gap);

  std::string dir_;
  ManifestCheck check_;
  ReaderWait reader_wait_;
  std::vector<KeptEdition> editions_;
  std::vector<KeptTransition> transitions_;
  EditionKey own_key_;  // of the folder's own edition, from its manifest
  std::map<std::string, std::unique_ptr<ClassificationDatabases>> opened_;  // by folder
};

// The history of the code in the year in one short German line, for the
// window's "Verlauf": where the code came from ("neu seit 2016", "bis 2015:
// A04.7, 2016 geteilt in A04.70, A04.71"), where it goes ("2016 ersetzt
// durch G83.5", "2017 gestrichen"), or "unverändert 2014-2016"; "" where no
// kept transition touches it. ISO-8859-1.
std::string HistoryInBrief(const CodeLine& line);

#endif  // ORDOVIS_CORE_CODEHISTORY_H_
