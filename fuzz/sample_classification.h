// A tiny invented classification in the layout of the published text files
// (chapter, group and code file; ISO-8859-1, CRLF), used as the sound
// files beside the one a harness fuzzes and as the base of its databases.
// Its lines are made up for the fuzzers; they are not the official text.
#ifndef ORDOVIS_FUZZ_SAMPLE_CLASSIFICATION_H_
#define ORDOVIS_FUZZ_SAMPLE_CLASSIFICATION_H_

#include <string>

namespace fuzz {

extern const char kSampleChapters[];
extern const char kSampleGroups[];
extern const char kSampleCodes[];
// An alphabetical index of the sample's codes, in the 8-field layout.
extern const char kSampleIndex[];

// Writes the sample's databases (chapters, groups, codes, details, and the
// index database of its alphabetical index) into dir (with a trailing
// "/"); stops the process when that fails.
void WriteSampleDatabases(const std::string& dir);

// The folder "sample" of the scratch folder (with a trailing "/"), holding
// the sample's databases, written at the first call.
const std::string& SampleDatabasesFolder();

}  // namespace fuzz

#endif  // ORDOVIS_FUZZ_SAMPLE_CLASSIFICATION_H_
