// ICD10IndexRun: a run of the index database ("data5.dat" with
// "data5.ndx"), which holds the publisher's alphabetical index ("Alphabetisches
// Verzeichnis": "Herzinfarkt" I21.9, "Typhus-Meningitis" A01.0+ G01*) as
// the search reads it: every code of the edition with its title, and under
// it the entries that find it, in runs of many codes each. A search of a
// folder with the index reads these runs alone, front to back, and looks
// for a word in the titles and texts of many codes at once, as grep looks
// through a file. ICD10IndexKey: the key of the database's records.
//
// The database holds the record that names the edition the index belongs
// to (ICD10Edition), the runs, numbered from 1, and after every run the
// publisher's numbers and print flags of each run's entries
// (ICD10IndexNumbers), which the search does not read: it reads only the
// front of the file.
//
// Stored object: class id 1027, object address, `code` (the run's number in
// six digits, "000001"; RunName), `title` (kept empty), `lines` (each a
// 4-byte length and the characters); ObjectLength() + 8 bytes.
//
// `lines` holds the run's codes, one line each and each line ended by '\n',
// in the order of the code index, each with the entries that find it:
// - the code's line: kCodeMark, the code as stored, kTitleMark, its title;
// - for each group of its entries coded alike (in the order of the index
//   file), the group's line: kCodesMark, the kind of coding (one digit),
//   then for each of the kIndexCodeFields code fields of the index, in its
//   order (primary or dagger code, star code, additional code, second
//   primary code), kFieldMark and the code as the index writes it ("" for an
//   empty field); then a line for each entry: its text.
// An entry finds the codes it is coded with first (its primary and second
// primary code), or, having neither, the codes it has (an additional code
// alone); it stands under each of them. Entries that find no code of the
// edition (cross-references, codes the edition has not) stand first, under
// a line with an empty code and title. A code's lines are never cut: a run
// ends after the code that takes it to kRunTextBytes. No code, title or
// text holds a byte below 0x20, so every line is told by its first byte,
// and text found anywhere in `lines` lies in the line around it.
//
// The run's numbers (ICD10IndexNumbers) give, line for line of its entries,
// the publisher's number and print flag: the number in decimal, a blank,
// '1' (in the printed index) or '0', and '\n'.
//
// Worked example: run 1 of the cross-reference "Abusus - s.a. Missbrauch"
// (kind 0, number 64010), then A01.0 with "Typhus-Meningitis" (kind 2,
// A01.0+ G01*, number 21309), then G01*, which no entry finds but whose
// title is there:
//
//   000001   \x1C \x1D \n
//            \x1F 0 \x1E \x1E \x1E \x1E \n
//            Abusus - s.a. Missbrauch \n
//            \x1C A01.0 \x1D Typhus abdominalis \n
//            \x1F 2 \x1E A01.0+ \x1E G01* \x1E \x1E \n
//            Typhus-Meningitis \n
//            \x1C G01* \x1D Meningitis bei anderenorts klassifizierten bakteriellen Krankheiten \n
//   n000001  64010 1 \n 21309 1 \n
//
// (blanks added between the parts for reading; there are none.)
#ifndef ORDOVIS_RECORDS_ICD10INDEXRUN_H_
#define ORDOVIS_RECORDS_ICD10INDEXRUN_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gxint32.h"
#include "records/icd10namekey.h"
#include "records/icd10record.h"

const int ClassICD10IndexRunID = 1027;

class ICD10IndexKey : public ICD10NameKey {
 public:
  using ICD10NameKey::ICD10NameKey;
};

// The code fields of an entry, in the index's order.
enum IndexCodeField { kPrimaryField, kStarField, kAdditionalField, kSecondPrimaryField };
const int kIndexCodeFields = 4;

// One entry of the index as a run holds it.
struct ICD10IndexEntry {
  int kind = 0;  // of coding, 0-9
  gxINT32 number = 0;
  bool printed = false;
  std::string written[kIndexCodeFields];  // by field, as the index writes it; "" for none
  std::string text;

  bool operator==(const ICD10IndexEntry& other) const;
  bool operator!=(const ICD10IndexEntry& other) const { return !(*this == other); }
};

// A code of the edition with its title and the entries that find it; the
// code and title are empty for the entries that find none.
struct ICD10IndexCode {
  std::string code, title;
  std::vector<ICD10IndexEntry> entries;

  bool operator==(const ICD10IndexCode& other) const {
    return code == other.code && title == other.title && entries == other.entries;
  }
};

// The lines of a group, as views into a run's lines.
struct ICD10IndexGroup {
  int kind = 0;
  std::string_view written[kIndexCodeFields];
};

// The strings of one run, built code by code as an import writes them.
class ICD10IndexRunText {
 public:
  // Appends the code's line and its entries, grouped. REQUIRES: kinds 0-9,
  // no byte below 0x20 in the code, title, codes and texts, no text empty,
  // and entries coded alike next to each other.
  void Add(const ICD10IndexCode& code);
  void Clear();

  bool empty() const { return lines_.empty(); }
  const std::string& lines() const { return lines_; }
  const std::string& numbers() const { return numbers_; }

 private:
  std::string lines_, numbers_;
};

class ICD10IndexRun : public ICD10Record {
 public:
  // A run ends after the code that takes its lines to this size.
  static constexpr size_t kRunTextBytes = 8192;
  // Where ReadInPlace puts the string (StringView).
  enum Field { kLinesField, kFieldCount };

  static constexpr char kCodeMark = '\x1C';
  static constexpr char kTitleMark = '\x1D';
  static constexpr char kFieldMark = '\x1E';
  static constexpr char kCodesMark = '\x1F';

  explicit ICD10IndexRun(POD* pod);

  // The code of run n (from 1): "000001".
  static std::string RunName(long n);

  FAU ObjectLength() override;
  // Releases the three strings.
  void clear() override;

  // The code and title of a code's line, its mark included; false when it
  // is not laid out as above.
  static bool TakeCodeLine(std::string_view line, std::string_view* code, std::string_view* title);
  // The same for a group's line.
  static bool TakeGroupLine(std::string_view line, ICD10IndexGroup* group);

  // Takes a run's lines and numbers apart into *out (appended), in their
  // order; false when they are not laid out as above.
  static bool TakeCodes(std::string_view lines, std::string_view numbers,
                        std::vector<ICD10IndexCode>* out);

  char* lines;

 protected:
  gxDatabaseError ReadFields(ObjectBytes& bytes) override;
  void WriteFields(std::string* object) override;
  std::unique_ptr<ICD10Record> NewRecord() const override;
};

#endif  // ORDOVIS_RECORDS_ICD10INDEXRUN_H_
