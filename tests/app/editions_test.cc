// The main window on a data folder that keeps editions and the transitions between them: the
// invented editions 2017, 2018 and 2019 of tests/tools/keptfixture.h, whose newest the folder's own
// files are. The "&Ausgabe" menu shows any of them whole and the registry remembers the choice; the
// history line tells the code's history from the transitions, on both tabs.
#include "app/Ordovis.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/programfolder.h"
#include "tests/app/windowparts.h"
#include "tests/app/xvfbdisplay.h"
#include "tests/support/filebytes.h"
#include "tests/support/scratchdir.h"
#include "tests/tools/keptfixture.h"
#include "tools/importer.h"

namespace {

::testing::Environment* const display = ::testing::AddGlobalTestEnvironment(new XvfbDisplay);

const char kEditionEntry[] = "edition";

class EditionsTest : public MainWindowTest {
 protected:
  // The window reads the folder of its executable: the editions and transitions are imported
  // there, afresh for each test, in no order of years.
  void SetUp() override {
    for (const std::string& source :
         {kept_fixture::WriteEdition(sources_.Path(), 2018),
          kept_fixture::WriteTransition(sources_.Path(), 2019),
          kept_fixture::WriteEdition(sources_.Path(), 2019),
          kept_fixture::WriteEdition(sources_.Path(), 2017),
          kept_fixture::WriteTransition(sources_.Path(), 2018)}) {
      Import(source);
    }
    Settings().deleteEntry(kSettingsSection, kEditionEntry);
  }

  static FX::FXRegistry& Settings() { return XvfbDisplay::App()->reg(); }

  void Import(const std::string& source) {
    ImportRequest request;
    request.source = source;
    request.target = folder_;
    ImportCounts counts;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(RunImport(request, &counts, &warnings, &error)) << source << ": " << error;
  }

  // The entries of "&Ausgabe", the one checked marked "* ".
  std::vector<std::string> EditionMenu() {
    std::vector<std::string> labels;
    for (FX::FXMenuCaption* entry : MenuEntries(window, "Ausgabe")) {
      const bool checked = entry->isMemberOf(FXMETACLASS(FX::FXMenuRadio)) &&
                           static_cast<FX::FXMenuRadio*>(entry)->getCheck();
      labels.push_back((checked ? "* " : "") + std::string(entry->getText().text()));
    }
    return labels;
  }

  // Chooses the entry of "&Ausgabe" named label, as a click on it does.
  void ChooseEdition(const std::string& label) {
    for (FX::FXMenuCaption* entry : MenuEntries(window, "Ausgabe")) {
      if (entry->getText() == label.c_str()) {
        window->handle(entry, FXSEL(FX::SEL_COMMAND, Ordovis::ID_SHOW_EDITION),
                       reinterpret_cast<void*>(1));
        return;
      }
    }
    ADD_FAILURE() << "no entry " << label;
  }

  // The tree item of a chapter, group or code (ISO-8859-1), or null.
  FX::FXTreeItem* Item(const char* code) { return tree->findCodeItem(code); }

  void SelectInTree(const char* code) {
    tabbook->setCurrent(0, TRUE);
    FX::FXTreeItem* item = Item(code);
    ASSERT_NE(item, nullptr) << code;
    tree->setCurrentItem(item, TRUE);
  }

  // The history line as it shows: "<none>" while it is hidden.
  std::string History() {
    FX::FXLabel* line = HistoryLine(window);
    if (line == nullptr || !line->shown()) return "<none>";
    return line->getText().text();
  }

  std::string CopiedText() {
    window->handle(window, FXSEL(FX::SEL_COMMAND, Ordovis::ID_COPY_TEXT), nullptr);
    return Clipboard();
  }

  // Lets the window look at its folder, as it does now and then.
  void CheckFolder() {
    window->handle(window, FXSEL(FX::SEL_TIMEOUT, Ordovis::ID_CHECK_EDITION), nullptr);
  }

  void Remove(const std::string& name) {
    std::string done, error;
    ASSERT_TRUE(RemoveKept(folder_, name, &done, &error)) << error;
  }

  // Imports 2019 into the folder, whose own edition the window shows, and declines the offer of
  // it; then the window looks at what the folder keeps.
  void Import2019AndDecline() {
    Import(kept_fixture::WriteEdition(sources_.Path(), 2019));
    BoxCloser no(0);
    XvfbDisplay::App()->addTimeout(&no, 0, 200);
    CheckFolder();
    XvfbDisplay::App()->removeTimeout(&no, 0);
    ASSERT_EQ(no.boxes, 1);
    CheckFolder();
  }

  ScratchDir sources_;
  const std::string folder_ = ExecutableDirectory();
};

TEST_F(EditionsTest, TheMenuListsTheKeptEditionsNewestFirst) {
  OpenWindow();
  EXPECT_EQ(EditionMenu(),
            (std::vector<std::string>{"* ICD-10-GM 2019", "ICD-10-GM 2018", "ICD-10-GM 2017"}));
  EXPECT_EQ(StatusEdition(window), "ICD-10-GM 2019");
  EXPECT_NE(Item("A00.9"), nullptr);
}

// Tree, search, status line, details and copies are all of the edition chosen; the registry keeps
// a kept edition chosen, and forgets the choice when the folder's own is chosen again.
TEST_F(EditionsTest, TheEditionChosenIsShownWholeAndRemembered) {
  OpenWindow();
  EXPECT_EQ(Search("Salmonellen"), std::vector<std::string>{"\tKeine Ergebnis"});
  ChooseEdition("ICD-10-GM 2017");
  EXPECT_EQ(list->getNumItems(), 0);  // the other edition's hits are gone
  EXPECT_EQ(EditionMenu(),
            (std::vector<std::string>{"ICD-10-GM 2019", "ICD-10-GM 2018", "* ICD-10-GM 2017"}));
  EXPECT_EQ(StatusEdition(window), "ICD-10-GM 2017");
  EXPECT_STREQ(Settings().readStringEntry(kSettingsSection, kEditionEntry, ""), "2017");
  EXPECT_EQ(Item("A00.9"), nullptr);
  SelectInTree("A02.0");  // dropped in 2018
  EXPECT_EQ(StatusDetails(window), "A02.0: zur Verschl\xC3\xBCsselung zugelassen");
  EXPECT_EQ(CopiedText(), "Salmonellenenteritis");
  SelectInTree("A00.0");
  EXPECT_EQ(CopiedText(), "Cholera, klassisch");  // 2018 has it as "Cholera durch Vibrio ..."
  EXPECT_EQ(Search("Salmonellen"),
            (std::vector<std::string>{"A02.-\tSalmonellen", "A02.0\tSalmonellenenteritis"}));

  ChooseEdition("ICD-10-GM 2019");
  EXPECT_STREQ(Settings().readStringEntry(kSettingsSection, kEditionEntry, "(none)"), "(none)");
  EXPECT_EQ(StatusEdition(window), "ICD-10-GM 2019");
  EXPECT_EQ(Item("A02.0"), nullptr);
  EXPECT_EQ(EditionMenu(),
            (std::vector<std::string>{"* ICD-10-GM 2019", "ICD-10-GM 2018", "ICD-10-GM 2017"}));
}

TEST_F(EditionsTest, TheEditionRememberedIsShownAtTheStart) {
  Settings().writeStringEntry(kSettingsSection, kEditionEntry, "2018");
  OpenWindow();
  EXPECT_EQ(StatusEdition(window), "ICD-10-GM 2018");
  EXPECT_EQ(EditionMenu(),
            (std::vector<std::string>{"ICD-10-GM 2019", "* ICD-10-GM 2018", "ICD-10-GM 2017"}));
  SelectInTree("A00.0");
  EXPECT_EQ(CopiedText(), "Cholera durch Vibrio cholerae O:1");
}

// An edition remembered that is not kept (any more) gives way to the folder's own, with a line on
// the console, and is forgotten.
TEST_F(EditionsTest, AnEditionRememberedButNotKeptGivesWayToTheFoldersOwn) {
  for (const char* remembered : {"2016", "zwanzig"}) {
    Settings().writeStringEntry(kSettingsSection, kEditionEntry, remembered);
    testing::internal::CaptureStdout();
    OpenWindow();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("the edition " + std::string(remembered) + " is no longer kept in " +
                           folder_ + "editions: showing the folder's own edition\n"),
              std::string::npos)
        << console;
    EXPECT_EQ(StatusEdition(window), "ICD-10-GM 2019") << remembered;
    EXPECT_STREQ(Settings().readStringEntry(kSettingsSection, kEditionEntry, "(none)"), "(none)");
  }
}

// The history of each kind of change, of the code current on the tab in front; nothing for a
// chapter or a group.
TEST_F(EditionsTest, TheHistoryLineTellsTheCodesHistoryOnBothTabs) {
  OpenWindow();
  const struct {
    const char* edition;
    const char* code;
    const char* history;
  } cases[] = {
      {"ICD-10-GM 2019", "A00.9", "Verlauf: bis 2018: A00.0, A00.1, 2019 zusammengelegt zu A00.9"},
      {"ICD-10-GM 2019", "A04.0", "Verlauf: neu seit 2018"},
      {"ICD-10-GM 2019", "A01.-", "Verlauf: unver\xC3\xA4ndert 2017-2019"},
      {"ICD-10-GM 2018", "A01.00", "Verlauf: bis 2017: A01.0, 2018 geteilt in A01.00, A01.01"},
      {"ICD-10-GM 2018", "A03.0", "Verlauf: 2019 ersetzt durch A03.1"},
      {"ICD-10-GM 2017", "A02.0", "Verlauf: 2018 gestrichen"},
  };
  for (const auto& c : cases) {
    ChooseEdition(c.edition);
    ASSERT_EQ(StatusEdition(window), c.edition);
    SelectInTree(c.code);
    EXPECT_EQ(History(), c.history) << c.edition << " " << c.code << ", tree";
    tree->setCurrentItem(tree->getFirstItem(), TRUE);  // the chapter
    EXPECT_EQ(History(), "") << c.edition << ", chapter";
    tree->setCurrentItem(tree->getFirstItem()->getFirst(), TRUE);  // its group
    EXPECT_EQ(History(), "") << c.edition << ", group";
    ASSERT_FALSE(Search(c.code).empty());
    EXPECT_EQ(History(), c.history) << c.edition << " " << c.code << ", search";
    tabbook->setCurrent(0, TRUE);
    EXPECT_EQ(History(), "") << c.edition << ", the tree's group again";
  }
}

// What the folder keeps is looked at now and then: an edition removed leaves the menu, and the
// history line goes with the last transition and comes back with one.
TEST_F(EditionsTest, WhatTheFolderKeepsMeanwhileShowsInTheMenuAndTheHistoryLine) {
  OpenWindow();
  SelectInTree("A03.1");
  const std::string replaced = "Verlauf: bis 2018: A03.0, 2019 ersetzt durch A03.1";
  EXPECT_EQ(History(), replaced);
  Remove("2017");
  CheckFolder();
  EXPECT_EQ(EditionMenu(), (std::vector<std::string>{"* ICD-10-GM 2019", "ICD-10-GM 2018"}));
  Remove("2017-2018");
  Remove("2018-2019");
  CheckFolder();
  EXPECT_EQ(History(), "<none>");
  Import(kept_fixture::WriteTransition(sources_.Path(), 2019));
  CheckFolder();
  EXPECT_EQ(History(), replaced);
}

// An import that replaces the kept edition shown is offered, and the new files shown, of that
// edition; one that replaces the folder's own meanwhile is none of the window's business.
TEST_F(EditionsTest, AnImportReplacingTheKeptEditionShownIsOffered) {
  OpenWindow();
  ChooseEdition("ICD-10-GM 2017");
  BoxCloser yes(1);
  Import(kept_fixture::WriteEdition(sources_.Path(), 2019));
  XvfbDisplay::App()->addTimeout(&yes, 0, 200);
  CheckFolder();
  EXPECT_EQ(yes.boxes, 0);
  kept_fixture::WriteFile(sources_.Path() + "/x1gmt2017/Klassifikationsdateien/icd10gm2017syst_kodes.txt",
                          kept_fixture::CodeLine({"A00", false, "Cholera"}) +
                              kept_fixture::CodeLine({"A00.0", true, "Cholera, neu gefasst"}));
  Import(sources_.Path() + "/x1gmt2017");
  CheckFolder();
  XvfbDisplay::App()->removeTimeout(&yes, 0);
  EXPECT_EQ(yes.boxes, 1);
  EXPECT_NE(yes.text.find("(ICD-10-GM 2017)"), std::string::npos) << yes.text;
  EXPECT_EQ(StatusEdition(window), "ICD-10-GM 2017");
  EXPECT_EQ(Item("A02.0"), nullptr);
  SelectInTree("A00.0");
  EXPECT_EQ(CopiedText(), "Cholera, neu gefasst");
}

// Declined, an import that replaces the folder's own edition leaves the history line with the
// edition shown: the code's history in 2018, not that of the new 2019 files, which have no A03.0.
TEST_F(EditionsTest, TheHistoryLineFollowsTheEditionShownAfterAReplacementDeclined) {
  Remove("2019");
  Remove("2018-2019");
  OpenWindow();
  ASSERT_EQ(StatusEdition(window), "ICD-10-GM 2018");
  SelectInTree("A03.0");
  EXPECT_EQ(History(), "Verlauf: unver\xC3\xA4ndert 2017-2018");
  Import(kept_fixture::WriteTransition(sources_.Path(), 2019));
  Import2019AndDecline();
  EXPECT_EQ(StatusEdition(window), "ICD-10-GM 2018");
  EXPECT_EQ(History(), "Verlauf: 2019 ersetzt durch A03.1");
  EXPECT_EQ(CopiedText(), "Shigellose durch S. dysenteriae");
}

// Declined, an import that replaces the folder's own edition makes the edition shown a kept one:
// the top entry of "&Ausgabe" is the folder's own (2019), and chosen it shows the new files and
// is not remembered as the kept 2019, so that the next import shows again.
TEST_F(EditionsTest, AfterAReplacementDeclinedTheTopEntryIsTheFoldersOwn) {
  Remove("2019");
  OpenWindow();
  ASSERT_EQ(StatusEdition(window), "ICD-10-GM 2018");
  Import2019AndDecline();
  EXPECT_EQ(EditionMenu(),
            (std::vector<std::string>{"ICD-10-GM 2019", "* ICD-10-GM 2018", "ICD-10-GM 2017"}));
  ChooseEdition("ICD-10-GM 2019");
  EXPECT_EQ(StatusEdition(window), "ICD-10-GM 2019");
  EXPECT_STREQ(Settings().readStringEntry(kSettingsSection, kEditionEntry, "(none)"), "(none)");
  EXPECT_EQ(EditionMenu(),
            (std::vector<std::string>{"* ICD-10-GM 2019", "ICD-10-GM 2018", "ICD-10-GM 2017"}));
}

// A transition found damaged when the history reads it: the line says so, the console and a box
// name the file, once.
TEST_F(EditionsTest, AHistoryThatCannotBeReadIsToldOnce) {
  const std::string file = folder_ + "transitions/2018-2019/newer.dat";
  const Bytes bytes = ReadFileBytes(file);
  ASSERT_GT(bytes.size(), 100u);
  PatchBytes(file, bytes.size() / 2, {static_cast<unsigned char>(bytes[bytes.size() / 2] ^ 0x5a)});
  OpenWindow();
  BoxCloser closer;
  XvfbDisplay::App()->addTimeout(&closer, 0, 200);
  testing::internal::CaptureStdout();
  SelectInTree("A00.9");
  const std::string console = testing::internal::GetCapturedStdout();
  XvfbDisplay::App()->removeTimeout(&closer, 0);
  EXPECT_EQ(History(), "Verlauf: nicht lesbar");
  EXPECT_EQ(closer.boxes, 1);
  EXPECT_NE(closer.text.find(file), std::string::npos) << closer.text;
  EXPECT_EQ(console.rfind(file, 0), 0u) << console;
  XvfbDisplay::App()->addTimeout(&closer, 0, 200);
  SelectInTree("A04.0");
  XvfbDisplay::RunUntil([] { return false; });
  EXPECT_EQ(closer.boxes, 1);
  EXPECT_EQ(History(), "Verlauf: nicht lesbar");
}

}  // namespace
