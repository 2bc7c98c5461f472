// A drawing frame for the RGB15 rasterizers: a 16-bit buffer published as the render state's
// chunky buffer (tests/support/chunky_frame.h), a surface owner and every map the members read,
// as the loader makes them in this colour model: a 64 × 32 texture with five mip levels, a
// 128 × 128 environment map and a 32 × 64 transparency map with its alpha plane, each level and
// plane with the extra row that repeats row 0. The fog state is the frame's while it lives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "scene/render_state.h"
#include "tests/support/chunky_frame.h"
#include "tests/support/scoped_global.h"
#include "xelk/entity.h"
#include "xelk/map.h"

// The shape of a power-of-two map of width 2^widthShift and height 2^heightShift.
inline void shapeMap(Map& map, uint32_t widthShift, uint32_t heightShift) {
  map.Width = 1u << widthShift;
  map.Height = 1u << heightShift;
  map.WidthShift = widthShift;
  map.HeightShift = heightShift;
  map.WidthMask = map.Width - 1;
  map.HeightMask = map.Height - 1;
  map.PixelSize = 2;
  map.Flags = MFPowerOfTwo | (map.Width == map.Height ? uint32_t{MFSquare} : 0u) |
              (map.Width == 256 && map.Height == 256 ? uint32_t{MF256} : 0u);
}

class Rgb15Frame : public ChunkyFrame<uint16_t> {
 public:
  static constexpr uint32_t kTextureMipLevels = 5;

  Rgb15Frame(int32_t width, int32_t height) : ChunkyFrame(width, height) {
    shapeMap(texture_, 6, 5);
    shapeMap(envMap_, 7, 7);
    shapeMap(trnMap_, 5, 6);
    // The texture's levels follow one another in one buffer, each with its extra row.
    size_t at = 0;
    for (uint32_t level = 0; level <= kTextureMipLevels; ++level) {
      levelStarts_.push_back(at);
      at += size_t(texture_.Width >> level) * ((texture_.Height >> level) + 1);
    }
    textureTexels_.resize(at);
    for (uint32_t level = 0; level <= kTextureMipLevels; ++level) {
      mipTable_.push_back(textureTexels_.data() + levelStarts_[level]);
    }
    texture_.Pixels = textureTexels_.data();
    texture_.MipLevels = kTextureMipLevels;
    texture_.MipTable = mipTable_.data();
    texture_.Flags |= MFMip;
    envMap_.Pixels = envTexels_.data();
    trnMap_.Pixels = trnTexels_.data();
    trnMap_.Alpha8 = alpha_.data();
    trnMap_.Flags |= MFAlpha;
    owner_.Kind = XELK_KindObject;
    owner_.TxtMap = &texture_;
    owner_.EnvMap = &envMap_;
    owner_.TrnMap = &trnMap_;
    owner_.PrsShift = 3;
  }

  ObjectEntity& owner() { return owner_; }
  Map& texture() { return texture_; }
  Map& envMap() { return envMap_; }
  Map& trnMap() { return trnMap_; }
  // Level `level` of the texture: (64 >> level) × ((32 >> level) + 1) texels.
  uint16_t* textureLevel(uint32_t level) { return static_cast<uint16_t*>(mipTable_[level]); }
  std::vector<uint16_t>& envTexels() { return envTexels_; }
  std::vector<uint8_t>& alpha() { return alpha_; }

  // Every map, the buffer, the surface colour and the fog colour from one seed; texels and
  // pixels have bit 15 clear. Each extra row repeats row 0 of its level or plane.
  void randomize(uint32_t seed) {
    std::mt19937 random(seed);
    for (uint16_t& t : textureTexels_) t = random() & 0x7FFF;
    for (uint16_t& t : envTexels_) t = random() & 0x7FFF;
    for (uint8_t& a : alpha_) a = random() & 0xFF;
    for (uint16_t& p : pixels()) p = random() & 0x7FFF;
    owner_.Color = random();
    XELK_FogColor = random() & 0xFFFFFF;
    for (uint32_t level = 0; level <= kTextureMipLevels; ++level) {
      repeatRowZero(textureLevel(level), texture_.Width >> level, texture_.Height >> level);
    }
    repeatRowZero(envTexels_.data(), envMap_.Width, envMap_.Height);
    repeatRowZero(alpha_.data(), trnMap_.Width, trnMap_.Height);
  }

  // Every level of the texture one colour of its own, `colours[level]`.
  void paintLevels(const std::vector<uint16_t>& colours) {
    for (uint32_t level = 0; level <= kTextureMipLevels; ++level) {
      const size_t count = size_t(texture_.Width >> level) * ((texture_.Height >> level) + 1);
      std::fill_n(textureLevel(level), count, colours[level]);
    }
  }

 private:
  template <class T>
  static void repeatRowZero(T* plane, uint32_t width, uint32_t height) {
    std::copy_n(plane, width, plane + size_t(width) * height);
  }

  Map texture_{};
  Map envMap_{};
  Map trnMap_{};
  std::vector<uint16_t> textureTexels_;
  std::vector<size_t> levelStarts_;
  std::vector<void*> mipTable_;
  std::vector<uint16_t> envTexels_ = std::vector<uint16_t>(128 * 129);
  std::vector<uint16_t> trnTexels_ = std::vector<uint16_t>(32 * 65);
  std::vector<uint8_t> alpha_ = std::vector<uint8_t>(32 * 65);
  ObjectEntity owner_{};
  ScopedGlobal<uint32_t> fogColour_{XELK_FogColor, 0};
  ScopedGlobal<float> fogNear_{XELK_MinFogDistance, 200.0f};
  ScopedGlobal<float> fogFar_{XELK_MaxFogDistance, 2400.0f};
  ScopedGlobal<float> fogNearLevel_{XELK_MinFogLevel, 20.0f};
  ScopedGlobal<float> fogFarLevel_{XELK_MaxFogLevel, 240.0f};
};
