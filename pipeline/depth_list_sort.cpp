#include <bit>
#include <cstdint>
#include <utility>

#include "pipeline/render_threads.h"
#include "xelk/deep_buffer.h"
#include "xelk/scene.h"

namespace {

// Below this many entries the Shell sort alone is as quick as the radix sort and far quicker
// than the radix sort followed by the Shell sort, which equal depths call for.
constexpr uint32_t kFewestForRadix = 2048;

// The moves a key the Shell sort's last pass may make on average before the radix sort is
// quicker.
constexpr int64_t kMovesPerKey = 8;

// The Shell sort with halving gaps, on the entries themselves: for lists holding a NaN, whose
// comparisons no key can stand for.
void shellSort(DeepEntry* entries, int64_t count) {
  for (int64_t gap = count / 2; gap > 0; gap /= 2) {
    for (int64_t i = gap; i < count; ++i) {
      for (int64_t j = i - gap; j >= 0 && entries[j].Depth < entries[j + gap].Depth; j -= gap) {
        std::swap(entries[j], entries[j + gap]);
      }
    }
  }
}

// A key that grows as the depth falls, so ascending keys are far to near; -0 and +0 share one,
// as they compare equal.
uint32_t farFirstKey(float depth) {
  const uint32_t bits = std::bit_cast<uint32_t>(depth == 0.0f ? 0.0f : depth);
  const uint32_t rising = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
  return ~rising;
}

uint32_t keyOf(uint64_t keyAndPlace) { return static_cast<uint32_t>(keyAndPlace >> 32); }

// Each entry's key above its place in the list; false when a depth is a NaN.
bool makeKeys(const DeepEntry* entries, uint32_t count, uint64_t* keys) {
  for (uint32_t i = 0; i < count; ++i) {
    const float depth = entries[i].Depth;
    if (depth != depth) return false;
    keys[i] = uint64_t{farFirstKey(depth)} << 32 | i;
  }
  return true;
}

// Sorts the keys from `keys` by a least significant digit first radix sort through `spare`;
// the array now holding them. Keys of equal depth keep their order, which need not be the
// Shell sort's.
uint64_t* radixSortKeys(uint64_t* keys, uint64_t* spare, uint32_t count) {
  uint32_t counts[4][256] = {};
  for (uint32_t i = 0; i < count; ++i) {
    for (int digit = 0; digit < 4; ++digit) ++counts[digit][(keyOf(keys[i]) >> (8 * digit)) & 0xFF];
  }
  for (int digit = 0; digit < 4; ++digit) {
    const int shift = 32 + 8 * digit;
    uint32_t* slots = counts[digit];
    if (slots[(keys[0] >> shift) & 0xFF] == count) continue;  // every key has this digit
    uint32_t start = 0;
    for (uint32_t d = 0; d < 256; ++d) start += std::exchange(slots[d], start);
    for (uint32_t i = 0; i < count; ++i) spare[slots[(keys[i] >> shift) & 0xFF]++] = keys[i];
    std::swap(keys, spare);
  }
  return keys;
}

// The same Shell sort on the keys, through `spare`, returning the array that holds them: an
// entry passes over those of a smaller depth, as the entries' own sort swaps them, so equal
// depths end in the same order. The last pass, of gap 1, is an insertion sort, which moves no
// key past an equal one: the keys it has passed are in the one stable order of theirs, and the
// rest as they were, so the radix sort of the keys gives what the pass would. It takes over
// when the pass moves keys far (in a list whose halving gaps never mixed its odd and even
// places, as the scenes' lists in entity order often are), its time growing with the count
// alone.
uint64_t* shellSortKeys(uint64_t* keys, uint64_t* spare, uint32_t count) {
  for (int64_t gap = count / 2; gap > 0; gap /= 2) {
    int64_t moves = gap == 1 ? int64_t{kMovesPerKey} * count : INT64_MAX;
    for (int64_t i = gap; i < count; ++i) {
      const uint64_t moving = keys[i];
      int64_t j = i;
      for (; j >= gap && keyOf(keys[j - gap]) > keyOf(moving); j -= gap) keys[j] = keys[j - gap];
      keys[j] = moving;
      moves -= i - j;
      if (moves < 0) return radixSortKeys(keys, spare, count);
    }
  }
  return keys;
}

bool hasEqualNeighbours(const uint64_t* keys, uint32_t count) {
  for (uint32_t i = 1; i < count; ++i) {
    if (keyOf(keys[i]) == keyOf(keys[i - 1])) return true;
  }
  return false;
}

// The entries put in the order of the sorted keys' places.
void gather(DeepEntry* entries, const uint64_t* keys, uint32_t count,
            std::vector<DeepEntry>& copy) {
  copy.assign(entries, entries + count);
  for (uint32_t i = 0; i < count; ++i) entries[i] = copy[static_cast<uint32_t>(keys[i])];
}

}  // namespace

// In a long list, when no two depths are equal there is one order far to near, the Shell sort's
// as any other, and the radix sort finds it; equal depths are found next to each other after
// it, and then the Shell sort runs on the keys, which moves them as it would move the entries.
void XELK_SortDeepBuffer(Scene* scene) {
  if (scene == nullptr || scene->DeepBuffer == nullptr) return;
  DeepEntry* entries = scene->DeepBuffer;
  const uint32_t count = scene->DeepCount;
  DepthSortScratch& scratch = depthSortScratch();
  scratch.keys.resize(count);
  uint64_t* keys = scratch.keys.data();
  if (!makeKeys(entries, count, keys)) {
    shellSort(entries, count);
    return;
  }
  scratch.spare.resize(count);
  uint64_t* const spare = scratch.spare.data();
  if (count >= kFewestForRadix) {
    const uint64_t* sorted = radixSortKeys(keys, spare, count);
    if (!hasEqualNeighbours(sorted, count)) {
      gather(entries, sorted, count, scratch.entries);
      return;
    }
    makeKeys(entries, count, keys);
  }
  gather(entries, shellSortKeys(keys, spare, count), count, scratch.entries);
}
