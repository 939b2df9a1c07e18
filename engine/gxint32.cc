/*
 * Does the in-place arithmetic of gxINT32 as a round trip: PackBits yields a native value, the
 * result is formed on it, and UnPackBits stores it back. Subtraction adds the two's complement, so
 * AddWrapped serves sums and differences alike. The division overloads narrow their divisor to a
 * signed 32-bit value and leave the zero check to Divide.
 */
#include "engine/gxint32.h"

// Arithmetic goes through unsigned values so that it wraps instead of
// overflowing.
static std::int32_t AddWrapped(std::int32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + b);
}

gxINT32 gxINT32::operator++(int) {
  gxINT32 old(*this);
  UnPackBits(AddWrapped(PackBits(), 1));
  return old;
}

// Adding 0xFFFFFFFF is subtracting 1 modulo 2^32: 5 becomes 4, and INT32_MIN becomes INT32_MAX.
gxINT32 gxINT32::operator--(int) {
  gxINT32 old(*this);
  UnPackBits(AddWrapped(PackBits(), 0xFFFFFFFFu));
  return old;
}

gxINT32& gxINT32::operator++() {
  UnPackBits(AddWrapped(PackBits(), 1));
  return *this;
}

gxINT32& gxINT32::operator--() {
  UnPackBits(AddWrapped(PackBits(), 0xFFFFFFFFu));
  return *this;
}

// Only the low 32 bits of value count: where long has 64 bits, adding 0x100000001 adds 1.
gxINT32& gxINT32::operator+=(unsigned long value) {
  UnPackBits(AddWrapped(PackBits(), static_cast<std::uint32_t>(value)));
  return *this;
}

gxINT32& gxINT32::operator+=(const gxINT32& value) {
  UnPackBits(AddWrapped(PackBits(), static_cast<std::uint32_t>(value.PackBits())));
  return *this;
}

// Negates in unsigned arithmetic: for 5 it adds 0xFFFFFFFB, so 7 becomes 2.
gxINT32& gxINT32::operator-=(unsigned long value) {
  UnPackBits(AddWrapped(PackBits(), 0u - static_cast<std::uint32_t>(value)));
  return *this;
}

gxINT32& gxINT32::operator-=(const gxINT32& value) {
  UnPackBits(AddWrapped(PackBits(), 0u - static_cast<std::uint32_t>(value.PackBits())));
  return *this;
}

void gxINT32::Divide(std::int32_t divisor) {
  if (divisor == 0) return;
  // INT32_MIN / -1 does not fit; computed in 64 bits it wraps back to itself.
  std::int64_t q = static_cast<std::int64_t>(PackBits()) / divisor;
  UnPackBits(static_cast<std::int32_t>(static_cast<std::uint32_t>(q)));
}

gxINT32& gxINT32::operator/=(const gxINT32& divisor) {
  Divide(divisor.PackBits());
  return *this;
}
gxINT32& gxINT32::operator/=(long divisor) {
  Divide(static_cast<std::int32_t>(divisor));
  return *this;
}
// The divisor turns signed here: 0xFFFFFFFF divides by -1 and so negates the value.
gxINT32& gxINT32::operator/=(unsigned long divisor) {
  Divide(static_cast<std::int32_t>(divisor));
  return *this;
}
gxINT32& gxINT32::operator/=(int divisor) {
  Divide(static_cast<std::int32_t>(divisor));
  return *this;
}
gxINT32& gxINT32::operator/=(short divisor) {
  Divide(static_cast<std::int32_t>(divisor));
  return *this;
}
gxINT32& gxINT32::operator/=(unsigned int divisor) {
  Divide(static_cast<std::int32_t>(divisor));
  return *this;
}
gxINT32& gxINT32::operator/=(unsigned short divisor) {
  Divide(static_cast<std::int32_t>(divisor));
  return *this;
}
gxINT32& gxINT32::operator/=(char divisor) {
  Divide(static_cast<std::int32_t>(divisor));
  return *this;
}
gxINT32& gxINT32::operator/=(unsigned char divisor) {
  Divide(static_cast<std::int32_t>(divisor));
  return *this;
}
