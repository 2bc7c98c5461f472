#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "pipeline/render_threads.h"
#include "xelk/deep_buffer.h"
#include "xelk/scene.h"

namespace {

// Below this many entries the Shell sort alone is the quicker.
constexpr uint32_t kFewestForRadix = 64;

// The Shell sort with halving gaps; its order of equal depths is the list's order.
void shellSort(DeepEntry* entries, int64_t count) {
  for (int64_t gap = count / 2; gap > 0; gap /= 2) {
    for (int64_t i = gap; i < count; ++i) {
      for (int64_t j = i - gap; j >= 0 && entries[j].Depth < entries[j + gap].Depth; j -= gap) {
        std::swap(entries[j], entries[j + gap]);
      }
    }
  }
}

// A key that grows as the depth falls, so ascending keys are far to near; -0 and +0 share one.
uint32_t farFirstKey(float depth) {
  const uint32_t bits = std::bit_cast<uint32_t>(depth == 0.0f ? 0.0f : depth);
  const uint32_t rising = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
  return ~rising;
}

// Sorts the entries far to near by a radix sort of their keys when no two depths are equal and
// none is a NaN: then the order is the one the Shell sort gives, there being only one. False,
// with the entries untouched, when there are equal depths or NaNs.
bool sortDistinctDepths(DeepEntry* entries, uint32_t count, DepthSortScratch& scratch) {
  scratch.keys.resize(count);
  scratch.spare.resize(count);
  uint64_t* from = scratch.keys.data();
  uint64_t* to = scratch.spare.data();
  uint32_t counts[4][256] = {};
  for (uint32_t i = 0; i < count; ++i) {
    const float depth = entries[i].Depth;
    if (depth != depth) return false;
    const uint32_t key = farFirstKey(depth);
    from[i] = uint64_t{key} << 32 | i;
    for (int digit = 0; digit < 4; ++digit) ++counts[digit][(key >> (8 * digit)) & 0xFF];
  }
  for (int digit = 0; digit < 4; ++digit) {
    const int shift = 32 + 8 * digit;
    uint32_t* slots = counts[digit];
    if (slots[(from[0] >> shift) & 0xFF] == count) continue;  // every key has this digit
    uint32_t start = 0;
    for (uint32_t d = 0; d < 256; ++d) start += std::exchange(slots[d], start);
    for (uint32_t i = 0; i < count; ++i) to[slots[(from[i] >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  for (uint32_t i = 1; i < count; ++i) {
    if (from[i] >> 32 == from[i - 1] >> 32) return false;
  }
  scratch.entries.resize(count);
  for (uint32_t i = 0; i < count; ++i) scratch.entries[i] = entries[static_cast<uint32_t>(from[i])];
  std::memcpy(entries, scratch.entries.data(), count * sizeof(DeepEntry));
  return true;
}

}  // namespace

void XELK_SortDeepBuffer(Scene* scene) {
  if (scene == nullptr || scene->DeepBuffer == nullptr) return;
  const uint32_t count = scene->DeepCount;
  if (count >= kFewestForRadix && sortDistinctDepths(scene->DeepBuffer, count, depthSortScratch())) {
    return;
  }
  shellSort(scene->DeepBuffer, count);
}
