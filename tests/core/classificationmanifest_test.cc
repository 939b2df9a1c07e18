#include "core/classificationmanifest.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/filebytes.h"
#include "engine/gxcrc32c.h"

#include "core/classificationdatabases.h"
#include "testdatabases.h"

namespace {

namespace fs = std::filesystem;

typedef ClassificationManifest Manifest;

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The eight files of a tiny classification; `variant` changes a title, as
// another import of other files would. The manifest vouches for bytes
// only: the details database is a stand-in of as many bytes.
void Fill(TestDatabaseFolder& folder, const char* variant) {
  folder.WriteChapters({{"A00-B99", "Infektionen"}, {"C00-D48", "Neubildungen"}});
  folder.WriteGroups({{"A00-A09", "Darm"}, {"C00-C14", "Lippe"}});
  folder.WriteCodes({{"A00.-", variant, "3", "A00-B99", "A00-A09", 'N'},
                     {"A00.0", "Klassisch", "4", "A00-B99", "A00-A09", 'T'},
                     {"C00.-", "Lippe", "3", "C00-D48", "C00-C14", 'T'}});
  WriteAll(folder.dir() + DataFileName(kDetailsDatabase), std::string("details of ") + variant);
  WriteAll(folder.dir() + IndexFileName(kDetailsDatabase), "index");
}

class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(folder_, "Cholera");
    Fill(other_, "Choleri");  // same size: only the checksum tells
    std::string error;
    for (TestDatabaseFolder* f : {&folder_, &other_}) {
      Manifest m;
      ASSERT_TRUE(m.Measure(f->dir(), "ICD-10-GM 2015", &error)) << error;
      ASSERT_TRUE(m.Write(f->dir() + Manifest::kFileName, &error)) << error;
    }
  }

  Manifest::Check Check(std::string* file, std::string* error) {
    return Manifest::CheckFolder(dir(), ClassificationFileNames(), file, error);
  }

  const std::string& dir() const { return folder_.dir(); }

  TestDatabaseFolder folder_, other_;
};

TEST_F(ManifestTest, WrittenAndReadBackWithTheEditionAndEightFiles) {
  Manifest read;
  std::string error, file;
  ASSERT_EQ(Manifest::kWhole, read.Read(dir(), &error)) << error;
  EXPECT_EQ("ICD-10-GM 2015", read.edition());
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
  std::string text = ReadFileString(dir() + Manifest::kFileName);
  EXPECT_EQ(0u, text.find("ordovis-manifest 2\nedition ICD-10-GM 2015\nfile data2.dat ")) << text;
  EXPECT_NE(std::string::npos, text.find("\npieces data2.dat 32768 ")) << text;
  EXPECT_EQ(Manifest::kWhole, Check(&file, &error)) << error;
}

TEST_F(ManifestTest, EditionNameStaysOneLine) {
  Manifest m;
  std::string error;
  ASSERT_TRUE(m.Measure(dir(), "ICD-10-GM\n2015\t", &error)) << error;
  ASSERT_TRUE(m.Write(dir() + Manifest::kFileName, &error)) << error;
  Manifest read;
  ASSERT_EQ(Manifest::kWhole, read.Read(dir(), &error)) << error;
  EXPECT_EQ("ICD-10-GM?2015?", read.edition());
}

TEST_F(ManifestTest, FolderWithoutManifestIsNotChecked) {
  fs::remove(dir() + Manifest::kFileName);
  std::string file, error;
  EXPECT_EQ(Manifest::kNoManifest, Check(&file, &error));
  EXPECT_EQ("", error);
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
       [](const std::string& p, const std::string& other) { fs::copy_file(other, p,
                                                                fs::copy_options::overwrite_existing); },
       ": changed since the import, or left from another import"},
  };
  for (const Case& c : kCases) {
    TestDatabaseFolder copy;
    fs::copy(dir(), copy.dir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string path = copy.dir() + c.file;
    c.damage(path, other_.dir() + c.file);
    std::string file, error;
    EXPECT_EQ(Manifest::kDamaged, Manifest::CheckFolder(copy.dir(), ClassificationFileNames(), &file, &error)) << c.file;
    EXPECT_EQ(path, file);
    EXPECT_EQ(0u, error.find(path + c.says)) << error;
  }
  // Another import's files whole, with their own manifest, pass.
  std::string file, error;
  EXPECT_EQ(Manifest::kWhole, Manifest::CheckFolder(other_.dir(), ClassificationFileNames(), &file, &error)) << error;
}

// A manifest is untrusted: whatever is wrong with it makes it damaged, and
// it is the file named.
TEST_F(ManifestTest, DamagedManifestsAreRefused) {
  const std::string good = ReadFileString(dir() + Manifest::kFileName);
  const size_t third_line = good.find("file ");
  const std::string line = good.substr(third_line, good.find('\n', third_line) + 1 - third_line);
  const size_t pieces_at = third_line + line.size();
  const std::string pieces = good.substr(pieces_at, good.find('\n', pieces_at) + 1 - pieces_at);
  const std::string without_pieces = good.substr(0, pieces_at) + good.substr(pieces_at + pieces.size());
  std::string first_form = "ordovis-manifest 1\n";  // the lines of files alone
  for (size_t at = good.find('\n') + 1; at < good.size(); at = good.find('\n', at) + 1) {
    const std::string l = good.substr(at, good.find('\n', at) + 1 - at);
    if (l.compare(0, 7, "pieces ") != 0) first_form += l;
  }
  struct Case {
    std::string text;
    const char* problem;
  } const kCases[] = {
      {"", "it does not name data2.dat"},
      {"ordovis-manifest 3\n" + good.substr(good.find('\n') + 1), "line 1 is not understood"},
      {good.substr(0, good.size() - 1), "line 18 is cut off"},
      {good + line, "line 19 is not understood"},                     // a file twice
      {good + "comment\n", "line 19 is not understood"},
      {good + pieces, "the pieces of data2.dat are not understood"},  // pieces twice
      {without_pieces, "it gives no pieces of data2.dat"},
      {first_form + pieces, "line 11 is not understood"},            // pieces in the first form
      {without_pieces + "pieces data2.dat 32768 00000000 00000000\n",  // one piece too many
       "the pieces of data2.dat are not understood"},
      {without_pieces + "pieces data2.dat 4096 00000000\n",
       "the pieces of data2.dat are not understood"},
      {without_pieces + "pieces data2.dat 32768 0000000g\n",
       "the pieces of data2.dat are not understood"},
      {without_pieces + "pieces data9.dat 32768 00000000\n",
       "the pieces of data9.dat are not understood"},
      {good.substr(0, third_line) + good.substr(third_line + line.size()),
       "it does not name data2.dat"},
      {good.substr(0, third_line) + "file data2.dat -1 crc32c 00000000\n" +
           good.substr(third_line + line.size()),
       "line 3 is not understood"},
      {good.substr(0, third_line) + "file data2.dat 629 crc32c 0000000g\n" +
           good.substr(third_line + line.size()),
       "line 3 is not understood"},
      {good.substr(0, third_line) + "file data2.dat 629 crc32 00000000\n" +
           good.substr(third_line + line.size()),
       "line 3 is not understood"},
      {good + std::string(70000, '\n'), "too large"},
      {good + std::string(200000, '\n'), "too large"},  // more than one piece
  };
  for (const Case& c : kCases) {
    WriteAll(dir() + Manifest::kFileName, c.text);
    std::string file, error;
    EXPECT_EQ(Manifest::kDamaged, Check(&file, &error)) << c.problem;
    EXPECT_EQ(dir() + Manifest::kFileName, file);
    EXPECT_EQ(dir() + Manifest::kFileName + ": damaged (" + c.problem + ")", error);
  }
  // The first form, without pieces, is read, and its files checked whole.
  WriteAll(dir() + Manifest::kFileName, first_form);
  std::string file, error;
  EXPECT_EQ(Manifest::kWhole, Check(&file, &error)) << error;
  std::string data2 = ReadFileString(dir() + "data2.dat");
  data2[data2.size() / 2] ^= 0x20;
  WriteAll(dir() + "data2.dat", data2);
  for (auto check : {Manifest::CheckFolder, Manifest::VouchFolder}) {
    EXPECT_EQ(Manifest::kDamaged, check(dir(), ClassificationFileNames(), &file, &error));
    EXPECT_EQ(0u, error.find(dir() + "data2.dat: changed since the import")) << error;
  }
}

class NoItems : public ClassificationTreeBuilder {
 public:
  void* AddItem(void*, unsigned, const char*, const char*) override { return nullptr; }
};

class NoHits : public SearchHitSink {
 public:
  void AddHit(const char*, const char*) override {}
};

// The browser opens the files for writing and rewrites their headers when
// it closes them: that must leave every byte the manifest vouches for.
TEST_F(ManifestTest, TheBrowsersOpenAndCloseKeepTheFilesWhole) {
  {
    ClassificationDatabases databases;
    std::string problem, message;
    for (const DatabaseOpening& db : databases.OpenChecked(
             dir(), ClassificationDatabases::kAsTheBrowser, ClassificationFileNames(), &problem)) {
      EXPECT_TRUE(db.opened()) << db.message;
    }
    EXPECT_EQ("", problem);
    NoItems items;
    EXPECT_EQ(1, databases.Walk(items, &message)) << message;
    NoHits hits;
    databases.Search("a", hits);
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
  for (auto access : {ClassificationDatabases::kAsTheBrowser, ClassificationDatabases::kReadOnly}) {
    ClassificationDatabases databases;
    std::string problem;
    for (const DatabaseOpening& db :
         databases.OpenChecked(dir(), access, ClassificationFileNames(), &problem)) {
      EXPECT_EQ(access == ClassificationDatabases::kAsTheBrowser || db.which != kCodeDatabase,
                db.opened())
          << db.message;
    }
    EXPECT_EQ(0u, problem.find(dir() + "data3.dat: changed since the import")) << problem;
    databases.OpenChecked(dir(), ClassificationDatabases::kReadOnly, {}, &problem);
    EXPECT_EQ("", problem);  // nothing checked
  }
}

// The details database is checked when it is first read, not also at the opening: a changed
// data4.dat leaves the opening's problem empty and is named at the first lookup of details.
TEST_F(ManifestTest, DetailsAreCheckedWhenFirstRead) {
  std::string data4 = ReadFileString(dir() + "data4.dat");
  data4[data4.size() / 2] ^= 0x20;
  WriteAll(dir() + "data4.dat", data4);
  for (auto access : {ClassificationDatabases::kAsTheBrowser, ClassificationDatabases::kReadOnly}) {
    ClassificationDatabases databases;
    std::string problem;
    databases.OpenChecked(dir(), access, ClassificationFileNames(), &problem);
    EXPECT_EQ("", problem);
    CodeDetails details;
    EXPECT_FALSE(databases.LookUpDetails("A00.0", &details));
    EXPECT_EQ(dir() + "data4.dat", databases.DamagedFile());
    EXPECT_EQ(0u, databases.Damage().find(dir() + "data4.dat: changed since the import"))
        << databases.Damage();
  }
}

}  // namespace
