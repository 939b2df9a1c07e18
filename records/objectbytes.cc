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

gxDatabaseError ObjectBytes::TakeString(char** s) {
  gxUINT32 stored;
  gxDatabaseError err = Take(&stored, sizeof(stored));
  if (err != gxErrNone) return err;
  uint32_t length = stored;
  if (length > left_) return gxErrFileCorrupt;
  char* chars = new (std::nothrow) char[static_cast<size_t>(length) + 1];
  if (chars == nullptr) return gxErrMemory;
  memcpy(chars, next_, length);
  chars[length] = 0;
  next_ += length;
  left_ -= length;
  *s = chars;
  return gxErrNone;
}
