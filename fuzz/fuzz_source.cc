// Fuzzes the reading of an edition's source as the import is given it: the
// input is a ZIP archive (the edition's own, or a year archive that holds
// archives), read once as the archive named and once as the one archive in
// a folder. A source refused must say why; one read must have given three
// named files, none larger than any classification file, and its archives
// may not have unpacked more than the bound says (the harness's memory
// limit finds one that does).
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/classificationsource.h"

namespace {

// The largest classification file the source reader takes.
const size_t kLargestFile = 64u << 20;

void Load(const std::string& path) {
  ClassificationSource source;
  std::string error;
  if (!LoadClassificationSource(path, &source, &error)) {
    if (error.empty()) fuzz::Fail("a source was refused without saying why");
    return;
  }
  for (const SourceFile* file : {&source.chapters, &source.groups, &source.codes}) {
    if (file->name.empty()) fuzz::Fail("a file was read without a name");
    if (file->bytes.size() > kLargestFile) fuzz::Fail("a file larger than any was read");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = fuzz::EmptyScratchFolder("source");
  const std::string archive = folder + "x1gmt2015.zip";
  if (!fuzz::WriteFile(archive, data, size)) fuzz::Fail("cannot write the archive");
  Load(archive);
  Load(folder.substr(0, folder.size() - 1));
  return 0;
}
