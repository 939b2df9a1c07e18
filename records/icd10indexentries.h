// ICD10IndexEntries: a run of entries of the publisher's alphabetical index
// ("Alphabetisches Verzeichnis": "Herzinfarkt" I21.9, "Typhus-Meningitis"
// A01.0+ G01*), many in one record, stored in the index database
// ("data5.dat" with "data5.ndx") beside the record that names the edition
// the index belongs to (ICD10Edition). ICD10IndexKey: its key.
//
// An import cuts the index into runs of about kRunTextBytes of entries,
// numbered from 1, so that a search reads a few hundred records front to
// back and looks for a word in the text of many entries at once, as grep
// looks through a file, instead of taking each entry apart. The publisher's
// numbers and print flags of a run's entries, which the search does not
// read, are a record of their own (ICD10IndexNumbers), written after every
// run: a search reads only the front of the file.
//
// Stored object: class id 1027, object address, `code` (the run's number
// in six digits, "000001"; RunName), `title` (kept empty), `entries` (each
// a 4-byte length and the characters); ObjectLength() + 8 bytes.
//
// `entries` holds the run's entries, one a line, each line ended by '\n',
// in groups of entries coded alike. A group begins with its codes line:
// kCodesMark, the kind of coding (one digit), then for each of the
// kCodeFields code fields of the index, in its order (primary or dagger
// code, star code, additional code, second primary code): kFieldMark, the
// code as the index writes it, kStoredMark, and the code of the edition it
// stands for; both empty for an empty field, the second empty for a code
// the edition does not have. Each entry of the group follows as a line of
// its text. No code or text holds a byte below 0x20: every line is told by
// its first byte, and text found anywhere in `entries` lies in the line
// around it.
// The run's numbers (ICD10IndexNumbers) give, line for line of the entries
// (the codes lines left out), the publisher's number and print flag: the
// number in decimal, a blank, '1' (in the printed index) or '0', and '\n'.
//
// Worked example: run 1 of "Typhus-Meningitis" (kind 2, A01.0+ G01*, number
// 21309, printed) and two entries of I21.9 (kind 1, numbers 26803 and
// 18696, the second not printed):
//
//   000001   \x1F 2 \x1E A01.0+ \x1D A01.0 \x1E G01* \x1D G01* \x1E \x1D \x1E \x1D \n
//            Typhus-Meningitis \n
//            \x1F 1 \x1E I21.9 \x1D I21.9 \x1E \x1D \x1E \x1D \x1E \x1D \n
//            Akuter Herzinfarkt \n
//            Herzinfarkt - s.a. Myokardinfarkt oder s.a. Herzmuskelinfarkt \n
//   n000001  21309 1 \n 26803 1 \n 18696 0 \n
//
// (blanks added between the parts for reading; there are none.)
#ifndef ORDOVIS_RECORDS_ICD10INDEXENTRIES_H_
#define ORDOVIS_RECORDS_ICD10INDEXENTRIES_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gxint32.h"
#include "records/icd10namekey.h"
#include "records/icd10record.h"

const int ClassICD10IndexEntriesID = 1027;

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
  std::string stored[kIndexCodeFields];   // the edition's code of each; "" for none
  std::string text;

  bool operator==(const ICD10IndexEntry& other) const;
  bool operator!=(const ICD10IndexEntry& other) const { return !(*this == other); }
};

// The codes line of a group, as views into the run's entries.
struct ICD10IndexCodes {
  int kind = 0;
  std::string_view written[kIndexCodeFields];
  std::string_view stored[kIndexCodeFields];
};

// The strings of one run, built entry by entry as an import writes them.
class ICD10IndexRunText {
 public:
  // Appends the entry, after a codes line when it is coded otherwise than
  // the entry before it. REQUIRES: kind 0-9, no byte below 0x20 in its
  // codes and text, and text not empty.
  void Add(const ICD10IndexEntry& entry);
  void Clear();

  bool empty() const { return entries_.empty(); }
  const std::string& entries() const { return entries_; }
  const std::string& numbers() const { return numbers_; }

 private:
  std::string entries_, numbers_;
  std::string codes_line_;  // of the last group
};

class ICD10IndexEntries : public ICD10Record {
 public:
  // A run is cut after the entry that takes its entries to this size.
  static const size_t kRunTextBytes = 8192;
  // Where ReadInPlace puts the string (StringView).
  enum Field { kEntriesField, kFieldCount };

  static const char kCodesMark = '\x1F';
  static const char kFieldMark = '\x1E';
  static const char kStoredMark = '\x1D';

  explicit ICD10IndexEntries(POD* pod);

  // The code of run n (from 1): "000001".
  static std::string RunName(long n);

  FAU ObjectLength() override;
  // Releases the three strings.
  void clear() override;

  // The codes line of the group that holds the entry line beginning at
  // `line` of a run's entries; false when there is none before it or it is
  // not laid out as above.
  static bool CodesOf(std::string_view entries, size_t line, ICD10IndexCodes* codes);

  // Takes a run's entries and numbers apart into *out (appended), in their
  // order; false when they are not laid out as above.
  static bool TakeEntries(std::string_view entries, std::string_view numbers,
                          std::vector<ICD10IndexEntry>* out);

  char* entries;

 protected:
  gxDatabaseError ReadFields(ObjectBytes& bytes) override;
  void WriteFields(std::string* object) override;
  std::unique_ptr<ICD10Record> NewRecord() const override;
};

#endif  // ORDOVIS_RECORDS_ICD10INDEXENTRIES_H_
