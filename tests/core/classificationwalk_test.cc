/*
 * Checks how chapter, group and code records become a tree of items, and how the walk reports
 * files that are missing, damaged or at odds with each other. A test writes small databases into
 * its own folder, may then damage a record, patch a number or remove an index, and runs the whole
 * walk or the chapters' walk over them. The recorder turns what the walk adds into strings that
 * hold parent number, kind and text, so a tree is compared as one flat list in walk order. The
 * folder outlives the single walk, and the databases are opened anew for each, so a test can walk,
 * change the files and walk again.
 */
#include "core/classificationwalk.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/classificationdatabases.h"
#include "engine/gxderror.h"
#include "tests/core/testdatabases.h"

namespace {

// Records each item as "parent-number kind text", numbered in the order
// the walk adds them (parent 0: top level).
class ItemRecorder : public ClassificationTreeBuilder {
 public:
  // The handle given back for an item is its place in the list, counted from 1, cast to a pointer.
  // The walk passes it in again as the parent of the item's children, so "3 1 A00.0 - Cholera
  // null" says that the parent is the third item recorded. The handles are numbers and must not be
  // dereferenced.
  void* AddItem(void* parent, unsigned kind, const char* code,
                const char* title) override {
    size_t parent_number = reinterpret_cast<size_t>(parent);
    items.push_back(std::to_string(parent_number) + " " + std::to_string(kind) + " " +
                    EntryText(kind, code, title));
    // Taken after the push, so the first item gets 1. A handle of 0 would be a null pointer, which
    // stands for the top level, and its children would be recorded as top-level items.
    return reinterpret_cast<void*>(items.size());
  }
  std::vector<std::string> items;
};

// The fixture keeps the folder and the recorder across the walks of one test; the recorded items
// are those of the last walk. A test must write all three databases, an empty one too, before a
// walk can succeed: one that was not written has no index, and the walk fails with its name.
class WalkTest : public ::testing::Test {
 protected:
  // Opens the three databases as the browser does and walks them; the
  // browser's console line for a walk that stopped goes to *console. The
  // core itself writes nothing, on either stream.
  int Walk(std::string* console = nullptr) { return WalkWith(&ClassificationDatabases::Walk, console); }
  // The top level alone, as the window walks it at its start.
  int WalkChapters(std::string* console = nullptr) {
    return WalkWith(&ClassificationDatabases::WalkChapters, console);
  }
  // Runs the walk given as a member pointer, so that both walks pass through the same opening and
  // the same check of the output streams. The result is 1 where the outcome converts to true and 0
  // where it does not; the outcome's message goes to *console, if one is given, in either case.
  int WalkWith(DatabaseOutcome (ClassificationDatabases::*walk)(ClassificationTreeBuilder&),
               std::string* console) {
    // Parent numbers are positions in this list. With the items of an earlier walk left in it, the
    // numbering would not start at 1 again and no expected list would match.
    recorder_.items.clear();
    // Local to the call, so each walk opens the files as they are at that moment, with the damage
    // a test has done since the walk before.
    ClassificationDatabases databases;
    // Opened before the capture starts, so the check for silence covers the walk alone. The
    // openings are kept in the fixture because the databases are gone when the call returns.
    openings_ = databases.Open(folder_.dir(), OpeningPolicy::kSelfCheck).databases;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const DatabaseOutcome walked = (databases.*walk)(recorder_);
    // Text still in the stdio buffers would not be in the captured output, and a walk that prints
    // would pass the two checks below.
    std::fflush(stdout);
    std::fflush(stderr);
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    if (console != nullptr) *console = walked.message;
    return walked ? 1 : 0;
  }

  // The first chapter has two groups and the second has one, so codes for A00, B00 and U00 lead
  // the walk through a change of group and then a change of chapter. \xE4 is a single byte above
  // ASCII, which has to come through the database and the walk unchanged. Codes are left to the
  // test to write.
  void WriteStandardChaptersAndGroups() {
    folder_.WriteChapters({{"A00-B99", "Infektionen"}, {"U00-U99", "Sonderzwecke"}});
    folder_.WriteGroups({{"A00-A09", "Darm"}, {"B00-B09", "Haut"}, {"U00-U49", "Vorl\xE4ufig"}});
  }

  TestDatabaseFolder folder_;
  ItemRecorder recorder_;
  std::vector<DatabaseOpening> openings_;  // of the last Walk
};

// Code and title are joined by " - ", and null counts as empty. For an empty title that gives "IV
// - ", which the trimming for chapters and groups cuts to "IV -", while a code keeps its last
// blank, as in "X12 - ". Trimming takes blanks and tabs from both ends and leaves the separator
// inside alone.
TEST(EntryTextTest, JoinsCodeAndTitleAndTrimsOnlyChaptersAndGroups) {
  EXPECT_EQ("IV - Xyz", EntryText(kChapterEntry, "IV", "Xyz"));
  EXPECT_EQ("IV -", EntryText(kChapterEntry, "IV", ""));
  EXPECT_EQ("IV -", EntryText(kGroupEntry, "IV", nullptr));
  EXPECT_EQ("A - b", EntryText(kGroupEntry, " A", "b \t"));
  EXPECT_EQ("X12 - ", EntryText(kLeafCodeEntry, "X12", ""));
  EXPECT_EQ("X12 - ", EntryText(kNodeCodeEntry, "X12", nullptr));
  EXPECT_EQ(" - ", EntryText(kNodeCodeEntry, nullptr, nullptr));
  // The joined text " - " loses both blanks and leaves the bare hyphen that a tree of empty
  // databases shows.
  EXPECT_EQ("-", EntryText(kChapterEntry, nullptr, nullptr));
}

// The number after the parent is the kind: 3 for a chapter, 2 for a group, 0 for a code written
// with 'N' and 1 for one written with 'T'.
TEST_F(WalkTest, PlacesChaptersGroupsAndThreeLevelsOfCodes) {
  WriteStandardChaptersAndGroups();
  // Written out of order: the walk follows the index.
  folder_.WriteCodes({
      {"U00.-", "Neu", "3", "U00-U99", "U00-U49", 'N'},
      {"A00.-", "Cholera", "3", "A00-B99", "A00-A09", 'N'},
      {"A00.1-", "Cholera eins", "4", "A00-B99", "A00-A09", 'N'},
      {"A00.10", "Cholera eins null", "5", "A00-B99", "A00-A09", 'T'},
      {"A00.0", "Cholera null", "4", "A00-B99", "A00-A09", 'T'},
      {"A01", "Typhus", "3", "A00-B99", "A00-A09", 'T'},
      {"B00.-", "Herpes", "3", "A00-B99", "B00-B09", 'N'},
      {"U00.0", "Neu null", "4", "U00-U99", "U00-U49", 'T'},
  });
  EXPECT_EQ(1, Walk());
  // The parent numbers can be followed by counting lines: A00.1- is the fifth item, so A00.10 has
  // parent 5. A01 is of level 3 again and goes back to the group, item 2. B00-B09 is item 8 and
  // hangs under chapter 1, while U00-U99 is item 10 and has parent 0.
  EXPECT_EQ((std::vector<std::string>{
                "0 3 A00-B99 - Infektionen",
                "1 2 A00-A09 - Darm",
                "2 0 A00.- - Cholera",
                "3 1 A00.0 - Cholera null",
                "3 0 A00.1- - Cholera eins",
                "5 1 A00.10 - Cholera eins null",
                "2 1 A01 - Typhus",
                "1 2 B00-B09 - Haut",
                "8 0 B00.- - Herpes",
                "0 3 U00-U99 - Sonderzwecke",
                "10 2 U00-U49 - Vorl\xE4ufig",
                "11 0 U00.- - Neu",
                "12 1 U00.0 - Neu null",
            }),
            recorder_.items);
}

// The items of the top level among the recorded ones.
std::vector<std::string> TopLevel(const std::vector<std::string>& items) {
  std::vector<std::string> top;
  for (const std::string& item : items) {
    // The search is tied to position 0, so an item whose parent number merely ends in 0 is left
    // out: in "10 2 U00-U49" the text "0 " starts at position 1.
    if (item.rfind("0 ", 0) == 0) top.push_back(item);
  }
  return top;
}

// The chapters alone are the whole walk's top level: every chapter, one with codes after a code
// that cannot be read too (the chapters' walk reads the first code only); without codes the first
// chapter alone, without chapters a hyphen.
TEST_F(WalkTest, TheChaptersAreTheTopLevelOfTheWholeWalk) {
  WriteStandardChaptersAndGroups();
  std::vector<FAU> codes = folder_.WriteCodes({{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'},
                                               {"B00", "Zwei", "3", "A00-B99", "B00-B09", 'T'},
                                               {"U00", "Drei", "3", "U00-U99", "U00-U49", 'T'}});
  ASSERT_EQ(1, Walk());
  // Taken from the undamaged folder. Once the record of B00 is damaged, the whole walk stops after
  // A00 and no longer gives the full list to compare with.
  const std::vector<std::string> top = TopLevel(recorder_.items);
  ASSERT_EQ(2u, top.size());
  EXPECT_EQ(1, WalkChapters());
  EXPECT_EQ(top, recorder_.items);
  folder_.DamageObject(kCodeDatabase, codes[1]);
  EXPECT_EQ(1, WalkChapters());
  EXPECT_EQ(top, recorder_.items);
  std::string console;
  EXPECT_EQ(0, Walk(&console));
  EXPECT_NE(std::string::npos, console.find("after code A00")) << console;
}

// With no code to lead it on, the whole walk places the first chapter and its first group and
// succeeds. The chapters and groups that remain do not count as damage here, unlike those left
// over after a last code.
TEST_F(WalkTest, WithoutCodesTheChaptersAreTheFirstAlone) {
  WriteStandardChaptersAndGroups();
  folder_.WriteCodes({});
  EXPECT_EQ(1, Walk());
  EXPECT_EQ((std::vector<std::string>{"0 3 A00-B99 - Infektionen", "1 2 A00-A09 - Darm"}),
            recorder_.items);
  EXPECT_EQ(1, WalkChapters());
  EXPECT_EQ(std::vector<std::string>{"0 3 A00-B99 - Infektionen"}, recorder_.items);
}

// What the chapters' walk meets on its way is told as the whole walk tells it: a missing index, a
// first record that cannot be read.
TEST_F(WalkTest, TheChaptersWalkTellsWhatItMeetsAsTheWholeWalk) {
  std::string walked, chapters;
  // The databases are added one by one, so each walk gets one step further: first the group index
  // is missing, then the code index, and at last all three are there and the group record is the
  // one that cannot be read.
  folder_.WriteChapters({{"A00-B99", "Infektionen"}});
  EXPECT_EQ(0, WalkChapters(&chapters));
  EXPECT_EQ("No Index for Group: 0", chapters);
  std::vector<FAU> groups = folder_.WriteGroups({{"A00-A09", "Darm"}});
  EXPECT_EQ(0, WalkChapters(&chapters));
  EXPECT_EQ("No Index for Codes: 0", chapters);
  folder_.WriteCodes({{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'}});
  folder_.DamageObject(kGroupDatabase, groups[0]);
  EXPECT_EQ(0, Walk(&walked));
  EXPECT_EQ(0, WalkChapters(&chapters));
  EXPECT_EQ(walked, chapters);
  EXPECT_NE(std::string::npos, chapters.find(folder_.DataPath(kGroupDatabase))) << chapters;
  // The recorder holds the items of the chapters' walk, the last one run. The chapter itself could
  // be read, yet it is not shown when the first group cannot be.
  EXPECT_TRUE(recorder_.items.empty());
}

TEST_F(WalkTest, AChapterThatCannotBeReadStopsTheChaptersWalk) {
  std::string chapters;
  std::vector<FAU> written = folder_.WriteChapters(
      {{"A00-A99", "Erstes"}, {"B00-B99", "Zweites"}, {"C00-C99", "Drittes"}});
  folder_.WriteGroups({{"A00-A09", "a"}, {"B00-B09", "b"}, {"C00-C09", "c"}});
  folder_.WriteCodes({{"A00", "Eins", "3", "A00-A99", "A00-A09", 'T'},
                      {"B00", "Zwei", "3", "B00-B99", "B00-B09", 'T'}});
  // The record at written[1] is B00-B99, so one chapter can be read before the damage. C00-C99
  // behind it is intact but is not reached: the walk stops and does not skip.
  folder_.DamageObject(kKapitelDatabase, written[1]);
  // No code is named (the chapters' walk reads the first code alone); the chapters before stay.
  EXPECT_EQ(0, WalkChapters(&chapters));
  EXPECT_EQ(folder_.DataPath(kKapitelDatabase) +
                ": damaged: Error reading the object: Database exception: Wrong object type",
            chapters);
  EXPECT_EQ(std::vector<std::string>{"0 3 A00-A99 - Erstes"}, recorder_.items);
}

// Empty databases are not a failure, since their indexes exist. The chapter and the group are
// added without code or title, which EntryText turns into "-", and the group still hangs under the
// chapter as item 1.
TEST_F(WalkTest, ThreeEmptyDatabasesGiveOneHyphenWithOneChild) {
  folder_.WriteChapters({});
  folder_.WriteGroups({});
  folder_.WriteCodes({});
  EXPECT_EQ(1, Walk());
  EXPECT_EQ((std::vector<std::string>{"0 3 -", "1 2 -"}), recorder_.items);
  // The chapters alone: the hyphen.
  EXPECT_EQ(1, WalkChapters());
  EXPECT_EQ(std::vector<std::string>{"0 3 -"}, recorder_.items);
}

// The group, item 2, takes the place of the level-3 code that is not there. A00.0 becomes item 3
// and is then an ordinary parent for the level-5 code A00.05.
TEST_F(WalkTest, LevelFourBeforeAnyLevelThreeGoesUnderItsGroup) {
  folder_.WriteChapters({{"A00-B99", "Infektionen"}});
  folder_.WriteGroups({{"A00-A09", "Darm"}});
  folder_.WriteCodes({{"A00.0", "Vier", "4", "A00-B99", "A00-A09", 'T'},
                      {"A00.05", "F\xFC" "nf", "5", "A00-B99", "A00-A09", 'T'}});
  EXPECT_EQ(1, Walk());
  EXPECT_EQ((std::vector<std::string>{"0 3 A00-B99 - Infektionen", "1 2 A00-A09 - Darm",
                                      "2 1 A00.0 - Vier", "3 1 A00.05 - F\xFC" "nf"}),
            recorder_.items);
}

// Codes whose parent code is missing from the edition, or lies in another
// group, hang under their own group; a level-5 code without its level-4
// code under its level-3 code.
TEST_F(WalkTest, CodesWithoutTheirParentInTheGroupGoUnderTheGroup) {
  WriteStandardChaptersAndGroups();
  folder_.WriteCodes({
      {"A00.0", "Ohne Dreisteller", "4", "A00-B99", "A00-A09", 'N'},
      {"A00.05", "Unter dem Viersteller", "5", "A00-B99", "A00-A09", 'T'},
      {"A01.-", "Dreisteller", "3", "A00-B99", "A00-A09", 'N'},
      {"A01.11", "Ohne Viersteller", "5", "A00-B99", "A00-A09", 'T'},
      {"A02!", "Einziger Dreisteller", "3", "A00-B99", "A00-A09", 'T'},
      {"A07.9!", "Fremder Viersteller", "4", "A00-B99", "A00-A09", 'N'},
      {"A07.91", "Unter dem fremden", "5", "A00-B99", "A00-A09", 'T'},
      {"A08.12", "Ganz allein", "5", "A00-B99", "A00-A09", 'T'},
      {"B00.1", "Erster der Gruppe", "4", "A00-B99", "B00-B09", 'T'},
      {"U00.-", "Neu", "3", "U00-U99", "U00-U49", 'N'},
      {"U00.0", "Neu null", "4", "U00-U99", "U00-U49", 'T'},
  });
  EXPECT_EQ(1, Walk());
  // The parent is found by code, not by what came last. A01.11 goes under A01.- (item 5) although
  // the level-4 code before it was A00.0. A07.9! does not go under A02!, the level-3 code before
  // it, but under the group, and A07.91 finds it as item 8 in spite of the "!". A08.12 fits
  // neither A07.9! nor A02! and hangs under the group, item 2.
  EXPECT_EQ((std::vector<std::string>{
                "0 3 A00-B99 - Infektionen",
                "1 2 A00-A09 - Darm",
                "2 0 A00.0 - Ohne Dreisteller",
                "3 1 A00.05 - Unter dem Viersteller",
                "2 0 A01.- - Dreisteller",
                "5 1 A01.11 - Ohne Viersteller",
                "2 1 A02! - Einziger Dreisteller",
                "2 0 A07.9! - Fremder Viersteller",
                "8 1 A07.91 - Unter dem fremden",
                "2 1 A08.12 - Ganz allein",
                "1 2 B00-B09 - Haut",
                "11 1 B00.1 - Erster der Gruppe",
                "0 3 U00-U99 - Sonderzwecke",
                "13 2 U00-U49 - Vorl\xE4ufig",
                "14 0 U00.- - Neu",
                "15 1 U00.0 - Neu null",
            }),
            recorder_.items);
}

// B00 with level 2 and B01 with no level leave no line of their own, yet their group B00-B09
// appears as item 4. If such codes were passed over entirely, the walk would miss the step to that
// group and meet U00 out of step with the group index.
TEST_F(WalkTest, CodesOfOtherLevelsGetNoItemButMoveTheWalkOn) {
  WriteStandardChaptersAndGroups();
  folder_.WriteCodes({{"A00", "Drei", "3", "A00-B99", "A00-A09", 'T'},
                      {"B00", "Zwei", "2", "A00-B99", "B00-B09", 'T'},
                      {"B01", "Ohne", nullptr, "A00-B99", "B00-B09", 'T'},
                      {"U00", "Sonder", "3", "U00-U99", "U00-U49", 'T'}});
  EXPECT_EQ(1, Walk());
  EXPECT_EQ((std::vector<std::string>{"0 3 A00-B99 - Infektionen", "1 2 A00-A09 - Darm",
                                      "2 1 A00 - Drei", "1 2 B00-B09 - Haut",
                                      "0 3 U00-U99 - Sonderzwecke",
                                      "5 2 U00-U49 - Vorl\xE4ufig", "6 1 U00 - Sonder"}),
            recorder_.items);
}

TEST_F(WalkTest, LevelThreeAndFourOfTheGroupBeforeAreForgottenAtAGroupChange) {
  folder_.WriteChapters({{"A00-B99", "Infektionen"}});
  folder_.WriteGroups({{"A00-A09", "Darm"}, {"B00-B09", "Haut"}});
  folder_.WriteCodes({{"A00", "Drei", "3", "A00-B99", "A00-A09", 'N'},
                      {"A00.1", "Vier", "4", "A00-B99", "A00-A09", 'N'},
                      {"B00.11", "F\xFC" "nf", "5", "A00-B99", "B00-B09", 'T'}});
  // A00 is item 3 and A00.1 item 4 when the group changes. If either were still remembered, B00.11
  // could end up below a code of A00-A09; its parent has to be 5, the new group.
  EXPECT_EQ(1, Walk());
  // The level-5 code of the next group hangs under its own group.
  EXPECT_EQ((std::vector<std::string>{"0 3 A00-B99 - Infektionen", "1 2 A00-A09 - Darm",
                                      "2 0 A00 - Drei", "3 0 A00.1 - Vier",
                                      "1 2 B00-B09 - Haut", "5 1 B00.11 - F\xFC" "nf"}),
            recorder_.items);
}

// Codes and the chapter and group indexes that disagree are damage: the tree would show codes
// under a chapter or group they do not name. Each case stops where the mismatch is met.
TEST_F(WalkTest, ACodeAwayFromItsChapterOrGroupStopsTheWalk) {
  struct Case {
    std::vector<TestNamed> chapters, groups;
    std::vector<TestCode> codes;
    // The database whose index file the message must name. A mismatch is blamed on an index,
    // whereas a record that cannot be read is blamed on the data file.
    ClassificationDatabase damaged;
    size_t items;  // those shown before the stop
  };
  const std::vector<TestNamed> two_chapters = {{"A00-B99", "Infektionen"}, {"U00-U99", "Sonder"}};
  const std::vector<TestNamed> two_groups = {{"A00-A09", "Darm"}, {"U00-U49", "Neu"}};
  // The item counts show how far each walk gets. A second code that names an unknown chapter or
  // group leaves chapter, group and first code, so 3. A first code that does not fit leaves the
  // first chapter and group, so 2. With a group missing from the index, the step to B00-B09 adds
  // that item before the mismatch with "A01" is seen, so 4. Leftovers are found after the last
  // code, so the one code is already shown: 3.
  const Case cases[] = {
      // Beyond the last chapter and group.
      {{{"A00-B99", "Infektionen"}}, {{"A00-A09", "Darm"}},
       {{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'}, {"B00", "Zwei", "3", "X", "A00-A09", 'T'}},
       kKapitelDatabase, 3},
      {{{"A00-B99", "Infektionen"}}, {{"A00-A09", "Darm"}},
       {{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'}, {"B00", "Zwei", "3", "A00-B99", "Y", 'T'}},
       kGroupDatabase, 3},
      // The first code in another chapter or group than the first.
      {two_chapters, two_groups, {{"U00", "Eins", "3", "U00-U99", "A00-A09", 'T'}},
       kKapitelDatabase, 2},
      {two_chapters, two_groups, {{"A00", "Eins", "3", "A00-B99", "U00-U49", 'T'}},
       kGroupDatabase, 2},
      // A group missing from the index: the step lands on the one after it.
      {{{"A00-B99", "Infektionen"}}, {{"A00-A09", "Darm"}, {"B00-B09", "Haut"}},
       {{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'}, {"A05", "Zwei", "3", "A00-B99", "A01", 'T'}},
       kGroupDatabase, 4},
      // No chapter or group code at all.
      {{{"A00-B99", "Infektionen"}}, {{"A00-A09", "Darm"}},
       {{"A00", "Eins", "3", nullptr, "A00-A09", 'T'}}, kKapitelDatabase, 2},
      // Chapters or groups left over after the last code.
      {two_chapters, {{"A00-A09", "Darm"}}, {{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'}},
       kKapitelDatabase, 3},
      {{{"A00-B99", "Infektionen"}}, {{"A00-A09", "Darm"}, {"B00-B09", "Haut"}},
       {{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'}}, kGroupDatabase, 3},
  };
  for (const Case& c : cases) {
    // A folder for each case, so that no file of the case before can take part in the walk.
    TestDatabaseFolder folder;
    folder.WriteChapters(c.chapters);
    folder.WriteGroups(c.groups);
    folder.WriteCodes(c.codes);
    ClassificationDatabases databases;
    databases.Open(folder.dir(), OpeningPolicy::kQueryTree);
    ItemRecorder recorder;
    const DatabaseOutcome walked = databases.Walk(recorder);
    const std::string& console = walked.message;
    // Asks for damage in particular: a walk that merely failed, as for a missing index, would not
    // be enough.
    EXPECT_TRUE(walked.damaged()) << c.codes.back().code;
    const std::string file = folder.IndexPath(c.damaged);
    EXPECT_EQ(file, walked.file) << console;
    // The 11 is the length of ": damaged: ". The reason that follows differs from case to case and
    // is not compared.
    EXPECT_EQ(file + ": damaged: ", console.substr(0, file.size() + 11)) << console;
    EXPECT_EQ(c.items, recorder.items.size()) << console;
  }
}

TEST_F(WalkTest, ACodeIndexThatCountsOtherThanTheCodesWalkedIsDamage) {
  WriteStandardChaptersAndGroups();
  folder_.WriteCodes({{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'},
                      {"B00", "Zwei", "3", "A00-B99", "B00-B09", 'T'},
                      {"U00", "Drei", "3", "U00-U99", "U00-U49", 'T'}});
  // Shows that the three databases agree before the patch, so the failure below comes from the
  // count alone. The patched count is 4 against three codes written, and the message gives both
  // numbers.
  ASSERT_EQ(1, Walk());
  // The key count: the third field of the tree header, which follows the 52-byte file header.
  PatchU32(folder_.IndexPath(kCodeDatabase), 52 + 8, 4);
  std::string console;
  EXPECT_EQ(0, Walk(&console));
  EXPECT_EQ(folder_.IndexPath(kCodeDatabase) +
                ": damaged: the index counts 4 codes, the walk met 3",
            console);
}

TEST_F(WalkTest, AChapterThatCannotBeReadStopsTheWalk) {
  std::vector<FAU> chapters = folder_.WriteChapters(
      {{"A00-A99", "Erstes"}, {"B00-B99", "Zweites"}, {"C00-C99", "Drittes"}});
  folder_.WriteGroups({{"A00-A09", "a"}, {"B00-B09", "b"}, {"C00-C09", "c"}});
  folder_.WriteCodes({{"A00", "Eins", "3", "A00-A99", "A00-A09", 'T'},
                      {"B00", "Zwei", "3", "B00-B99", "B00-B09", 'T'},
                      {"B01", "Zwei b", "3", "B00-B99", "B00-B09", 'T'},
                      {"C00", "Drei", "3", "C00-C99", "C00-C09", 'T'}});
  // chapters[1] is B00-B99, which the walk needs when it comes to code B00. The message says
  // "after code A00" because that was the last code dealt with before the failure, which helps to
  // find the place in the data file.
  folder_.DamageObject(kKapitelDatabase, chapters[1]);
  std::string console;
  EXPECT_EQ(0, Walk(&console));
  EXPECT_EQ(folder_.DataPath(kKapitelDatabase) +
                ": damaged: Error reading the object after code A00: Database exception: "
                "Wrong object type",
            console);
  // What was placed before the damage stays, so a caller that gets a failure may already hold part
  // of a tree.
  EXPECT_EQ((std::vector<std::string>{"0 3 A00-A99 - Erstes", "1 2 A00-A09 - a",
                                      "2 1 A00 - Eins"}),
            recorder_.items);
}

TEST_F(WalkTest, ACodeThatCannotBeReadStopsTheWalk) {
  WriteStandardChaptersAndGroups();
  std::vector<FAU> codes =
      folder_.WriteCodes({{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'},
                          {"A01", "Zwei", "3", "A00-B99", "A00-A09", 'T'},
                          {"A02", "Drei", "3", "A00-B99", "A00-A09", 'T'}});
  // codes[1] is A01, in the middle of a group. A02 after it is intact but gets no item, because
  // the tree would otherwise lack a code without saying so.
  folder_.DamageObject(kCodeDatabase, codes[1]);
  std::string console;
  EXPECT_EQ(0, Walk(&console));
  EXPECT_EQ(folder_.DataPath(kCodeDatabase) +
                ": damaged: Error reading the object after code A00: Database exception: Wrong "
                "object type",
            console);
  EXPECT_EQ((std::vector<std::string>{"0 3 A00-B99 - Infektionen", "1 2 A00-A09 - Darm",
                                      "2 1 A00 - Eins"}),
            recorder_.items);
}

// With no code dealt with yet, the message has no "after code" part, and the tree stays empty.
TEST_F(WalkTest, AFirstRecordThatCannotBeReadStopsAtOnce) {
  std::vector<FAU> chapters = folder_.WriteChapters({{"A00-B99", "Infektionen"}});
  folder_.WriteGroups({{"A00-A09", "Darm"}});
  folder_.WriteCodes({{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'}});
  folder_.DamageObject(kKapitelDatabase, chapters[0]);
  std::string console;
  EXPECT_EQ(0, Walk(&console));
  EXPECT_EQ(folder_.DataPath(kKapitelDatabase) +
                ": damaged: Error reading the object: Database exception: Wrong object type",
            console);
  EXPECT_TRUE(recorder_.items.empty());
}

// Under the leak checker this also shows that the chapter read before is
// released.
TEST_F(WalkTest, AFirstGroupThatCannotBeReadStopsAtOnce) {
  folder_.WriteChapters({{"A00-B99", "Infektionen"}});
  std::vector<FAU> groups = folder_.WriteGroups({{"A00-A09", "Darm"}});
  folder_.WriteCodes({{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'}});
  folder_.DamageObject(kGroupDatabase, groups[0]);
  std::string console;
  EXPECT_EQ(0, Walk(&console));
  EXPECT_EQ(folder_.DataPath(kGroupDatabase) +
                ": damaged: Error reading the object: Database exception: Wrong object type",
            console);
  // The first chapter, group and code are needed before anything is shown, so the chapter that was
  // read well is not added either.
  EXPECT_TRUE(recorder_.items.empty());
}

TEST_F(WalkTest, MissingChapterFileMeansNoIndexAndAnEmptyTree) {
  folder_.WriteGroups({{"A00-A09", "Darm"}});
  folder_.WriteCodes({{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'}});
  std::string console;
  EXPECT_EQ(0, Walk(&console));
  // A database that failed to open still has its entry, so the list can be indexed by database.
  // The test stops here if the count differs, because the lines below index into the list.
  ASSERT_EQ(3u, openings_.size());
  EXPECT_EQ(kKapitelDatabase, openings_[0].which);
  EXPECT_EQ(gxErrFileOpen, openings_[0].error);
  EXPECT_EQ(folder_.DataPath(kKapitelDatabase), openings_[0].data_file);
  EXPECT_EQ(folder_.IndexPath(kKapitelDatabase), openings_[0].index_file);
  EXPECT_EQ("Database exception: Error opening file (" + folder_.DataPath(kKapitelDatabase) +
                ": No such file or directory)",
            openings_[0].message);
  EXPECT_TRUE(openings_[1].opened());
  // A failed open must not create the file it was looking for: an empty one would hide the loss at
  // the next start.
  EXPECT_FALSE(std::filesystem::exists(folder_.DataPath(kKapitelDatabase)));
  // The walk tells only that the index is absent; the reason, with path and system error, is in
  // the opening checked above.
  EXPECT_EQ("No Index for Kapitel: 0", console);
  EXPECT_TRUE(recorder_.items.empty());
}

// The walk looks for the indexes in the order chapters, groups, codes and names the first one
// missing. With only chapters written, both others are absent and Group is named.
TEST_F(WalkTest, MissingGroupAndCodeIndexesAreNamed) {
  folder_.WriteChapters({{"A00-B99", "Infektionen"}});
  std::string console;
  EXPECT_EQ(0, Walk(&console));
  EXPECT_EQ("No Index for Group: 0", console);
  folder_.WriteGroups({{"A00-A09", "Darm"}});
  EXPECT_EQ(0, Walk(&console));
  EXPECT_EQ("No Index for Codes: 0", console);
  EXPECT_TRUE(recorder_.items.empty());
}

// A lost index file beside its data file is rebuilt from the data file when the database is
// opened, once: the tree is whole again.
TEST_F(WalkTest, MissingIndexFilesAreRebuiltFromTheDataFiles) {
  WriteStandardChaptersAndGroups();
  folder_.WriteCodes({{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'},
                      {"B00", "Zwei", "3", "A00-B99", "B00-B09", 'T'},
                      {"U00", "Neu", "3", "U00-U99", "U00-U49", 'T'}});
  ASSERT_EQ(1, Walk());
  const std::vector<std::string> whole = recorder_.items;
  // Two chapters, three groups and three codes.
  ASSERT_EQ(8u, whole.size());

  // One index is lost at a time. The rebuilt one stays in the folder, so the next round starts
  // from a full set again.
  for (ClassificationDatabase which : {kKapitelDatabase, kGroupDatabase, kCodeDatabase}) {
    std::filesystem::remove(folder_.IndexPath(which));
    // The first open has to rebuild the index; the second finds it on disk and must not report a
    // rebuild again.
    for (bool expect_rebuilt : {true, false}) {
      ClassificationDatabases databases;
      const OpeningReport report = databases.Open(folder_.dir(), OpeningPolicy::kBrowser);
      EXPECT_TRUE(report.databases[which].opened()) << IndexFileName(which);
      EXPECT_EQ(expect_rebuilt, report.Rebuilt(which)) << IndexFileName(which);
    }
    recorder_.items.clear();
    EXPECT_EQ(1, Walk()) << IndexFileName(which);
    EXPECT_EQ(whole, recorder_.items) << IndexFileName(which);
  }
}

// A data file whose records cannot all be read gives no index: the open fails, says why, and
// leaves no part of an index that a later start would take for whole.
TEST_F(WalkTest, IndexThatCannotBeRebuiltIsAnError) {
  WriteStandardChaptersAndGroups();
  const std::vector<FAU> codes = folder_.WriteCodes({{"A00", "Eins", "3", "A00-B99", "A00-A09", 'T'},
                                                     {"A01", "Zwei", "3", "A00-B99", "A00-A09", 'T'}});
  // The length of the second code's code string, after its header.
  PatchU32(folder_.DataPath(kCodeDatabase), codes[1] + 8, 0x7fffffff);
  std::filesystem::remove(folder_.IndexPath(kCodeDatabase));

  ClassificationDatabases databases;
  const OpeningReport report = databases.Open(folder_.dir(), OpeningPolicy::kBrowser);
  const DatabaseOpening& opening = report.databases[kCodeDatabase];
  EXPECT_EQ(gxErrFileOpen, opening.error);
  EXPECT_TRUE(report.rebuilt.empty());
  // The report names the index that could not be made, although the broken record is in the data
  // file.
  EXPECT_EQ(folder_.IndexPath(kCodeDatabase), report.check.file);
  EXPECT_NE(std::string::npos, report.check.message.find("cannot be rebuilt")) << report.check.message;
  // Closed before the folder is examined, so that an index written on closing would be noticed
  // too.
  databases.Close();
  EXPECT_FALSE(std::filesystem::exists(folder_.IndexPath(kCodeDatabase)));
  // The whole listing is compared, so anything extra fails the test. The index data3.ndx is
  // absent, the lock file of the import stays, and the data file with the broken record is kept.
  const std::vector<std::string> left = {".ordovis-import.lock", "data1.dat", "data1.ndx",
                                         "data2.dat", "data2.ndx", "data3.dat"};
  EXPECT_EQ(left, FolderEntries(folder_.dir())) << "a temporary folder left";
}

}  // namespace
