#include "records/objectbytes.h"

#include <stdint.h>
#include <string.h>

#include <new>

#include "engine/gxuint32.h"

gxDatabaseError ObjectBytes::Take(void* out, size_t n) {
  if (n > left_) return gxErrFileCorrupt;
  memcpy(out, next_, n);
  next_ += n;
  left_ -= n;
  return gxErrNone;
}

gxDatabaseError ObjectBytes::NextString(const char** chars, size_t* length) {
  gxUINT32 stored;
  gxDatabaseError err = Take(&stored, sizeof(stored));
  if (err != gxErrNone) return err;
  uint32_t n = stored;
  if (n > left_) return gxErrFileCorrupt;
  *chars = next_;
  *length = n;
  next_ += n;
  left_ -= n;
  return gxErrNone;
}

gxDatabaseError ObjectBytes::TakeString(char** s) {
  const char* chars;
  size_t length;
  gxDatabaseError err = NextString(&chars, &length);
  if (err != gxErrNone || skip_strings_) return err;
  char* copy = new (std::nothrow) char[length + 1];
  if (copy == nullptr) return gxErrMemory;
  memcpy(copy, chars, length);
  copy[length] = 0;
  *s = copy;
  return gxErrNone;
}

gxDatabaseError ObjectBytes::TakeString(std::string_view* s) {
  const char* chars;
  size_t length;
  gxDatabaseError err = NextString(&chars, &length);
  if (err != gxErrNone) return err;
  *s = std::string_view(chars, strnlen(chars, length));
  return gxErrNone;
}
