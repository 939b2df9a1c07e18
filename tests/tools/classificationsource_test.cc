/*
 * Checks the loaders that find a classification's files in a folder, a ZIP archive or an archive
 * within one, and tell by name what each file is. Tests with files build their input in a scratch
 * folder, through Put for plain files and libzip for archives, call a loader, and compare the
 * names, bytes or error text it returns. The bytes are short markers such as "k;2008", so a file
 * taken for the wrong kind shows up at once. Further tests cover the alphabetical index, the
 * transition archives between two years, and the year and date read from a name. The tables near
 * the end reuse the helpers ZipBytes, Edition and Join.
 */
#include "tools/classificationsource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gxdfault.h"
#include "tests/core/shareddata.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"

namespace {

namespace fs = std::filesystem;

// The rows fix which hint wins when a name holds several. An alphabetical index stays one even
// with "kodes" in its name, while "liesmich" turns the same name into kOtherFile. Case and leading
// folders make no difference, but the ending does: "kapitel.pdf" and a bare "kapitel" are not
// chapter files.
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
      {"icd10gm2023syst_kodes_20221206.txt", kCodeFile},
      {"icd10gm2023syst_gruppen_20221206.txt", kGroupFile},
      {"Klassifikationsdateien/icd10gm2023syst_kapitel_20221206.txt", kChapterFile},
      {"icd10gm2023syst-meta.zip", kOtherFile},
      {"morbl_2015.txt", kOtherFile},
      {"mortl1grp_2015.txt", kOtherFile},
      {"icd10gm2015syst_metadaten_liesmich.txt", kOtherFile},
      {"kapitel.pdf", kOtherFile},
      {"kapitel", kOtherFile},
      {"icd10gm2010alpha_edv_ascii_20091030.txt", kAlphabeticalIndexFile},
      {"x1gae2017.zip/icd10gm2017alpha_edvtxt_20160916.txt", kAlphabeticalIndexFile},
      {"ICD10GM2026ALPHA_EDVTXT_20250912.TXT", kAlphabeticalIndexFile},
      {"icd10gm2017alpha_edvtxt_kodes_20160916.txt", kAlphabeticalIndexFile},
      {"icd10gm2017alpha_edvtxt_liesmich_20160916.txt", kOtherFile},
      {"icd10gm2017alpha_edvtxt_20160916.pdf", kOtherFile},
      {"umsteiger.txt", kUmsteigerFile},
      {"Klassifikationsdateien/Umsteiger.txt", kUmsteigerFile},
      {"icd10gm2015syst_umsteiger_2014_2015.txt", kUmsteigerFile},
      {"ICD10V2004.txt", kCodeListFile},
      {"icd10gmsyst2008.txt", kCodeListFile},
      {"icd10gm2014syst.txt", kCodeListFile},
      {"icd10gm2015syst_ueberleitung_liesmich.txt", kOtherFile},
  };
  for (const auto& c : cases) {
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, and the streamed name tells
    // which row failed.
    EXPECT_EQ(c.kind, ClassifySourceFileName(c.name)) << c.name;
  }
}

// GoogleTest makes a new fixture object for each test, so every test starts with its own
// ScratchDir and files from one cannot turn up as duplicates in another.
class SourceFolderTest : public ::testing::Test {
 protected:
  // The path is relative to the scratch folder, and missing parent folders are made on the way, so
  // "old/kapitel2008.txt" needs no setup of its own.
  void Put(const std::string& relative, const std::string& bytes) {
    fs::path p = fs::path(dir_) / relative;
    fs::create_directories(p.parent_path());
    // Binary mode keeps line ends such as "\r\n" as given. The temporary stream is closed at the
    // end of the statement, so the bytes are on disk before a loader looks for them.
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // Must stay declared before dir_: members are initialised in the order of their declaration, and
  // dir_ asks this one for its path.
  ScratchDir scratch_;
  const std::string dir_ = scratch_.Path();
};

// Only the three edition files may be taken from this mix. The index file has "kodes" in its name,
// so if it counted as a code file the load would fail with two of that kind.
TEST_F(SourceFolderTest, FindsFilesOneLevelDownWhateverTheirCase) {
  Put("Liesmich.txt", "nothing");
  Put("Klassifikationsdateien/KAPITEL.TXT", "k");
  Put("Klassifikationsdateien/Gruppen.txt", "g");
  Put("Klassifikationsdateien/CODES.txt", "c");
  Put("Klassifikationsdateien/morbl_2015.txt", "m");
  Put("icd10gm2015alpha_edvtxt_kodes_20140919.txt", "i");  // the index beside the edition
  ClassificationSource source;
  std::string error;
  ASSERT_TRUE(LoadClassificationSource(dir_, &source, &error)) << error;
  EXPECT_EQ("k", source.chapters.bytes);
  EXPECT_EQ("g", source.groups.bytes);
  EXPECT_EQ("c", source.codes.bytes);
  // For a file on disk the name is its full path in its own spelling, not lowered for the
  // comparison of names.
  EXPECT_EQ(dir_ + "/Klassifikationsdateien/CODES.txt", source.codes.name);
}

TEST_F(SourceFolderTest, MissingFileIsNamed) {
  Put("kapitel.txt", "k");
  Put("gruppen.txt", "g");
  ClassificationSource source;
  std::string error;
  ASSERT_FALSE(LoadClassificationSource(dir_, &source, &error));
  // The whole text is compared: the source's path, a colon, then the kind that is missing.
  // Chapters and groups are there, so the code file is the one named.
  EXPECT_EQ(dir_ + ": no code file found", error);
}

// Both chapter files hold the same "k", so the refusal rests on the number of files of a kind and
// not on a difference in their bytes. One of them lies a folder deeper, which shows that the two
// levels are counted together.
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
  // Mixed case and a subfolder, as in the folder test, plus a PDF that has to be passed over.
  const char* entries[][2] = {{"Daten/Kapitel.txt", "k;1"},
                              {"Daten/GRUPPEN.TXT", "g;2"},
                              {"Daten/icd10gmsyst_kodes2010.txt", "c;3"},
                              {"Daten/readme.pdf", "x"}};
  for (auto& e : entries) {
    // The last argument 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
    // it has to live until then; these string literals do.
    zip_source_t* s = zip_source_buffer(z, e[1], std::strlen(e[1]), 0);
    ASSERT_GE(zip_file_add(z, e[0], s, ZIP_FL_OVERWRITE), 0);
  }
  // The archive is written to disk here and not by the calls before, so the load must come after
  // it.
  ASSERT_EQ(0, zip_close(z));
  ClassificationSource source;
  std::string error;
  ASSERT_TRUE(LoadClassificationSource(zip_path, &source, &error)) << error;
  EXPECT_EQ("k;1", source.chapters.bytes);
  EXPECT_EQ("g;2", source.groups.bytes);
  EXPECT_EQ("c;3", source.codes.bytes);
  // A file from an archive is named by its entry path alone, without the archive's path in front.
  EXPECT_EQ("Daten/GRUPPEN.TXT", source.groups.name);
}

// A member that unpacks to far more than any edition's file (a few kilobytes of zeros that
// say 65 MiB) is refused by its size, with the archive's name, before it is unpacked.
TEST_F(SourceFolderTest, AnArchiveMemberFarLargerThanAnyEditionIsRefused) {
  const std::string zip_path = dir_ + "/edition.zip";
  // 65 << 20 is 68157440, and one more byte gives the 68157441 that the error quotes. The string
  // is not copied by libzip and must outlive zip_close.
  const std::string huge((65u << 20) + 1, '\0');
  int code = 0;
  zip_t* z = zip_open(zip_path.c_str(), ZIP_CREATE, &code);
  ASSERT_NE(nullptr, z);
  // A null pointer stands for the small content "x;y", so only the code file is over the limit and
  // the error can name no other.
  const std::pair<const char*, const std::string*> entries[] = {
      {"kapitel.txt", nullptr}, {"gruppen.txt", nullptr}, {"kodes.txt", &huge}};
  for (const auto& e : entries) {
    zip_source_t* s = e.second != nullptr ? zip_source_buffer(z, e.second->data(), e.second->size(), 0)
                                          : zip_source_buffer(z, "x;y", 3, 0);
    ASSERT_GE(zip_file_add(z, e.first, s, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(0, zip_close(z));
  ClassificationSource source;
  std::string error;
  ASSERT_FALSE(LoadClassificationSource(zip_path, &source, &error));
  EXPECT_EQ(zip_path + ": kodes.txt: unpacks to 68157441 bytes, far more than any "
                       "classification file; not read",
            error);
  // A refused member must leave nothing behind in the result, not even part of its bytes.
  EXPECT_TRUE(source.codes.bytes.empty());
}

// Opens the named pipes for writing after a few seconds, unless the object
// has gone by then, and closes them again: a reader that waited for a
// writer gets the empty file, so that a reader that waits fails its test
// instead of hanging it.
class PipeWritersLater {
 public:
  // The list is captured by value because the caller passes a temporary, which is gone once the
  // constructor returns while the thread still needs the paths.
  explicit PipeWritersLater(const std::vector<std::string>& fifos)
      : thread_([this, fifos] {
          // 300 waits of 10 ms make about three seconds. Waiting in short steps lets the
          // destructor end the thread within about one step, so a case that passes costs hardly
          // any time.
          for (int i = 0; i < 300 && !done_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          for (const std::string& fifo : fifos) {
            // O_NONBLOCK makes the open fail at once when nobody has the pipe open for reading;
            // without it this thread could itself wait for ever and the join would hang.
            int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            // Closing the only writer gives a waiting reader the end of the file, which frees it.
            if (fd >= 0) close(fd);
          }
        }) {}
  // The flag has to be set before the join, or the join would sit out the whole wait. The join
  // itself is needed because destroying a std::thread that is still joinable ends the program.
  ~PipeWritersLater() {
    done_ = true;
    thread_.join();
  }

 private:
  // Declared before thread_ so that it is initialised when the thread starts and reads it. It is
  // atomic because the destructor writes it from another thread.
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A named pipe, a device or a folder in place of a file is refused at once:
// reading one would keep the import waiting or reading for ever.
TEST_F(SourceFolderTest, OnlyRegularFilesAreRead) {
  Put("edition/kapitel.txt", "01;Eins\n");
  Put("edition/gruppen.txt", "A00;A09;01;Gruppe\n");
  ASSERT_EQ(0, mkfifo((dir_ + "/edition/kodes.txt").c_str(), 0600));
  // This pipe lies beside the folder "edition", not in it, so the case that loads the folder meets
  // only the pipe named kodes.txt.
  ASSERT_EQ(0, mkfifo((dir_ + "/edition.zip").c_str(), 0600));
  const std::string fifo_error = ": is not a regular file (a named pipe); not read";
  const struct {
    const char* what;
    bool named;        // the path given as the code file, else as the source
    std::string path;
    std::string error;
  } kCases[] = {
      {"a folder that holds a pipe", false, dir_ + "/edition",
       dir_ + "/edition/kodes.txt" + fifo_error},
      {"a pipe named as the code file", true, dir_ + "/edition/kodes.txt",
       dir_ + "/edition/kodes.txt" + fifo_error},
      {"a pipe as the archive", false, dir_ + "/edition.zip", dir_ + "/edition.zip" + fifo_error},
      {"a device as the code file", true, "/dev/zero",
       "/dev/zero: is not a regular file (a device); not read"},
      {"a folder as the code file", true, dir_,
       dir_ + ": is not a regular file (a folder); not read"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // Made anew for each row, so each load has the full wait before it is freed, and gone at the
    // end of the row, before the next one starts.
    PipeWritersLater unblock({dir_ + "/edition/kodes.txt", dir_ + "/edition.zip"});
    ClassificationSource source;
    std::string error;
    // The named rows pass real chapter and group files, so the path under test is the only one
    // that can be refused. The others go through the search of a folder or archive.
    EXPECT_FALSE(c.named ? LoadClassificationFiles(dir_ + "/edition/kapitel.txt",
                                                   dir_ + "/edition/gruppen.txt", c.path, &source,
                                                   &error)
                         : LoadClassificationSource(c.path, &source, &error));
    // Comparing the exact text also catches a reader that did wait: once freed it would see an
    // empty file and give no such error.
    EXPECT_EQ(c.error, error);
  }
}

// A file that cannot be opened or read is named with the operation and the
// system's reason.
TEST_F(SourceFolderTest, AFileThatCannotBeReadIsNamedWithTheReason) {
  Put("edition/kapitel.txt", "01;Eins\n");
  Put("edition/gruppen.txt", "A00;A09;01;Gruppe\n");
  Put("edition/kodes.txt", "3;T;X;01;A00;A00;A00;A00;Eins;;;;;;;;;;;;;;\n");
  const std::string codes = dir_ + "/edition/kodes.txt";
  const struct {
    gxdFileOperation op;
    // With three files, the third open and the third read belong to the code file only as long as
    // the loader reads chapters, groups and codes in this order, with one open and one read
    // counted for each. A change to that pattern moves the fault to another file.
    long n;  // the n-th of its kind: the code file's
    std::string error;
  } kCases[] = {
      {gxdOpOpen, 3, codes + ": cannot be read (Input/output error)"},
      {gxdOpRead, 3, codes + ": cannot be read (Input/output error)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.error);
    // The mask 1u << op limits the fault to one kind of operation, so n counts opens alone in the
    // first row and reads alone in the second.
    gxdFaultArm(c.n, gxdFaultIOError, 1u << c.op);
    ClassificationSource source;
    std::string error;
    EXPECT_FALSE(LoadClassificationSource(dir_ + "/edition", &source, &error));
    // Arming with 0 straight after the load ends the fault before anything else touches files; the
    // last load of this test needs the system's own error.
    gxdFaultArm(0, gxdFaultIOError);
    EXPECT_EQ(c.error, error);
  }
  ClassificationSource source;
  std::string error;
  // The file on disk is kodes.txt, so codes.txt is truly absent and the reason comes from the
  // system, not from an armed fault.
  EXPECT_FALSE(LoadClassificationFiles(dir_ + "/edition/kapitel.txt", dir_ + "/edition/gruppen.txt",
                                       dir_ + "/edition/codes.txt", &source, &error));
  EXPECT_EQ(dir_ + "/edition/codes.txt: cannot be opened (No such file or directory)", error);
}

// A year archive whose archives say they unpack to more than any edition's
// files together (five of 60 MB) is refused by what they say, before one of
// them is unpacked; each alone is within the bound of one file.
TEST_F(SourceFolderTest, ArchivesInsideThatUnpackToTooMuchTogetherAreRefused) {
  const std::string zip_path = dir_ + "/year.zip";
  // 60 << 20 is 62914560 bytes, below the size refused for a single member; five times that is the
  // 314572800 in the error, above the bound of 268435456 (256 << 20). One string serves all five
  // entries and has to live until zip_close.
  const std::string zeros(60u << 20, '\0');
  int code = 0;
  zip_t* z = zip_open(zip_path.c_str(), ZIP_CREATE, &code);
  ASSERT_NE(nullptr, z);
  for (int i = 0; i < 5; ++i) {
    zip_source_t* s = zip_source_buffer(z, zeros.data(), zeros.size(), 0);
    // The names end in .zip so that the entries count as archives. Their content is only zeros, so
    // an attempt to open one would give a different error from the one expected.
    const std::string name = "x1gmt200" + std::to_string(i) + ".zip";
    zip_int64_t index = zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE);
    ASSERT_GE(index, 0);
    // Level 1 is deflate's fastest, and zeros shrink to little even so, which keeps the file small
    // while its directory still states the full sizes. The index is checked first because the cast
    // would turn a negative one into a huge number.
    ASSERT_EQ(0, zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1));
  }
  ASSERT_EQ(0, zip_close(z));
  ClassificationSource source;
  std::string error;
  ASSERT_FALSE(LoadClassificationSource(zip_path, &source, &error));
  EXPECT_EQ(zip_path + ": the archives in it unpack to 314572800 bytes together, more than the "
                       "268435456 an edition's files ever take; not read",
            error);
}

TEST_F(SourceFolderTest, AFileThatIsNoArchiveIsRefused) {
  Put("edition.zip", "this is not a zip archive");
  ClassificationSource source;
  std::string error;
  ASSERT_FALSE(LoadClassificationSource(dir_ + "/edition.zip", &source, &error));
  // Only part of the text is looked for, since libzip's own reason may follow it.
  EXPECT_NE(std::string::npos, error.find("not a readable ZIP archive"));
  ASSERT_FALSE(LoadClassificationSource(dir_ + "/none", &source, &error));
  EXPECT_NE(std::string::npos, error.find("no such file or folder"));
}

typedef std::vector<std::pair<std::string, std::string>> Entries;  // name, bytes

// The bytes of a ZIP archive holding the entries, made with libzip.
std::string ZipBytes(const std::string& scratch, const Entries& entries) {
  // One fixed path is enough even for nested archives: an inner call is an argument of the outer
  // one, so it has finished and removed its file before the outer one starts.
  std::string path = scratch + "/scratch.zip";
  // ZIP_CREATE opens an archive that already exists and adds to it, so a file left over would mix
  // its entries into the new one.
  fs::remove(path);
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE, &code);
  EXPECT_NE(nullptr, z);
  // ASSERT macros work only in functions that return void, hence the EXPECT above and a return by
  // hand.
  if (z == nullptr) return "";
  for (const auto& e : entries) {
    // The sources point into the caller's strings without a copy; the entries stay alive until
    // zip_close below has read them.
    zip_source_t* s = zip_source_buffer(z, e.second.data(), e.second.size(), 0);
    EXPECT_GE(zip_file_add(z, e.first.c_str(), s, ZIP_FL_OVERWRITE), 0);
  }
  EXPECT_EQ(0, zip_close(z));
  std::string bytes = ReadFileString(path);
  // Removed so that a later search of the scratch folder cannot come upon it.
  fs::remove(path);
  return bytes;
}

// The three files of one edition, named as that edition names them.
Entries Edition(const std::string& folder, const std::string& chapters,
                const std::string& groups, const std::string& codes, const std::string& tag) {
  // With the tag "2008" the contents are "k;2008", "g;2008" and "c;2008": the letter tells the
  // kind and the tag tells which edition a file came from. The added liesmich.txt is one the
  // loader has to pass over.
  return {{folder + chapters, "k;" + tag}, {folder + groups, "g;" + tag},
          {folder + codes, "c;" + tag}, {folder + "liesmich.txt", "x"}};
}

// The first list is taken by value, so the append changes a copy and the caller's list can be used
// again.
Entries Join(Entries a, const Entries& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One row of the table below. The entries come from a function because nested archives need a
// scratch folder, which exists only once a test runs, while the rows are built when the tests are
// registered.
struct ArchiveCase {
  const char* name;
  // What the source is: the archive "edition.zip" holding these entries,
  // or (folder true) a folder holding them as files.
  std::function<Entries(const std::string& scratch)> entries;
  bool folder;
  const char* codes_name;  // the code file found (after the source's path for a folder)
  const char* codes_bytes;
  // Null means the load must succeed, and then codes_name and codes_bytes are compared. When it is
  // set, those two are null and must not be read.
  const char* error;       // or the end of the error, after "<source>: "
};

class ArchiveTest : public SourceFolderTest,
                    public ::testing::WithParamInterface<ArchiveCase> {};

// Builds the row's source as a folder or an archive, loads it, and checks either the full error or
// all three files.
TEST_P(ArchiveTest, FindsTheEditionOrSaysWhy) {
  const ArchiveCase& c = GetParam();
  Entries entries = c.entries(dir_);
  std::string source = dir_ + (c.folder ? "/edition" : "/edition.zip");
  if (c.folder) {
    for (const auto& e : entries) Put("edition/" + e.first, e.second);
  } else {
    Put("edition.zip", ZipBytes(dir_, entries));
  }
  ClassificationSource found;
  std::string error;
  bool ok = LoadClassificationSource(source, &found, &error);
  if (c.error != nullptr) {
    ASSERT_FALSE(ok);
    EXPECT_EQ(source + ": " + c.error, error);
    // Leaves before the null codes_name and codes_bytes of an error row are used.
    return;
  }
  ASSERT_TRUE(ok) << error;
  // A folder's files are named with the path on disk, an archive's with the path inside it; only
  // the first needs the source in front.
  EXPECT_EQ((c.folder ? source + "/" : std::string()) + c.codes_name, found.codes.name);
  EXPECT_EQ(c.codes_bytes, found.codes.bytes);
  // Swapping the first letter turns the expected "c;2008" into "k;2008", so one field of the row
  // checks that all three files come from the same edition.
  EXPECT_EQ(std::string(c.codes_bytes).replace(0, 1, "k"), found.chapters.bytes);
  EXPECT_EQ(std::string(c.codes_bytes).replace(0, 1, "g"), found.groups.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Archives, ArchiveTest,
    ::testing::Values(
        ArchiveCase{"MetaArchiveWithDateStampedNamesInASubfolder",
                    [](const std::string&) {
                      return Edition("Klassifikationsdateien/",
                                     "icd10gm2023syst_kapitel_20221206.txt",
                                     "icd10gm2023syst_gruppen_20221206.txt",
                                     "icd10gm2023syst_kodes_20221206.txt", "2023");
                    },
                    false, "Klassifikationsdateien/icd10gm2023syst_kodes_20221206.txt", "c;2023",
                    nullptr},
        ArchiveCase{"YearArchiveHoldingTheEditionsArchive",
                    [](const std::string& scratch) {
                      // The first inner archive holds just a PDF and must not stand in the way of
                      // the second. The file found is named by the inner archive and its path in
                      // it, joined by a slash.
                      return Entries{
                          {"liesmich.txt", "x"},
                          {"x1gmp2008.zip", ZipBytes(scratch, {{"systematik.pdf", "%PDF"}})},
                          {"x1gmt2008.zip",
                           ZipBytes(scratch, Edition("", "Kapitel.txt", "Gruppen.txt",
                                                     "codes2008.txt", "2008"))}};
                    },
                    false, "x1gmt2008.zip/codes2008.txt", "c;2008", nullptr},
        ArchiveCase{"FolderHoldingTheEditionsArchive",
                    [](const std::string& scratch) {
                      return Entries{{"x1gmt2005.zip",
                                      ZipBytes(scratch, Edition("Daten/", "KAPITEL.TXT",
                                                                "GRUPPEN.TXT", "CODES.TXT",
                                                                "2005"))}};
                    },
                    true, "x1gmt2005.zip/Daten/CODES.TXT", "c;2005", nullptr},
        ArchiveCase{"OwnFilesBeforeTheArchivesInside",
                    [](const std::string& scratch) {
                      // With both levels counted there would be two chapter files and an error.
                      // Success with the tag "own" shows that inner archives do not count once the
                      // outer one has the files itself.
                      return Join(Edition("", "kapitel.txt", "gruppen.txt", "kodes.txt", "own"),
                                  {{"x1gmt2008.zip",
                                    ZipBytes(scratch, Edition("", "Kapitel.txt", "Gruppen.txt",
                                                              "codes2008.txt", "2008"))}});
                    },
                    false, "kodes.txt", "c;own", nullptr},
        ArchiveCase{"TwoEditionsInAYearArchive",
                    [](const std::string& scratch) {
                      // Both editions have two of every kind, yet the error speaks of chapters:
                      // that kind is reported first, with the two paths in order.
                      return Entries{
                          {"x1gmt2006.zip", ZipBytes(scratch, Edition("", "Kapitel.txt",
                                                                      "Gruppen.txt", "codes.txt",
                                                                      "2006"))},
                          {"x1gmt2007.zip", ZipBytes(scratch, Edition("", "Kapitel.txt",
                                                                      "Gruppen.txt", "codes.txt",
                                                                      "2007"))}};
                    },
                    false, nullptr, nullptr,
                    "more than one chapter file: x1gmt2006.zip/Kapitel.txt, "
                    "x1gmt2007.zip/Kapitel.txt; it holds more than one edition: name the "
                    "archive or folder of one, or its three files with --chapters, --groups "
                    "and --codes"},
        ArchiveCase{"TwoEditionsSideBySide",
                    [](const std::string&) {
                      return Join(Edition("2009/", "Kapitel.txt", "Gruppen.txt", "codes.txt", "a"),
                                  Edition("2010/", "icd10gmsyst_kapitel2010.txt",
                                          "icd10gmsyst_gruppen2010.txt",
                                          "icd10gmsyst_kodes2010.txt", "b"));
                    },
                    false, nullptr, nullptr,
                    "more than one chapter file: 2009/Kapitel.txt, "
                    "2010/icd10gmsyst_kapitel2010.txt; it holds more than one edition: name the "
                    "archive or folder of one, or its three files with --chapters, --groups "
                    "and --codes"},
        ArchiveCase{"AnArchiveInsideThatIsNone",
                    [](const std::string&) {
                      // An inner archive that cannot be read does not end the search with an error
                      // of its own; its reason is added in brackets to the message about the
                      // missing file.
                      return Entries{{"liesmich.txt", "x"}, {"x1gmt2004.zip", "not an archive"}};
                    },
                    false, nullptr, nullptr,
                    "no chapter file found (x1gmt2004.zip: not a readable ZIP archive (Not a zip "
                    "archive))"},
        ArchiveCase{"OnlyOneLevelDeep",
                    [](const std::string& scratch) {
                      // Built in a statement of its own, then packed twice: the edition lies in
                      // inner.zip within outer.zip within the source, one level more than is
                      // searched, so it counts as absent.
                      std::string innermost = ZipBytes(
                          scratch, Edition("", "Kapitel.txt", "Gruppen.txt", "codes.txt", "x"));
                      return Entries{
                          {"outer.zip", ZipBytes(scratch, {{"inner.zip", innermost}})}};
                    },
                    false, nullptr, nullptr, "no chapter file found"}),
    [](const ::testing::TestParamInfo<ArchiveCase>& info) {
      // GoogleTest puts this into the test's name, so the row names must be unique and hold only
      // letters, digits and underscores.
      return std::string(info.param.name);
    });

TEST(SharedEditionSourceTest, ArchiveAndFolderGiveTheSameBytes) {
  REQUIRE_SHARED_EDITION();
  ClassificationSource folder, archive;
  std::string error;
  ASSERT_TRUE(LoadClassificationSource(SharedEditionDir(), &folder, &error))
      << error;
  // The archive lies in the very folder loaded above. Bytes are compared between the two and names
  // are not, since a name depends on where the file was found.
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

namespace {

// The edition's key as the names the editions used tell it: the year, and
// the publisher's date of the files where the name gives one.
// The alphabetical index as a source of its own: the file, a folder or an
// archive that holds it (or an archive in one), told by its names.
TEST_F(SourceFolderTest, FindsTheAlphabeticalIndexByItsName) {
  const std::string index = "icd10gm2017alpha_edvtxt_20160916.txt";
  const Entries edition =
      Edition("", "Kapitel.txt", "Gruppen.txt", "codes2017.txt", "2017");
  Put("plain/" + index, "i;plain");
  Put("plain/notes.txt", "x");
  Put("index.zip", ZipBytes(dir_, {{"liesmich.txt", "x"}, {"Daten/" + index, "i;zip"}}));
  // The inner ZipBytes has to finish before the outer one starts, as both use the same scratch
  // file; being its argument, it does.
  Put("year.zip", ZipBytes(dir_, {{"x1gae2017.zip", ZipBytes(dir_, {{index, "i;inner"}})}}));
  Put("both.zip", ZipBytes(dir_, Join(edition, {{index, "i;both"}})));
  Put("two.zip", ZipBytes(dir_, {{"a/" + index, "i;a"}, {"b/" + index, "i;b"}}));
  Put("edition.zip", ZipBytes(dir_, edition));
  Put("downloads/x1gmt2017.zip", ZipBytes(dir_, edition));
  Put("downloads/" + index, "i;downloads");
  Put("renamed.txt", "1|1|1|A00|||Cholera\r\n");
  // The two answers of a row are independent: both.zip and downloads do not count as an index by
  // name, yet the index in them can still be loaded when asked for.
  const struct {
    std::string path;
    bool named;             // NamesAlphabeticalIndex
    std::string file;       // the file loaded, "" for none
    std::string bytes;      // its bytes, or the error after "<path>: "
  } cases[] = {
      {"plain/" + index, true, "plain/" + index, "i;plain"},
      {"plain", true, "plain/" + index, "i;plain"},
      {"index.zip", true, "Daten/" + index, "i;zip"},
      {"year.zip", true, "x1gae2017.zip/" + index, "i;inner"},
      // An archive of the edition and its index is the edition's.
      {"both.zip", false, index, "i;both"},
      {"two.zip", true, "", "more than one alphabetical index: a/" + index + ", b/" + index},
      {"edition.zip", false, "", "no alphabetical index found"},
      // So is a folder of the edition's archive beside its index.
      {"downloads", false, "downloads/" + index, "i;downloads"},
      // A file is read as it is, whatever its name; only its first line
      // tells it (LooksLikeAlphabeticalIndex).
      {"renamed.txt", false, "renamed.txt", "1|1|1|A00|||Cholera\r\n"},
  };
  for (const auto& c : cases) {
    const std::string path = dir_ + "/" + c.path;
    EXPECT_EQ(c.named, NamesAlphabeticalIndex(path)) << c.path;
    SourceFile file;
    std::string error;
    const bool loaded = LoadAlphabeticalIndexSource(path, &file, &error);
    // An empty file marks a row that must fail, and its bytes field then holds the error text
    // without the path in front.
    if (c.file.empty()) {
      EXPECT_FALSE(loaded) << c.path;
      EXPECT_EQ(path + ": " + c.bytes, error);
      continue;
    }
    ASSERT_TRUE(loaded) << error;
    // Only rows without ".zip" in their path lead to a file on disk, whose name has the scratch
    // folder in front. For "year.zip" the name is just "x1gae2017.zip/" and the entry.
    const bool on_disk = c.path.find(".zip") == std::string::npos;
    EXPECT_EQ(on_disk ? dir_ + "/" + c.file : c.file, file.name) << c.path;
    EXPECT_EQ(c.bytes, file.bytes) << c.path;
  }
}

// A year of 0 and an empty date mean that the name tells none. Either may come from a part further
// up the path: for "x1gma2014-20131015.zip/.../codes.txt" both come from the archive. Eight digits
// count as a date and not as a year, so "sample_20221206.txt" gives 0. An impossible date such as
// 20221399 is dropped while the year beside it is kept.
TEST(EditionKeyTest, FromFileAndArchiveNames) {
  const struct {
    const char* name;
    int year;
    const char* date;
  } cases[] = {
      {"icd10gm2015syst_kodes.txt", 2015, ""},
      {"x1gmt2015.zip/Klassifikationsdateien/icd10gm2015syst_kodes.txt", 2015, ""},
      {"icd10gm2023syst_kodes_20221206.txt", 2023, "20221206"},
      {"x1gma2014-20131015.zip", 2014, "20131015"},
      {"x1gma2014-20131015.zip/Klassifikationsdateien/codes.txt", 2014, "20131015"},
      {"codes2008.txt", 2008, ""},
      {"icd10gmsyst_kodes2010.txt", 2010, ""},
      {"x1gmt2004.zip/icd10gm2004syst-meta.zip/Klassifikationsdateien/CODES.txt", 2004, ""},
      {"/home/u/Downloads/icd10gm2024syst-meta.zip", 2024, ""},
      {"icd10gm2023syst_kodes_20221399.txt", 2023, ""},  // no day 99
      {"/srv/2003/Kodes.txt", 0, ""},  // before the first edition
      {"data/sample/sample_kodes.txt", 0, ""},
      {"sample_20221206.txt", 0, ""},  // a date but no year
      {"Kodes10.txt", 0, ""},
      {"", 0, ""},
  };
  for (const auto& c : cases) {
    const EditionKey key = EditionKeyFromName(c.name);
    EXPECT_EQ(c.year, key.year) << c.name;
    EXPECT_EQ(c.date, key.date) << c.name;
  }
}

}  // namespace

// The transition archives of every year, as LAYOUTS.md names their files.
struct TransitionCase {
  const char* name;
  const char* source;  // the archive, folder or file given, in the scratch folder
  Entries entries;     // of the archive, or the folder's files; one file: the source itself
  const char* key;     // the years told, or "" for an error
  // Part of the name to be found, not all of it, because a file on disk also has the scratch
  // folder in front.
  const char* umsteiger;
  // Whether the source also holds the code lists of the older and the newer year; if not, both
  // must come back empty without an error.
  bool lists;
};

class TransitionSourceTest : public SourceFolderTest,
                             public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(TransitionSourceTest, FindsTheFilesAndTheYears) {
  const TransitionCase& c = GetParam();
  const std::string source = dir_ + "/" + c.source;
  const std::string s = c.source;
  // The size test comes first because the subtraction is unsigned and would wrap for a name
  // shorter than four characters.
  if (s.size() > 4 && s.compare(s.size() - 4, 4, ".zip") == 0) {
    Put(c.source, ZipBytes(dir_, c.entries));
  } else {
    for (const auto& e : c.entries) Put(e.first, e.second);
  }
  // Holds for every row, also the one whose years cannot be told: being a transition source and
  // having known years are separate questions.
  EXPECT_TRUE(IsTransitionSource(source));
  TransitionSource found;
  std::string error;
  const bool ok = LoadTransitionSource(source, &found, &error);
  if (std::string(c.key).empty()) {
    EXPECT_FALSE(ok);
    EXPECT_NE(std::string::npos, error.find("do not tell the years")) << error;
    return;
  }
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(c.key, TransitionKeyText(found.key));
  EXPECT_NE(std::string::npos, found.umsteiger.name.find(c.umsteiger)) << found.umsteiger.name;
  // Every Umsteiger file in the table holds "u", so this shows that it was not confused with one
  // of the code lists.
  EXPECT_EQ("u", found.umsteiger.bytes);
  // The contents name the role, so two lists given in the wrong order would fail here. The row for
  // 2007 to 2008 has the newer one first among its entries, so their order cannot be what decides.
  EXPECT_EQ(c.lists ? "older" : "", found.older_codes.bytes);
  EXPECT_EQ(c.lists ? "newer" : "", found.newer_codes.bytes);
}

// The rows differ in where the years stand: in the archive's name, the Umsteiger file's or the
// code lists'. Where the source tells just one year, as in x1gua2014, it is the newer one, which
// gives "2013-2014". The last row has no year in any name and must fail.
INSTANTIATE_TEST_SUITE_P(
    EveryYear, TransitionSourceTest,
    ::testing::Values(
        TransitionCase{"Archive2004To2005", "x1ueb2004_2005.zip",
                       {{"umsteiger.txt", "u"}, {"ICD10V2004.txt", "older"},
                        {"ICD10V2005.txt", "newer"}, {"liesmich.txt", "x"}},
                       "2004-2005", "umsteiger.txt", true},
        TransitionCase{"Archive2007To2008", "x1ueb2007_2008.zip",
                       {{"umsteiger20072008.txt", "u"}, {"icd10v2008.txt", "newer"},
                        {"icd10v2007.txt", "older"}},
                       "2007-2008", "umsteiger20072008.txt", true},
        TransitionCase{"Archive2008To2009", "x1ueb2008_2009.zip",
                       {{"umsteiger_icd10gmsyst2008_icd10gmsyst2009.txt", "u"},
                        {"icd10gmsyst2008.txt", "older"}, {"icd10gmsyst2009.txt", "newer"}},
                       "2008-2009", "umsteiger_icd10gmsyst2008_icd10gmsyst2009.txt", true},
        TransitionCase{"Archive2013InAFolder", "x1gua2013.zip",
                       {{"Klassifikationsdateien/Umsteiger.txt", "u"},
                        {"Klassifikationsdateien/icd10gm2012syst.txt", "older"},
                        {"Klassifikationsdateien/icd10gm2013syst.txt", "newer"},
                        {"icd10gm2013syst_ueberleitung_liesmich.txt", "x"}},
                       "2012-2013", "Klassifikationsdateien/Umsteiger.txt", true},
        TransitionCase{"Archive2015", "x1gut2015.zip",
                       {{"Klassifikationsdateien/icd10gm2015syst_umsteiger_2014_2015.txt", "u"},
                        {"Klassifikationsdateien/icd10gm2014syst.txt", "older"},
                        {"Klassifikationsdateien/icd10gm2015syst.txt", "newer"}},
                       "2014-2015", "icd10gm2015syst_umsteiger_2014_2015.txt", true},
        TransitionCase{"UnpackedFolderOfOneYear", "x1gua2014",
                       {{"x1gua2014/Klassifikationsdateien/umsteiger.txt", "u"}},
                       "2013-2014", "umsteiger.txt", false},
        TransitionCase{"UmsteigerFileAlone", "umsteiger20102011.txt",
                       {{"umsteiger20102011.txt", "u"}}, "2010-2011", "umsteiger20102011.txt",
                       false},
        TransitionCase{"YearsNotTold", "ueberleitung.zip", {{"umsteiger.txt", "u"}}, "", "",
                       false}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) {
      return std::string(info.param.name);
    });
