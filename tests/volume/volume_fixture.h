// A volume made the way a host makes one, freed through the counting heap when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "scene/render_state.h"
#include "tests/support/counting_heap.h"
#include "tests/support/scoped_global.h"
#include "xelk/entity.h"
#include "xelk/scene_ops.h"
#include "xelk/volume.h"

inline uintptr_t floatTag(float value) {
  uint32_t bits;
  static_assert(sizeof bits == sizeof value);
  __builtin_memcpy(&bits, &value, sizeof bits);
  return bits;
}

class VolumeFixture : public ::testing::Test {
 protected:
  VolumeFixture() {
    const TagItem tags[] = {{XELKT_EntityKind, XELK_KindVolume}, {TAG_DONE, 0}};
    volume_ = static_cast<VolumeEntity*>(XELK_NewEntityA(tags));
  }

  ~VolumeFixture() override {
    XELK_FreeEntity(nullptr, volume_);
    EXPECT_TRUE(heap_.everyBlockFreedOnce());
  }

  uint32_t set(std::initializer_list<TagItem> items) {
    tags_.assign(items);
    tags_.push_back({TAG_DONE, 0});
    return XELK_SetVolumeAttrsA(volume_, tags_.data());
  }

  VolumeEntity& volume() { return *volume_; }

  // The voxel (x, y, z) of the transparency map.
  uint8_t voxel(uint32_t x, uint32_t y, uint32_t z) const {
    const uint32_t* r = volume_->VolumeRes;
    return volume_->VolumeTransMap[(z * r[1] + y) * r[0] + x];
  }

 private:
  CountingHeap heap_;
  ScopedGlobal<uint32_t> pixelSize_{XELK_PixelSize, 2};
  VolumeEntity* volume_ = nullptr;
  std::vector<TagItem> tags_;
};
