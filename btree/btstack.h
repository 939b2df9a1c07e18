// BtreeStack: a last-in first-out list of node addresses, the path a
// descent took with the nearest ancestor on top. The list owns its elements;
// Clear() (also run by the destructor) frees them all.

#ifndef ORDOVIS_BTREE_BTSTACK_H_
#define ORDOVIS_BTREE_BTSTACK_H_

#include "engine/gxdtypes.h"

struct BtreeStack_t {
  FAU address;
  BtreeStack_t* next;  // the element below
  BtreeStack_t* prev;  // the element above
};

class BtreeStack {
 public:
  BtreeStack();
  ~BtreeStack();
  BtreeStack(const BtreeStack&) = delete;
  BtreeStack& operator=(const BtreeStack&) = delete;

  // Puts an address on top; returns the new element, or null when memory
  // runs out (the stack is then unchanged).
  BtreeStack_t* Push(FAU address);
  // Removes the top element and returns its address; 0 when empty.
  FAU Pop();
  int IsEmpty() const { return top == nullptr; }
  void Clear();

  // Adds an address at the bottom; null when memory runs out.
  BtreeStack_t* Insert(FAU address);
  // Same as Pop().
  FAU Extract();
  // Remove the top or the bottom element and return its address; 0 when empty.
  FAU RemoveHead();
  FAU RemoveTail();

 private:
  BtreeStack_t* top;
  BtreeStack_t* bottom;
};

#endif  // ORDOVIS_BTREE_BTSTACK_H_
