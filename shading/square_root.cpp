#include "shading/square_root.h"

int32_t SquareRoot(int32_t n) {
  int32_t result = 0;
  int32_t bit = 0x40000000;
  for (int round = 0; round < 16; ++round) {
    if (result + bit <= n) {
      n -= result + bit;
      result = (result >> 1) + bit;
    } else {
      result >>= 1;
    }
    bit >>= 2;
  }
  return result;
}
