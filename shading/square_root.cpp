#include "shading/square_root.h"

#include <cmath>

// The double root of a 31-bit integer is correctly rounded and falls short of the next whole
// number by far more than a rounding step, so its truncation is the floor.
int32_t SquareRoot(int32_t n) {
  return n > 0 ? static_cast<int32_t>(std::sqrt(static_cast<double>(n))) : 0;
}
