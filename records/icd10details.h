// ICD10Details: what the publisher says of one code beyond its place in the
// tree, stored in the details database ("data4.dat" with "data4.ndx") under
// the code's key: whether it may be used for coding, and for whom.
//
// Stored object: class id 1025, object address, `code`, `title` (kept
// empty: the title lives in the code database), then ten one-byte flags
// (terminal, use under sections 295 and 301, sex, sex error, age error,
// rare, content, notifiable, laboratory exclusion) and the two age limits,
// each a 4-byte value and a one-byte unit; ObjectLength() + 8 bytes.
// The flags hold the publisher's letters; 0 where the edition has no such
// field.
#ifndef ORDOVIS_RECORDS_ICD10DETAILS_H_
#define ORDOVIS_RECORDS_ICD10DETAILS_H_

#include <memory>

#include "engine/gxint32.h"
#include "records/icd10namekey.h"
#include "records/icd10record.h"

// Not the class id of the classification's records: a details object read
// from another database fails with gxErrWrongObjectType.
const int ClassICD10DetailsID = 1025;

class ICD10DetailsKey : public ICD10NameKey {
 public:
  using ICD10NameKey::ICD10NameKey;
};

class ICD10Details : public ICD10Record {
 public:
  // Bytes after the two strings.
  static const int kFixedLength = 20;

  explicit ICD10Details(POD* pod);

  FAU ObjectLength() override;
  // Releases code and title; the other fields keep their values.
  void clear() override;

  char terminal;      // T terminal, N not
  char usage_295;     // P primary, O only as star code, Z only as exclamation code, V not for coding
  char usage_301;     // the same letters
  char sex;           // M, W, or 9 for none
  char sex_error;     // M must, K may, 9 irrelevant
  char age_error;     // the same letters
  char rare;          // J: very rare in Central Europe
  char has_content;   // J/N
  char notifiable;    // J/N: infection-protection act, notifiable
  char laboratory_exclusion;  // J/N: infection-protection act, lab exclusion number
  gxINT32 lowest_age, highest_age;  // -1: no limit
  char lowest_age_unit, highest_age_unit;  // d, w, m or y

 protected:
  gxDatabaseError ReadFields(ObjectBytes& bytes) override;
  void WriteFields(std::string* object) override;
  std::unique_ptr<ICD10Record> NewRecord() const override;
};

#endif  // ORDOVIS_RECORDS_ICD10DETAILS_H_
