// Replacing an edition as the programs meet it: an import killed at each of
// its sync, rename and remove steps, and two imports racing into one folder
// with a query between them. Whatever happens, the next program finds one
// whole edition.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/filebytes.h"

#include "tests/tools/irregularedition.h"

namespace {

namespace fs = std::filesystem;

const char* const kEditionFiles[] = {"data1.dat", "data1.ndx", "data2.dat", "data2.ndx",
                                     "data3.dat", "data3.ndx", "ordovis.manifest"};

std::map<std::string, std::string> EditionFiles(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const char* name : kEditionFiles) files[name] = ReadFileString(dir + "/" + name);
  return files;
}

// Starts a program with extra environment settings ("NAME=value"), its
// standard output and error into the file out. Returns its process id.
pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& out) {
  pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    FILE* f = std::fopen(out.c_str(), "w");
    if (f == nullptr) _exit(126);
    dup2(fileno(f), 1);
    dup2(fileno(f), 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The exit status, or -signal for a program ended by a signal.
int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1000;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

class ReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string tmpl = base + "/ordovis-replace-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(&tmpl[0]));
    dir_ = tmpl;
    for (const char* name : {"new-source", "small-source", "old", "new", "small", "target"}) {
      fs::create_directory(dir_ + "/" + name);
    }
    irregular_edition::Write(dir_ + "/new-source");
    std::ofstream(dir_ + "/small-source/KAPITEL.TXT") << "1;Nur eins\r\n";
    std::ofstream(dir_ + "/small-source/GRUPPEN.TXT") << "A00;1;Gruppe\r\n";
    std::ofstream(dir_ + "/small-source/CODES.TXT")
        << "3;T;X;1;A00;A00;A00;A00;Einziger Kode;;;;;;;;;;;;;;;;;;;;;\r\n";
    ASSERT_EQ(0, Import(Sample(), "old"));
    ASSERT_EQ(0, Import(dir_ + "/new-source", "new"));
    ASSERT_EQ(0, Import(dir_ + "/small-source", "small"));
    for (const char* name : {"old", "new", "small"}) {
      files_[name] = EditionFiles(dir_ + "/" + name);
      ASSERT_EQ(0, Query(name, &trees_[name]));
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Sample() { return std::string(ORDOVIS_SOURCE_DIR) + "/data/sample"; }

  std::vector<std::string> ImportArgs(const std::string& source, const std::string& folder) {
    return {ORDOVIS_IMPORT, "--quiet", "-o", dir_ + "/" + folder, source};
  }

  int Import(const std::string& source, const std::string& folder,
             const std::vector<std::string>& env = {}) {
    return Wait(Start(ImportArgs(source, folder), env, dir_ + "/import.out"));
  }

  // ordovis-query --tree of dir_/folder; its output into *tree.
  int Query(const std::string& folder, std::string* tree) {
    int status = Wait(Start(QueryArgs(folder), {}, dir_ + "/query.out"));
    *tree = ReadFileString(dir_ + "/query.out");
    return status;
  }

  std::vector<std::string> QueryArgs(const std::string& folder) {
    return {ORDOVIS_QUERY, "--data", dir_ + "/" + folder, "--tree"};
  }

  // Waits up to ten seconds for text to appear in the file path.
  static bool AppearsIn(const std::string& path, const std::string& text) {
    for (int i = 0; i < 1000; ++i) {
      if (ReadFileString(path).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Whether the program has ended, without waiting for it.
  static bool Ended(pid_t pid) {
    int status;
    return waitpid(pid, &status, WNOHANG) != 0;
  }

  std::string dir_;
  std::map<std::string, std::map<std::string, std::string>> files_;
  std::map<std::string, std::string> trees_;
};

// The import is killed at its 1st, 2nd, ... sync, rename or remove, until it
// runs to its end; the next program (a query) then shows the old edition or
// the new one, never a mix, and leaves the folder holding it whole.
TEST_F(ReplacementTest, ImportKilledAtEachStepLeavesOneWholeEdition) {
  ASSERT_NE(trees_["old"], trees_["new"]);
  int killed = 0, old_kept = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("killed at step " + std::to_string(n));
    fs::remove_all(dir_ + "/target");
    fs::copy(dir_ + "/old", dir_ + "/target");
    std::string fault = "ORDOVIS_FAULT=" + std::to_string(n) + ":kill:sync,rename,remove";
    int status = Import(dir_ + "/new-source", "target", {fault});
    std::string tree;
    ASSERT_EQ(0, Query("target", &tree)) << tree;
    std::string edition = tree == trees_["old"] ? "old" : "new";
    EXPECT_EQ(trees_[edition], tree);
    EXPECT_EQ(files_[edition], EditionFiles(dir_ + "/target"));
    EXPECT_FALSE(fs::exists(dir_ + "/target/.ordovis-journal"));
    if (status != -SIGKILL) {
      EXPECT_EQ(0, status) << ReadFileString(dir_ + "/import.out");
      EXPECT_EQ("new", edition);
      break;
    }
    ++killed;
    if (edition == "old") ++old_kept;
  }
  // Killed before the journal was in place: the old edition; after: the new.
  EXPECT_GT(old_kept, 5);
  EXPECT_GT(killed - old_kept, 5);
  std::printf("killed at %d steps: %d kept the old edition, %d completed the new one\n", killed,
              old_kept, killed - old_kept);
}

// Import A is held up in the middle of its renames. A query started then
// waits, and so does import B; both say so; once A goes on, the query
// shows a whole edition, and B's edition is the one that stays.
TEST_F(ReplacementTest, RacingImportsTakeTurnsAndQueriesSeeWholeEditions) {
  fs::copy(dir_ + "/old", dir_ + "/target");
  std::string a_out = dir_ + "/a.out", b_out = dir_ + "/b.out", q_out = dir_ + "/q.out";
  // A stops before its second rename: the journal and one file are moved.
  pid_t a = Start(ImportArgs(dir_ + "/new-source", "target"), {"ORDOVIS_FAULT=3:stop:rename"},
                  a_out);
  int status = 0;
  ASSERT_EQ(a, waitpid(a, &status, WUNTRACED));
  ASSERT_TRUE(WIFSTOPPED(status));
  pid_t q = Start(QueryArgs("target"), {}, q_out);
  pid_t b = Start(ImportArgs(dir_ + "/small-source", "target"), {}, b_out);
  EXPECT_TRUE(AppearsIn(b_out, "waiting for another import into"));
  const std::string waiting =
      "ordovis-query: waiting for the import into " + dir_ + "/target/ to finish\n";
  EXPECT_TRUE(AppearsIn(q_out, waiting));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(Ended(q)) << "the query did not wait for the import";
  EXPECT_FALSE(Ended(b)) << "the second import did not wait for the first";
  kill(a, SIGCONT);
  EXPECT_EQ(0, Wait(a)) << ReadFileString(a_out);
  EXPECT_EQ(0, Wait(b)) << ReadFileString(b_out);
  EXPECT_EQ(0, Wait(q)) << ReadFileString(q_out);
  std::string tree = ReadFileString(q_out);
  ASSERT_EQ(0u, tree.find(waiting));
  tree.erase(0, waiting.size());
  EXPECT_TRUE(tree == trees_["new"] || tree == trees_["small"]) << tree;
  EXPECT_EQ(files_["small"], EditionFiles(dir_ + "/target"));
}

// A disk that fills up at the N-th write and stays full (ORDOVIS_FAULT with
// "+"): the import says so and changes nothing, wherever it is struck.
TEST_F(ReplacementTest, AnImportOnADiskThatStaysFullChangesNothing) {
  for (const char* fault : {"1+:enospc:write", "40+:enospc:write", "150+:enospc:write,sync"}) {
    SCOPED_TRACE(fault);
    fs::remove_all(dir_ + "/target");
    fs::copy(dir_ + "/old", dir_ + "/target");
    EXPECT_EQ(1, Import(dir_ + "/new-source", "target", {std::string("ORDOVIS_FAULT=") + fault}));
    const std::string out = ReadFileString(dir_ + "/import.out");
    EXPECT_NE(std::string::npos, out.find("(No space left on device)")) << out;
    EXPECT_NE(std::string::npos, out.find("nothing was changed in")) << out;
    EXPECT_EQ(files_["old"], EditionFiles(dir_ + "/target"));
  }
}

// An import that stops for good in the middle of its renames holds the
// folder: a query says that it waits, gives up after the time
// ORDOVIS_WAIT_SECONDS sets with an error, and the import, once it goes on,
// leaves its edition whole.
TEST_F(ReplacementTest, AQueryWaitsForAStoppedImportABoundedTime) {
  fs::copy(dir_ + "/old", dir_ + "/target");
  std::string a_out = dir_ + "/a.out", q_out = dir_ + "/q.out";
  pid_t a = Start(ImportArgs(dir_ + "/new-source", "target"), {"ORDOVIS_FAULT=3:stop:rename"},
                  a_out);
  int status = 0;
  ASSERT_EQ(a, waitpid(a, &status, WUNTRACED));
  ASSERT_TRUE(WIFSTOPPED(status));
  const auto start = std::chrono::steady_clock::now();
  pid_t q = Start(QueryArgs("target"), {"ORDOVIS_WAIT_SECONDS=1"}, q_out);
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ended = Ended(q);
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  kill(a, SIGCONT);
  EXPECT_EQ(0, Wait(a)) << ReadFileString(a_out);
  ASSERT_TRUE(ended) << "the query waited for more than ten seconds";
  EXPECT_GE(waited, std::chrono::seconds(1));
  const std::string target = dir_ + "/target/";
  EXPECT_EQ("ordovis-query: waiting for the import into " + target + " to finish\n"
            "ordovis-query: " + target + ": the import into it has not finished within 1 "
            "second, so the files may be of two editions\n",
            ReadFileString(q_out));
  std::string tree;
  EXPECT_EQ(0, Query("target", &tree)) << tree;
  EXPECT_EQ(trees_["new"], tree);
}

}  // namespace
