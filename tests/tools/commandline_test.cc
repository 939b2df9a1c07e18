// Runs ordovis-import and ordovis-query as a user would.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/utf8.h"
#include "tests/core/edition2015details.h"
#include "tests/core/editionsearches.h"
#include "tests/core/shareddata.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"
#include "tests/tools/irregularedition.h"

namespace {

namespace fs = std::filesystem;

// The exit status as a shell would report it, or -1 when the command could not be started or did
// not end by a normal exit. The tests expect 0, 1 or 2, so -1 fails each of those comparisons.
struct Result {
  int status;
  std::string out;  // standard output and standard error
};

// Hands the text to the shell through popen, so a caller may put variable assignments in front,
// quote arguments and chain commands, but must also quote whatever the shell would split or
// expand. The redirection is appended to the end of the text: in a chain joined by && it applies
// to the last command only.
Result RunCommand(const std::string& command) {
  Result r{-1, ""};
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) r.out.append(buf, n);
  // The pipe has been read to its end by now, so the child cannot be blocked writing to it. pclose
  // waits for the child and returns a wait status, not an exit code, hence the macros below.
  int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Each test gets an object of its own and with it its own scratch folder. That folder is the
// database folder for both tools, so a test that calls only Query meets a folder without any
// import.
class CommandLineTest : public ::testing::Test {
 protected:
  // The arguments are pasted in as they stand after the target folder. Tests that import into
  // another folder call RunCommand directly, since -o is already given here.
  Result Import(const std::string& args) {
    return RunCommand(std::string(ORDOVIS_IMPORT) + " --quiet -o " + dir_ + " " + args);
  }
  // LC_ALL overrides the other locale variables, so the expected UTF-8 texts hold whatever locale
  // the tests are started in. The test of the terminal encoding must not use this helper for the
  // same reason.
  Result Query(const std::string& args) {
    return RunCommand("LC_ALL=C.UTF-8 " + std::string(ORDOVIS_QUERY) + " --data " + dir_ + " " +
               args);
  }

  ScratchDir scratch_;
  // Members are initialised in the order of their declaration, so this one has to stay below
  // scratch_, whose path it copies.
  const std::string dir_ = scratch_.Path();
};

TEST_F(CommandLineTest, TreeAndSearchOfTheSampleInUtf8) {
  ASSERT_EQ(0, Import(std::string(ORDOVIS_SOURCE_DIR) + "/data/sample").status);
  Result tree = Query("--tree");
  ASSERT_EQ(0, tree.status) << tree.out;
  // A position of 0 means that the output starts with this text. It covers one line of each depth,
  // two more spaces per level, from the chapter down to the four-character code.
  EXPECT_EQ(0u, tree.out.find("A00-B98 - Bestimmte Infektionskrankheiten und Parasitosen "
                              "(Auswahl)\n  A00-A09 - Infektionen des Darmes\n"
                              "    A00.- - Cholera\n      A00.0 - Cholera durch den "
                              "klassischen Erreger\n"))
      << tree.out;
  EXPECT_NE(std::string::npos,
            tree.out.find("\nU00-U85 - Schl\xC3\xBCsselnummern f\xC3\xBCr besondere "
                          "Zwecke (Auswahl)\n  U00-U49 - "));
  EXPECT_NE(std::string::npos, tree.out.find("\n        E10.11 - Diabetes mellitus, Typ 1: "
                                             "Mit Ketoazidose: Als entgleist bezeichnet\n"));

  // The literal is split because B and E are hexadecimal digits and would otherwise be read as
  // part of the \x9C escape. The text is in capitals and must still find "Übelkeit".
  Result search = Query("--search \xC3\x9C" "BEL");
  EXPECT_EQ(0, search.status);
  // Compares the first hit up to the word "einer" only. Were that word absent, find would give
  // npos, substr the whole output, and the comparison would fail.
  EXPECT_EQ("S09\tSonstige n\xC3\xA4her bezeichnete Folgen",
            search.out.substr(0, search.out.find(" einer")))
      << search.out;
  EXPECT_NE(std::string::npos,
            search.out.find("U07.1\t\xC3\x9C" "belkeit und Erbrechen ungekl\xC3\xA4rter "
                            "Herkunft\n"));
  // A search without hits is an answer, not an error: status 1 and no output at all, where a
  // failure gives 2 and a message.
  Result none = Query("--search keine-solche-krankheit");
  EXPECT_EQ(1, none.status);
  EXPECT_EQ("", none.out);
}

// The codes of the lines "code<TAB>title" that ordovis-query printed.
std::vector<std::string> PrintedCodes(const std::string& out) {
  std::vector<std::string> codes;
  // For "A00.-\tCholera\n" the tab is at 5 and the line end at 13: the code is characters 0 to 4
  // and the next line starts at 14. Text after the last line end is ignored. Every line must hold
  // a tab, since the search for it does not stop at the line end.
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    codes.push_back(out.substr(start, out.find('\t', start) - start));
  }
  return codes;
}

// The table of searches on the full edition, as a user types them.
TEST_F(CommandLineTest, SearchTableOnThe2015Edition) {
  REQUIRE_SHARED_EDITION();
  Result import = Import(SharedEditionDir());
  ASSERT_EQ(0, import.status) << import.out;
  const std::vector<EditionSearch> searches = ReadEditionSearches();
  // With an empty table the loop below would check nothing and the test would still pass.
  ASSERT_FALSE(searches.empty());
  for (const EditionSearch& search : searches) {
    // The single quotes keep a text of several words together as one argument. The text itself
    // must therefore hold no single quote.
    Result words = Query("--search '" + search.text + "'");
    Result phrase = Query("--phrase='" + search.text + "'");
    // The table gives either the codes themselves or, for as_phrase, only a number of hits. In the
    // second case the phrase search supplies the list: its length is checked against phrase_hits,
    // then the word search must print the same codes.
    const std::vector<std::string> expected =
        search.as_phrase ? PrintedCodes(phrase.out) : search.codes;
    if (search.as_phrase) {
      EXPECT_EQ(search.phrase_hits, expected.size()) << search.text;
    }
    // Compares the order of the codes as well as the codes.
    EXPECT_EQ(expected, PrintedCodes(words.out)) << search.text;
    EXPECT_EQ(expected.empty() ? 1 : 0, words.status) << search.text;
  }
}

// The table of searches on the 2010 edition with its alphabetical index, as
// a user types them: the first line of each, its third field the entry of
// the index the code was found through.
TEST_F(CommandLineTest, SearchTableOnThe2010EditionWithItsIndex) {
  REQUIRE_SHARED_EDITION_2010();
  REQUIRE_SHARED_INDEX_2010();
  Result import = RunCommand(std::string(ORDOVIS_IMPORT) + " -o " + dir_ + " " +
                             SharedEdition2010Archive() + " " + SharedIndex2010File());
  ASSERT_EQ(0, import.status) << import.out;
  EXPECT_EQ("Imported 22 chapters, 241 groups, 15598 codes and 76135 index entries into " + dir_ +
                ", kept as " + dir_ + "/editions/2010\n",
            import.out);
  const std::vector<IndexSearch> searches = ReadIndexSearches();
  ASSERT_FALSE(searches.empty());
  for (const IndexSearch& search : searches) {
    Result r = Query("--search '" + search.text + "'");
    EXPECT_EQ(0, r.status) << search.text;
    const std::string first = r.out.substr(0, r.out.find('\n'));
    std::vector<std::string> fields;
    for (size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
      end = first.find('\t', start);
      fields.push_back(first.substr(start, end - start));
    }
    ASSERT_GE(fields.size(), 2u) << search.text << ": " << first;
    EXPECT_EQ(search.first, fields[0]) << search.text;
    if (search.index_text.empty()) {
      EXPECT_EQ(2u, fields.size()) << search.text << ": " << first;
    } else {
      ASSERT_EQ(3u, fields.size()) << search.text << ": " << first;
      EXPECT_EQ(search.index_text + " (" + search.index_codes + ")", fields[2]) << search.text;
    }
    for (const std::string& code : PrintedCodes(r.out)) {
      for (const std::string& excluded : search.excluded) {
        EXPECT_NE(0u, code.find(excluded)) << search.text << " found " << code;
      }
    }
  }
}

// An index of our own for the sample, in the 7-field layout.
const char kSampleIndex[] =
    "0|900001|1||||Brechdurchfall - s. Durchfall\r\n"
    "1|900002|1|A09|||Magen-Darm-Grippe\r\n"
    "2|900003|1|E10.1\xE2\x80\xA0|M14.2*||Gelenkleiden bei Typ-1-Diabetes\r\n";

// The index added to a folder's edition: its entries print a third field;
// --phrase and the empty text are as without it; a damaged index database
// is named and the query ends with status 3.
TEST_F(CommandLineTest, AnIndexAddedToTheSample) {
  const std::string sample = std::string(ORDOVIS_SOURCE_DIR) + "/data/sample";
  ASSERT_EQ(0, Import(sample).status);
  const Result phrase_before = Query("--phrase diabetes");
  const Result all_before = Query("--search ''");
  const std::string index = scratch_.File("alphabet.txt");
  std::ofstream(index, std::ios::binary) << kSampleIndex;
  Result added = RunCommand(std::string(ORDOVIS_IMPORT) + " -o " + dir_ + " " + index);
  ASSERT_EQ(0, added.status) << added.out;
  EXPECT_EQ("ordovis-import: warning: " + index + ": the year of the alphabetical index cannot be "
                "told from its name; it is taken as the edition's\n"
                "Imported 3 index entries into " + dir_ + "\n",
            added.out);
  EXPECT_EQ("A09\tDurchfall und Magen-Darm-Entz\xC3\xBCndung, vermutlich infekti\xC3\xB6s\t"
            "Magen-Darm-Grippe (A09)\n",
            Query("--search grippe").out);
  EXPECT_EQ("E10.1-\tDiabetes mellitus, Typ 1: Mit Ketoazidose\tGelenkleiden bei "
            "Typ-1-Diabetes (E10.1+ M14.2*)\n",
            Query("--search gelenkleiden").out);
  EXPECT_EQ(phrase_before.out, Query("--phrase diabetes").out);
  EXPECT_EQ(all_before.out, Query("--search ''").out);

  const std::string data5 = dir_ + "/data5.dat";
  Bytes bytes = ReadFileBytes(data5);
  bytes[bytes.size() / 2] ^= 0x20;
  WriteFileBytes(data5, bytes);
  Result damaged = Query("--search grippe");
  EXPECT_EQ(3, damaged.status) << damaged.out;
  EXPECT_EQ(0u, damaged.out.find("ordovis-query: " + dir_ + "/data5.dat: changed since the import"))
      << damaged.out;
}

// The table of edition2015details.h through --info and --check.
TEST_F(CommandLineTest, DetailsTableOnThe2015Edition) {
  REQUIRE_SHARED_EDITION();
  Result import = Import(SharedEditionDir() + "/x1gmt2015.zip");
  ASSERT_EQ(0, import.status) << import.out;
  for (const EditionDetailsCase& c : kEdition2015Details) {
    Result info = Query(std::string("--info '") + c.written + "'");
    EXPECT_EQ(0, info.status) << c.what << ": " << info.out;
    EXPECT_EQ(0u, info.out.find(std::string("Kode:                         ") + c.stored + "\n"))
        << c.what << ": " << info.out;
    EXPECT_NE(std::string::npos, info.out.find("\nAusgabe:                      ICD-10-GM 2015\n"))
        << c.what;
    // The default section is 295, as practice software checks.
    const std::string section = c.section == 295 ? "" : " --section " + std::to_string(c.section);
    Result check = Query(std::string("--check '") + c.written + "' --sex " + c.sex + " --age " +
                         c.age + section);
    EXPECT_EQ(c.check, check.out) << c.what;
    EXPECT_EQ(c.check_status, check.status) << c.what;
  }
  Result o80 = Query("--info=O80");
  EXPECT_NE(std::string::npos, o80.out.find("\nGeschlecht:                   nur weiblich\n"
                                            "Fehlerart Geschlecht:         Kann-Fehler\n"
                                            "Untere Altersgrenze:          12 Jahre\n"
                                            "Obere Altersgrenze:           55 Jahre\n"
                                            "Fehlerart Alter:              Kann-Fehler\n"))
      << o80.out;
  Result unknown = Query("--info E11.99");
  EXPECT_EQ(1, unknown.status);
  EXPECT_EQ("ordovis-query: no code \"E11.99\" in " + dir_ + "/\n", unknown.out);
  EXPECT_EQ(1, Query("--check X99 --sex W --age 3y").status);
}

// Each wrong command line gets one line that names what is wrong, and
// status 2; the usage only on --help or with no arguments at all.
TEST_F(CommandLineTest, QueryArgumentErrorsNameThemselves) {
  ASSERT_EQ(0, Import(std::string(ORDOVIS_SOURCE_DIR) + "/data/sample").status);
  struct Case {
    std::string args;
    std::string says;  // after "ordovis-query: "
  } const cases[] = {
      {"--check A00.0 --sex W --age 30x",
       "--age: 30x: an age is a number with d, w, m or y (e.g. 34y)"},
      {"--check A00.0 --sex W --age 3",
       "--age: 3: an age is a number with d, w, m or y (e.g. 34y)"},
      {"--check A00.0 --sex F --age 3y", "--sex: F: a sex is M, W, D or X"},
      {"--check A00.0 --sex=w --age 3y", "--sex: w: a sex is M, W, D or X"},
      {"--check A00.0 --sex W --age 3y --section 300", "--section: 300: a section is 295 or 301"},
      {"--search", "--search needs a text"},
      {"--phrase", "--phrase needs a text"},
      {"--info", "--info needs a code"},
      {"--tree --data", "--data needs a folder"},
      {"--check A00.0 --sex W --age", "--age needs an age (e.g. 34y)"},
      {"--check A00.0 --age 3y --sex", "--sex needs a sex (M, W, D or X)"},
      {"--check A00.0 --sex W --age 3y --section", "--section needs a section (295 or 301)"},
      {"--check A00.0", "--check needs --sex (M, W, D or X)"},
      {"--check A00.0 --sex W", "--check needs --age (e.g. 34y)"},
      {"--check A00.0 --age 3y", "--check needs --sex (M, W, D or X)"},
      {"--info A00.0 --sex W", "--sex goes with --check only"},
      {"--tree --age 3y", "--age goes with --check only"},
      {"--section 301 --search cholera", "--section goes with --check only"},
      {"--info A00.0 --tree", "--info and --tree cannot be given together"},
      {"--search a --phrase b", "--search and --phrase cannot be given together"},
      {"--search a --search b", "--search is given twice"},
      {"--no-verify",
       "nothing to do: give --tree, --search, --phrase, --info, --check, --history, --map or "
       "--editions"},
      {"--map A00.0 --from 2015", "--map needs --to (a year)"},
      {"--map A00.0 --to 2015", "--map needs --from (a year)"},
      {"--map A00.0 --from 15 --to 2016",
       "--from: 15: a year is written with four digits (e.g. 2016)"},
      {"--history A00.0 --to 2016", "--to goes with --map only"},
      {"--map A00.0 --from 2015 --to 2016 --edition 2015", "--edition does not go with --map"},
      {"--editions --history A00.0", "--editions and --history cannot be given together"},
      {"--edition 2015 --tree", "--edition: no edition 2015 is kept in " + dir_ + "/ (kept: none)"},
      {"--history", "--history needs a code"},
      {"--tree=yes", "--tree takes no value"},
      {"--no-verify=1 --tree", "--no-verify takes no value"},
      {"--trees", "unknown option --trees"},
      {"--colour=always --tree", "unknown option --colour"},
      {"-t", "unknown option -t"},
      {"--search cholera typhus", "unexpected argument \"typhus\""},
  };
  for (const Case& c : cases) {
    Result r = Query(c.args);
    EXPECT_EQ(2, r.status) << c.args;
    EXPECT_EQ("ordovis-query: " + c.says + "\n", r.out) << c.args;
  }
  // A folder that is not there is named as such, before any database.
  for (const std::string& dir : {dir_ + "/nowhere", dir_ + "/data1.dat"}) {
    Result r = RunCommand(std::string(ORDOVIS_QUERY) + " --data " + dir + " --tree");
    EXPECT_EQ(2, r.status) << dir;
    EXPECT_EQ("ordovis-query: " + dir + "/: " +
                  (dir == dir_ + "/nowhere" ? "no such folder" : "not a folder") + "\n",
              r.out);
  }
  Result none = RunCommand(ORDOVIS_QUERY);
  EXPECT_EQ(2, none.status);
  EXPECT_EQ(0u, none.out.find("usage: ordovis-query")) << none.out;
  Result help = RunCommand(std::string(ORDOVIS_QUERY) + " --search x --help");
  EXPECT_EQ(0, help.status);
  EXPECT_EQ(0u, help.out.find("usage: ordovis-query")) << help.out;
}

TEST_F(CommandLineTest, ImportArgumentErrorsNameThemselves) {
  const std::string src = std::string(ORDOVIS_SOURCE_DIR) + "/data/sample";
  // Told as the index by its name; not there, so never read.
  const std::string index = "icd10gm2015alpha_edvtxt_20140930.txt";
  struct Case {
    std::string args;
    std::string says;  // after "ordovis-import: "
  } const cases[] = {
      {"-o", "-o needs a folder"},
      {src + " --output", "--output needs a folder"},
      {src + " --encoding", "--encoding needs an encoding name"},
      {"--chapters", "--chapters needs a file"},
      {"--quiet=yes " + src, "--quiet takes no value"},
      {"--verbose " + src, "unknown option --verbose"},
      {"--output=x/ -x " + src, "unknown option -x"},
      {"--remove", "--remove needs a kept edition or transition"},
      {"--remove 2015 " + src, "--remove goes alone: no source with it"},
      {"--quiet", "no source: give an edition's folder or archive, or --chapters, --groups and "
                  "--codes"},
      {"--chapters k.txt --codes c.txt", "--groups is missing: --chapters, --groups and --codes go "
                                         "together"},
      {"--groups g.txt", "--chapters and --codes are missing: --chapters, --groups and --codes go "
                         "together"},
      {src + " --chapters k.txt --groups g.txt --codes c.txt",
       "a source and --chapters, --groups and --codes: give one or the other"},
      {src + " " + index + " " + index,
       "a second alphabetical index \"" + index + "\" for the edition \"" + src +
           "\": one at a time"},
  };
  for (const Case& c : cases) {
    // A target of its own, should the import ever start.
    Result r = RunCommand(std::string(ORDOVIS_IMPORT) + " -o " + dir_ + " " + c.args);
    EXPECT_EQ(2, r.status) << c.args;
    EXPECT_EQ("ordovis-import: " + c.says + "\n", r.out) << c.args;
  }
  EXPECT_TRUE(fs::is_empty(dir_));  // nothing was imported
  Result none = RunCommand(ORDOVIS_IMPORT);
  EXPECT_EQ(2, none.status);
  EXPECT_EQ(0u, none.out.find("usage: ordovis-import")) << none.out;
}

// A small edition of our own, with a code of each use: not terminal and
// not for coding (E11.-), not terminal but allowed under section 295 alone
// (E11.9-), a star and an exclamation code, and a code for women.
namespace use_edition {

// Fields 13-30 after the use letters: lists, sex, its kind of error, ages,
// rare, content, the infection-protection act.
#define ORDOVIS_TAIL(sex, kind) ";;;;;;" sex ";" kind ";999;9999;999;9999;9;N;J;N;N\r\n"
const char kCodes[] =
    "3;N;X;04;E10;E11.-;E11;E11;Erdachter Diabetes;;;;V;V" ORDOVIS_TAIL("9", "9")
    "4;N;X;04;E10;E11.9-;E11.9;E119;Erdachter Diabetes ohne Komplikationen;;;;P;V"
        ORDOVIS_TAIL("9", "9")
    "5;T;S;04;E10;E11.90;E11.90;E1190;Erdachter Diabetes, nicht entgleist;;;;P;P"
        ORDOVIS_TAIL("9", "9")
    "3;T;X;04;E10;E12*;E12;E12;Erdachter Sternkode;;;;O;O" ORDOVIS_TAIL("9", "9")
    "3;T;X;04;E10;E13!;E13;E13;Erdachter Zusatzkode;;;;Z;Z" ORDOVIS_TAIL("9", "9")
    "3;T;X;04;E10;E14;E14;E14;Erdachte Frauenkrankheit;;;;P;P" ORDOVIS_TAIL("W", "M");
#undef ORDOVIS_TAIL

void Write(const std::string& dir) {
  fs::create_directories(dir);
  std::ofstream(dir + "/kapitel.txt", std::ios::binary)
      << "04;Erdachte Stoffwechselkrankheiten\r\n";
  std::ofstream(dir + "/gruppen.txt", std::ios::binary) << "E10;E14;04;Erdachter Diabetes\r\n";
  std::ofstream(dir + "/kodes.txt", std::ios::binary) << kCodes;
}

}  // namespace use_edition

// Whether a code may be used is what the use field of the section says,
// 295 unless --section says 301; a code that is no end point is a note
// where that field allows it. A sex limit cannot be checked for D and X.
TEST_F(CommandLineTest, CheckFollowsTheSectionsUseField) {
  use_edition::Write(dir_ + "/src");
  ASSERT_EQ(0, Import(dir_ + "/src").status);
  struct Case {
    const char* args;
    int status;
    const char* out;  // UTF-8
  } const cases[] = {
      {"--check E11.9 --sex M --age 60y", 0,
       "zul\xC3\xA4ssig\nHinweis: kein kodierbarer Endpunkt, nach \xC2\xA7 295 aber zugelassen\n"},
      {"--check E119 --sex M --age 60y --section 295", 0,
       "zul\xC3\xA4ssig\nHinweis: kein kodierbarer Endpunkt, nach \xC2\xA7 295 aber zugelassen\n"},
      {"--check E11.9 --sex M --age 60y --section=301", 1,
       "Muss-Fehler: nach \xC2\xA7 301 nicht zur Verschl\xC3\xBCsselung zugelassen\n"
       "Hinweis: kein kodierbarer Endpunkt\n"},
      {"--check E11 --sex W --age 60y", 1,
       "Muss-Fehler: nach \xC2\xA7 295 nicht zur Verschl\xC3\xBCsselung zugelassen\n"
       "Hinweis: kein kodierbarer Endpunkt\n"},
      {"--check E11.90 --sex W --age 60y --section 301", 0, "zul\xC3\xA4ssig\n"},
      {"--check E12 --sex M --age 5d", 0,
       "zul\xC3\xA4ssig\nHinweis: nach \xC2\xA7 295 nur als Sternschl\xC3\xBCsselnummer\n"},
      {"--check E13 --section 301 --sex M --age 5d", 0,
       "zul\xC3\xA4ssig\nHinweis: nach \xC2\xA7 301 nur als "
       "Ausrufezeichenschl\xC3\xBCsselnummer\n"},
      {"--check E14 --sex M --age 30y", 1, "Muss-Fehler: nur weiblich\n"},
      {"--check E14 --sex W --age 30y", 0, "zul\xC3\xA4ssig\n"},
      {"--check E14 --sex D --age 30y", 0,
       "zul\xC3\xA4ssig\nHinweis: nur weiblich, bei Geschlecht D (divers) nicht "
       "pr\xC3\xBC" "fbar\n"},
      {"--check E14 --sex X --age 30y", 0,
       "zul\xC3\xA4ssig\nHinweis: nur weiblich, bei Geschlecht X (unbestimmt) nicht "
       "pr\xC3\xBC" "fbar\n"},
  };
  for (const Case& c : cases) {
    Result r = Query(c.args);
    EXPECT_EQ(c.status, r.status) << c.args;
    EXPECT_EQ(c.out, r.out) << c.args;
  }
  // --info tells the use under both sections.
  Result info = Query("--info E11.9");
  EXPECT_NE(std::string::npos,
            info.out.find("Verwendung nach \xC2\xA7 295:        zur Prim\xC3\xA4rverschl\xC3\xBC"
                          "sselung zugelassen\nVerwendung nach \xC2\xA7 301:        nicht zur "
                          "Verschl\xC3\xBCsselung zugelassen\n"))
      << info.out;
}

// An import by an older version has no details: the tree and the search
// work as before, --info and --check say what is missing, nothing is made.
TEST_F(CommandLineTest, FolderWithoutDetails) {
  ASSERT_EQ(0, Import(std::string(ORDOVIS_SOURCE_DIR) + "/data/sample").status);
  fs::remove(dir_ + "/data4.dat");
  fs::remove(dir_ + "/data4.ndx");
  fs::remove(dir_ + "/ordovis.manifest");  // nor a manifest
  EXPECT_EQ(0, Query("--tree").status);
  EXPECT_EQ(0, Query("--search cholera").status);
  for (const char* args : {"--info A00.0", "--check A00.0 --sex M --age 3y"}) {
    Result r = Query(args);
    EXPECT_EQ(3, r.status) << args;
    EXPECT_EQ("ordovis-query: " + dir_ + "/ holds no details (data4.dat): import the edition again\n",
              r.out);
  }
  EXPECT_FALSE(fs::exists(dir_ + "/data4.dat"));
  EXPECT_FALSE(fs::exists(dir_ + "/data4.ndx"));
}

TEST_F(CommandLineTest, QueriesLeaveTheFilesUntouched) {
  ASSERT_EQ(0, Import(std::string(ORDOVIS_SOURCE_DIR) + "/data/sample").status);
  const char* const kFiles[] = {"data1.dat", "data1.ndx", "data2.dat", "data2.ndx",
                                "data3.dat", "data3.ndx", "data4.dat", "data4.ndx"};
  // An old time, so that any write would show in the time too.
  const auto kOld = fs::file_time_type::clock::now() - std::chrono::hours(48);
  // The 8 here and in both loops is the number of names in kFiles and has to change with it.
  Bytes before[8];
  for (int i = 0; i < 8; ++i) {
    before[i] = ReadFileBytes(dir_ + "/" + kFiles[i]);
    // An unreadable or empty file would compare equal to itself later and prove nothing.
    ASSERT_FALSE(before[i].empty()) << kFiles[i];
    fs::last_write_time(dir_ + "/" + kFiles[i], kOld);
  }
  EXPECT_EQ(0, Query("--tree").status);
  EXPECT_EQ(0, Query("--search diabetes").status);
  // A search without hits belongs in the list too: it runs through the index without finding
  // anything to print, and must leave the files alone just the same.
  EXPECT_EQ(1, Query("--search keine-solche-krankheit").status);
  EXPECT_EQ(0, Query("--info A00.0").status);
  EXPECT_EQ(0, Query("--check M14.2 --sex W --age 30y").status);
  for (int i = 0; i < 8; ++i) {
    std::string path = dir_ + "/" + kFiles[i];
    // Bytes and time are checked separately: a write that puts back the same bytes would leave the
    // first comparison true and show only in the time.
    EXPECT_TRUE(before[i] == ReadFileBytes(path)) << kFiles[i] << " was changed";
    EXPECT_TRUE(kOld == fs::last_write_time(path)) << kFiles[i] << " was written";
  }
}

TEST_F(CommandLineTest, QueryOfAFolderWithoutIndexFilesCreatesNothing) {
  ASSERT_EQ(0, Import(std::string(ORDOVIS_SOURCE_DIR) + "/data/sample").status);
  fs::remove(dir_ + "/data3.ndx");
  Result search = Query("--search x");
  EXPECT_EQ(3, search.status);
  EXPECT_EQ("ordovis-query: " + dir_ + "/data3.ndx: missing; the import's manifest names it\n",
            search.out);
  Result unchecked = Query("--no-verify --search x");
  EXPECT_EQ(3, unchecked.status);
  EXPECT_EQ("ordovis-query: cannot open " + dir_ +
                "/data3.dat: Database exception: Error opening file (" + dir_ +
                "/data3.ndx: No such file or directory)\n",
            unchecked.out);
  EXPECT_FALSE(fs::exists(dir_ + "/data3.ndx"));
}

// A file changed after the import, or one left from another import, is
// named, and the query gives no answer; --no-verify answers all the same.
TEST_F(CommandLineTest, QueryNamesAFileThatIsNotTheImportsOwn) {
  ASSERT_EQ(0, Import(std::string(ORDOVIS_SOURCE_DIR) + "/data/sample").status);
  fs::create_directory(dir_ + "/other");
  irregular_edition::Write(dir_ + "/other");
  ASSERT_EQ(0, RunCommand(std::string(ORDOVIS_IMPORT) + " --quiet -o " + dir_ + "/other " +
                          dir_ + "/other").status);
  const std::string original = ReadFileString(dir_ + "/data1.dat");
  // Every query checks the size of every file of the folder before it
  // answers, also of the databases it does not read: a search does not
  // answer beside another import's files.
  struct Case {
    const char* file;
    std::string bytes;
    const char* says;
    std::vector<const char*> refused;
    const char* answered;
  } const kCases[] = {
      {"data3.dat", original, ": changed since the import (",  // another file's bytes
       {"--tree", "--search cholera"}, nullptr},
      {"data1.dat", ReadFileString(dir_ + "/other/data1.dat"), ": changed since the import",
       {"--tree", "--search cholera"}, nullptr},
      {"data4.dat", ReadFileString(dir_ + "/other/data4.dat"), ": changed since the import",
       {"--info A00.0", "--check A00.0 --sex W --age 30y", "--search cholera"}, nullptr},
  };
  for (const Case& c : kCases) {
    const std::string path = dir_ + "/" + c.file;
    const std::string before = ReadFileString(path);
    std::ofstream(path, std::ios::binary) << c.bytes;
    for (const char* command : c.refused) {
      Result r = Query(command);
      EXPECT_EQ(3, r.status) << command;
      EXPECT_EQ("ordovis-query: " + path + c.says, r.out.substr(0, r.out.find(c.says) +
                                                                       std::strlen(c.says)))
          << r.out;
      EXPECT_EQ(std::string::npos, r.out.find("A00")) << command << ": " << r.out;
    }
    if (c.answered != nullptr) {
      EXPECT_EQ(0, Query(c.answered).status) << c.file;
    }
    std::ofstream(path, std::ios::binary) << before;
  }
  std::ofstream(dir_ + "/data3.ndx", std::ios::app) << "x";
  EXPECT_EQ(3, Query("--search cholera").status);
  Result unchecked = Query("--no-verify --search cholera");
  EXPECT_EQ(0, unchecked.status) << unchecked.out;
  EXPECT_EQ(0u, unchecked.out.find("A00.-\tCholera\n")) << unchecked.out;
}

// The sample as another edition, of 2017, whose A00.0 is titled and may be
// used otherwise: into folder `to`.
void WriteOtherEdition(const std::string& to) {
  const std::string sample = std::string(ORDOVIS_SOURCE_DIR) + "/data/sample/";
  fs::create_directories(to);
  fs::copy_file(sample + "sample_kapitel.txt", to + "/other2017_kapitel.txt");
  fs::copy_file(sample + "sample_gruppen.txt", to + "/other2017_gruppen.txt");
  std::string codes = ReadFileString(sample + "sample_kodes.txt");
  const std::string line = ";A00.0;A00.0;A000;Cholera durch den klassischen Erreger;";
  const size_t at = codes.find(line);
  ASSERT_NE(std::string::npos, at);
  codes.replace(at, line.size(), ";A00.0;A00.0;A000;Cholera der anderen Ausgabe;");
  const size_t use = codes.find(";P;P;", at);
  codes.replace(use, 5, ";V;V;");
  std::ofstream(to + "/other2017_kodes.txt", std::ios::binary) << codes;
}

// A lookup answers from one edition whatever an import does meanwhile: the
// query is stopped at each of its file openings in turn (the fault hook),
// an import replaces the folder's edition with the other one meanwhile, and
// the query, let go on, answers all from one edition: the title, the use and
// the edition's name agree.
TEST_F(CommandLineTest, ALookUpAnswersFromOneEditionWhileAnImportReplacesIt) {
  const std::string sample = std::string(ORDOVIS_SOURCE_DIR) + "/data/sample";
  const std::string other = dir_ + "-other";
  WriteOtherEdition(other);
  ASSERT_EQ(0, Import(sample).status);
  bool in_other = false;
  int stopped = 0;
  for (int n = 1; n <= 16; ++n) {
    SCOPED_TRACE(n);
    const std::string out = dir_ + "-answer";
    const pid_t query = fork();
    ASSERT_GE(query, 0);
    if (query == 0) {
      const std::string fault = "ORDOVIS_FAULT=" + std::to_string(n) + ":stop:open";
      const std::string command = "LC_ALL=C.UTF-8 " + fault + " " + ORDOVIS_QUERY + " --data " +
                                  dir_ + " --info A00.0 >" + out + " 2>&1";
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The shell runs the query as its child: the query stops, or ends.
    int status = 0;
    bool query_stopped = false;
    for (int i = 0; i < 500 && !query_stopped; ++i) {
      Result ps = RunCommand("ps -o stat= --ppid " + std::to_string(query));
      query_stopped = !ps.out.empty() && ps.out[0] == 'T';
      if (waitpid(query, &status, WNOHANG) == query) break;
      if (!query_stopped) usleep(10000);
    }
    if (!query_stopped) break;  // the query opened fewer files
    ++stopped;
    // The import waits for the query's lock, or replaces the files under it.
    const pid_t import = fork();
    ASSERT_GE(import, 0);
    if (import == 0) {
      const std::string command = std::string(ORDOVIS_IMPORT) + " --quiet -o " + dir_ + " " +
                                  (in_other ? sample : other) + " >/dev/null 2>&1";
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    usleep(300000);
    RunCommand("pkill -CONT -P " + std::to_string(query));
    ASSERT_EQ(query, waitpid(query, &status, 0));
    ASSERT_EQ(import, waitpid(import, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    in_other = !in_other;
    const std::string answer = ReadFileString(out);
    const bool other_title = answer.find("der anderen Ausgabe") != std::string::npos;
    const bool other_use = answer.find("nicht zur Verschl") != std::string::npos;
    const bool other_name = answer.find("ICD-10-GM 2017") != std::string::npos;
    EXPECT_TRUE(other_title == other_use && other_use == other_name) << answer;
    EXPECT_NE(std::string::npos, answer.find("Kode:")) << answer;
  }
  EXPECT_GE(stopped, 4);  // the manifest, and the files of two databases
  fs::remove_all(other);
}

// The code files and the manifest of another import beside the chapters,
// groups and details of this one: no query answers. Nor from a folder that
// holds the details, which only an import with a manifest writes, without
// its manifest: that is no older import.
TEST_F(CommandLineTest, NoQueryAnswersFromTwoImportsOrWithoutTheManifest) {
  ASSERT_EQ(0, Import(std::string(ORDOVIS_SOURCE_DIR) + "/data/sample").status);
  fs::create_directory(dir_ + "/other");
  irregular_edition::Write(dir_ + "/other");
  ASSERT_EQ(0, RunCommand(std::string(ORDOVIS_IMPORT) + " --quiet -o " + dir_ + "/other " +
                          dir_ + "/other").status);
  const std::string kept = dir_ + "/kept";
  fs::create_directory(kept);
  for (const char* name : {"data3.dat", "data3.ndx", "ordovis.manifest"}) {
    fs::copy_file(dir_ + "/" + name, kept + "/" + name);
    fs::copy_file(dir_ + "/other/" + name, dir_ + "/" + name, fs::copy_options::overwrite_existing);
  }
  for (const char* command : {"--search cholera", "--tree", "--info A00.0"}) {
    Result r = Query(command);
    EXPECT_EQ(3, r.status) << command << ": " << r.out;
    EXPECT_NE(std::string::npos, r.out.find(": changed since the import")) << r.out;
  }
  for (const char* name : {"data3.dat", "data3.ndx"}) {
    fs::copy_file(kept + "/" + name, dir_ + "/" + name, fs::copy_options::overwrite_existing);
  }
  fs::remove(dir_ + "/ordovis.manifest");
  for (const char* command : {"--search cholera", "--tree", "--info A00.0"}) {
    Result r = Query(command);
    EXPECT_EQ(3, r.status) << command << ": " << r.out;
    EXPECT_EQ("ordovis-query: " + dir_ + "/ordovis.manifest: missing, but " + dir_ +
                  "/data4.dat is there, which only an import that writes a manifest writes: the "
                  "files may be of two imports; import the edition again\n",
              r.out);
  }
  EXPECT_EQ(0, Query("--no-verify --search cholera").status);
}

// Damaged copies of an imported sample, read past the manifest's check (which would refuse each):
// the walk and the search never take the damage for the end of an index, nor show codes under
// another chapter or group, and a lookup never takes it for "no such code". Each command either
// gives the undamaged answer or exit status 2 with a message naming the damaged file, after what
// it could read.
TEST_F(CommandLineTest, DamagedFilesAreNamedNotTakenForTheEndOfAnIndex) {
  ASSERT_EQ(0, Import(std::string(ORDOVIS_SOURCE_DIR) + "/data/sample").status);
  const std::vector<std::string> commands = {"--tree", "--search cholera", "--search ''",
                                             "--info a000"};
  std::vector<Result> whole;
  for (const std::string& command : commands) whole.push_back(Query("--no-verify " + command));
  const std::vector<std::string> files = {"data1.dat", "data1.ndx", "data2.dat", "data2.ndx",
                                          "data3.dat", "data3.ndx", "data4.dat", "data4.ndx"};
  std::vector<std::string> originals;
  for (const std::string& f : files) originals.push_back(ReadFileString(dir_ + "/" + f));
  auto original = [&](const std::string& f) {
    return originals[std::find(files.begin(), files.end(), f) - files.begin()];
  };
  // The index's tree header follows the 52-byte file header; its root address is at +20.
  const long kRootAt = 52 + 20;
  struct Case {
    const char* what;
    const char* file;  // the file damaged
    std::function<std::string(std::string)> damage;  // its bytes, damaged
    std::vector<bool> told;  // for each command: damage found (else the undamaged answer)
  } const cases[] = {
      {"a byte of the code index's root address", "data3.ndx",
       [](std::string b) { return b.replace(kRootAt + 2, 1, "\x8a"); }, {true, true, true, true}},
      {"119 bytes of the group data zeroed", "data1.dat",
       [](std::string b) { return b.replace(b.size() / 2, 119, std::string(119, '\0')); },
       {true, false, false, false}},
      {"the chapter index's first node zeroed", "data2.ndx",
       [&](std::string b) {
         const long root = static_cast<long>(U32At(Bytes(b.begin(), b.end()), kRootAt));
         return b.replace(root, std::string::npos, std::string(b.size() - root, '\0'));
       },
       {true, false, false, false}},
      {"the code data replaced by the group data", "data3.dat",
       [&](std::string) { return original("data1.dat"); }, {true, true, true, true}},
      {"a byte of the details index's root address", "data4.ndx",
       [](std::string b) { return b.replace(kRootAt + 2, 1, "\x8a"); }, {false, false, false, true}},
      {"the details data replaced by the code data", "data4.dat",
       [&](std::string) { return original("data3.dat"); }, {false, false, false, true}},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/" + c.file;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.damage(original(c.file));
    for (size_t i = 0; i < commands.size(); ++i) {
      const std::string trace = std::string(c.what) + ", " + commands[i];
      Result r = Query("--no-verify " + commands[i]);
      if (!c.told[i]) {
        EXPECT_EQ(whole[i].status, r.status) << trace;
        EXPECT_EQ(whole[i].out, r.out) << trace;
        continue;
      }
      EXPECT_EQ(3, r.status) << trace;
      EXPECT_NE(std::string::npos, r.out.find("ordovis-query: the ")) << trace << ": " << r.out;
      EXPECT_NE(std::string::npos, r.out.find(path + ": damaged: ")) << trace << ": " << r.out;
      // By default the manifest's check refuses the file before anything is read.
      Result checked = Query(commands[i]);
      EXPECT_EQ(3, checked.status) << trace;
      EXPECT_EQ(0u, checked.out.find("ordovis-query: " + path + ": changed since the import"))
          << trace << ": " << checked.out;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << original(c.file);
  }
}

TEST_F(CommandLineTest, MissingDataIsAClearFailure) {
  Result tree = Query("--tree");
  EXPECT_EQ(3, tree.status);
  EXPECT_EQ("ordovis-query: cannot open " + dir_ +
                "/data2.dat: Database exception: Error opening file (" + dir_ +
                "/data2.dat: No such file or directory)\n",
            tree.out);
  Result search = Query("--search x");
  EXPECT_EQ(3, search.status);
  EXPECT_NE(std::string::npos, search.out.find("/data3.dat: "));
  EXPECT_TRUE(fs::is_empty(dir_));  // nothing was created
}

// A search lists its hits through a buffer of some kilobytes: many hits,
// and a title longer than the whole buffer, come out whole and in order.
TEST_F(CommandLineTest, SearchListsManyHitsAndVeryLongTitles) {
  fs::create_directory(dir_ + "/src");
  std::ofstream(dir_ + "/src/kapitel.txt") << "01;Eins\n";
  std::ofstream(dir_ + "/src/gruppen.txt") << "A00;A99;01;Gruppe\n";
  const std::string long_title(20000, '\xE4');
  std::string long_utf8;  // 40,000 bytes
  for (size_t i = 0; i < long_title.size(); ++i) long_utf8 += "\xC3\xA4";
  std::string expected;
  {
    // The inner block closes the file before the import runs; otherwise the last lines could still
    // be in the stream's buffer.
    std::ofstream codes(dir_ + "/src/kodes.txt", std::ios::binary);
    for (int n = 0; n < 100; ++n) {
      char code[8];
      std::snprintf(code, sizeof(code), "A%02d", n);
      // The long title is placed in the middle, so short hits come both before and after it and a
      // buffer emptied wrongly would show in their order.
      std::string title = n == 50 ? long_title : "Titel \xFC" + std::to_string(n);
      // Eight separators up to the title and 21 after it make 29, that is 30 fields on each line.
      codes << "3;T;X;01;A00;" << code << ";x;x;" << title << std::string(21, ';') << "\n";
      expected += std::string(code) + "\t" +
                  (n == 50 ? long_utf8 : "Titel \xC3\xBC" + std::to_string(n)) + "\n";
    }
  }
  ASSERT_EQ(0, Import(dir_ + "/src --encoding ISO-8859-1").status);
  // The empty text matches each of the 100 codes, and the output is compared whole, so a lost,
  // doubled or cut piece anywhere would fail.
  Result all = Query("--search ''");
  EXPECT_EQ(0, all.status);
  EXPECT_EQ(expected, all.out);
}

TEST_F(CommandLineTest, ImportErrorsNameFileLineAndField) {
  fs::create_directory(dir_ + "/src");
  std::ofstream(dir_ + "/src/kapitel.txt") << "01;Eins\n";
  std::ofstream(dir_ + "/src/gruppen.txt") << "A00;A09;01;Gruppe\n";
  std::ofstream(dir_ + "/src/kodes.txt") << "3;T;X;01;A00;A00.12345;x;x;Zu lang;;;;;;;;;;;;;;;;;;;;;\n";
  Result r = Import(dir_ + "/src");
  // A mistake in the edition's files gives status 1; a call without the needed arguments, at the
  // end of the test, gives 2.
  EXPECT_EQ(1, r.status);
  EXPECT_NE(std::string::npos,
            r.out.find("ordovis-import: " + dir_ +
                       "/src/kodes.txt:1: field 6 (code): \"A00.12345\" is longer than 7 "
                       "characters\n"))
      << r.out;
  // The refused edition must not leave a database behind.
  EXPECT_FALSE(fs::exists(dir_ + "/data3.dat"));
  EXPECT_EQ(2, RunCommand(std::string(ORDOVIS_IMPORT)).status);
}

// An edition of the oldest shape inside its own archive inside a year
// archive, as older editions were published: imported with no option, a
// warning line for each irregularity, and the tree as the browser shows it.
TEST_F(CommandLineTest, OldEditionFromAYearArchiveWithWarnings) {
  std::string src = dir_ + "/src";
  fs::create_directories(src + "/Klassifikationsdateien");
  irregular_edition::Write(src + "/Klassifikationsdateien");
  // A file that is no part of an edition. It goes into the outer archive beside the inner one and
  // must not disturb the import.
  std::ofstream(src + "/liesmich.txt") << "Erdachte Ausgabe\n";
  // Changing to the folder first makes the names in both archives relative, which the expected
  // warnings rely on. The inner archive has to be packed before the outer one can take it in.
  ASSERT_EQ(0, RunCommand("cd " + src + " && zip -qr icd10gm2004syst-meta.zip "
                          "Klassifikationsdateien && zip -q x1gmt2004.zip "
                          "icd10gm2004syst-meta.zip liesmich.txt")
                   .status);
  fs::create_directory(dir_ + "/db");
  Result import = RunCommand(std::string(ORDOVIS_IMPORT) + " --quiet -o " + dir_ + "/db " +
                             src + "/x1gmt2004.zip");
  ASSERT_EQ(0, import.status) << import.out;
  // Warnings appear in spite of --quiet, in the order of kWarnings. Each names the inner archive
  // and the path within it, but not the outer archive. The comparison is exact, so nothing else
  // may be printed.
  std::string warnings;
  for (const std::string& w : irregular_edition::kWarnings) {
    warnings += "ordovis-import: warning: icd10gm2004syst-meta.zip/Klassifikationsdateien/" +
                w + "\n";
  }
  EXPECT_EQ(warnings, import.out);
  Result tree = RunCommand("LC_ALL=C.UTF-8 " + std::string(ORDOVIS_QUERY) + " --data " + dir_ +
                           "/db --tree");
  ASSERT_EQ(0, tree.status) << tree.out;
  std::string expected;
  // The expected lines are kept in ISO-8859-1 and the query prints UTF-8, so each is converted
  // before the comparison.
  for (const std::string& line : irregular_edition::kTree) expected += Utf8FromLatin1(line) + "\n";
  EXPECT_EQ(expected, tree.out);
  // The edition from the archives' names; the 23-field layout has no
  // fields on the infection-protection act.
  Result info = RunCommand("LC_ALL=C.UTF-8 " + std::string(ORDOVIS_QUERY) + " --data " + dir_ +
                           "/db --info W49.9");
  ASSERT_EQ(0, info.status) << info.out;
  EXPECT_NE(std::string::npos, info.out.find("IfSG-Meldung:                 nicht angegeben\n"))
      << info.out;
  EXPECT_NE(std::string::npos, info.out.find("Ausgabe:                      ICD-10-GM 2004\n"))
      << info.out;
}

// Every long option takes its value after "=" as well as in the next
// argument.
TEST_F(CommandLineTest, LongOptionsTakeTheirValueAfterAnEqualsSign) {
  std::string src = dir_ + "/src";
  fs::create_directory(src);
  irregular_edition::Write(src);
  // The folder has to come last in query_args, because the loop cuts the database path out of that
  // text.
  struct {
    const char* name;
    std::string import_args;
    std::string query_args;
  } cases[] = {
      {"separate", "--output " + dir_ + "/a --encoding CP850 " + src, "--data " + dir_ + "/a"},
      {"equals", "--output=" + dir_ + "/b --encoding=CP850 " + src, "--data=" + dir_ + "/b"},
      {"named files",
       "-o " + dir_ + "/c --chapters=" + src + "/Kapitel.txt --groups=" + src +
           "/Gruppen.txt --codes=" + src + "/CODES.txt",
       "--data=" + dir_ + "/c"},
  };
  // The third case names the three files one by one and gives no encoding, yet must lead to the
  // same titles as the first two.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything from dir_ on: with dir_ "/tmp/t", "--data=/tmp/t/b" gives "/tmp/t/b". The same
    // cut works after a space.
    std::string db = c.query_args.substr(c.query_args.find(dir_));
    // The importer does not create its target folder, so it has to exist beforehand.
    fs::create_directory(db);
    Result import = RunCommand(std::string(ORDOVIS_IMPORT) + " --quiet " + c.import_args);
    ASSERT_EQ(0, import.status) << import.out;
    Result search = RunCommand("LC_ALL=C.UTF-8 " + std::string(ORDOVIS_QUERY) + " " +
                               c.query_args + " --search=sturz");
    EXPECT_EQ(0, search.status);
    EXPECT_EQ("W51.1\tErdachter Sturz von einer Leiter\n"
              "W51.10\t\xC3\x9C" "bel nach dem Sturz\n"
              "W52\tErdachter Sturz aus gro\xC3\x9F" "er H\xC3\xB6he\n",
              search.out);
  }
  // The opposite mistakes: an option that needs a value without one, then two options that take
  // none given one. All are errors of usage, status 2.
  EXPECT_EQ(2, RunCommand(std::string(ORDOVIS_IMPORT) + " --encoding").status);
  EXPECT_EQ(2, RunCommand(std::string(ORDOVIS_IMPORT) + " --quiet=yes " + src).status);
  EXPECT_EQ(2, RunCommand(std::string(ORDOVIS_QUERY) + " --tree=yes").status);
}

// A terminal gets ISO-8859-1 when the locale the environment names (LC_ALL,
// else LC_CTYPE, else LANG) uses it, UTF-8 otherwise: also for a UTF-8
// locale, none, and one that is not installed. The ISO-8859-1 locale is
// built for the test (localedef, from Debian's locales package).
TEST_F(CommandLineTest, TerminalEncodingFollowsTheLocaleTheEnvironmentNames) {
  const std::string locales = dir_ + "/locales";
  fs::create_directory(locales);
  Result made = RunCommand("localedef -i de_DE -f ISO-8859-1 " + locales + "/de_DE.ISO-8859-1");
  // The test goes by the folder and not by the exit status of localedef, which can report warnings
  // through its status although the locale was built.
  if (!fs::exists(locales + "/de_DE.ISO-8859-1")) GTEST_SKIP() << "no localedef: " << made.out;
  const std::string db = dir_ + "/db";
  fs::create_directory(db);
  ASSERT_EQ(0, RunCommand(std::string(ORDOVIS_IMPORT) + " --quiet -o " + db + " " +
                          ORDOVIS_SOURCE_DIR + "/data/sample")
                   .status);
  // Each case sets all three variables. An empty one counts as not set, so the next in the order
  // decides, and no value from the tester's own environment can slip in.
  struct {
    const char* environment;
    bool latin1;
  } const cases[] = {
      {"LC_ALL=de_DE.ISO-8859-1 LC_CTYPE= LANG=", true},
      {"LC_ALL= LC_CTYPE=de_DE.ISO-8859-1 LANG=C.UTF-8", true},
      {"LC_ALL= LC_CTYPE= LANG=de_DE.ISO-8859-1", true},
      {"LC_ALL=C.UTF-8 LC_CTYPE= LANG=de_DE.ISO-8859-1", false},
      {"LC_ALL= LC_CTYPE=C.utf8 LANG=de_DE.ISO-8859-1", false},
      {"LC_ALL= LC_CTYPE=de_DE.UTF-8@euro LANG=de_DE.ISO-8859-1", false},
      {"LC_ALL= LC_CTYPE= LANG=", false},
      {"LC_ALL=POSIX LC_CTYPE= LANG=", false},
      {"LC_ALL=xx_XX.ISO-8859-1 LC_CTYPE= LANG=", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment);
    // LOCPATH makes the C library look for locales in the scratch folder, where de_DE.ISO-8859-1
    // was built. Query is not used, as its own LC_ALL would decide every case.
    Result search = RunCommand("env LOCPATH=" + locales + " " + c.environment + " " +
                               ORDOVIS_QUERY + " --data " + db + " --search S06.-");
    EXPECT_EQ(0, search.status) << search.out;
    // The same two hits in both encodings: "ä" is the one byte E4 in ISO-8859-1 and the two bytes
    // C3 A4 in UTF-8. The literals are split before "dels" because d and e are hexadecimal digits.
    EXPECT_EQ(c.latin1 ? "S06.-\tVerletzung innerhalb des Sch\xE4" "dels\n"
                         "S06.0\tGehirnersch\xFCtterung\n"
                       : "S06.-\tVerletzung innerhalb des Sch\xC3\xA4" "dels\n"
                         "S06.0\tGehirnersch\xC3\xBCtterung\n",
              search.out);
  }
}

}  // namespace

namespace {

std::string SharedFile(const std::string& relative) {
  return std::string(ORDOVIS_SHARED_DIR) + "/data/" + relative;
}

// The published editions 2014 to 2016 and the transitions between them,
// imported in one command in no order of years.
TEST_F(CommandLineTest, EditionsAndTransitionsOfThePublisherSideBySide) {
  const std::vector<std::string> sources = {
      SharedFile("ueberleitung/x1gut2016.zip"), SharedFile("icd10gm2015/x1gmt2015.zip"),
      SharedFile("icd10gm2016/x1gmt2016.zip"), SharedFile("ueberleitung/x1gut2015.zip"),
      SharedFile("icd10gm2014/x1gma2014-20131015.zip")};
  for (const std::string& s : sources) {
    REQUIRE_SHARED_FILE(SharedFilePresent(s), "a shared file", s);
  }
  std::string all;
  for (const std::string& s : sources) all += " " + s;
  Result import = Import(all);
  ASSERT_EQ(0, import.status) << import.out;
  Result listed = Query("--editions");
  EXPECT_EQ(0, listed.status);
  EXPECT_EQ("edition 2014 ICD-10-GM 2014\nedition 2015 ICD-10-GM 2015\n"
            "edition 2016 ICD-10-GM 2016 (shown by default)\n"
            "transition 2014-2015\ntransition 2015-2016\n",
            listed.out);

  struct {
    const char* args;
    int status;
    const char* out;  // the whole output; "" for none
  } cases[] = {
      // Split (2016), not automatic forward, automatic back.
      {"--history A04.70",
       0,
       "2014-2015 A04.7 Enterokolitis durch Clostridium difficile\n"
       "2015->2016 split: A04.7 -> A04.70, A04.71, A04.72, A04.73, A04.79 (not automatic, back "
       "automatic)\n"
       "2016 A04.70 Enterokolitis durch Clostridium difficile ohne Megakolon, ohne sonstige "
       "Organkomplikationen\n"},
      // New (2015), then a changed title (2016); any notation.
      {"--history u6933 --edition 2015",
       0,
       "2014->2015 new: UNDEF -> U69.33 (not automatic, back automatic)\n"
       "2015 U69.33 Intraven\xC3\xB6ser Konsum (Meth-)Amphetamin-haltiger Stoffe\n"
       "2015->2016 title changed: U69.33 (automatic, back automatic)\n"
       "2016 U69.33 Sekund\xC3\xA4re Schl\xC3\xBCsselnummern f\xC3\xBCr die Art des Konsums "
       "psychotroper Substanzen bei durch diese verursachten psychischen und "
       "Verhaltensst\xC3\xB6rungen: Intraven\xC3\xB6ser Konsum (Meth-)Amphetamin-haltiger "
       "Stoffe\n"},
      {"--history E11.90", 0,
       "2014-2016 E11.90 Diabetes mellitus, Typ 2: Ohne Komplikationen: Nicht als entgleist "
       "bezeichnet\n"},
      {"--history G83.5", 0,
       "2014-2015 G83.80 Locked-in-Syndrom\n"
       "2015->2016 replaced: G83.80 -> G83.5 (automatic, back automatic)\n"
       "2016 G83.5 Locked-in-Syndrom\n"},
      {"--history X99.99", 1, "ordovis-query: no code \"X99.99\" in the edition\n"},
      {"--map A04.7 --from 2014 --to 2016", 1,
       "A04.70\tEnterokolitis durch Clostridium difficile ohne Megakolon, ohne sonstige "
       "Organkomplikationen\tnot automatic\n"
       "A04.71\tEnterokolitis durch Clostridium difficile ohne Megakolon, mit sonstigen "
       "Organkomplikationen\tnot automatic\n"
       "A04.72\tEnterokolitis durch Clostridium difficile mit Megakolon, ohne sonstige "
       "Organkomplikationen\tnot automatic\n"
       "A04.73\tEnterokolitis durch Clostridium difficile mit Megakolon, mit sonstigen "
       "Organkomplikationen\tnot automatic\n"
       "A04.79\tEnterokolitis durch Clostridium difficile, nicht n\xC3\xA4her bezeichnet\tnot "
       "automatic\n"},
      {"--map A0472 --from 2016 --to 2014", 0,
       "A04.7\tEnterokolitis durch Clostridium difficile\tautomatic\n"},
      {"--map G83.80 --from 2014 --to 2016", 0, "G83.5\tLocked-in-Syndrom\tautomatic\n"},
      {"--map A97.0 --from 2016 --to 2015", 1,
       "A90\tDengue-Fieber [Klassische Dengue]\tnot automatic\n"
       "A91\tH\xC3\xA4morrhagisches Dengue-Fieber\tnot automatic\n"},
      {"--map X99.9 --from 2015 --to 2016", 2,
       "ordovis-query: no code \"X99.9\" in the edition 2015\n"},
      {"--edition 2014 --search 'clostridium difficile'", 0,
       "A04.7\tEnterokolitis durch Clostridium difficile\n"},
  };
  for (const auto& c : cases) {
    Result r = Query(c.args);
    EXPECT_EQ(c.status, r.status) << c.args << "\n" << r.out;
    EXPECT_EQ(c.out, r.out) << c.args;
  }
  Result gap = Query("--map A04.7 --from 2015 --to 2017");
  EXPECT_EQ(3, gap.status);
  EXPECT_NE(std::string::npos, gap.out.find("no transition is kept from 2016 toward 2017"))
      << gap.out;

  // Replacing a kept edition leaves the others; removing the one shown shows the newest left.
  const std::string kept_2015 = ReadFileString(dir_ + "/editions/2015/ordovis.manifest");
  ASSERT_EQ(0, Import(SharedFile("icd10gm2014/x1gma2014-20131015.zip")).status);
  EXPECT_EQ(kept_2015, ReadFileString(dir_ + "/editions/2015/ordovis.manifest"));
  Result removed = Import("--remove 2016");
  EXPECT_EQ(0, removed.status) << removed.out;
  EXPECT_EQ(ReadFileString(dir_ + "/editions/2015/ordovis.manifest"),
            ReadFileString(dir_ + "/ordovis.manifest"));
  Result shown = Query("--search 'clostridium difficile'");
  EXPECT_EQ("A04.7\tEnterokolitis durch Clostridium difficile\n", shown.out);
  Result history = Query("--history A04.7");
  EXPECT_EQ(0, history.status);
  EXPECT_NE(std::string::npos, history.out.find("2015->2016 split: A04.7 -> A04.70"))
      << history.out;
}

}  // namespace
