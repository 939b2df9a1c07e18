/*
 * Makes the zero-terminated heap copy that TakeString hands out once a stored length is checked.
 */
#include "records/objectbytes.h"

#include <new>

gxDatabaseError ObjectBytes::CopyString(const char* chars, size_t length, char** s) {
  char* copy = new (std::nothrow) char[length + 1];
  if (copy == nullptr) return gxErrMemory;
  memcpy(copy, chars, length);
  copy[length] = 0;
  *s = copy;
  return gxErrNone;
}
