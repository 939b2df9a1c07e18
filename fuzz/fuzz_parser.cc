// Fuzzes the importer's reading of the published text files. The first
// byte chooses what the rest of the input is: the chapter, group or code
// file (the other two then come from the sound sample), or all three
// separated by the byte 0x1E; and whether an encoding is named or
// recognised. An input that is read and completed is written as databases
// and checked the way the importer checks an import: the completion
// promises to refuse whatever the browser's walk would show wrongly, so a
// check that fails after it is a finding too.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "core/utf8.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/sample_classification.h"
#include "tools/classificationcheck.h"
#include "tools/classificationcompletion.h"
#include "tools/classificationparser.h"
#include "tools/classificationsource.h"
#include "tools/classificationwriter.h"
#include "tools/sourcedecoding.h"

namespace {

// Largest accepted classification written and checked.
const size_t kMaxCheckedCodes = 2000;

const char kSeparator = '\x1E';

// The three parts of s separated by kSeparator (missing parts empty).
void SplitThree(const std::string& s, std::string parts[3]) {
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    size_t end = i < 2 ? s.find(kSeparator, start) : std::string::npos;
    if (end == std::string::npos) end = s.size();
    parts[i] = start <= s.size() ? s.substr(start, end - start) : std::string();
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t mode = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ClassificationSource source;
  source.chapters = {"Kapitel.txt", fuzz::kSampleChapters};
  source.groups = {"Gruppen.txt", fuzz::kSampleGroups};
  source.codes = {"Codes.txt", fuzz::kSampleCodes};
  switch (mode & 3) {
    case 0: source.chapters.bytes = text; break;
    case 1: source.groups.bytes = text; break;
    case 2: source.codes.bytes = text; break;
    default: {
      std::string parts[3];
      SplitThree(text, parts);
      source.chapters.bytes = parts[0];
      source.groups.bytes = parts[1];
      source.codes.bytes = parts[2];
    }
  }
  const char* encodings[] = {"", "", "CP850", "WINDOWS-1252"};
  std::string encoding = encodings[(mode >> 2) & 3];

  // The pieces the parser is made of, on their own.
  DetectEncoding(text);
  Utf8FromLatin1(text);
  std::string latin1, error;
  DecodeToLatin1(text, encoding, "fuzz.txt", &latin1, &error);
  ClassifySourceFileName(text.substr(0, 64));

  Classification c;
  std::vector<std::string> warnings;
  if (!(ReadClassificationText(source, encoding, &c, &warnings, &error) &&
        CompleteClassification(&c, &warnings, &error))) {
    if (error.empty()) fuzz::Fail("the input was refused without saying why");
    return 0;
  }
  for (const std::string& warning : warnings) {
    if (warning.empty()) fuzz::Fail("an empty warning");
  }
  ExpectedTree(c);
  if (c.codes.size() > kMaxCheckedCodes) return 0;
  std::string dir = fuzz::EmptyScratchFolder("import");
  if (!WriteClassificationDatabases(c, dir, WriteProgress(), &error)) {
    // A record the databases cannot hold; the importer reports it.
    if (error.empty()) fuzz::Fail("writing failed without saying why");
    return 0;
  }
  if (!CheckClassificationDatabases(c, dir, &error)) {
    fuzz::Fail(("parsed, but the browser's walk shows it wrongly: " + error).c_str());
  }
  return 0;
}
