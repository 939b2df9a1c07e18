// Completing an interrupted replacement as the programs that open a folder
// do, on folders that hold what no import made: links planted in place of
// a temporary folder, of a journal or of a file, a temporary folder of
// another user that cannot be looked into; and the bounded wait for an
// import that holds the folder.
#include "core/editionreplacement.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/folderlock.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"

namespace {

namespace fs = std::filesystem;

typedef std::map<std::string, std::string> Files;

// Every file below dir, by its path relative to dir; a link as "-> target".
Files Tree(const std::string& dir) {
  Files files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      files[name] = ReadFileString(e.path().string());
    }
  }
  return files;
}

// Public: the table of cases below plants through the fixture.
class EditionReplacementTest : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directory(folder_);
    fs::create_directory(elsewhere_);
    for (const std::string& name : EditionFileNames()) {
      WriteString(folder_ + name, "old " + name);
      WriteString(elsewhere_ + "/" + name, "elsewhere's " + name);
    }
    WriteString(elsewhere_ + "/notes.txt", "not ours");
  }

  static void WriteString(const std::string& path, const std::string& text) {
    WriteFileBytes(path, Bytes(text.begin(), text.end()));
  }

  // A journal in the folder that names the temporary folder `name`.
  void PlantJournal(const std::string& name) {
    WriteString(folder_ + kReplacementJournalName, "replace " + name + "\n");
  }

  // A temporary folder `name` in the folder holding the new files `moved`
  // has not been moved yet.
  std::string MakeTemporaryFolder(const std::string& name, const std::vector<std::string>& left) {
    const std::string temp = folder_ + name + "/";
    fs::create_directory(temp);
    for (const std::string& file : left) WriteString(temp + file, "new " + file);
    return temp;
  }

  // What a program that opens the folder does first.
  bool OpenAsAReader(std::string* error) {
    FolderLock lock;
    ReaderWait wait;
    wait.seconds = 5;
    return LockForReading(folder_, wait, &lock, error);
  }

  ScratchDir scratch_;
  const std::string folder_ = scratch_.File("folder/");
  const std::string elsewhere_ = scratch_.File("elsewhere");
};

TEST_F(EditionReplacementTest, AJournalIsCompletedAndItsFolderRemoved) {
  PlantJournal(".ordovis-import-abc123");
  std::vector<std::string> names = EditionFileNames();
  // Killed after its first three renames.
  std::vector<std::string> left(names.begin() + 3, names.end());
  MakeTemporaryFolder(".ordovis-import-abc123", left);
  for (size_t i = 0; i < 3; ++i) WriteString(folder_ + names[i], "new " + names[i]);
  std::string error;
  ASSERT_TRUE(OpenAsAReader(&error)) << error;
  Files expected;
  for (const std::string& name : names) expected[name] = "new " + name;
  EXPECT_EQ(expected, Tree(folder_));
}

// A journal that names a link, or names a folder that holds links, is not
// followed: nothing elsewhere is moved or removed, nothing in the folder
// changes, the journal stays and the message names what was refused.
TEST_F(EditionReplacementTest, ALinkIsNeverFollowed) {
  struct Case {
    const char* what;
    void (*plant)(EditionReplacementTest* t);
    const char* refused;  // in the message
  } const kCases[] = {
      {"the folder a link",
       [](EditionReplacementTest* t) {
         fs::create_directory_symlink(t->elsewhere_, t->folder_ + ".ordovis-import-x");
         t->PlantJournal(".ordovis-import-x");
       },
       ".ordovis-import-x, which is a symbolic link, not a folder of an import; not followed"},
      {"a file in the folder a link",
       [](EditionReplacementTest* t) {
         const std::string temp = t->MakeTemporaryFolder(".ordovis-import-x", {});
         fs::create_symlink(t->elsewhere_ + "/data1.dat", temp + "data3.dat");
         t->PlantJournal(".ordovis-import-x");
       },
       "/data3.dat: is a symbolic link, not a file an import wrote; not moved"},
      {"the journal a link",
       [](EditionReplacementTest* t) {
         fs::create_directory_symlink(t->elsewhere_, t->folder_ + ".ordovis-import-x");
         WriteString(t->elsewhere_ + "/journal", "replace .ordovis-import-x\n");
         fs::create_symlink(t->elsewhere_ + "/journal", t->folder_ + kReplacementJournalName);
       },
       ".ordovis-journal: is a symbolic link, not a journal; not followed"},
      {"the folder a file",
       [](EditionReplacementTest* t) {
         WriteString(t->folder_ + ".ordovis-import-x", "a file");
         t->PlantJournal(".ordovis-import-x");
       },
       ".ordovis-import-x, which is a file, not a folder of an import"},
      {"a path instead of a folder's name",
       [](EditionReplacementTest* t) { t->PlantJournal(".ordovis-import-x/../../elsewhere"); },
       ".ordovis-journal: damaged"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_);
    fs::remove(elsewhere_ + "/journal");
    SetUp();
    c.plant(this);
    const Files elsewhere = Tree(elsewhere_);
    const Files before = Tree(folder_);
    std::string error;
    EXPECT_FALSE(OpenAsAReader(&error));
    EXPECT_NE(std::string::npos, error.find(c.refused)) << error;
    EXPECT_NE(std::string::npos, error.find("may be of two editions")) << error;
    EXPECT_EQ(elsewhere, Tree(elsewhere_));
    EXPECT_EQ(before, Tree(folder_));
    // The importer's completion refuses it the same way.
    std::string import_error;
    EXPECT_FALSE(CompleteReplacement(folder_, &import_error));
    EXPECT_NE(std::string::npos, import_error.find(c.refused)) << import_error;
    EXPECT_EQ(elsewhere, Tree(elsewhere_));
    EXPECT_EQ(before, Tree(folder_));
  }
}

TEST_F(EditionReplacementTest, RemovingATemporaryFolderLeavesALinkAlone) {
  const Files elsewhere = Tree(elsewhere_);
  const std::string link = folder_ + ".ordovis-import-x";
  fs::create_directory_symlink(elsewhere_, link);
  std::string error;
  EXPECT_FALSE(RemoveImportFolder(link, &error));
  EXPECT_NE(std::string::npos,
            error.find("is a symbolic link, not a folder of an import; left alone"))
      << error;
  EXPECT_FALSE(RemoveImportFolder(link + "/", &error));
  EXPECT_EQ(elsewhere, Tree(elsewhere_));
  EXPECT_TRUE(fs::is_symlink(link));
  // A real one goes with the files an import writes, also links among them;
  // one that holds anything else stays, and says so.
  const std::string temp = MakeTemporaryFolder(".ordovis-import-y", EditionFileNames());
  fs::create_symlink(elsewhere_ + "/notes.txt", temp + kReplacementJournalName);
  EXPECT_TRUE(RemoveImportFolder(temp, &error)) << error;
  EXPECT_FALSE(fs::exists(temp));
  MakeTemporaryFolder(".ordovis-import-z", {"data1.dat", "stranger.txt"});
  EXPECT_FALSE(RemoveImportFolder(folder_ + ".ordovis-import-z", &error));
  EXPECT_NE(std::string::npos, error.find("cannot be removed")) << error;
  const Files stranger = {{"stranger.txt", "new stranger.txt"}};
  EXPECT_EQ(stranger, Tree(folder_ + ".ordovis-import-z"));
  EXPECT_EQ(elsewhere, Tree(elsewhere_));
}

// A reader of another user cannot look into the temporary folder of a
// killed import (mode 0700): it must not take the files for moved. The
// journal stays, the message says who can complete it, and the owner then
// does.
TEST_F(EditionReplacementTest, AFolderThatCannotBeLookedIntoKeepsItsJournal) {
  std::vector<std::string> names = EditionFileNames();
  std::vector<std::string> left(names.begin() + 2, names.end());
  const std::string temp = MakeTemporaryFolder(".ordovis-import-q1w2e3", left);
  for (size_t i = 0; i < 2; ++i) WriteString(folder_ + names[i], "new " + names[i]);
  PlantJournal(".ordovis-import-q1w2e3");
  const Files before = Tree(folder_);
  // The reader is another user (root reads every folder): the folder
  // itself may be written by anyone, its temporary folder by its owner alone.
  fs::permissions(scratch_.Path(), fs::perms::all);
  fs::permissions(folder_, fs::perms::all);
  fs::permissions(temp, fs::perms::owner_all, fs::perm_options::replace);
  const uid_t other = geteuid() == 0 ? 65534 : geteuid();
  if (geteuid() != 0) fs::permissions(temp, fs::perms::none, fs::perm_options::replace);
  int pipe_ends[2];
  ASSERT_EQ(0, pipe(pipe_ends));
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(other) != 0)) _exit(3);
    std::string error;
    const bool ok = OpenAsAReader(&error);
    if (write(pipe_ends[1], error.data(), error.size()) < 0) _exit(4);
    _exit(ok ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string error;
  char buf[512];
  ssize_t n;
  while ((n = read(pipe_ends[0], buf, sizeof(buf))) > 0) error.append(buf, static_cast<size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(1, WEXITSTATUS(status)) << error;
  EXPECT_NE(std::string::npos, error.find(".ordovis-import-q1w2e3: cannot be looked into "
                                          "(Permission denied)"))
      << error;
  EXPECT_NE(std::string::npos,
            error.find("its owner (user id " + std::to_string(geteuid()) + ") or root")) << error;
  fs::permissions(temp, fs::perms::owner_all, fs::perm_options::replace);
  EXPECT_EQ(before, Tree(folder_));
  // The owner completes it.
  ASSERT_TRUE(OpenAsAReader(&error)) << error;
  Files expected;
  for (const std::string& name : names) expected[name] = "new " + name;
  EXPECT_EQ(expected, Tree(folder_));
}

// A journal whose files are neither in its folder nor in place is not
// dropped: the folder would be taken for whole.
TEST_F(EditionReplacementTest, AFileInNeitherPlaceKeepsTheJournal) {
  MakeTemporaryFolder(".ordovis-import-abc", {"data1.dat"});
  fs::remove(folder_ + "data3.ndx");
  PlantJournal(".ordovis-import-abc");
  const Files before = Tree(folder_);
  std::string error;
  EXPECT_FALSE(OpenAsAReader(&error));
  EXPECT_NE(std::string::npos, error.find("data3.ndx: the replacement named by")) << error;
  EXPECT_EQ(before, Tree(folder_));
}

// A repair's journal names the files it replaces: an index and the manifest
// of a folder that lacks the details and has no manifest yet, killed after
// its first rename. The files it does not name need be nowhere; a file it
// names must be in one place or the other.
TEST_F(EditionReplacementTest, AJournalThatNamesItsFilesNeedsThoseAlone) {
  for (const char* gone : {"data4.dat", "data4.ndx", "ordovis.manifest"}) {
    fs::remove(folder_ + gone);
  }
  MakeTemporaryFolder(".ordovis-import-r3pa1r", {"ordovis.manifest"});
  WriteString(folder_ + "data3.ndx", "new data3.ndx");
  WriteString(folder_ + kReplacementJournalName,
              "replace .ordovis-import-r3pa1r data3.ndx ordovis.manifest\n");
  std::string error;
  ASSERT_TRUE(OpenAsAReader(&error)) << error;
  const Files after = Tree(folder_);
  EXPECT_EQ("new data3.ndx", after.at("data3.ndx"));
  EXPECT_EQ("new ordovis.manifest", after.at("ordovis.manifest"));
  EXPECT_EQ("old data3.dat", after.at("data3.dat"));
  EXPECT_EQ(0u, after.count("data4.dat"));
  EXPECT_EQ(0u, after.count(kReplacementJournalName));

  // Names that are not the edition's, or a name twice, make it damaged.
  for (const char* line : {"replace .ordovis-import-r3pa1r data3.ndx ../x\n",
                           "replace .ordovis-import-r3pa1r data3.ndx data3.ndx\n"}) {
    WriteString(folder_ + kReplacementJournalName, line);
    EXPECT_FALSE(OpenAsAReader(&error)) << line;
    EXPECT_NE(std::string::npos, error.find("damaged")) << error;
  }
}

// An import that holds the folder (stopped, or hung) is waited for as
// long as the setting says, and the caller is told once that the wait
// began; an import that finishes meanwhile ends the wait.
TEST_F(EditionReplacementTest, AReaderWaitsForAnImportForABoundedTime) {
  FolderLock import;
  std::string error;
  ASSERT_TRUE(import.Lock(folder_, FolderLock::kExclusive, &error)) << error;
  std::vector<std::string> told;
  ReaderWait wait;
  wait.seconds = 1;
  wait.waiting = [&told](const std::string& dir) { told.push_back(dir); };
  FolderLock reader;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(LockForReading(folder_, wait, &reader, &error));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::seconds(1));
  EXPECT_LT(waited, std::chrono::seconds(3));
  EXPECT_FALSE(reader.held());
  EXPECT_EQ(std::vector<std::string>{folder_}, told);
  EXPECT_EQ(folder_ + ": the import into it has not finished within 1 second, so the files may "
                      "be of two editions",
            error);

  told.clear();
  wait.seconds = 20;
  std::thread finishing([&import] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    import.Unlock();
  });
  EXPECT_TRUE(LockForReading(folder_, wait, &reader, &error)) << error;
  finishing.join();
  EXPECT_TRUE(reader.held());
  EXPECT_EQ(std::vector<std::string>{folder_}, told);
}

TEST(ReaderWaitTest, TheSettingIsAWholeNumberOfSecondsOrElseTheDefault) {
  const struct {
    const char* setting;  // null: unset
    int seconds;
  } kCases[] = {
      {nullptr, 30}, {"", 30}, {"0", 0}, {"5", 5}, {"86400", 86400},
      {"86401", 30}, {"-1", 30}, {"2s", 30}, {"1.5", 30}, {"lang", 30},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
    if (c.setting == nullptr) {
      unsetenv("ORDOVIS_WAIT_SECONDS");
    } else {
      setenv("ORDOVIS_WAIT_SECONDS", c.setting, 1);
    }
    EXPECT_EQ(c.seconds, ReaderWait::ReaderWaitSeconds());
    EXPECT_EQ(c.seconds, ReaderWait().seconds);
  }
  unsetenv("ORDOVIS_WAIT_SECONDS");
}

}  // namespace
