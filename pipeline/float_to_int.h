// Conversion of a float or double to a 32-bit integer, truncating toward zero. Values beyond
// the 32-bit range give the nearest limit and NaN gives the lowest value, so no input makes
// the conversion undefined.
#pragma once

#include <cstdint>
#include <limits>

inline int32_t TruncToInt32(double value) {
  if (!(value > -2147483649.0)) return std::numeric_limits<int32_t>::min();  // NaN too
  if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}
