// Fuzzes what a program that opens a folder reads of an import before the
// databases: the journal an interrupted import left (".ordovis-journal")
// and the manifest ("ordovis.manifest"), each as a file beside the sound
// databases of the sample. The input's first byte says which of the two the
// rest is (bit 0) and what the temporary folder ".ordovis-import-fuzz" is
// (bits 1-2: a folder, a link to a folder elsewhere, a file, nothing); the
// next two bytes say which of the nine files lie in the temporary folder
// and which in the folder itself.
//
// The promises: a refusal says why; nothing outside the folder is changed
// (a link is not followed); a reader that goes on has left no journal, and
// a journal removed had every file of the edition put in place as a file.
#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/databasecatalogue.h"
#include "core/classificationmanifest.h"
#include "core/editionreplacement.h"
#include "core/folderlock.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/sample_classification.h"

namespace {

const char kTemporaryFolder[] = ".ordovis-import-fuzz";
const char kElsewhereFile[] = "data1.dat";
const char kElsewhereBytes[] = "not the import's";

enum TemporaryFolder { kAFolder, kALink, kAFile, kNothing };

bool IsFile(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folder with the files the mask names (bit i: the i-th of the nine).
void PutFiles(const std::string& sample, const std::string& dir, unsigned mask) {
  const std::vector<std::string> names = EditionFileNames();
  for (size_t i = 0; i < names.size(); ++i) {
    if ((mask & (1u << i)) == 0) continue;
    const std::string to = dir + names[i];
    const bool copied = IsFile(sample + names[i]) ? fuzz::CopyFile(sample + names[i], to)
                                                  : fuzz::WriteFile(to, "new");
    if (!copied) fuzz::Fail("cannot write the folder");
  }
}

void CheckElsewhere(const std::string& elsewhere) {
  std::string bytes;
  if (!fuzz::ReadFile(elsewhere + kElsewhereFile, &bytes) || bytes != kElsewhereBytes) {
    fuzz::Fail("a file outside the folder was changed: a link was followed");
  }
}

void CompleteAsAReader(const std::string& dir, bool journal_planted) {
  FolderLock lock;
  ReaderWait wait;
  wait.seconds = 0;
  std::string error;
  const bool whole = LockForReading(dir, wait, &lock, &error);
  if (!whole && error.empty()) fuzz::Fail("a reader refused the folder without saying why");
  const bool journal_left = access((dir + kReplacementJournalName).c_str(), F_OK) == 0;
  if (whole && journal_left) fuzz::Fail("a reader went on with a journal left");
  if (journal_planted && !journal_left) {
    for (const std::string& name : EditionFileNames()) {
      if (!IsFile(dir + name)) fuzz::Fail("a journal was removed with a file not in place");
    }
  }
}

void ReadManifest(const std::string& dir) {
  ClassificationManifest manifest;
  std::string error;
  if (manifest.Read(dir, &error) == ClassificationManifest::kDamaged && error.empty()) {
    fuzz::Fail("a manifest was refused without saying why");
  }
  if (manifest.Read(dir, &error) != ClassificationManifest::kWhole) return;
  for (const std::string& name : ClassificationFileNames()) {
    error.clear();
    if (manifest.VerifyFile(dir, name, true, &error) == ClassificationManifest::kDamaged &&
        error.empty()) {
      fuzz::Fail("a file was found damaged without saying how");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& sample = fuzz::SampleDatabasesFolder();
  if (size < 3) return 0;
  const bool journal = (data[0] & 1) == 0;
  const TemporaryFolder temporary = static_cast<TemporaryFolder>((data[0] >> 1) & 3);
  const unsigned in_temporary = data[1] | ((data[0] & 0x80u) << 1);
  const unsigned in_place = data[2] | ((data[0] & 0x40u) << 2);
  const std::string file(reinterpret_cast<const char*>(data + 3), size - 3);

  const std::string elsewhere = fuzz::EmptyScratchFolder("elsewhere");
  if (!fuzz::WriteFile(elsewhere + kElsewhereFile, kElsewhereBytes)) fuzz::Fail("cannot write");
  const std::string dir = fuzz::EmptyScratchFolder("folder");
  const std::string temp = dir + kTemporaryFolder;
  PutFiles(sample, dir, in_place);
  bool made = true;
  switch (temporary) {
    case kAFolder:
      made = mkdir(temp.c_str(), 0700) == 0;
      PutFiles(sample, temp + "/", in_temporary);
      break;
    case kALink:
      made = symlink(elsewhere.c_str(), temp.c_str()) == 0;
      break;
    case kAFile:
      made = fuzz::WriteFile(temp, "a file");
      break;
    case kNothing:
      break;
  }
  if (!made) fuzz::Fail("cannot make the temporary folder");
  const std::string name = journal ? kReplacementJournalName : ClassificationManifest::kFileName;
  if (!fuzz::WriteFile(dir + name, file)) fuzz::Fail("cannot write the input");

  if (journal) {
    CompleteAsAReader(dir, true);
    std::string error;
    if (!CompleteReplacement(dir, &error) && error.empty()) {
      fuzz::Fail("the importer's completion refused without saying why");
    }
    RemoveImportFolder(temp, &error);
  } else {
    ReadManifest(dir);
    CompleteAsAReader(dir, false);
  }
  CheckElsewhere(elsewhere);
  return 0;
}
