#include "engine/gxdfptr.h"

#include <sys/stat.h>

#include <cstdint>

namespace {

gxdFPTR* NewHandle(std::FILE* fp) {
  if (fp == nullptr) return nullptr;
  gxdFPTR* stream = new gxdFPTR;
  stream->fptr = fp;
  stream->position = 0;
  return stream;
}

}  // namespace

gxdFPTR* gxdFPTRCreate(const char* fname) {
  if (fname == nullptr) return nullptr;
  return NewHandle(std::fopen(fname, "w+b"));
}

gxdFPTR* gxdFPTROpen(const char* fname, gxDatabaseAccessMode mode) {
  if (fname == nullptr) return nullptr;
  return NewHandle(std::fopen(fname, mode == gxOpenReadOnly ? "rb" : "r+b"));
}

int gxdFPTRClose(gxdFPTR* stream) {
  if (stream == nullptr) return 0;
  if (std::fclose(stream->fptr) != 0) return 1;
  delete stream;
  return 0;
}

int gxdFPTRFlush(gxdFPTR* stream) {
  if (stream == nullptr) return 0;
  return std::fflush(stream->fptr) == 0 ? 0 : 1;
}

unsigned long gxdFPTRRead(gxdFPTR* stream, void* buf, unsigned long bytes) {
  if (stream == nullptr) return 0;
  std::size_t n = std::fread(buf, 1, bytes, stream->fptr);
  stream->position = (n == bytes && stream->position >= 0) ? stream->position + static_cast<std::int64_t>(n) : -1;
  return static_cast<unsigned long>(n);
}

unsigned long gxdFPTRWrite(gxdFPTR* stream, const void* buf, unsigned long bytes) {
  if (stream == nullptr) return 0;
  std::size_t n = std::fwrite(buf, 1, bytes, stream->fptr);
  stream->position = (n == bytes && stream->position >= 0) ? stream->position + static_cast<std::int64_t>(n) : -1;
  return static_cast<unsigned long>(n);
}

int gxdFPTRSeek(gxdFPTR* stream, FAU offset, gxDatabaseSeekMode mode) {
  if (stream == nullptr) return -1;
  int whence;
  switch (static_cast<int>(mode)) {
    case 0: whence = SEEK_SET; break;
    case 1:
    case 2: whence = SEEK_CUR; break;
    default: return -1;
  }
  if (std::fseek(stream->fptr, offset, whence) != 0) {
    stream->position = -1;
    return -1;
  }
  if (whence == SEEK_SET) {
    stream->position = offset;
  } else if (stream->position >= 0) {
    stream->position += offset;
  }
  return 0;
}

FAU gxdFPTRTell(gxdFPTR* stream) {
  if (stream == nullptr) return -1;
  if (stream->position < 0) {
    long pos = std::ftell(stream->fptr);
    if (pos < 0) return -1;
    stream->position = pos;
  }
  if (stream->position > INT32_MAX) return -1;
  return static_cast<FAU>(stream->position);
}

int gxdFPTRExists(const char* fname) {
  struct stat buf;
  return (fname != nullptr && stat(fname, &buf) == 0) ? 1 : 0;
}

std::int64_t gxdFPTRFileSize(const char* fname) {
  struct stat buf;
  if (fname == nullptr || stat(fname, &buf) != 0) return -1;
  return static_cast<std::int64_t>(buf.st_size);
}
