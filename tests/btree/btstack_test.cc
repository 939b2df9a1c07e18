/*
 * Checks the address stack from both ends: Push, Pop, Extract and RemoveHead work at the top,
 * Insert and RemoveTail at the bottom. Zero is the answer of an empty stack, so the tests push
 * nonzero addresses only.
 */
#include "btree/btstack.h"

#include <gtest/gtest.h>

TEST(BtreeStack, PopsInReverseOrderAndZeroWhenEmpty) {
  BtreeStack stack;
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(0, stack.Pop());
  for (FAU a : {100, 200, 300}) ASSERT_NE(nullptr, stack.Push(a));
  EXPECT_FALSE(stack.IsEmpty());
  EXPECT_EQ(300, stack.Pop());
  EXPECT_EQ(200, stack.Extract());
  EXPECT_EQ(100, stack.Pop());
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(0, stack.Pop());
}

TEST(BtreeStack, InsertAddsAtTheBottomAndTailRemovesFromIt) {
  BtreeStack stack;
  stack.Push(2);
  stack.Insert(1);
  stack.Push(3);
  // From bottom to top the stack holds 1, 2, 3, so the tail is 1.
  EXPECT_EQ(1, stack.RemoveTail());
  EXPECT_EQ(3, stack.RemoveHead());
  EXPECT_EQ(2, stack.RemoveTail());
  EXPECT_EQ(0, stack.RemoveTail());
  EXPECT_EQ(0, stack.RemoveHead());
  stack.Insert(9);
  EXPECT_EQ(9, stack.Pop());
}

TEST(BtreeStack, ClearEmptiesTheStack) {
  BtreeStack stack;
  for (FAU a = 1; a <= 50; ++a) stack.Push(a);
  stack.Clear();
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(0, stack.Pop());
  stack.Push(7);
  EXPECT_EQ(7, stack.Pop());
}
