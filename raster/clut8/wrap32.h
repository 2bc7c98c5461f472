// 32-bit two's-complement arithmetic that wraps instead of overflowing: the face set-up and the
// interpolators compute in 32 bits, and a product or shift that leaves the range must wrap as
// the machine word does rather than be undefined.
#pragma once

#include <cstdint>

inline int32_t wrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) - uint32_t(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) * uint32_t(b)); }
inline int32_t wrapNeg(int32_t a) { return static_cast<int32_t>(0u - uint32_t(a)); }

// a << 16: an integer turned into 16.16 fixed point.
inline int32_t toFixed16(int32_t a) { return static_cast<int32_t>(uint32_t(a) << 16); }
