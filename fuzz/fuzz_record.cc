// Fuzzes the classification records with an arbitrary data file: ReadObject
// and ReadInPlace of each record class at addresses taken from the input
// and at every object the file's walk finds (the index database's runs also
// taken apart), the index check (CompareIndex) against a
// sound index, the find without index (a scan over the blocks) and the
// rebuild of an index from the data file.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "records/icd10code.h"
#include "records/icd10details.h"
#include "records/icd10edition.h"
#include "records/icd10group.h"
#include "records/icd10indexnumbers.h"
#include "records/icd10indexrun.h"
#include "records/icd10kapitel.h"
#include "records/icd10transitioncode.h"

namespace {

// Objects of the file's own walk read as records.
const int kWalkedObjects = 32;

// A sound code index with a few keys, made once.
std::string MakeIndex() {
  std::string data = fuzz::ScratchPath("base.dat");
  std::string index = fuzz::ScratchPath("base.ndx");
  ICD10CodeKey key;
  POD pod;
  if (pod.Open(data.c_str(), index.c_str(), key, 29) != gxErrNone) fuzz::Fail("cannot create the base index");
  const char* codes[] = {"A00", "A00.0", "A01", "B99", "E10.1", "U00", "Z99"};
  for (const char* c : codes) {
    ICD10Code code(&pod);
    code.code = const_cast<char*>(c);
    if (code.Write() != gxErrNone) fuzz::Fail("cannot write the base index");
    code.code = nullptr;
  }
  pod.Close();
  return index;
}

template <class Record>
void ReadAt(POD& pod, const std::vector<FAU>& addresses) {
  Record record(&pod);
  for (FAU address : addresses) {
    record.ReadObject(address);
    record.clear();
    // In place as the walks read, with as many of the kind's strings as
    // there are views for.
    record.ReadInPlace(address, ICD10Record::kMostViewedStrings);
  }
  record.CompareIndex(0);
}

template <class Record>
void FindByScan(POD& pod, const std::string& name) {
  Record record(&pod);
  std::string code = name;
  record.code = &code[0];
  record.Find();
  // A found record (or one whose read failed half-way) holds strings of its
  // own; the name stays ours.
  if (record.code == &code[0]) record.code = nullptr;
  record.clear();
}

// The lines of each run read in place taken apart, with the numbers of the
// one read next.
void TakeRuns(POD& pod, const std::vector<FAU>& addresses) {
  ICD10IndexRun run(&pod);
  ICD10IndexNumbers numbers(&pod);
  for (size_t i = 0; i + 1 < addresses.size(); ++i) {
    if (run.ReadInPlace(addresses[i], ICD10IndexRun::kFieldCount) != gxErrNone) continue;
    const std::string lines(run.StringView(ICD10IndexRun::kLinesField));
    if (numbers.ReadInPlace(addresses[i + 1], ICD10IndexNumbers::kFieldCount) != gxErrNone) {
      continue;
    }
    std::vector<ICD10IndexCode> codes;
    ICD10IndexRun::TakeCodes(lines, numbers.StringView(ICD10IndexNumbers::kNumbersField), &codes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string index = MakeIndex();
  static const std::string file = fuzz::ScratchPath("records.dat");
  static const std::string rebuilt = fuzz::ScratchPath("rebuilt.ndx");
  if (!fuzz::WriteFile(file, data, size)) fuzz::Fail("cannot write the input file");
  fuzz::TailParameters params(data, size);
  std::vector<FAU> addresses;
  for (int i = 0; i < 4; ++i) addresses.push_back(static_cast<FAU>(params.Word() % (size + 64)));
  std::string name = params.Name();
  ICD10CodeKey key;
  {
    POD pod;
    if (pod.Open(file.c_str(), index.c_str(), key, 29, gxOpenReadOnly) != gxErrNone) return 0;
    gxDatabase* db = pod.OpenDataFile();
    FAU object = db->FindFirstObject(0);
    for (int i = 0; object != 0 && i < kWalkedObjects; ++i) {
      addresses.push_back(object);
      FAU next = db->FindFirstObject(object);
      object = next > object ? next : 0;
    }
    ReadAt<ICD10Kapitel>(pod, addresses);
    ReadAt<ICD10Group>(pod, addresses);
    ReadAt<ICD10Code>(pod, addresses);
    ReadAt<ICD10Details>(pod, addresses);
    ReadAt<ICD10Edition>(pod, addresses);
    ReadAt<ICD10OlderCode>(pod, addresses);
    ReadAt<ICD10NewerCode>(pod, addresses);
    ReadAt<ICD10IndexRun>(pod, addresses);
    ReadAt<ICD10IndexNumbers>(pod, addresses);
    TakeRuns(pod, addresses);
    ICD10Code code(&pod);
    code.RebuildIndexFile(rebuilt.c_str(), 0, 1, 29);
  }
  {
    POD pod;
    if (pod.Open(file.c_str(), index.c_str(), key, 29, gxOpenReadOnly, 0) != gxErrNone) return 0;
    FindByScan<ICD10Kapitel>(pod, name);
    FindByScan<ICD10Code>(pod, name);
    FindByScan<ICD10Details>(pod, name);
    FindByScan<ICD10NewerCode>(pod, name);
  }
  return 0;
}
