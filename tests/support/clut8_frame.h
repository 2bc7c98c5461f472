// A drawing frame for the CLUT8 rasterizers: an 8-bit buffer published as the render state's
// chunky buffer (tests/support/chunky_frame.h), a surface owner and every table the members read
// (texture and bump maps, environment texels, shine, Gouraud, transparency and fog tables), owned
// by the frame. The previous render state comes back when the frame goes.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "scene/render_state.h"
#include "tests/support/chunky_frame.h"
#include "tests/support/scoped_global.h"
#include "shading/module_tables.h"
#include "xelk/entity.h"
#include "xelk/fog.h"
#include "xelk/lut.h"
#include "xelk/map.h"
#include "xelk/mesh.h"

class Clut8Frame : public ChunkyFrame<uint8_t> {
 public:
  Clut8Frame(int32_t width, int32_t height) : ChunkyFrame(width, height) {
    shadeLut_.Table = shade_.data();
    setMap(texture_, texels_.data(), nullptr);
    setMap(bumpMap_, bumpTexels_.data(), bump_.data());
    owner_.Kind = XELK_KindObject;
    owner_.TxtMap = &texture_;
    owner_.BmpMap = &bumpMap_;
    owner_.EnvTexels = env_.data();
    owner_.TransTable = trans_.data();
    owner_.PrsShift = 3;
  }
  Clut8Frame(const Clut8Frame&) = delete;
  Clut8Frame& operator=(const Clut8Frame&) = delete;

  ObjectEntity& owner() { return owner_; }
  Map& texture() { return texture_; }
  Map& bumpMap() { return bumpMap_; }
  LUT& shadeLut() { return shadeLut_; }

  // The tables, row-major: entry (h, l) at h × 256 + l.
  std::vector<uint8_t>& texels() { return texels_; }
  std::vector<uint16_t>& bump() { return bump_; }
  std::vector<uint8_t>& env() { return env_; }
  std::vector<uint8_t>& shine() { return shine_; }
  std::vector<uint8_t>& shade() { return shade_; }
  std::vector<uint8_t>& trans() { return trans_; }
  std::vector<uint8_t>& fogLevels() { return fogLevels_; }
  std::vector<uint8_t>& fog() { return fog_; }

  // Every table, the buffer and the surface pen filled from one seed.
  void randomize(uint32_t seed) {
    std::mt19937 random(seed);
    const auto fill = [&](auto& table) {
      for (auto& entry : table) entry = static_cast<std::remove_reference_t<decltype(entry)>>(random());
    };
    fill(texels_);
    fill(bump_);
    fill(env_);
    fill(shine_);
    fill(shade_);
    fill(trans_);
    fill(fogLevels_);
    fill(fog_);
    fill(pixels());
    owner_.ColorPen = random() & 0xFF;
  }

 private:
  static constexpr size_t kTable = 65536;

  // A 256 × 256 map as the loader makes it from a picture: 257 rows, the last a copy of row 0.
  static void setMap(Map& map, uint8_t* texels, uint16_t* bump) {
    map.Width = map.Height = 256;
    map.WidthShift = map.HeightShift = 8;
    map.WidthMask = map.HeightMask = 255;
    map.PixelSize = 1;
    map.Pixels = texels;
    map.Bump = bump;
    map.Flags = MF256 | MFPowerOfTwo | MFSquare | (bump != nullptr ? uint32_t{MFBump} : 0u);
  }

  std::vector<uint8_t> texels_ = std::vector<uint8_t>(kTable + 256);
  std::vector<uint8_t> bumpTexels_ = std::vector<uint8_t>(kTable + 256);
  std::vector<uint16_t> bump_ = std::vector<uint16_t>(kTable);
  std::vector<uint8_t> env_ = std::vector<uint8_t>(kTable);
  std::vector<uint8_t> shine_ = std::vector<uint8_t>(kTable);
  std::vector<uint8_t> shade_ = std::vector<uint8_t>(kTable);
  std::vector<uint8_t> trans_ = std::vector<uint8_t>(kTable);
  std::vector<uint8_t> fogLevels_ = std::vector<uint8_t>(kFogDepths);
  std::vector<uint8_t> fog_ = std::vector<uint8_t>(kTable);
  Map texture_{};
  Map bumpMap_{};
  LUT shadeLut_{};
  ObjectEntity owner_{};
  // The tables are the render state's while the frame lives.
  ScopedGlobal<LUT*> shadeTable_{XELK_GouraudShadeLUT, &shadeLut_};
  ScopedGlobal<uint8_t*> shineTable_{XELK_ShineLUT, shine_.data()};
  ScopedGlobal<uint8_t*> fogLevelTable_{XELK_FogIndexTable, fogLevels_.data()};
  ScopedGlobal<uint8_t*> fogTable_{XELK_FogLUTdata, fog_.data()};
};
