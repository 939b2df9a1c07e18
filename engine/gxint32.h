// gxINT32: a signed 32-bit integer as it is stored in every database file.
//
// The value is held as exactly 4 bytes, least significant byte first, with
// no alignment requirement, so records built of these can be written to and
// read from files by copying their bytes and files are the same on every
// host.  Arithmetic wraps at 32 bits.  Comparisons with any native integer
// convert the other operand to a signed 32-bit value first, so
// gxINT32(-1) < 1UL holds.
//
// Mind the width: the comparisons take a 64-bit long operand to 32 bits
// before comparing, so compare 64-bit values with PackBits() instead.
#ifndef ORDOVIS_ENGINE_GXINT32_H_
#define ORDOVIS_ENGINE_GXINT32_H_

#include <cstdint>

class gxINT32 {
 public:
  gxINT32(std::int32_t value = 0) { UnPackBits(value); }
  gxINT32(const gxINT32& other) = default;
  gxINT32& operator=(const gxINT32& other) = default;
  gxINT32& operator=(std::int32_t value) {
    UnPackBits(value);
    return *this;
  }

  operator std::int32_t() const { return PackBits(); }

  // Assembles the native value from the four stored bytes.
  std::int32_t PackBits() const {
    std::uint32_t v = static_cast<std::uint32_t>(byte_[0]) | (static_cast<std::uint32_t>(byte_[1]) << 8) |
                      (static_cast<std::uint32_t>(byte_[2]) << 16) | (static_cast<std::uint32_t>(byte_[3]) << 24);
    return static_cast<std::int32_t>(v);
  }
  // Stores a native value into the four bytes.
  void UnPackBits(std::int32_t value) {
    std::uint32_t v = static_cast<std::uint32_t>(value);
    byte_[0] = static_cast<unsigned char>(v & 0xFF);
    byte_[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    byte_[2] = static_cast<unsigned char>((v >> 16) & 0xFF);
    byte_[3] = static_cast<unsigned char>((v >> 24) & 0xFF);
  }

  gxINT32 operator++(int);
  gxINT32 operator--(int);
  gxINT32& operator++();
  gxINT32& operator--();

  gxINT32& operator+=(unsigned long value);
  gxINT32& operator+=(const gxINT32& value);
  gxINT32& operator-=(unsigned long value);
  gxINT32& operator-=(const gxINT32& value);

  // Division truncates toward zero; a divisor of 0 leaves the value as it is.
  gxINT32& operator/=(const gxINT32& divisor);
  gxINT32& operator/=(long divisor);
  gxINT32& operator/=(unsigned long divisor);
  gxINT32& operator/=(int divisor);
  gxINT32& operator/=(short divisor);
  gxINT32& operator/=(unsigned int divisor);
  gxINT32& operator/=(unsigned short divisor);
  gxINT32& operator/=(char divisor);
  gxINT32& operator/=(unsigned char divisor);

 private:
  void Divide(std::int32_t divisor);

  unsigned char byte_[4];
};

static_assert(sizeof(gxINT32) == 4, "gxINT32 must be exactly 4 bytes");

inline bool operator==(const gxINT32& a, const gxINT32& b) { return a.PackBits() == b.PackBits(); }
inline bool operator!=(const gxINT32& a, const gxINT32& b) { return a.PackBits() != b.PackBits(); }
inline bool operator<(const gxINT32& a, const gxINT32& b) { return a.PackBits() < b.PackBits(); }
inline bool operator>(const gxINT32& a, const gxINT32& b) { return a.PackBits() > b.PackBits(); }
inline bool operator<=(const gxINT32& a, const gxINT32& b) { return a.PackBits() <= b.PackBits(); }
inline bool operator>=(const gxINT32& a, const gxINT32& b) { return a.PackBits() >= b.PackBits(); }

// The comparisons with each native integer type, in both operand orders.
#define GX_INT32_COMPARISONS(T)                                                                           \
  inline bool operator==(const gxINT32& a, T b) { return a.PackBits() == static_cast<std::int32_t>(b); } \
  inline bool operator!=(const gxINT32& a, T b) { return a.PackBits() != static_cast<std::int32_t>(b); } \
  inline bool operator<(const gxINT32& a, T b) { return a.PackBits() < static_cast<std::int32_t>(b); }   \
  inline bool operator>(const gxINT32& a, T b) { return a.PackBits() > static_cast<std::int32_t>(b); }   \
  inline bool operator<=(const gxINT32& a, T b) { return a.PackBits() <= static_cast<std::int32_t>(b); } \
  inline bool operator>=(const gxINT32& a, T b) { return a.PackBits() >= static_cast<std::int32_t>(b); } \
  inline bool operator==(T a, const gxINT32& b) { return static_cast<std::int32_t>(a) == b.PackBits(); } \
  inline bool operator!=(T a, const gxINT32& b) { return static_cast<std::int32_t>(a) != b.PackBits(); } \
  inline bool operator<(T a, const gxINT32& b) { return static_cast<std::int32_t>(a) < b.PackBits(); }   \
  inline bool operator>(T a, const gxINT32& b) { return static_cast<std::int32_t>(a) > b.PackBits(); }   \
  inline bool operator<=(T a, const gxINT32& b) { return static_cast<std::int32_t>(a) <= b.PackBits(); } \
  inline bool operator>=(T a, const gxINT32& b) { return static_cast<std::int32_t>(a) >= b.PackBits(); }

GX_INT32_COMPARISONS(long)
GX_INT32_COMPARISONS(unsigned long)
GX_INT32_COMPARISONS(int)
GX_INT32_COMPARISONS(short)
GX_INT32_COMPARISONS(unsigned int)
GX_INT32_COMPARISONS(unsigned short)
GX_INT32_COMPARISONS(char)
GX_INT32_COMPARISONS(unsigned char)

#undef GX_INT32_COMPARISONS

#endif  // ORDOVIS_ENGINE_GXINT32_H_
