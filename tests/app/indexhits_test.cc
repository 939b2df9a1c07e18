// The main window on the bundled sample imported with a small alphabetical index of our own,
// beside the test's executable: the result list's column "Verzeichnis" (the entry a hit was found
// through, with its codes where there are several), the count of hits beside the search button,
// the first hit selected, and the copies, tip and tree of a hit through the index.
#include "app/Ordovis.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/ResultList.h"
#include "core/programfolder.h"
#include "core/utf8.h"
#include "tests/app/windowparts.h"
#include "tests/app/xvfbdisplay.h"
#include "tests/support/scratchdir.h"
#include "tools/importer.h"

namespace {

::testing::Environment* const display = ::testing::AddGlobalTestEnvironment(new XvfbDisplay);

// The 2009-2010 layout (kind; number; print flag; primary, star and additional code; text;), in
// UTF-8 here and ISO-8859-1 in its file: a cross-reference, two entries of one code (the second
// longer than any column), a dagger code with its star code, a primary code with an additional
// one.
const char kIndex[] =
    "0;910001;1;;;;Magenverstimmung - s. \xC3\x9C" "belkeit;\n"
    "1;910002;1;A09;;;Brechdurchfall;\n"
    "1;910003;1;A09;;;Reisedurchfall, vermutlich infekti\xC3\xB6s, mit Erbrechen, Fieber und "
    "Bauchkr\xC3\xA4mpfen nach einer Fernreise in die Tropen;\n"
    "2;910004;1;E10.1+;M14.2*;;Arthropathie bei Typ-1-Diabetes mit Ketoazidose;\n"
    "3;910005;1;M00.0;;B95.6!;Staphylokokkenarthritis;\n";

const char kA09[] = "A09\tDurchfall und Magen-Darm-Entz\xC3\xBCndung, vermutlich infekti\xC3\xB6s";

class IndexHitsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    const std::string index = sources_.File("verzeichnis.txt");
    std::string latin1;
    size_t stop;
    ASSERT_TRUE(Latin1FromUtf8(kIndex, sizeof(kIndex) - 1, &latin1, &stop));
    std::ofstream(index, std::ios::binary) << latin1;
    ASSERT_EQ(ImportSample(index), 5u);
    OpenWindow();
  }

  // Imports the sample beside the executable, with the index file where one is given; the count
  // of the index's entries imported.
  size_t ImportSample(const std::string& index) {
    ImportRequest request;
    request.source = std::string(ORDOVIS_SOURCE_DIR) + "/data/sample";
    request.index = index;
    request.target = ExecutableDirectory();
    ImportCounts counts;
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_TRUE(RunImport(request, &counts, &warnings, &error)) << error;
    return counts.index_entries;
  }

  long Send(FX::FXSelector id) { return window->handle(window, FXSEL(FX::SEL_COMMAND, id), nullptr); }

  // What a copy of the current hit puts on the clipboard, in UTF-8.
  std::string Copied(FX::FXSelector id) {
    if (Send(id) != 1) return "<not done>";
    return Clipboard();
  }

  // The count of hits beside the search button.
  std::string HitCount() {
    FX::FXWindow* button = FindWidget(window, FXMETACLASS(FX::FXButton));
    FX::FXWindow* label = button != nullptr ? button->getNext() : nullptr;
    if (label == nullptr || !label->isMemberOf(FXMETACLASS(FX::FXLabel))) return "<no label>";
    return static_cast<FX::FXLabel*>(label)->getText().text();
  }

  ScratchDir sources_;
};

// A hit through an entry of the index shows the entry in "Verzeichnis", with its codes after it
// where there are several, closest first as ordovis-query lists them; a hit through its title has
// the column empty. The column is there for any text with words, and not for the empty text,
// which lists every code through its title.
TEST_F(IndexHitsTest, TheColumnVerzeichnisShowsTheEntryAHitWasFoundThrough) {
  const struct {
    const char* text;
    std::vector<std::string> rows;
  } cases[] = {
      {"Brechdurchfall", {std::string(kA09) + "\tBrechdurchfall"}},
      {"Arthropathie",
       {"E10.1-\tDiabetes mellitus, Typ 1: Mit Ketoazidose\tArthropathie bei Typ-1-Diabetes mit "
        "Ketoazidose (E10.1+ M14.2*)"}},
      {"Staphylokokkenarthritis",
       {"M00.0-\tGelenkentz\xC3\xBCndung durch Staphylokokken\tStaphylokokkenarthritis "
        "(M00.0 B95.6!)"}},
      {"durchfall", {kA09}},  // its title is closer than the entries
      {"cholera",
       {"A00.-\tCholera", "A00.0\tCholera durch den klassischen Erreger",
        "A00.9\tCholera, ohne n\xC3\xA4here Angabe"}},
      {"Magenverstimmung", {"\tKeine Ergebnis"}},  // a cross-reference finds no code
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Search(c.text), c.rows) << c.text;
    EXPECT_EQ(list->getNumHeaders(), 3) << c.text;
    EXPECT_STREQ(list->getHeaderText(2).text(), "Verzeichnis") << c.text;
  }
  const std::vector<std::string> every = Search("");
  EXPECT_EQ(list->getNumHeaders(), 2);
  EXPECT_EQ(every.size(), 37u);
  EXPECT_EQ(every[0], "A00.-\tCholera");
  Search("  ");  // blanks are no words
  EXPECT_EQ(list->getNumHeaders(), 2);
  Search("Brechdurchfall");
  EXPECT_EQ(list->getNumHeaders(), 3);
}

// The count beside the button: nothing for none (the list's one row says so), "1 Treffer", and
// the hits of every code; the first hit is selected and current, the status line describes it,
// and the keys move on from it.
TEST_F(IndexHitsTest, TheCountIsShownAndTheFirstHitSelected) {
  EXPECT_EQ(HitCount(), "");
  const struct {
    const char* text;
    const char* count;
    const char* status;  // the status line's details, "" for none
  } cases[] = {
      {"Magenverstimmung", "", ""},
      {"Brechdurchfall", "1 Treffer", "A09: zur Verschl\xC3\xBCsselung zugelassen"},
      {"cholera", "3 Treffer",
       "A00.-: nicht zur Verschl\xC3\xBCsselung zugelassen, kein kodierbarer Endpunkt"},
      {"", "37 Treffer",
       "A00.-: nicht zur Verschl\xC3\xBCsselung zugelassen, kein kodierbarer Endpunkt"},
      {"zqxjzqxj", "", ""},
  };
  for (const auto& c : cases) {
    Search(c.text);
    EXPECT_EQ(HitCount(), c.count) << c.text;
    EXPECT_EQ(StatusDetails(window), c.status) << c.text;
    const bool hits = c.count[0] != '\0';
    EXPECT_EQ(list->getCurrentItem(), 0) << c.text;
    EXPECT_EQ(static_cast<bool>(list->isItemSelected(0)), hits) << c.text;
  }
  Search("cholera");
  list->setFocus();
  FX::FXEvent down{};
  down.code = FX::KEY_Down;
  down.state = 0;
  list->handle(list, FXSEL(FX::SEL_KEYPRESS, 0), &down);
  EXPECT_EQ(Copied(Ordovis::ID_COPY_CODE), "A00.0");
  // A new edition shown empties the list and its count.
  window->showNewEdition();
  EXPECT_EQ(list->getNumItems(), 0);
  EXPECT_EQ(HitCount(), "");
}

TEST(HitCountTextTest, GroupsTheDigitsAsGermanDoes) {
  const struct {
    int hits;
    const char* text;
  } cases[] = {{0, ""},
               {1, "1 Treffer"},
               {37, "37 Treffer"},
               {999, "999 Treffer"},
               {1000, "1.000 Treffer"},
               {16123, "16.123 Treffer"},
               {1234567, "1.234.567 Treffer"}};
  for (const auto& c : cases) EXPECT_STREQ(HitCountText(c.hits).text(), c.text) << c.hits;
}

// A hit through the index copies its code, its title and its code with its title as any hit, and
// for billing all the entry's codes; a hit through its title as before.
TEST_F(IndexHitsTest, TheCopiesOfAHitThroughTheIndex) {
  const struct {
    const char* text;
    const char* code;
    const char* code_text;
    const char* text_copy;
    const char* billing;
  } cases[] = {
      {"Arthropathie", "E10.1-", "E10.1- - Diabetes mellitus, Typ 1: Mit Ketoazidose",
       "Diabetes mellitus, Typ 1: Mit Ketoazidose", "E10.1 M14.2"},
      {"Staphylokokkenarthritis", "M00.0-",
       "M00.0- - Gelenkentz\xC3\xBCndung durch Staphylokokken",
       "Gelenkentz\xC3\xBCndung durch Staphylokokken", "M00.0 B95.6"},
      {"Brechdurchfall", "A09",
       "A09 - Durchfall und Magen-Darm-Entz\xC3\xBCndung, vermutlich infekti\xC3\xB6s",
       "Durchfall und Magen-Darm-Entz\xC3\xBCndung, vermutlich infekti\xC3\xB6s", "A09"},
      {"cholera", "A00.-", "A00.- - Cholera", "Cholera", "A00"},
  };
  for (const auto& c : cases) {
    Search(c.text);
    EXPECT_EQ(Copied(Ordovis::ID_COPY_CODE), c.code) << c.text;
    EXPECT_EQ(Copied(Ordovis::ID_COPY_CODETEXT), c.code_text) << c.text;
    EXPECT_EQ(Copied(Ordovis::ID_COPY_TEXT), c.text_copy) << c.text;
    EXPECT_EQ(Copied(Ordovis::ID_COPY_BILLING), c.billing) << c.text;
  }
}

// Code 80 pixels, "Verzeichnis" a share of the rest and "Titel" what is left, whatever the
// window's width: no horizontal scroll bar, and the long entry is cut; the row's tip has it whole.
// A drag of the edge between "Titel" and "Verzeichnis" keeps the share it gives.
TEST_F(IndexHitsTest, TheColumnsShareTheWidthAndTheTipHasTheWholeEntry) {
  ASSERT_EQ(Search("Reisedurchfall").size(), 1u);
  ResultList* results = static_cast<ResultList*>(list);
  auto visible = [results] {
    FX::FXScrollBar* bar = results->verticalScrollBar();
    return results->getViewportWidth() - (bar->shown() ? bar->getWidth() : 0);
  };
  for (int width : {900, 400, 700}) {
    const int viewport = results->getViewportWidth();
    window->resize(width, window->getHeight());
    EXPECT_TRUE(XvfbDisplay::RunUntil([&] { return results->getViewportWidth() != viewport; }));
    const int rest = visible() - 80;
    EXPECT_EQ(results->getHeaderSize(0), 80) << width;
    EXPECT_EQ(results->getHeaderSize(2), rest * 2 / 5) << width;
    EXPECT_EQ(results->getHeaderSize(1), rest - results->getHeaderSize(2)) << width;
    EXPECT_FALSE(results->horizontalScrollBar()->shown()) << width;
  }
  const FX::FXString row = results->getItemText(0);
  EXPECT_GT(results->getFont()->getTextWidth(row.section('\t', 2)), results->getHeaderSize(2));

  results->layout();
  const int x = 200;
  const int y = results->getHeader()->getHeight() + results->getItemHeight() / 2;
  ASSERT_TRUE(XvfbDisplay::RunUntil([&] { return results->getItemAt(x, y) == 0; }));
  ASSERT_TRUE(results->setCursorPosition(x, y));
  TipRecorder tip;
  EXPECT_EQ(window->handle(&tip, FXSEL(FX::SEL_QUERY_TIP, Ordovis::ID_LIST), nullptr), 1);
  EXPECT_EQ(tip.text, std::string(kA09).replace(3, 1, " - ") +
                          "\nVerzeichnis: Reisedurchfall, vermutlich infekti\xC3\xB6s, mit "
                          "Erbrechen, Fieber und Bauchkr\xC3\xA4mpfen nach einer Fernreise in die "
                          "Tropen");

  // The edge dragged 60 pixels to the right: "Verzeichnis" keeps its smaller share.
  const int rest = visible() - 80;
  const int title = results->getHeaderSize(1) + 60;
  results->setHeaderSize(1, title);
  results->recalc();
  EXPECT_TRUE(XvfbDisplay::RunUntil(
      [&] { return results->getHeaderSize(1) + results->getHeaderSize(2) == rest; }));
  EXPECT_NEAR(results->getHeaderSize(1), title, 1);
  const int viewport = results->getViewportWidth();
  window->resize(900, window->getHeight());
  EXPECT_TRUE(XvfbDisplay::RunUntil([&] { return results->getViewportWidth() != viewport; }));
  EXPECT_NEAR(results->getHeaderSize(2), (visible() - 80) * (rest - title) / rest, 1);
}

// An import that replaces the edition before the window's first search leaves the index of the
// edition shown unread: the search of its titles alone is told as such, once, not shown as if the
// edition had no entry for the text.
TEST_F(IndexHitsTest, ASearchWithoutTheIndexOfAReplacedEditionIsTold) {
  ASSERT_EQ(ImportSample(""), 0u);
  BoxCloser offer(0);
  XvfbDisplay::App()->addTimeout(&offer, 0, 200);
  window->handle(window, FXSEL(FX::SEL_TIMEOUT, Ordovis::ID_CHECK_EDITION), nullptr);
  XvfbDisplay::App()->removeTimeout(&offer, 0);
  ASSERT_EQ(offer.boxes, 1);  // the new edition offered, and declined

  BoxCloser closer;
  XvfbDisplay::App()->addTimeout(&closer, 0, 200);
  testing::internal::CaptureStdout();
  EXPECT_EQ(Search("Brechdurchfall"), std::vector<std::string>{"\tKeine Ergebnis"});
  const std::string console = testing::internal::GetCapturedStdout();
  XvfbDisplay::App()->removeTimeout(&closer, 0);
  EXPECT_EQ(closer.boxes, 1);
  EXPECT_NE(closer.text.find("Verzeichnis der bisherigen Ausgabe ist nicht mehr lesbar"),
            std::string::npos)
      << closer.text;
  EXPECT_NE(console.find("the edition was replaced since it was opened"), std::string::npos)
      << console;
  EXPECT_EQ(list->getNumHeaders(), 2);
  XvfbDisplay::App()->addTimeout(&closer, 0, 200);
  EXPECT_EQ(Search("durchfall"), std::vector<std::string>{kA09});
  XvfbDisplay::RunUntil([] { return false; });
  XvfbDisplay::App()->removeTimeout(&closer, 0);
  EXPECT_EQ(closer.boxes, 1);
}

// A double click on a hit through the index shows its code in the tree, as any hit.
TEST_F(IndexHitsTest, AHitThroughTheIndexIsShownInTheTree) {
  Search("Arthropathie");
  EXPECT_EQ(window->handle(list, FXSEL(FX::SEL_DOUBLECLICKED, Ordovis::ID_LIST),
                           reinterpret_cast<void*>(0)),
            1);
  EXPECT_EQ(tabbook->getCurrent(), 0);
  FX::FXTreeItem* item = tree->getCurrentItem();
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->getText().text(), "E10.1- - Diabetes mellitus, Typ 1: Mit Ketoazidose");
}

}  // namespace
