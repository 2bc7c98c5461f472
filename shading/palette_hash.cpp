// The best-pen hash: for every 12-bit colour key, the pens of the finest non-empty cell around it.
// A cell at level L is the set of keys that agree under the level's mask; the levels drop one
// low bit of each nibble after another.
#include <array>
#include <cstddef>

#include "shading/color_table.h"
#include "xelk/memory.h"
#include "xelk/palette_search.h"

namespace {

constexpr std::array<uint32_t, 4> kLevelMasks = {0xFFF, 0xEEE, 0xCCC, 0x888};
constexpr uint32_t kKeys = 4096;

// The top nibbles of a pen's red, green and blue words.
uint32_t penKey(const uint32_t* table, uint32_t pen) {
  const uint32_t* rgb = table + 1 + 3 * pen;
  return (rgb[0] >> 28) << 8 | (rgb[1] >> 28) << 4 | (rgb[2] >> 28);
}

// A pen list of the pens whose key matches `cell` under `mask`, `count` of them (mask 0: all).
uint8_t* makeCellList(const uint16_t* penKeys, uint32_t pens, uint32_t mask, uint32_t cell,
                      uint32_t count) {
  auto* list = static_cast<uint8_t*>(XELK_malloc(count + 1));
  if (list == nullptr) return nullptr;
  list[0] = static_cast<uint8_t>(count - 1);
  uint32_t filled = 0;
  for (uint32_t pen = 0; pen < pens; ++pen) {
    if ((penKeys[pen] & mask) == cell) list[1 + filled++] = static_cast<uint8_t>(pen);
  }
  return list;
}

}  // namespace

HashTable* XELK_CreateHashTable(const uint32_t* colorTable) {
  const uint32_t pens = fittingPenCount(colorTableCount(colorTable));
  if (pens == 0) return nullptr;  // an all-pens list of no pens cannot be written

  std::array<uint16_t, 253> penKeys{};
  uint16_t counts[kLevelMasks.size()][kKeys] = {};
  for (uint32_t pen = 0; pen < pens; ++pen) {
    penKeys[pen] = static_cast<uint16_t>(penKey(colorTable, pen));
    for (size_t level = 0; level < kLevelMasks.size(); ++level) {
      ++counts[level][penKeys[pen] & kLevelMasks[level]];
    }
  }

  auto* table = static_cast<HashTable*>(XELK_calloc(1, sizeof(HashTable)));
  if (table == nullptr) return nullptr;
  for (uint32_t key = 0; key < kKeys; ++key) {
    size_t level = 0;
    while (level < kLevelMasks.size() && counts[level][key & kLevelMasks[level]] == 0) ++level;
    const uint8_t* list;
    if (level < kLevelMasks.size()) {
      const uint32_t cell = key & kLevelMasks[level];
      table->Lists[key] =
          makeCellList(penKeys.data(), pens, kLevelMasks[level], cell, counts[level][cell]);
      list = table->Lists[key];
    } else {
      // No cell around the key holds a pen: the key is served by the all-pens list.
      uint8_t*& allPens = table->Lists[HashTable::AllPens];
      if (allPens == nullptr) allPens = makeCellList(penKeys.data(), pens, 0, 0, pens);
      list = allPens;
    }
    if (list == nullptr) {
      XELK_FreeHashTable(table);
      return nullptr;
    }
  }
  return table;
}

void XELK_FreeHashTable(HashTable* table) {
  if (table == nullptr) return;
  for (uint8_t* list : table->Lists) XELK_free(list);
  XELK_free(table);
}
