// Integer square root.
#pragma once

#include <cstdint>

// floor(sqrt(n)) for n >= 0; 0 for negative n.
int32_t SquareRoot(int32_t n);
