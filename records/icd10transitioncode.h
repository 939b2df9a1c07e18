// ICD10TransitionCode: one code of an edition as a transition between two
// editions ("Überleitung") gives it, with its title in that edition and its
// links to the codes of the other edition. A transition's folder holds two
// databases of them: the older edition's codes ("older.dat" with
// "older.ndx", records of ICD10OlderCode), each linked to the newer codes it
// became, and the newer edition's codes ("newer.dat" with "newer.ndx",
// records of ICD10NewerCode), each linked to the older codes it came from.
// The two kinds carry class ids of their own, so that one database's file
// read as the other's fails with gxErrWrongObjectType. ICD10TransitionKey:
// the key of either index, which knows a code by its first 7 characters.
//
// Stored object: class id (1027 older, 1028 newer), object address, `code`,
// `title` (each a 4-byte length and the characters; the title is empty
// where the transition came without its code lists), then a 4-byte count
// of links and each link: the other edition's code (a 4-byte length and
// the characters; "UNDEF" for none: a code new or dropped) and one byte of
// marks, kAutomatic (the publisher's "A" from the older to the newer
// edition) and kAutomaticBack (from the newer to the older). Reading
// checks the count against the bytes left before it trusts it.
#ifndef ORDOVIS_RECORDS_ICD10TRANSITIONCODE_H_
#define ORDOVIS_RECORDS_ICD10TRANSITIONCODE_H_

#include <memory>
#include <string>
#include <vector>

#include "records/icd10namekey.h"
#include "records/icd10record.h"

const int ClassICD10OlderCodeID = 1027;
const int ClassICD10NewerCodeID = 1028;

class ICD10TransitionKey : public ICD10NameKey {
 public:
  using ICD10NameKey::ICD10NameKey;
};

class ICD10TransitionCode : public ICD10Record {
 public:
  static const unsigned char kAutomatic = 1;
  static const unsigned char kAutomaticBack = 2;

  struct Link {
    std::string code;
    unsigned char marks = 0;
  };

  FAU ObjectLength() override;
  // Releases code and title and forgets the links.
  void clear() override;

  std::vector<Link> links;

 protected:
  ICD10TransitionCode(POD* pod, gxINT32 class_id);

  gxDatabaseError ReadFields(ObjectBytes& bytes) override;
  void WriteFields(std::string* object) override;
  std::unique_ptr<ICD10Record> NewRecord() const override;
};

class ICD10OlderCode : public ICD10TransitionCode {
 public:
  explicit ICD10OlderCode(POD* pod) : ICD10TransitionCode(pod, ClassICD10OlderCodeID) {}
};

class ICD10NewerCode : public ICD10TransitionCode {
 public:
  explicit ICD10NewerCode(POD* pod) : ICD10TransitionCode(pod, ClassICD10NewerCodeID) {}
};

#endif  // ORDOVIS_RECORDS_ICD10TRANSITIONCODE_H_
