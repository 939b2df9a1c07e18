// gxUINT32: an unsigned 32-bit integer as it is stored in every database
// file.
//
// The value is held as exactly 4 bytes, least significant byte first, with
// no alignment requirement, so records built of these can be written to and
// read from files by copying their bytes and files are the same on every
// host.  Arithmetic wraps at 32 bits.  Comparisons with any native integer
// convert the other operand to an unsigned 32-bit value first, so
// gxUINT32(0xFFFFFFFF) == -1L holds.
//
// Mind the width: the comparisons take a 64-bit long operand to 32 bits
// before comparing, so compare 64-bit values with PackBits() instead.
#ifndef ORDOVIS_ENGINE_GXUINT32_H_
#define ORDOVIS_ENGINE_GXUINT32_H_

#include <cstdint>

class gxUINT32 {
 public:
  gxUINT32(std::uint32_t value = 0) { UnPackBits(value); }
  gxUINT32(const gxUINT32& other) = default;
  gxUINT32& operator=(const gxUINT32& other) = default;
  gxUINT32& operator=(std::uint32_t value) {
    UnPackBits(value);
    return *this;
  }

  operator std::uint32_t() const { return PackBits(); }

  // Assembles the native value from the four stored bytes.
  std::uint32_t PackBits() const {
    return static_cast<std::uint32_t>(byte_[0]) | (static_cast<std::uint32_t>(byte_[1]) << 8) |
           (static_cast<std::uint32_t>(byte_[2]) << 16) | (static_cast<std::uint32_t>(byte_[3]) << 24);
  }
  // Stores a native value into the four bytes.
  void UnPackBits(std::uint32_t value) {
    std::uint32_t v = static_cast<std::uint32_t>(value);
    byte_[0] = static_cast<unsigned char>(v & 0xFF);
    byte_[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    byte_[2] = static_cast<unsigned char>((v >> 16) & 0xFF);
    byte_[3] = static_cast<unsigned char>((v >> 24) & 0xFF);
  }

  gxUINT32 operator++(int);
  gxUINT32 operator--(int);
  gxUINT32& operator++();
  gxUINT32& operator--();

  gxUINT32& operator+=(unsigned long value);
  gxUINT32& operator+=(const gxUINT32& value);
  gxUINT32& operator-=(unsigned long value);
  gxUINT32& operator-=(const gxUINT32& value);

  // Division truncates toward zero; a divisor of 0 leaves the value as it is.
  gxUINT32& operator/=(const gxUINT32& divisor);
  gxUINT32& operator/=(long divisor);
  gxUINT32& operator/=(unsigned long divisor);
  gxUINT32& operator/=(int divisor);
  gxUINT32& operator/=(short divisor);
  gxUINT32& operator/=(unsigned int divisor);
  gxUINT32& operator/=(unsigned short divisor);
  gxUINT32& operator/=(char divisor);
  gxUINT32& operator/=(unsigned char divisor);

 private:
  void Divide(std::uint32_t divisor);

  unsigned char byte_[4];
};

static_assert(sizeof(gxUINT32) == 4, "gxUINT32 must be exactly 4 bytes");

inline bool operator==(const gxUINT32& a, const gxUINT32& b) { return a.PackBits() == b.PackBits(); }
inline bool operator!=(const gxUINT32& a, const gxUINT32& b) { return a.PackBits() != b.PackBits(); }
inline bool operator<(const gxUINT32& a, const gxUINT32& b) { return a.PackBits() < b.PackBits(); }
inline bool operator>(const gxUINT32& a, const gxUINT32& b) { return a.PackBits() > b.PackBits(); }
inline bool operator<=(const gxUINT32& a, const gxUINT32& b) { return a.PackBits() <= b.PackBits(); }
inline bool operator>=(const gxUINT32& a, const gxUINT32& b) { return a.PackBits() >= b.PackBits(); }

// The comparisons with each native integer type, in both operand orders.
#define GX_UINT32_COMPARISONS(T)                                                                           \
  inline bool operator==(const gxUINT32& a, T b) { return a.PackBits() == static_cast<std::uint32_t>(b); } \
  inline bool operator!=(const gxUINT32& a, T b) { return a.PackBits() != static_cast<std::uint32_t>(b); } \
  inline bool operator<(const gxUINT32& a, T b) { return a.PackBits() < static_cast<std::uint32_t>(b); }   \
  inline bool operator>(const gxUINT32& a, T b) { return a.PackBits() > static_cast<std::uint32_t>(b); }   \
  inline bool operator<=(const gxUINT32& a, T b) { return a.PackBits() <= static_cast<std::uint32_t>(b); } \
  inline bool operator>=(const gxUINT32& a, T b) { return a.PackBits() >= static_cast<std::uint32_t>(b); } \
  inline bool operator==(T a, const gxUINT32& b) { return static_cast<std::uint32_t>(a) == b.PackBits(); } \
  inline bool operator!=(T a, const gxUINT32& b) { return static_cast<std::uint32_t>(a) != b.PackBits(); } \
  inline bool operator<(T a, const gxUINT32& b) { return static_cast<std::uint32_t>(a) < b.PackBits(); }   \
  inline bool operator>(T a, const gxUINT32& b) { return static_cast<std::uint32_t>(a) > b.PackBits(); }   \
  inline bool operator<=(T a, const gxUINT32& b) { return static_cast<std::uint32_t>(a) <= b.PackBits(); } \
  inline bool operator>=(T a, const gxUINT32& b) { return static_cast<std::uint32_t>(a) >= b.PackBits(); }

GX_UINT32_COMPARISONS(long)
GX_UINT32_COMPARISONS(unsigned long)
GX_UINT32_COMPARISONS(int)
GX_UINT32_COMPARISONS(short)
GX_UINT32_COMPARISONS(unsigned int)
GX_UINT32_COMPARISONS(unsigned short)
GX_UINT32_COMPARISONS(char)
GX_UINT32_COMPARISONS(unsigned char)

#undef GX_UINT32_COMPARISONS

#endif  // ORDOVIS_ENGINE_GXUINT32_H_
