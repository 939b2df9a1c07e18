/*
 * Builds small trees with AddItem and compares what the reading methods return with the order the
 * tree implies. A parent has to be added before its children, since AddItem takes the handle it
 * returned for the parent, or null for the top level. Lines and List walk the whole tree at once,
 * while FirstChild, NextSibling and Below step from one item id to the next, with 0 as both the
 * start and the end of a walk.
 */
#include "core/indentedtree.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The walk may append to an item other than the last one added: a code
// under its level-3 code after a level-4 code, a group under an earlier
// chapter. The lines follow the tree, not the order of the calls.
TEST(IndentedTreeTest, ListsTheItemsDepthFirstWhateverTheOrderTheyCameIn) {
  IndentedTree tree;
  void* chapter = tree.AddItem(nullptr, kChapterEntry, "A00-B99", "Infektionen");
  void* group = tree.AddItem(chapter, kGroupEntry, "A00-A09", "Darm");
  void* a00 = tree.AddItem(group, kNodeCodeEntry, "A00.-", "Cholera");
  void* a001 = tree.AddItem(a00, kNodeCodeEntry, "A00.1-", "Eins");
  tree.AddItem(a00, kLeafCodeEntry, "A00.20", "F\xFCnf unter drei");
  // Added after A00.20 but under A00.1-, so it is listed before A00.20 and one level deeper. Its
  // null title leaves the separator with nothing after it.
  tree.AddItem(a001, kLeafCodeEntry, "A00.10", nullptr);
  void* u = tree.AddItem(nullptr, kChapterEntry, "U00-U99", "Sonderzwecke");
  tree.AddItem(chapter, kGroupEntry, "B00-B09", "Haut");
  tree.AddItem(u, kGroupEntry, "U00-U49", "Vorl\xE4ufig");
  EXPECT_EQ((std::vector<std::string>{
                "A00-B99 - Infektionen",
                "  A00-A09 - Darm",
                "    A00.- - Cholera",
                "      A00.1- - Eins",
                "        A00.10 - ",
                "      A00.20 - F\xFCnf unter drei",
                "  B00-B09 - Haut",
                "U00-U99 - Sonderzwecke",
                "  U00-U49 - Vorl\xE4ufig",
            }),
            tree.Lines());
  std::vector<std::pair<size_t, std::string>> listed;
  tree.List([&listed](size_t depth, std::string_view text) {
    // The view owns no text, so each line is copied to outlast the callback.
    listed.emplace_back(depth, std::string(text));
  });
  ASSERT_EQ(9u, listed.size());
  // List gives the depth as a number and the text without indentation: depth 4 here is the eight
  // blanks in Lines.
  EXPECT_EQ(std::make_pair(size_t{4}, std::string("A00.10 - ")), listed[4]);
  EXPECT_EQ(std::make_pair(size_t{0}, std::string("U00-U99 - Sonderzwecke")), listed[7]);
}

// A level at a time, as the window makes its levels: each item's children in the order they came,
// its parent, its kind, code (null as "") and text, the next item depth-first, a code's first
// item.
TEST(IndentedTreeTest, HandsOutALevelAtATime) {
  IndentedTree tree;
  void* chapter = tree.AddItem(nullptr, kChapterEntry, "A00-B99", "Infektionen");
  void* group = tree.AddItem(chapter, kGroupEntry, "A00-A09", "Darm");
  void* a00 = tree.AddItem(group, kNodeCodeEntry, "A00.-", "Cholera");
  void* a001 = tree.AddItem(a00, kNodeCodeEntry, "A00.1-", nullptr);
  void* u = tree.AddItem(nullptr, kChapterEntry, "U00-U99", "Sonderzwecke");
  // Joins the first chapter after the second one was added, so the chapter's child chain has to
  // link past an unrelated item.
  void* b00 = tree.AddItem(chapter, kGroupEntry, "B00-B09", "Haut");
  void* a0010 = tree.AddItem(a001, kLeafCodeEntry, "A00.10", "F\xFCnf");
  void* again = tree.AddItem(b00, kLeafCodeEntry, "A00.10", "Zweimal");
  // A handle holds the item's id as its pointer value, so the cast yields what the methods taking
  // a size_t expect.
  auto id = [](void* handle) { return reinterpret_cast<size_t>(handle); };
  std::vector<size_t> top;
  for (size_t item = tree.FirstChild(0); item != 0; item = tree.NextSibling(item)) top.push_back(item);
  EXPECT_EQ((std::vector<size_t>{id(chapter), id(u)}), top);
  std::vector<size_t> groups;
  for (size_t item = tree.FirstChild(id(chapter)); item != 0; item = tree.NextSibling(item)) {
    groups.push_back(item);
  }
  EXPECT_EQ((std::vector<size_t>{id(group), id(b00)}), groups);
  EXPECT_EQ(0u, tree.FirstChild(id(u)));
  EXPECT_EQ(0u, tree.FirstChild(id(again)));
  EXPECT_EQ(id(a00), tree.Parent(id(a001)));
  EXPECT_EQ(0u, tree.Parent(id(u)));
  EXPECT_EQ(kNodeCodeEntry, tree.Kind(id(a001)));
  EXPECT_EQ("A00.1-", tree.Code(id(a001)));
  // The code has six characters, so index 6 is the byte just past the view: it must be a
  // terminator for data() to serve as a C string.
  EXPECT_EQ('\0', tree.Code(id(a0010)).data()[6]);
  EXPECT_EQ("A00.1- - ", tree.Text(id(a001)));
  EXPECT_EQ("A00.10 - F\xFCnf", tree.Text(id(a0010)));
  EXPECT_EQ("U00-U99 - Sonderzwecke", tree.Text(id(u)));
  void* unnamed = tree.AddItem(nullptr, kChapterEntry, nullptr, " Ohne ");
  EXPECT_EQ("", tree.Code(id(unnamed)));
  // A null code and this title would join to " -  Ohne "; the outer blanks are gone, the two after
  // the dash stay.
  EXPECT_EQ("-  Ohne", tree.Text(id(unnamed)));
  std::vector<size_t> below;
  for (size_t item = tree.Below(0); item != 0; item = tree.Below(item)) below.push_back(item);
  EXPECT_EQ((std::vector<size_t>{id(chapter), id(group), id(a00), id(a001), id(a0010), id(b00),
                                 id(again), id(u), id(unnamed)}),
            below);
  // Two items carry this code; the one that comes first depth-first, under A00.1-, is returned.
  EXPECT_EQ(id(a0010), tree.FindCode("A00.10"));
  EXPECT_EQ(0u, tree.FindCode("A00-A09")) << "a group is no code";
  // A00.1 only begins the codes A00.1- and A00.10; a code has to match whole.
  EXPECT_EQ(0u, tree.FindCode("A00.1"));
  tree.Clear();
  EXPECT_EQ(0u, tree.FirstChild(0));
  EXPECT_EQ(0u, tree.Below(0));
  EXPECT_TRUE(tree.Lines().empty());
}

TEST(IndentedTreeTest, AnEmptyTreeHasNoLines) {
  IndentedTree tree(16000);
  EXPECT_TRUE(tree.Lines().empty());
  int calls = 0;
  // With no items the callback is not called even once, so a caller gets no blank line for an
  // empty tree.
  tree.List([&calls](size_t, std::string_view) { ++calls; });
  EXPECT_EQ(0, calls);
}

}  // namespace
