/*
 * Keeps node addresses in a doubly linked list of heap elements, where adding or removing at
 * either end relinks the neighbour and moves top and bottom together, both null exactly when the
 * list is empty.
 */
#include "btree/btstack.h"

#include <new>

BtreeStack::BtreeStack() : top(nullptr), bottom(nullptr) {}

BtreeStack::~BtreeStack() { Clear(); }

BtreeStack_t* BtreeStack::Push(FAU address) {
  BtreeStack_t* e = new (std::nothrow) BtreeStack_t;
  if (e == nullptr) return nullptr;
  e->address = address;
  e->next = top;
  e->prev = nullptr;
  if (top != nullptr) top->prev = e;
  top = e;
  // The first element is top and bottom at once, so that RemoveTail finds it too.
  if (bottom == nullptr) bottom = e;
  return e;
}

BtreeStack_t* BtreeStack::Insert(FAU address) {
  BtreeStack_t* e = new (std::nothrow) BtreeStack_t;
  if (e == nullptr) return nullptr;
  e->address = address;
  e->next = nullptr;
  e->prev = bottom;
  if (bottom != nullptr) bottom->next = e;
  bottom = e;
  if (top == nullptr) top = e;
  return e;
}

FAU BtreeStack::RemoveHead() {
  // An address of 0 that was stored looks the same as an empty list here; IsEmpty tells them
  // apart.
  if (top == nullptr) return 0;
  BtreeStack_t* e = top;
  FAU address = e->address;
  top = e->next;
  if (top != nullptr) {
    top->prev = nullptr;
  } else {
    bottom = nullptr;
  }
  delete e;
  return address;
}

FAU BtreeStack::RemoveTail() {
  if (bottom == nullptr) return 0;
  BtreeStack_t* e = bottom;
  FAU address = e->address;
  bottom = e->prev;
  if (bottom != nullptr) {
    bottom->next = nullptr;
  } else {
    top = nullptr;
  }
  delete e;
  return address;
}

FAU BtreeStack::Pop() { return RemoveHead(); }

FAU BtreeStack::Extract() { return RemoveHead(); }

void BtreeStack::Clear() {
  while (top != nullptr) RemoveHead();
}
