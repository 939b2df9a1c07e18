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
    listed.emplace_back(depth, std::string(text));
  });
  ASSERT_EQ(9u, listed.size());
  EXPECT_EQ(std::make_pair(size_t{4}, std::string("A00.10 - ")), listed[4]);
  EXPECT_EQ(std::make_pair(size_t{0}, std::string("U00-U99 - Sonderzwecke")), listed[7]);
}

TEST(IndentedTreeTest, AnEmptyTreeHasNoLines) {
  IndentedTree tree(16000);
  EXPECT_TRUE(tree.Lines().empty());
  int calls = 0;
  tree.List([&calls](size_t, std::string_view) { ++calls; });
  EXPECT_EQ(0, calls);
}

}  // namespace
