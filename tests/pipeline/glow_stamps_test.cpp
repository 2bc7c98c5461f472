// The glow stamps kept while the collected entries run and stamped afterwards in bands of rows
// leave every distance as stamping each at once with whole mask rows does: random stamps of
// masks of every kind of size (even ones reach a column past their rows), cut on random sides,
// near and across the buffer's edges and the bands' edges, into two buffers at once, on several
// thread counts, kept by several threads' lists; and the dirty rectangles the lists keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "pipeline/glow_stamps.h"
#include "pipeline/render_threads.h"
#include "xelk/entity.h"
#include "xelk/glow.h"
#include "xelk/memory.h"

namespace {

constexpr int32_t kWidth = 203, kHeight = 157;

// A stamp as a glow pixel makes it: the mask around (x, y), cut to the pixel's column or row on
// each side a neighbour glows, and to the buffer.
GlowStamp stampAt(int32_t x, int32_t y, int32_t radius, uint32_t cuts) {
  return {x,
          y,
          std::max(cuts & 1 ? x : x - radius, 0),
          std::min(cuts & 2 ? x : x + radius, kWidth - 1),
          std::max(cuts & 4 ? y : y - radius, 0),
          std::min(cuts & 8 ? y : y + radius, kHeight - 1)};
}

// Each distance of the rectangle the larger of itself and the mask's value over it, read as the
// mask's rows stand.
void stampAtOnce(const GlowStampMask& t, const GlowStamp& s) {
  const int32_t r = t.maskSize >> 1;
  for (int32_t row = s.y0; row <= s.y1; ++row) {
    const uint8_t* m = t.mask + ptrdiff_t{row - (s.y - r)} * t.maskSize;
    uint8_t* d = t.dist + ptrdiff_t{row} * t.width;
    for (int32_t col = s.x0; col <= s.x1; ++col) d[col] = std::max(d[col], m[col - (s.x - r)]);
  }
}

class GlowStampsTest : public ::testing::Test {
 protected:
  GlowStampsTest() { EXPECT_EQ(XELK_InitGlow(), 1u); }
  ~GlowStampsTest() override {
    for (ObjectEntity& o : objects_) XELK_free(o.GlowMask);
    XELK_DeInitGlow();
    renderWorkers().resize(1);
  }

  GlowStampMask maskOf(ObjectEntity& object, uint32_t size, std::vector<uint8_t>& dist) {
    object.SurfaceFlags = 0;
    EXPECT_EQ(XELK_ScaleGlowDistMask(&object, size), 1u);
    return {dist.data(), kWidth, kHeight, object.GlowMask, static_cast<int32_t>(size)};
  }

  ObjectEntity objects_[2]{};
};

TEST_F(GlowStampsTest, KeptAndStampedInBandsGiveTheDistancesOfStampingAtOnce) {
  std::mt19937 random(7);
  const uint32_t sizes[][2] = {{1, 255}, {5, 2}, {64, 127}, {255, 9}, {31, 200}};
  for (const auto& size : sizes) {
    for (const uint32_t threads : {1u, 2u, 3u, 8u, 15u}) {
      ASSERT_EQ(renderWorkers().resize(threads), threads);
      std::vector<uint8_t> before(size_t{kWidth} * kHeight);
      for (uint8_t& d : before) d = random() % 4 == 0 ? static_cast<uint8_t>(random()) : 0;
      std::vector<uint8_t> kept[2] = {before, before}, atOnce[2] = {before, before};
      const GlowStampMask keptTargets[2] = {maskOf(objects_[0], size[0], kept[0]),
                                            maskOf(objects_[1], size[1], kept[1])};
      KeptGlowStamps stamps;
      stamps.useBands(3);
      for (int i = 0; i < 300; ++i) {
        GlowStampList& list = i % 4 == 0 ? stamps.rendering() : stamps.band(random() % 3);
        const uint32_t which = random() % 2;
        const GlowStampMask& target = keptTargets[which];
        const GlowStamp s =
            stampAt(static_cast<int32_t>(random() % kWidth),
                    static_cast<int32_t>(random() % kHeight), target.maskSize >> 1, random() % 16);
        list.keep(target, s);
        GlowStampMask direct = target;
        direct.dist = atOnce[which].data();
        stampAtOnce(direct, s);
      }
      stamps.stampAll();
      for (int which = 0; which < 2; ++which) {
        const auto differs =
            std::mismatch(kept[which].begin(), kept[which].end(), atOnce[which].begin());
        ASSERT_TRUE(differs.first == kept[which].end())
            << "mask " << size[which] << " on " << threads << " threads differs at "
            << (differs.first - kept[which].begin()) % kWidth << ","
            << (differs.first - kept[which].begin()) / kWidth;
      }
    }
  }
}

TEST_F(GlowStampsTest, TheDirtyRectanglesKeptInEveryListWidenTheirBuffers) {
  GlowDistBuffer buffers[2]{};
  for (GlowDistBuffer& b : buffers) b.MinX = b.MinY = 32767, b.MaxX = b.MaxY = -32768;
  buffers[1].MinX = 3;
  KeptGlowStamps stamps;
  stamps.useBands(2);
  stamps.band(1).widen(buffers[0], {10, 20, 30, 40});
  stamps.rendering().widen(buffers[0], {5, 12, 35, 50});
  stamps.band(0).widen(buffers[1], {7, 8, 9, 10});
  stamps.band(1).widen(buffers[0], {11, 25, 31, 32});
  stamps.stampAll();
  EXPECT_EQ(buffers[0].MinX, 5);
  EXPECT_EQ(buffers[0].MaxX, 25);
  EXPECT_EQ(buffers[0].MinY, 30);
  EXPECT_EQ(buffers[0].MaxY, 50);
  EXPECT_EQ(buffers[1].MinX, 3) << "a rectangle only widens";
  EXPECT_EQ(buffers[1].MaxX, 8);
  buffers[0].MinX = 99;
  stamps.stampAll();
  EXPECT_EQ(buffers[0].MinX, 99) << "forgotten once applied";
}

TEST_F(GlowStampsTest, AStampOfItsOwnRowsOnlyLeavesTheOthers) {
  std::vector<uint8_t> dist(size_t{kWidth} * kHeight), whole(dist.size());
  GlowStampMask target = maskOf(objects_[0], 41, dist);
  const GlowStamp s = stampAt(100, 80, 20, 0);
  stampRows(target, s, 70, 75, nullptr);
  target.dist = whole.data();
  stampAtOnce(target, s);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const size_t i = size_t(y) * kWidth + x;
      EXPECT_EQ(dist[i], y >= 70 && y < 75 ? whole[i] : 0) << x << "," << y;
    }
  }
}

}  // namespace
