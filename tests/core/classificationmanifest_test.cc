#include "core/classificationmanifest.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classificationdatabases.h"
#include "engine/gxcrc32c.h"
#include "tests/core/testdatabases.h"
#include "tests/support/filebytes.h"

namespace {

namespace fs = std::filesystem;

typedef ClassificationManifest Manifest;

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The manifest's text with its end line for it, as a writer seals it.
std::string Sealed(const std::string& body) {
  char end[32];
  std::snprintf(end, sizeof(end), "end crc32c %08" PRIx32 "\n", calcCRC32C(body.data(), body.size()));
  return body + end;
}

// The manifest's text without its end line.
std::string Body(const std::string& manifest) {
  return manifest.substr(0, manifest.rfind("end crc32c "));
}

// The eight files of a tiny classification; `variant` changes a title, as
// another import of other files would.
void Fill(TestDatabaseFolder& folder, const char* variant) {
  folder.WriteChapters({{"A00-B99", "Infektionen"}, {"C00-D48", "Neubildungen"}});
  folder.WriteGroups({{"A00-A09", "Darm"}, {"C00-C14", "Lippe"}});
  folder.WriteCodes({{"A00.-", variant, "3", "A00-B99", "A00-A09", 'N'},
                     {"A00.0", "Klassisch", "4", "A00-B99", "A00-A09", 'T'},
                     {"C00.-", "Lippe", "3", "C00-D48", "C00-C14", 'T'}});
  folder.WriteDetails("ICD-10-GM 2015", {"A00.-", "A00.0", "C00.-"});
}

Edition Edition2015() {
  EditionKey key;
  key.year = 2015;
  return EditionOfKey(key);
}

// What a program checks before it reads a folder: the manifest, then every
// file it names, whole.
Manifest::Check CheckFolder(const std::string& dir, std::string* file, std::string* error) {
  Manifest m;
  const Manifest::Check read = m.Read(dir, error);
  if (read == Manifest::kDamaged) *file = dir + Manifest::kFileName;
  if (read != Manifest::kWhole) return read;
  for (const std::string& name : ClassificationFileNames()) {
    if (m.VerifyFile(dir, name, true, error) == Manifest::kDamaged) {
      *file = dir + name;
      return Manifest::kDamaged;
    }
  }
  return Manifest::kWhole;
}

class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(folder_, "Cholera");
    Fill(other_, "Choleri");  // same size: only the checksum tells
    std::string error;
    for (TestDatabaseFolder* f : {&folder_, &other_}) {
      Manifest m;
      ASSERT_TRUE(m.Measure(f->dir(), Edition2015(), &error)) << error;
      ASSERT_TRUE(m.Write(f->dir() + Manifest::kFileName, &error)) << error;
    }
  }

  Manifest::Check Check(std::string* file, std::string* error) {
    return CheckFolder(dir(), file, error);
  }

  const std::string& dir() const { return folder_.dir(); }

  TestDatabaseFolder folder_, other_;
};

TEST_F(ManifestTest, WrittenAndReadBackWithTheEditionAndEightFiles) {
  Manifest read;
  std::string error, file;
  ASSERT_EQ(Manifest::kWhole, read.Read(dir(), &error)) << error;
  EXPECT_EQ("ICD-10-GM 2015", read.edition().name);
  EXPECT_EQ(2015, read.edition().key.year);
  ASSERT_EQ(8u, read.entries().size());
  for (size_t i = 0; i < 8; ++i) {
    const Manifest::Entry& e = read.entries()[i];
    EXPECT_EQ(ClassificationFileNames()[i], e.name);
    EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(dir() + e.name)), e.size);
    // One piece for each 32768 bytes begun, each with its own CRC.
    const std::string bytes = ReadFileString(dir() + e.name);
    ASSERT_EQ((bytes.size() + 32767) / 32768, e.pieces.size()) << e.name;
    for (size_t p = 0; p < e.pieces.size(); ++p) {
      const std::string piece = bytes.substr(p * 32768, 32768);
      EXPECT_EQ(calcCRC32C(piece.data(), piece.size()), e.pieces[p]) << e.name << " " << p;
    }
  }
  const std::string text = ReadFileString(dir() + Manifest::kFileName);
  EXPECT_EQ(0u, text.find("ordovis-manifest 3\nedition ICD-10-GM 2015\nedition-key 2015\n"
                          "file data2.dat "))
      << text;
  EXPECT_NE(std::string::npos, text.find("\npieces data2.dat 32768 ")) << text;
  EXPECT_EQ(Sealed(Body(text)), text);
  EXPECT_EQ(Manifest::kWhole, Check(&file, &error)) << error;
  EXPECT_TRUE(read.Names(kDetailsDatabase));
}

// The key keeps the publisher's date of the files; an edition the import
// could not tell has no key line, and its name stays one line.
TEST_F(ManifestTest, TheEditionsKeyAndName) {
  EditionKey dated;
  dated.year = 2023;
  dated.date = "20221206";
  Edition unknown;
  unknown.name = "ICD-10-GM\n2015\t";
  const struct {
    Edition edition;
    const char* key_line;  // "" for none
    const char* name;
  } cases[] = {
      {EditionOfKey(dated), "\nedition-key 2023 20221206\n", "ICD-10-GM 2023"},
      {unknown, "", "ICD-10-GM?2015?"},
  };
  for (const auto& c : cases) {
    Manifest m;
    std::string error;
    ASSERT_TRUE(m.Measure(dir(), c.edition, &error)) << error;
    ASSERT_TRUE(m.Write(dir() + Manifest::kFileName, &error)) << error;
    const std::string text = ReadFileString(dir() + Manifest::kFileName);
    EXPECT_EQ(*c.key_line != 0, text.find("edition-key") != std::string::npos) << text;
    if (*c.key_line != 0) {
      EXPECT_NE(std::string::npos, text.find(c.key_line)) << text;
    }
    Manifest read;
    ASSERT_EQ(Manifest::kWhole, read.Read(dir(), &error)) << error;
    EXPECT_EQ(c.name, read.edition().name);
    EXPECT_EQ(c.edition.key, read.edition().key);
  }
}

TEST_F(ManifestTest, FolderWithoutManifestIsNotChecked) {
  fs::remove(dir() + Manifest::kFileName);
  std::string file, error;
  EXPECT_EQ(Manifest::kNoManifest, Check(&file, &error));
  EXPECT_EQ("", error);
}

// A database that older imports lack is measured only where its files are,
// and a manifest that does not name it vouches for a folder without it.
TEST_F(ManifestTest, TheDetailsAreMeasuredWhereTheyAre) {
  fs::remove(dir() + DataFileName(kDetailsDatabase));
  fs::remove(dir() + IndexFileName(kDetailsDatabase));
  Manifest m;
  std::string error, file;
  ASSERT_TRUE(m.Measure(dir(), Edition2015(), &error)) << error;
  EXPECT_EQ(6u, m.entries().size());
  EXPECT_FALSE(m.Names(kDetailsDatabase));
  ASSERT_TRUE(m.Write(dir() + Manifest::kFileName, &error)) << error;
  EXPECT_EQ(Manifest::kWhole, Check(&file, &error)) << error;
}

// Each kind of damage is named with its file: a changed byte, a file cut
// short or grown, a file missing, a file left from another import.
TEST_F(ManifestTest, DamagedFilesAreNamed) {
  struct Case {
    const char* file;
    void (*damage)(const std::string& path, const std::string& other);
    const char* says;
  } const kCases[] = {
      {"data3.ndx",
       [](const std::string& p, const std::string&) {
         std::string b = ReadFileString(p);
         b[b.size() / 2] ^= 0x01;
         WriteAll(p, b);
       },
       ": changed since the import, or left from another import"},
      {"data1.dat",
       [](const std::string& p, const std::string&) { fs::resize_file(p, fs::file_size(p) - 7); },
       ": changed since the import ("},
      {"data2.ndx",
       [](const std::string& p, const std::string&) { WriteAll(p, ReadFileString(p) + "x"); },
       ": changed since the import ("},
      {"data2.dat", [](const std::string& p, const std::string&) { fs::remove(p); },
       ": missing; the import's manifest names it"},
      {"data3.dat",
       [](const std::string& p, const std::string& other) {
         fs::copy_file(other, p, fs::copy_options::overwrite_existing);
       },
       ": changed since the import, or left from another import"},
  };
  for (const Case& c : kCases) {
    TestDatabaseFolder copy;
    fs::copy(dir(), copy.dir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string path = copy.dir() + c.file;
    c.damage(path, other_.dir() + c.file);
    std::string file, error;
    EXPECT_EQ(Manifest::kDamaged, CheckFolder(copy.dir(), &file, &error)) << c.file;
    EXPECT_EQ(path, file);
    EXPECT_EQ(0u, error.find(path + c.says)) << error;
  }
  // Another import's files whole, with their own manifest, pass.
  std::string file, error;
  EXPECT_EQ(Manifest::kWhole, CheckFolder(other_.dir(), &file, &error)) << error;
}

// A manifest is untrusted: whatever is wrong with it makes it damaged, and
// it is the file named. What a newer version may add (lines, databases,
// its version number) is passed over where the end line vouches for it.
TEST_F(ManifestTest, DamagedManifestsAreRefusedAndNewerOnesRead) {
  const std::string good = ReadFileString(dir() + Manifest::kFileName);
  const std::string body = Body(good);
  const size_t file_line = body.find("file ");
  const std::string line = body.substr(file_line, body.find('\n', file_line) + 1 - file_line);
  const size_t pieces_at = file_line + line.size();
  const std::string pieces = body.substr(pieces_at, body.find('\n', pieces_at) + 1 - pieces_at);
  const std::string without_pieces =
      body.substr(0, pieces_at) + body.substr(pieces_at + pieces.size());
  const std::string without_file =
      body.substr(0, file_line) + body.substr(file_line + line.size());
  const int file_line_number = 4;  // after the first line, the edition and its key
  const int lines = 20;            // with the end line
  std::string second_form = "ordovis-manifest 2\n";  // no key and no end line
  std::string first_form = "ordovis-manifest 1\n";   // no pieces either
  for (size_t at = body.find('\n') + 1; at < body.size(); at = body.find('\n', at) + 1) {
    const std::string l = body.substr(at, body.find('\n', at) + 1 - at);
    if (l.compare(0, 12, "edition-key ") == 0) continue;
    second_form += l;
    if (l.compare(0, 7, "pieces ") != 0) first_form += l;
  }
  std::string details_half;  // names data4.dat but not data4.ndx
  for (size_t at = 0; at < body.size(); at = body.find('\n', at) + 1) {
    const std::string l = body.substr(at, body.find('\n', at) + 1 - at);
    if (l.find(" data4.ndx ") == std::string::npos) details_half += l;
  }
  auto at_line = [&](int n) { return "line " + std::to_string(n) + " is not understood"; };
  struct Case {
    std::string text;
    std::string problem;  // "" for a manifest read as whole
  } const kCases[] = {
      {"", "it does not name data2.dat"},
      {good.substr(0, good.size() - 1), "line " + std::to_string(lines) + " is cut off"},
      {body, "it has no end line"},
      {body + "end crc32c 00000000\n", "its checksum is not that of its lines"},
      {good.substr(0, file_line + 10) + "9" + good.substr(file_line + 11),
       "its checksum is not that of its lines"},
      {good + "comment\n", at_line(lines + 1)},                          // a line after the end
      {Sealed(body + line), at_line(lines)},                             // a file twice
      {Sealed(body + pieces), "the pieces of data2.dat are not understood"},  // pieces twice
      {Sealed(without_pieces), "it gives no pieces of data2.dat"},
      {Sealed(without_pieces + "pieces data2.dat 32768 00000000 00000000\n"),  // one too many
       "the pieces of data2.dat are not understood"},
      {Sealed(without_pieces + "pieces data2.dat 4096 00000000\n"),
       "the pieces of data2.dat are not understood"},
      {Sealed(without_pieces + "pieces data2.dat 32768 0000000g\n"),
       "the pieces of data2.dat are not understood"},
      {Sealed(without_file), "it does not name data2.dat"},
      {Sealed(details_half), "it does not name data4.ndx"},
      {Sealed(body.substr(0, file_line) + "file data2.dat -1 crc32c 00000000\n" +
              body.substr(file_line + line.size())),
       at_line(file_line_number)},
      {Sealed(body.substr(0, file_line) + "file data2.dat 629 crc32c 0000000g\n" +
              body.substr(file_line + line.size())),
       at_line(file_line_number)},
      {Sealed(body + "edition-key 15\n"), at_line(lines)},
      {second_form + "comment\n", at_line(19)},                          // read strictly
      {second_form + "file data9.dat 5 crc32c 00000000\n", at_line(19)},
      {first_form + pieces, at_line(11)},                                // pieces in the first form
      {good + std::string(70000, '\n'), "too large"},
      {good + std::string(200000, '\n'), "too large"},  // more than one piece
      // What is read as whole:
      {Sealed(body + "comment from a newer version\n"), ""},
      {Sealed(body + "file data9.dat 5 crc32c 00000000\npieces data9.dat 32768 00000000\n"), ""},
      {Sealed("ordovis-manifest 7" + body.substr(body.find('\n'))), ""},
      {second_form, ""},
      {first_form, ""},
  };
  for (const Case& c : kCases) {
    WriteAll(dir() + Manifest::kFileName, c.text);
    std::string file, error;
    if (c.problem.empty()) {
      EXPECT_EQ(Manifest::kWhole, Check(&file, &error)) << error << "\n" << c.text.substr(0, 40);
      continue;
    }
    EXPECT_EQ(Manifest::kDamaged, Check(&file, &error)) << c.problem;
    EXPECT_EQ(dir() + Manifest::kFileName, file);
    EXPECT_EQ(dir() + Manifest::kFileName + ": damaged (" + c.problem + ")", error);
  }
  // The first form, without pieces, gives nothing to check a piece with:
  // its files are checked whole.
  WriteAll(dir() + Manifest::kFileName, first_form);
  Manifest m;
  std::string file, error;
  ASSERT_EQ(Manifest::kWhole, m.Read(dir(), &error)) << error;
  gxdFileVouch vouch;
  EXPECT_FALSE(m.VouchFor("data2.dat", &vouch));
  std::string data2 = ReadFileString(dir() + "data2.dat");
  data2[data2.size() / 2] ^= 0x20;
  WriteAll(dir() + "data2.dat", data2);
  EXPECT_EQ(Manifest::kDamaged, Check(&file, &error));
  EXPECT_EQ(0u, error.find(dir() + "data2.dat: changed since the import")) << error;
  ClassificationDatabases databases;
  const OpeningReport report = databases.Open(dir(), OpeningPolicy::kQueryTree);
  EXPECT_EQ(dir() + "data2.dat", report.check.file) << report.check.message;
}

class NoItems : public ClassificationTreeBuilder {
 public:
  void* AddItem(void*, unsigned, const char*, const char*) override { return nullptr; }
};

class NoHits : public SearchHitSink {
 public:
  void AddHit(const char*, const char*) override {}
};

// The browser opens the tree's files for writing and rewrites their headers
// when it closes them: that must leave every byte the manifest vouches for.
TEST_F(ManifestTest, TheBrowsersOpenAndCloseKeepTheFilesWhole) {
  {
    ClassificationDatabases databases;
    const OpeningReport report = databases.Open(dir(), OpeningPolicy::kBrowser);
    ASSERT_EQ(3u, report.databases.size());  // the details when first needed
    for (const DatabaseOpening& db : report.databases) {
      EXPECT_TRUE(db.opened()) << db.message;
    }
    EXPECT_TRUE(report.rebuilt.empty());
    EXPECT_TRUE(report.check) << report.check.message;
    EXPECT_EQ("ICD-10-GM 2015", databases.edition().name);
    NoItems items;
    const DatabaseOutcome walked = databases.Walk(items);
    EXPECT_TRUE(walked) << walked.message;
    NoHits hits;
    databases.Search("a", hits);
    CodeDetails details;
    EXPECT_TRUE(databases.LookUpDetails("A00.0", &details));
  }
  std::string file, error;
  EXPECT_EQ(Manifest::kWhole, Check(&file, &error)) << error;
}

// The databases' own open checks the manifest for the programs: the browser's opening still opens
// what it can; read-only, the file is checked as it is read, here its one piece with the header.
TEST_F(ManifestTest, CheckedOpenNamesADamagedFile) {
  std::string data3 = ReadFileString(dir() + "data3.dat");
  ASSERT_LT(data3.size(), 32768u);
  data3[data3.size() / 2] ^= 0x20;
  WriteAll(dir() + "data3.dat", data3);
  for (auto policy : {OpeningPolicy::kBrowser, OpeningPolicy::kQueryTree}) {
    ClassificationDatabases databases;
    const OpeningReport report = databases.Open(dir(), policy);
    for (const DatabaseOpening& db : report.databases) {
      EXPECT_EQ(policy == OpeningPolicy::kBrowser || db.which != kCodeDatabase, db.opened())
          << db.message;
    }
    EXPECT_EQ(dir() + "data3.dat", report.check.file);
    EXPECT_EQ(0u, report.check.message.find(dir() + "data3.dat: changed since the import"))
        << report.check.message;
    const OpeningReport unchecked =
        databases.Open(dir(), OpeningPolicy::kQueryTree, ManifestCheck::kUnchecked);
    EXPECT_TRUE(unchecked.check);  // nothing checked
  }
}

// The details are checked a piece at a time as they are read: a changed
// data4.dat is named when it is opened (its header lies in the piece
// changed: at once for a query, at the first lookup for the window) and by
// every lookup of details, which finds nothing of the changed file.
TEST_F(ManifestTest, ChangedDetailsAreNamed) {
  std::string data4 = ReadFileString(dir() + "data4.dat");
  ASSERT_LT(data4.size(), 32768u);
  data4[data4.size() / 2] ^= 0x20;
  WriteAll(dir() + "data4.dat", data4);
  for (auto policy : {OpeningPolicy::kBrowser, OpeningPolicy::kQueryCode}) {
    ClassificationDatabases databases;
    const OpeningReport report = databases.Open(dir(), policy);
    EXPECT_EQ(policy == OpeningPolicy::kBrowser ? "" : dir() + "data4.dat", report.check.file)
        << report.check.message;
    EXPECT_FALSE(databases.HasDetails());
    CodeDetails details;
    const DatabaseOutcome found = databases.LookUpDetails("A00.0", &details);
    EXPECT_TRUE(found.damaged());
    EXPECT_EQ(dir() + "data4.dat", found.file);
    EXPECT_EQ(0u, found.message.find(dir() + "data4.dat: changed since the import"))
        << found.message;
  }
}

}  // namespace
