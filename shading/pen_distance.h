// Squared colour distances through the squares table, and the nearest pen of a set of candidates.
#pragma once

#include <cstdint>

// Entry i is (i - 256)²: the square of a gun difference -256..255, indexed by difference + 256.
extern uint32_t* XELK_FFBPpower2;

inline uint32_t penDistance(const int32_t* guns, uint32_t pen, int32_t r, int32_t g, int32_t b) {
  const uint32_t* square = XELK_FFBPpower2 + 256;
  return square[guns[3 * pen] - r] + square[guns[3 * pen + 1] - g] + square[guns[3 * pen + 2] - b];
}

// The nearest of `count` candidates, candidate(i) giving the i-th pen: the first one met wins a
// tie, and a distance of 0 ends the search. No candidates give pen 0.
template <typename Candidate>
uint32_t nearestPen(const int32_t* guns, uint32_t count, Candidate candidate, int32_t r, int32_t g,
                    int32_t b) {
  uint32_t best = 0;
  uint32_t bestDistance = 3 * 255 * 255 + 1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t pen = candidate(i);
    const uint32_t distance = penDistance(guns, pen, r, g, b);
    if (distance < bestDistance) {
      best = pen;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}
