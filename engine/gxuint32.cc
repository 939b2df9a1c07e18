/*
 * Works on the native value from PackBits and stores the result with UnPackBits. The operands are
 * unsigned, so sums and differences wrap by themselves and need no helper. The division overloads
 * convert their divisor to 32 unsigned bits before Divide tests it for zero.
 */
#include "engine/gxuint32.h"

gxUINT32 gxUINT32::operator++(int) {
  gxUINT32 old(*this);
  UnPackBits(PackBits() + 1u);
  return old;
}

// Returns the value from before the step; 0 steps down to 0xFFFFFFFF.
gxUINT32 gxUINT32::operator--(int) {
  gxUINT32 old(*this);
  UnPackBits(PackBits() - 1u);
  return old;
}

gxUINT32& gxUINT32::operator++() {
  UnPackBits(PackBits() + 1u);
  return *this;
}

gxUINT32& gxUINT32::operator--() {
  UnPackBits(PackBits() - 1u);
  return *this;
}

gxUINT32& gxUINT32::operator+=(unsigned long value) {
  UnPackBits(PackBits() + static_cast<std::uint32_t>(value));
  return *this;
}

gxUINT32& gxUINT32::operator+=(const gxUINT32& value) {
  UnPackBits(PackBits() + value.PackBits());
  return *this;
}

gxUINT32& gxUINT32::operator-=(unsigned long value) {
  UnPackBits(PackBits() - static_cast<std::uint32_t>(value));
  return *this;
}

// A larger operand wraps: 3 minus 5 leaves 0xFFFFFFFE.
gxUINT32& gxUINT32::operator-=(const gxUINT32& value) {
  UnPackBits(PackBits() - value.PackBits());
  return *this;
}

void gxUINT32::Divide(std::uint32_t divisor) {
  if (divisor == 0) return;
  UnPackBits(PackBits() / divisor);
}

gxUINT32& gxUINT32::operator/=(const gxUINT32& divisor) {
  Divide(divisor.PackBits());
  return *this;
}
// A negative divisor becomes a large unsigned one: -1 divides by 0xFFFFFFFF, giving 0 for every
// value but 0xFFFFFFFF itself, which gives 1.
gxUINT32& gxUINT32::operator/=(long divisor) {
  Divide(static_cast<std::uint32_t>(divisor));
  return *this;
}
gxUINT32& gxUINT32::operator/=(unsigned long divisor) {
  Divide(static_cast<std::uint32_t>(divisor));
  return *this;
}
gxUINT32& gxUINT32::operator/=(int divisor) {
  Divide(static_cast<std::uint32_t>(divisor));
  return *this;
}
gxUINT32& gxUINT32::operator/=(short divisor) {
  Divide(static_cast<std::uint32_t>(divisor));
  return *this;
}
gxUINT32& gxUINT32::operator/=(unsigned int divisor) {
  Divide(static_cast<std::uint32_t>(divisor));
  return *this;
}
gxUINT32& gxUINT32::operator/=(unsigned short divisor) {
  Divide(static_cast<std::uint32_t>(divisor));
  return *this;
}
// Whether char is signed depends on the platform: the byte 0xFF divides by 0xFFFFFFFF where it is,
// by 255 where it is not.
gxUINT32& gxUINT32::operator/=(char divisor) {
  Divide(static_cast<std::uint32_t>(divisor));
  return *this;
}
gxUINT32& gxUINT32::operator/=(unsigned char divisor) {
  Divide(static_cast<std::uint32_t>(divisor));
  return *this;
}
