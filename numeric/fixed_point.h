// 32-bit fixed-point and integer helpers shared by every layer of the engine.
//
// The face set-up and the interpolators compute in 32-bit two's complement: a sum, product or
// shift that leaves the range wraps as the machine word does instead of being undefined.
// The float-to-integer conversions give the nearest limit for values beyond the 32-bit range and
// the lowest value for NaN, so no input makes a conversion undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include <xmmintrin.h>

inline int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) - uint32_t(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) * uint32_t(b)); }
inline int32_t wrapNeg(int32_t a) { return static_cast<int32_t>(0u - uint32_t(a)); }

// a << 16: an integer turned into 16.16 fixed point.
inline int32_t toFixed16(int32_t a) { return static_cast<int32_t>(uint32_t(a) << 16); }

// A float or double truncated toward zero.
inline int32_t truncToInt32(double value) {
  if (!(value > -2147483649.0)) return std::numeric_limits<int32_t>::min();  // NaN too
  if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

// A float truncated toward zero, as truncToInt32 truncates it. The processor's conversion gives
// the lowest value for NaN and for values beyond either end of the range, so only values from
// 2^31 up need their own answer, which a select gives without a branch. Named apart from
// truncToInt32 so that each caller chooses: the plain textured CLUT8 member, whose set-up and
// pixel loop share the registers, compiled to a slower pixel loop with it.
inline int32_t truncFloatToInt32(float value) {
  const int32_t truncated = _mm_cvttss_si32(_mm_set_ss(value));
  return value >= 2147483648.0f ? std::numeric_limits<int32_t>::max() : truncated;
}

// A float or double rounded to the nearest integer, halfway cases to the even one (the
// floating-point unit's default rounding). In range, adding 2^52 with the value's sign moves the
// value to where doubles are whole numbers, so the sum is rounded as std::nearbyint rounds, and
// taking 2^52 away again is exact: the same result without a library call.
inline int32_t roundToInt32(double value) {
  if (!(value > -2147483648.5)) return std::numeric_limits<int32_t>::min();  // NaN too
  if (value >= 2147483647.5) return std::numeric_limits<int32_t>::max();
  const double shift = std::copysign(4503599627370496.0, value);
  return static_cast<int32_t>((value + shift) - shift);
}
