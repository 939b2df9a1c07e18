// Small classification databases written record by record for the core's
// tests, in any order and with any content (odd data included).
#ifndef ORDOVIS_TESTS_CORE_TESTDATABASES_H_
#define ORDOVIS_TESTS_CORE_TESTDATABASES_H_

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalogueopening.h"
#include "core/classificationmanifest.h"
#include "core/codedetailsrecord.h"
#include "core/edition.h"
#include "records/icd10code.h"
#include "records/icd10details.h"
#include "records/icd10edition.h"
#include "records/icd10group.h"
#include "records/icd10indexnumbers.h"
#include "records/icd10indexrun.h"
#include "records/icd10kapitel.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"

struct TestCode {
  const char* code;
  const char* title;
  const char* level;
  const char* chapter_code;
  const char* group_code;
  char node_flag;
};

struct TestNamed {
  const char* code;
  const char* title;
};

// A temporary folder that the test fills with databases.
class TestDatabaseFolder {
 public:
  const std::string& dir() const { return dir_; }
  std::string DataPath(ClassificationDatabase w) const { return dir_ + DataFileName(w); }
  std::string IndexPath(ClassificationDatabase w) const { return dir_ + IndexFileName(w); }

  // The manifest an import writes for the folder's files, naming the
  // edition of the year.
  void WriteManifest(int year) const {
    EditionKey key;
    key.year = year;
    ClassificationManifest manifest;
    std::string error;
    ASSERT_TRUE(manifest.Measure(dir_, EditionOfKey(key), &error)) << error;
    ASSERT_TRUE(manifest.Write(dir_ + ClassificationManifest::kFileName, &error)) << error;
  }

  // Writes the records; returns the object address of each, in order.
  std::vector<FAU> WriteChapters(const std::vector<TestNamed>& chapters) {
    POD pod;
    Create(pod, kKapitelDatabase);
    ICD10Kapitel record(&pod);
    return WriteNamed(record, chapters);
  }
  std::vector<FAU> WriteGroups(const std::vector<TestNamed>& groups) {
    POD pod;
    Create(pod, kGroupDatabase);
    ICD10Group record(&pod);
    return WriteNamed(record, groups);
  }
  std::vector<FAU> WriteCodes(const std::vector<TestCode>& codes) {
    POD pod;
    Create(pod, kCodeDatabase);
    ICD10Code record(&pod);
    std::vector<FAU> addresses;
    for (const TestCode& c : codes) {
      record.code = const_cast<char*>(c.code);
      record.title = const_cast<char*>(c.title);
      record.level = const_cast<char*>(c.level);
      record.chapter_code = const_cast<char*>(c.chapter_code);
      record.group_code = const_cast<char*>(c.group_code);
      record.node_flag = c.node_flag;
      record.extra_flag = 'X';
      EXPECT_EQ(gxErrNone, record.Write()) << c.code;
      addresses.push_back(record.object_address);
      record.code = record.title = record.level = nullptr;
      record.chapter_code = record.group_code = nullptr;
    }
    pod.Close();
    return addresses;
  }

  // The details database: the edition's record, then for each code the
  // letter `usage` under both sections and no other detail.
  void WriteDetails(const char* edition, const std::vector<const char*>& codes, char usage = 'P') {
    POD pod;
    Create(pod, kDetailsDatabase);
    WriteEditionRecord(pod, edition);
    ICD10Details details(&pod);
    CodeDetails letters;
    letters.usage_295 = letters.usage_301 = usage;
    DetailsToRecord(letters, &details);
    for (const char* code : codes) {
      details.code = const_cast<char*>(code);
      EXPECT_EQ(gxErrNone, details.Write()) << code;
      details.code = nullptr;
    }
    pod.Close();
  }

  // The index database: the edition's record, then each run of codes (with
  // their titles and entries), then each run's numbers; returns the object
  // address of each run.
  std::vector<FAU> WriteIndex(const char* edition,
                              const std::vector<std::vector<ICD10IndexCode>>& runs) {
    POD pod;
    Create(pod, kIndexDatabase);
    WriteEditionRecord(pod, edition);
    std::vector<FAU> addresses;
    std::vector<std::string> numbers;
    for (const std::vector<ICD10IndexCode>& codes : runs) {
      ICD10IndexRunText text;
      for (const ICD10IndexCode& code : codes) text.Add(code);
      const std::string name = ICD10IndexRun::RunName(static_cast<long>(addresses.size() + 1));
      ICD10IndexRun run(&pod);
      run.code = const_cast<char*>(name.c_str());
      run.lines = const_cast<char*>(text.lines().c_str());
      EXPECT_EQ(gxErrNone, run.Write()) << name;
      addresses.push_back(run.object_address);
      run.code = run.lines = nullptr;
      numbers.push_back(text.numbers());
    }
    for (size_t i = 0; i < numbers.size(); ++i) {
      const std::string name = ICD10IndexNumbers::RunName(static_cast<long>(i + 1));
      ICD10IndexNumbers record(&pod);
      record.code = const_cast<char*>(name.c_str());
      record.numbers = const_cast<char*>(numbers[i].c_str());
      EXPECT_EQ(gxErrNone, record.Write()) << name;
      record.code = record.numbers = nullptr;
    }
    pod.Close();
    return addresses;
  }

  // Makes the object at address unreadable as a record: another class id.
  void DamageObject(ClassificationDatabase which, FAU address) {
    PatchBytes(DataPath(which), address, {0x01});  // class id 1025
  }

 private:
  // The record that names the edition, which the details and the index
  // database both begin with.
  static void WriteEditionRecord(POD& pod, const char* edition) {
    ICD10Edition record(&pod);
    record.code = const_cast<char*>(kEditionRecordCode);
    record.title = const_cast<char*>(edition);
    EXPECT_EQ(gxErrNone, record.Write());
    record.code = record.title = nullptr;
  }

  // Opens the database as the importer does, creating what is missing.
  void Create(POD& pod, ClassificationDatabase which) {
    ASSERT_EQ(gxErrNone, OpenCatalogueDatabase(pod, dir_, which, gxOpenReadWrite));
  }

  std::vector<FAU> WriteNamed(ICD10Record& record, const std::vector<TestNamed>& items) {
    std::vector<FAU> addresses;
    for (const TestNamed& n : items) {
      record.code = const_cast<char*>(n.code);
      record.title = const_cast<char*>(n.title);
      EXPECT_EQ(gxErrNone, record.Write()) << (n.code ? n.code : "(null)");
      addresses.push_back(record.object_address);
      record.code = record.title = nullptr;
    }
    record.pod->Close();
    return addresses;
  }

  ScratchDir scratch_;
  const std::string dir_ = scratch_.Path() + "/";
};

#endif  // ORDOVIS_TESTS_CORE_TESTDATABASES_H_
