// How the RGB15 members read their maps at 16.16 coordinates u (row) and v (column): the nearest
// texel, the bilinear blend of four, either from a mip level; and the alpha of a transparency
// map. A map is checked once per face, so that no index can leave its planes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "numeric/fixed_point.h"
#include "raster/core/map_shape.h"
#include "raster/rgb15/rgb15_pixels.h"
#include "xelk/map.h"

namespace rgb15 {

// Row × width + column of a level L of a power-of-two map, both wrapped:
// ((u >> (16 + L)) & (HeightMask >> L)) << (WidthShift - L) plus
// (v >> (16 + L)) & (WidthMask >> L). Level 0 is the map itself. The row part is taken with one
// shift, (u >> (16 + L - (WidthShift - L))) & ((HeightMask >> L) << (WidthShift - L)), which
// keeps the same bits (WidthShift is at most 16). With LevelZero the column shift is the
// constant 16.
struct MapIndex {
  uint32_t rowShift;     // 16 + 2L - WidthShift
  uint32_t rowMask;      // (HeightMask >> L) << (WidthShift - L)
  uint32_t columnShift;  // 16 + L
  uint32_t columnMask;   // WidthMask >> L

  static MapIndex ofLevel(const Map& map, uint32_t level) {
    return {16 + 2 * level - map.WidthShift, (map.HeightMask >> level) << (map.WidthShift - level),
            16 + level, map.WidthMask >> level};
  }

  template <bool LevelZero = false>
  uint32_t at(int32_t u, int32_t v) const {
    const uint32_t columnBits = LevelZero ? 16 : columnShift;
    return (static_cast<uint32_t>(u >> rowShift) & rowMask) +
           (static_cast<uint32_t>(v >> columnBits) & columnMask);
  }
};

// A map whose shift and masks describe power-of-two sides and whose texels are 16-bit.
inline bool isTexelMap(const Map* map) { return hasPowerOfTwoSides(map) && map->PixelSize == 2; }

// The texels of one level and what its filters need.
struct TexelLevel {
  const uint16_t* pixels;
  MapIndex index;
  uint32_t last;         // index of the level's last texel
  uint16_t endPair[2];   // the last texel and the first: what the extra row gives after the last
  uint32_t weightShift;  // 11 + L: the weights are bits (11 + L) .. (15 + L)
  int32_t oneRow;        // one level texel down, 16.16: 2^(16 + L)

  // Makes this level `level` of the map, its texels at `pixels`; endPair is read only for the
  // bilinear filter, which alone uses it. Written in place, field by field: a level built apart
  // and then copied would be read back in wide loads from the narrow stores just made, which
  // stalls the store forwarding once per face (and per sub-span where the level changes).
  template <bool Bilinear>
  void set(const Map& map, const uint16_t* texels, uint32_t level) {
    pixels = texels;
    index = MapIndex::ofLevel(map, level);
    last = index.rowMask + index.columnMask;
    if constexpr (Bilinear) {
      // One store for both: the lanes read the pair back as one 32-bit word.
      const uint16_t pair[2] = {texels[last], texels[0]};
      std::memcpy(endPair, pair, sizeof pair);
    }
    weightShift = 11 + level;
    oneRow = int32_t(uint32_t{1} << (16 + level));
  }

  template <bool LevelZero>
  uint16_t nearest(int32_t u, int32_t v) const {
    return pixels[index.template at<LevelZero>(u, v)];
  }

  // A texel and the one after it in memory, read as one 32-bit word: the next column, or at a
  // row's last column the next row's first texel. The level's last texel is paired with the
  // first from endPair instead of reading on, as the extra row of a loaded map would give it.
  struct Pair {
    uint32_t t0, t1;
  };
  Pair pairAt(uint32_t i) const {
    const uint16_t* const at = i == last ? endPair : pixels + i;
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::little) {
      return {word & 0xFFFFu, word >> 16};
    } else {
      return {word >> 16, word & 0xFFFFu};
    }
  }

  // Four texels: (u, v), the one after it, and the same one row down (wrapped), blended by
  // bits 11-15 of the level's coordinates in spread form, down first, then across.
  template <bool LevelZero>
  uint16_t bilinear(int32_t u, int32_t v) const {
    const uint32_t weightBits = LevelZero ? 11 : weightShift;
    const Pair top = pairAt(index.template at<LevelZero>(u, v));
    const Pair bottom = pairAt(index.template at<LevelZero>(wrapAdd(u, LevelZero ? 65536 : oneRow), v));
    const uint32_t wu = static_cast<uint32_t>(u >> weightBits) & 31u;
    const uint32_t wv = static_cast<uint32_t>(v >> weightBits) & 31u;
    const uint32_t a = blendSpread(spread(top.t0), spread(bottom.t0), wu) & kSpreadMask;
    const uint32_t b = blendSpread(spread(top.t1), spread(bottom.t1), wu) & kSpreadMask;
    return unspread(blendSpread(a, b, wv));
  }

  template <bool Bilinear, bool LevelZero>
  uint16_t sample(int32_t u, int32_t v) const {
    if constexpr (Bilinear) {
      return bilinear<LevelZero>(u, v);
    } else {
      return nearest<LevelZero>(u, v);
    }
  }
};

// The levels of a mip-mapped map: MipTable[0 .. levels]. A map without MipTable is one level,
// the map itself; a level is never smaller than one texel a side.
class MipLevels {
 public:
  explicit MipLevels(const Map& map)
      : map_(&map),
        table_(map.MipTable),
        levels_(map.MipTable != nullptr ? map.MipLevels : 0),
        smallest_(std::min({levels_, map.WidthShift, map.HeightShift})) {}

  // The level for s = |du/dx| + |dv/dx| (16.16 texels per pixel): m = (s + 0x1FFFF) >> 17, the
  // last level when m >> MipLevels is not zero, else the significant bits of m >> 1.
  uint32_t levelFor(uint64_t s) const {
    const uint64_t m = (s + 0x1FFFFu) >> 17;
    const uint32_t level = levels_ < 64 && (m >> levels_) != 0
                               ? levels_
                               : static_cast<uint32_t>(std::bit_width(m >> 1));
    return std::min(level, smallest_);
  }

  // Sets `level` to level l (TexelLevel::set).
  template <bool Bilinear>
  void setLevel(TexelLevel& level, uint32_t l) const {
    const void* pixels = table_ != nullptr ? table_[l] : map_->Pixels;
    level.set<Bilinear>(*map_, static_cast<const uint16_t*>(pixels), l);
  }

  // Every level's texels are there.
  bool complete() const {
    for (uint32_t l = 0; table_ != nullptr && l <= smallest_; ++l) {
      if (table_[l] == nullptr) return false;
    }
    return true;
  }

 private:
  const Map* map_;
  void* const* table_;
  uint32_t levels_;
  uint32_t smallest_;
};

inline uint64_t magnitude(int32_t value) {
  return value < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{value})
                   : static_cast<uint64_t>(value);
}

// The alpha plane of a transparency map, sampled nearest.
struct AlphaPlane {
  const uint8_t* alpha;
  MapIndex index;

  uint32_t weight(int32_t u, int32_t v) const { return alpha[index.at<true>(u, v)] >> 3; }
};

}  // namespace rgb15
