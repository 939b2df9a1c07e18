// ObjectBytes: the stored bytes of one object, taken apart front to back.
//
// Every take checks what is left of the object first, so a damaged length
// fails with gxErrFileCorrupt instead of reading past the bytes or
// allocating a size the object cannot hold.  The bytes are borrowed; the
// strings handed out are new arrays the caller releases with delete[].
#ifndef ORDOVIS_RECORDS_OBJECTBYTES_H_
#define ORDOVIS_RECORDS_OBJECTBYTES_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string_view>

#include "engine/gxderror.h"
#include "engine/gxuint32.h"

class ObjectBytes {
 public:
  ObjectBytes(const char* bytes, size_t size) : next_(bytes), left_(size) {}

  // The bytes not taken yet: what a stored count is checked against.
  size_t Left() const { return left_; }

  // Copies the next n bytes to out.
  gxDatabaseError Take(void* out, size_t n) {
    if (n > left_) return gxErrFileCorrupt;
    memcpy(out, next_, n);
    next_ += n;
    left_ -= n;
    return gxErrNone;
  }
  // The next stored string (4-byte length, then the characters) as a new
  // zero-terminated array in *s; gxErrMemory when it cannot be allocated.
  gxDatabaseError TakeString(char** s) {
    const char* chars;
    size_t length;
    gxDatabaseError err = NextString(&chars, &length);
    if (err != gxErrNone) return err;
    if (skip_strings_) {
      if (skipped_ < view_count_) views_[skipped_++] = std::string_view(chars, strnlen(chars, length));
      return gxErrNone;
    }
    return CopyString(chars, length, s);
  }
  // The same string as a view into the borrowed bytes, up to its first zero
  // byte as the array would read: nothing is copied or allocated.
  gxDatabaseError TakeString(std::string_view* s) {
    const char* chars;
    size_t length;
    gxDatabaseError err = NextString(&chars, &length);
    if (err != gxErrNone) return err;
    *s = std::string_view(chars, strnlen(chars, length));
    return gxErrNone;
  }
  // From now on TakeString(char**) checks and steps over each string
  // without copying it, and leaves *s as it is; the first count of them are
  // handed out as views into views[0, count) instead, as TakeString does.
  void SkipStrings(std::string_view* views = nullptr, size_t count = 0) {
    skip_strings_ = true;
    views_ = views;
    view_count_ = count;
  }

 private:
  // Checks the next stored string's length; *chars and *length describe
  // its characters, which are then passed.
  static gxDatabaseError CopyString(const char* chars, size_t length, char** s);
  gxDatabaseError NextString(const char** chars, size_t* length) {
    gxUINT32 stored;
    if (left_ < sizeof(stored)) return gxErrFileCorrupt;
    memcpy(&stored, next_, sizeof(stored));
    const size_t n = static_cast<uint32_t>(stored);
    if (n > left_ - sizeof(stored)) return gxErrFileCorrupt;
    *chars = next_ + sizeof(stored);
    *length = n;
    next_ += sizeof(stored) + n;
    left_ -= sizeof(stored) + n;
    return gxErrNone;
  }

  const char* next_;
  size_t left_;
  bool skip_strings_ = false;
  std::string_view* views_ = nullptr;
  size_t view_count_ = 0;
  size_t skipped_ = 0;
};

#endif  // ORDOVIS_RECORDS_OBJECTBYTES_H_
