// The window's short German history of a code ("Verlauf"), from the items
// of a history as the core reads them; and what a history reads of an
// edition's folder.
#include "core/codehistory.h"

#include <gtest/gtest.h>

#include "tests/core/testdatabases.h"

namespace {

HistoryItem Span(int first, int last, const char* code) {
  HistoryItem item;
  item.first_year = first;
  item.last_year = last;
  item.code = code;
  item.title = "Titel";
  return item;
}

HistoryItem Step(int from, StepKind kind, std::vector<std::pair<const char*, const char*>> links) {
  HistoryItem item;
  item.what = HistoryItem::kStep;
  item.first_year = from;
  item.last_year = from + 1;
  item.kind = kind;
  for (const auto& l : links) {
    StepLink link;
    link.older = l.first;
    link.newer = l.second;
    item.links.push_back(link);
  }
  return item;
}

TEST(HistoryInBriefTest, SaysWhereTheCodeCameFromAndWhereItGoes) {
  struct {
    const char* name;
    CodeLine line;
    const char* brief;
  } cases[] = {
      {"NoTransition", {"A00.0", 2020, {Span(2020, 2020, "A00.0")}}, ""},
      {"Unchanged", {"A00.0", 2020, {Span(2016, 2020, "A00.0")}}, "unver\xE4ndert 2016-2020"},
      {"New",
       {"U07.1", 2020,
        {Step(2019, StepKind::kNew, {{"UNDEF", "U07.1"}}), Span(2020, 2021, "U07.1")}},
       "neu seit 2020"},
      {"SplitBefore",
       {"K58.1",
        2019,
        {Span(2010, 2018, "K58.0"),
         Step(2018, StepKind::kSplit, {{"K58.0", "K58.1"}, {"K58.0", "K58.3"}, {"K58.0", "K58.8"}}),
         Span(2019, 2020, "K58.1")}},
       "bis 2018: K58.0, 2019 geteilt in K58.1, K58.3, K58.8"},
      {"MergedBefore",
       {"A97.0", 2016,
        {Span(2015, 2015, "A90"), Span(2015, 2015, "A91"),
         Step(2015, StepKind::kMerged, {{"A90", "A97.0"}, {"A91", "A97.0"}}),
         Span(2016, 2016, "A97.0")}},
       "bis 2015: A90, A91, 2016 zusammengelegt zu A97.0"},
      {"ReplacedAfter",
       {"G83.80", 2015,
        {Span(2014, 2015, "G83.80"), Step(2015, StepKind::kReplaced, {{"G83.80", "G83.5"}}),
         Span(2016, 2016, "G83.5")}},
       "2016 ersetzt durch G83.5"},
      {"MergedAfter",
       {"A90", 2015,
        {Span(2015, 2015, "A90"), Span(2015, 2015, "A91"),
         Step(2015, StepKind::kMerged, {{"A90", "A97.0"}, {"A91", "A97.0"}}),
         Span(2016, 2016, "A97.0")}},
       "2016 mit A91 zusammengelegt zu A97.0"},
      {"NewThenDropped",
       {"X00.0", 2016,
        {Step(2015, StepKind::kNew, {{"UNDEF", "X00.0"}}), Span(2016, 2017, "X00.0"),
         Step(2017, StepKind::kDropped, {{"X00.0", "UNDEF"}})}},
       "neu seit 2016; 2018 gestrichen"},
      {"TitleChanged",
       {"U07.1", 2019,
        {Span(2004, 2019, "U07.1"), Step(2019, StepKind::kTitleChanged, {{"U07.1", "U07.1"}}),
         Span(2020, 2020, "U07.1")}},
       "2020 Titel ge\xE4ndert"},
      // A step that does not touch the code says nothing of it.
      {"OtherCodesStep",
       {"A00.0", 2016,
        {Span(2015, 2016, "A00.0"), Span(2015, 2015, "B00.0"),
         Step(2015, StepKind::kSplit, {{"B00.0", "B00.00"}, {"B00.0", "B00.01"}})}},
       "unver\xE4ndert 2015-2016"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.brief, HistoryInBrief(c.line)) << c.name;
  }
}

// A history reads the edition's codes alone: damage in its alphabetical
// index, which only the search reads, leaves the history whole.
TEST(CodeHistoryTest, ReadsTheCodesOfTheEditionAlone) {
  TestDatabaseFolder folder;
  folder.WriteChapters({{"A00-B99", "Infektionen"}});
  folder.WriteGroups({{"A00-A09", "Darm"}});
  folder.WriteCodes({{"A00.0", "Cholera", "4", "A00-B99", "A00-A09", 'T'}});
  folder.WriteIndex("ICD-10-GM 2015", {{{"A00.0", "Cholera", {}}}});
  folder.WriteManifest(2015);
  // Not as the manifest vouches, though of its size: the file header's first byte.
  PatchBytes(folder.DataPath(kIndexDatabase), 0, {'X'});

  CodeHistory history(folder.dir(), ManifestCheck::kChecked);
  CodeLine line;
  const DatabaseOutcome found = history.History("a000", EditionKey(), &line);
  EXPECT_EQ(DatabaseOutcome::kDone, found.what) << found.message;
  EXPECT_EQ("A00.0", line.code);
  EXPECT_EQ(2015, line.year);
}

}  // namespace

