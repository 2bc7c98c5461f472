// Integer quotients computed in doubles, each exactly what the integer division gives (truncated
// toward zero): the face set-up divides several 16.16 values by the face's height and two more by
// the heights of its short edges, and multiplications or one packed division cost less than as
// many integer divisions.
#pragma once

#include <bit>
#include <cstdint>

// n / d for every 32-bit n, through one reciprocal of d (1 <= d <= 2^31 - 1) taken once.
//
// Why it is exact: r is the double next above the rounded 1/d, so 1/d <= r < (1 + 2^-51) / d.
// For m = |n| <= 2^31 and k = floor(m / d), the product m * r is at least m / d >= k, so its
// rounding is at least k (a double); and it stays below k + 1 by at least (1 - 2^-51 m) / d,
// more than half a unit in the last place of k + 1 (at most (m / d + 1) * 2^-53) because
// 5m + d < 2^53; so the rounded product truncates to k. Negative n mirror positive ones.
class ExactReciprocal {
 public:
  explicit ExactReciprocal(int32_t d)
      : r_(std::bit_cast<double>(std::bit_cast<uint64_t>(1.0 / static_cast<double>(d)) + 1)) {}

  int32_t quotient(int32_t n) const { return static_cast<int32_t>(static_cast<double>(n) * r_); }

 private:
  double r_;
};

struct ExactQuotients {
  int32_t first;
  int32_t second;
};

// n0 / d0 and n1 / d1 from one packed division of doubles; a divisor of 0 gives 0. Each lane is
// exact for 32-bit n and d >= 1: when n / d is not whole, it lies at least 1/d from every whole
// number, and the rounded quotient's error is at most |n / d| * 2^-53, less than that.
inline ExactQuotients exactQuotients(int32_t n0, int32_t d0, int32_t n1, int32_t d1) {
  using Doubles = double __attribute__((vector_size(16)));
  const Doubles n{static_cast<double>(n0), static_cast<double>(n1)};
  const Doubles d{d0 != 0 ? static_cast<double>(d0) : 1.0, d1 != 0 ? static_cast<double>(d1) : 1.0};
  const Doubles q = n / d;
  return {d0 != 0 ? static_cast<int32_t>(q[0]) : 0, d1 != 0 ? static_cast<int32_t>(q[1]) : 0};
}
