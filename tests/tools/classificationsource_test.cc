#include "tools/classificationsource.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/core/shareddata.h"

namespace {

namespace fs = std::filesystem;

TEST(ClassifySourceFileNameTest, KnowsEveryEditionsNames) {
  struct {
    const char* name;
    SourceFileKind kind;
  } cases[] = {
      {"icd10gm2015syst_kapitel.txt", kChapterFile},
      {"Klassifikationsdateien/icd10gm2015syst_gruppen.txt", kGroupFile},
      {"/x/y/icd10gm2015syst_kodes.txt", kCodeFile},
      {"Kapitel.txt", kChapterFile},
      {"KAPITEL.TXT", kChapterFile},
      {"kapitel2008.txt", kChapterFile},
      {"GRUPPEN.txt", kGroupFile},
      {"gruppen2008.txt", kGroupFile},
      {"codes.txt", kCodeFile},
      {"CODES.txt", kCodeFile},
      {"codes2008.txt", kCodeFile},
      {"icd10gmsyst_kodes2010.txt", kCodeFile},
      {"morbl_2015.txt", kOtherFile},
      {"mortl1grp_2015.txt", kOtherFile},
      {"icd10gm2015syst_metadaten_liesmich.txt", kOtherFile},
      {"kapitel.pdf", kOtherFile},
      {"kapitel", kOtherFile},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.kind, ClassifySourceFileName(c.name)) << c.name;
  }
}

class SourceFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ordovis-source-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Put(const std::string& relative, const std::string& bytes) {
    fs::path p = fs::path(dir_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  std::string dir_;
};

TEST_F(SourceFolderTest, FindsFilesOneLevelDownWhateverTheirCase) {
  Put("Liesmich.txt", "nothing");
  Put("Klassifikationsdateien/KAPITEL.TXT", "k");
  Put("Klassifikationsdateien/Gruppen.txt", "g");
  Put("Klassifikationsdateien/CODES.txt", "c");
  Put("Klassifikationsdateien/morbl_2015.txt", "m");
  ClassificationSource source;
  std::string error;
  ASSERT_TRUE(LoadClassificationSource(dir_, &source, &error)) << error;
  EXPECT_EQ("k", source.chapters.bytes);
  EXPECT_EQ("g", source.groups.bytes);
  EXPECT_EQ("c", source.codes.bytes);
  EXPECT_EQ(dir_ + "/Klassifikationsdateien/CODES.txt", source.codes.name);
}

TEST_F(SourceFolderTest, MissingFileIsNamed) {
  Put("kapitel.txt", "k");
  Put("gruppen.txt", "g");
  ClassificationSource source;
  std::string error;
  ASSERT_FALSE(LoadClassificationSource(dir_, &source, &error));
  EXPECT_EQ(dir_ + ": no code file found", error);
}

TEST_F(SourceFolderTest, TwoFilesOfOneKindAreRefused) {
  Put("kapitel.txt", "k");
  Put("old/kapitel2008.txt", "k");
  Put("gruppen.txt", "g");
  Put("codes.txt", "c");
  ClassificationSource source;
  std::string error;
  ASSERT_FALSE(LoadClassificationSource(dir_, &source, &error));
  EXPECT_NE(std::string::npos, error.find("more than one chapter file"))
      << error;
}

TEST_F(SourceFolderTest, ReadsAZipArchive) {
  std::string zip_path = dir_ + "/edition.zip";
  int code = 0;
  zip_t* z = zip_open(zip_path.c_str(), ZIP_CREATE, &code);
  ASSERT_NE(nullptr, z);
  const char* entries[][2] = {{"Daten/Kapitel.txt", "k;1"},
                              {"Daten/GRUPPEN.TXT", "g;2"},
                              {"Daten/icd10gmsyst_kodes2010.txt", "c;3"},
                              {"Daten/readme.pdf", "x"}};
  for (auto& e : entries) {
    zip_source_t* s = zip_source_buffer(z, e[1], std::strlen(e[1]), 0);
    ASSERT_GE(zip_file_add(z, e[0], s, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(0, zip_close(z));
  ClassificationSource source;
  std::string error;
  ASSERT_TRUE(LoadClassificationSource(zip_path, &source, &error)) << error;
  EXPECT_EQ("k;1", source.chapters.bytes);
  EXPECT_EQ("g;2", source.groups.bytes);
  EXPECT_EQ("c;3", source.codes.bytes);
  EXPECT_EQ("Daten/GRUPPEN.TXT", source.groups.name);
}

TEST_F(SourceFolderTest, AFileThatIsNoArchiveIsRefused) {
  Put("edition.zip", "this is not a zip archive");
  ClassificationSource source;
  std::string error;
  ASSERT_FALSE(LoadClassificationSource(dir_ + "/edition.zip", &source, &error));
  EXPECT_NE(std::string::npos, error.find("not a readable ZIP archive"));
  ASSERT_FALSE(LoadClassificationSource(dir_ + "/none", &source, &error));
  EXPECT_NE(std::string::npos, error.find("no such file or folder"));
}

TEST(SharedEditionSourceTest, ArchiveAndFolderGiveTheSameBytes) {
  REQUIRE_SHARED_EDITION();
  ClassificationSource folder, archive;
  std::string error;
  ASSERT_TRUE(LoadClassificationSource(SharedEditionDir(), &folder, &error))
      << error;
  ASSERT_TRUE(LoadClassificationSource(SharedEditionDir() + "/x1gmt2015.zip",
                                       &archive, &error))
      << error;
  EXPECT_EQ("Klassifikationsdateien/icd10gm2015syst_kodes.txt",
            archive.codes.name);
  EXPECT_EQ(folder.chapters.bytes, archive.chapters.bytes);
  EXPECT_EQ(folder.groups.bytes, archive.groups.bytes);
  EXPECT_EQ(folder.codes.bytes, archive.codes.bytes);
}

}  // namespace
