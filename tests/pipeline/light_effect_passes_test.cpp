// Light-effect points through whole frames of XELK_RenderScene: a point marked in the main pass
// shows its pictures only when no nearer face covered it, and gets its pixel back; a shared
// vertex is tested once and marked again when its object draws over it; the effect angle
// decides which vertices show; pictures too narrow to draw are skipped; and a full post buffer
// drops points without leaving markers behind; pictures drawn in bands are those of one thread.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "pipeline/post_entries.h"
#include "pipeline/render_threads.h"
#include "tests/pipeline/after_pass_frame.h"
#include "tests/support/chunky_frame.h"
#include "xelk/entity.h"
#include "xelk/light_effect.h"
#include "xelk/lut.h"
#include "xelk/map.h"

namespace {

constexpr int32_t kWidth = 32, kHeight = 24;

template <class Pixel>
struct Model;

template <>
struct Model<uint8_t> {
  static constexpr uint8_t kBackground = 5, kTexel = 9;
  static constexpr uint8_t pictured(uint8_t /*under*/) { return kTexel; }  // a replacing table
};

template <>
struct Model<uint16_t> {
  static constexpr uint16_t kBackground = 0x0123, kTexel = 0x0842;
  static constexpr uint16_t pictured(uint16_t under) {
    return uint16_t(under + kTexel);
  }  // no carries
};

// An effect of one element: a 4 x 4 picture of one texel, on the screen centre at its own size
// at the camera distance, drawn over the pixels beneath (CLUT8) or added to them (RGB15).
template <class Pixel>
struct OneElementEffect {
  explicit OneElementEffect(Pixel texel) {
    texels.fill(texel);
    map.Width = map.Height = 4;
    map.Pixels = texels.data();
    for (uint32_t t = 0; t < 256; ++t) {
      for (uint32_t u = 0; u < 256; ++u) table[t * 256 + u] = uint8_t(t);
    }
    lut.Table = table.data();
    element.Map = &map;
    element.Size = element.Level = 0x10000;
    element.LUT = &lut;
    effect.Elements = &element;
  }
  OneElementEffect(const OneElementEffect&) = delete;
  OneElementEffect& operator=(const OneElementEffect&) = delete;

  std::array<Pixel, 16> texels{};
  std::array<uint8_t, 65536> table{};
  Map map{};
  LUT lut{};
  LEffectElement element{};
  LightEffect effect{};
};

template <class Pixel>
class LightEffectPassTest : public ::testing::Test {
 protected:
  using M = Model<Pixel>;

  LightEffectPassTest() {
    std::fill(frame_.pixels().begin(), frame_.pixels().end(), M::kBackground);
    cover_.Kind = XELK_KindObject;
    cover_.ColorPen = 3;
    cover_.Color = 0x00FF0000;
  }

  LightEntity& light(float x, float y) {
    LightEntity& l = lights_.at(lightCount_++);
    l.Kind = XELK_KindLight;
    l.ScreenX = x;
    l.ScreenY = y;
    l.CamZ = 100.0f;  // the camera distance: pictures at their own size
    l.LightEffect = &flare_.effect;
    return l;
  }

  // Pixels of the rectangle that hold their picture over the background.
  int pictured(int32_t x0, int32_t y0, int32_t side) {
    int count = 0;
    for (int32_t y = y0; y < y0 + side; ++y) {
      for (int32_t x = x0; x < x0 + side; ++x)
        count += frame_.pixel(x, y) == M::pictured(M::kBackground);
    }
    return count;
  }

  // Pixels anywhere that are not the background.
  int changed() {
    return frame_.pixels().size() -
           std::count(frame_.pixels().begin(), frame_.pixels().end(), M::kBackground);
  }

  AfterPassFrame<Pixel> frame_{kWidth, kHeight, 4};
  OneElementEffect<Pixel> flare_{M::kTexel};
  std::array<LightEntity, 4> lights_{};
  size_t lightCount_ = 0;
  ObjectEntity cover_{};
};

using Pixels = ::testing::Types<uint8_t, uint16_t>;
TYPED_TEST_SUITE(LightEffectPassTest, Pixels);

// The picture of the light at (5, 4) with its element on the screen centre (16, 12): 4 x 4
// pixels from (14, 10).
TYPED_TEST(LightEffectPassTest, ACoveredLightHasNoPicturesAndAnUncoveredOneGetsItsPixelBack) {
  LightEntity& light = this->light(5.5f, 4.5f);
  TestFace nearer(&this->cover_, {{{0, 0}, {12, 0}, {0, 12}}});
  this->frame_.add(kEntryLight, &light);
  this->frame_.add(kEntryFace, &nearer.face);
  this->frame_.render();
  EXPECT_EQ(this->pictured(14, 10, 4), 0);
  EXPECT_NE(this->frame_.pixel(5, 4), TestFixture::M::kBackground);  // the nearer face's
  EXPECT_EQ(this->frame_.collected(kEntryLight).size(), 0u);
  EXPECT_EQ(this->frame_.collected(kEntryHidden).size(), 1u);

  std::fill(this->frame_.pixels().begin(), this->frame_.pixels().end(),
            TestFixture::M::kBackground);
  this->frame_.clearList();
  this->frame_.add(kEntryLight, &light);
  this->frame_.render();
  EXPECT_EQ(this->pictured(14, 10, 4), 16);
  EXPECT_EQ(this->changed(), 16) << "the point under the light is as before";
  EXPECT_EQ(this->frame_.collected(kEntryLight).size(), 1u);
}

TYPED_TEST(LightEffectPassTest, AnElementScaledBelowOnePixelWideDrawsNothing) {
  const struct {
    int32_t size;
    int drawn;
  } cases[] = {{0x3333, 0}, {0x4000, 1}, {0x10000, 16}};
  for (const auto& c : cases) {
    std::fill(this->frame_.pixels().begin(), this->frame_.pixels().end(),
              TestFixture::M::kBackground);
    this->lightCount_ = 0;
    this->frame_.clearList();
    this->frame_.add(kEntryLight, &this->light(5.5f, 4.5f));
    this->flare_.element.Size = c.size;
    this->frame_.render();
    EXPECT_EQ(this->changed(), c.drawn) << std::hex << c.size;
  }
}

// Pictures drawn in bands of rows are those drawn on one thread: pictures of texels that differ
// row by row, reaching above, below or into the view, across the bands' edges.
TYPED_TEST(LightEffectPassTest, PicturesDrawnInBandsAreThoseOfOneThread) {
  for (size_t i = 0; i < this->flare_.texels.size(); ++i) {
    this->flare_.texels[i] = static_cast<TypeParam>(i * 0x0421 + 1);
  }
  const struct {
    int32_t size, along;  // 16.16
  } cases[] = {{0x70000, 0}, {0x38000, 0x8000}, {0xB0000, 0x20000}, {0x28000, -0x10000}};
  for (const auto& c : cases) {
    this->flare_.element.Size = c.size;
    this->flare_.element.AxisPos = c.along;
    std::vector<TypeParam> alone;
    for (const uint32_t threads : {1u, 3u, 8u}) {
      ASSERT_EQ(renderWorkers().resize(threads), threads);
      std::fill(this->frame_.pixels().begin(), this->frame_.pixels().end(),
                TestFixture::M::kBackground);
      this->lightCount_ = 0;
      this->frame_.clearList();
      this->frame_.add(kEntryLight, &this->light(5.5f, 4.5f));
      this->frame_.add(kEntryLight, &this->light(27.5f, 21.5f));
      this->frame_.render();
      if (threads == 1) {
        alone = this->frame_.pixels();
        EXPECT_GT(this->changed(), 0) << std::hex << c.size;
      } else {
        EXPECT_EQ(this->frame_.pixels(), alone) << std::hex << c.size << " on " << threads;
      }
    }
  }
  renderWorkers().resize(1);
}

TYPED_TEST(LightEffectPassTest, AFullPostBufferDropsPointsAndLeavesNoMarker) {
  AfterPassFrame<TypeParam> frame(kWidth, kHeight, 1);
  std::fill(frame.pixels().begin(), frame.pixels().end(), TestFixture::M::kBackground);
  this->flare_.element.AxisPos = 0x10000;  // each picture centred on its light
  LightEntity& first = this->light(5.5f, 4.5f);
  LightEntity& second = this->light(25.5f, 18.5f);
  frame.add(kEntryLight, &first);
  frame.add(kEntryLight, &second);
  frame.render();
  EXPECT_EQ(frame.pixel(3, 2), TestFixture::M::pictured(TestFixture::M::kBackground));
  int changed = 0;
  for (TypeParam p : frame.pixels()) changed += p != TestFixture::M::kBackground;
  EXPECT_EQ(changed, 16) << "the second light neither marked nor pictured";
  EXPECT_EQ(frame.post()[0].Item, &first);
  EXPECT_EQ(frame.post()[1].Type, kSentinelType);
  EXPECT_EQ(frame.post()[2].Type, kSentinelType);
}

// Vertices of an object with a surface light effect; normals away from the camera's z axis
// unless given.
class EffectVertexTest : public ::testing::Test {
 protected:
  EffectVertexTest() {
    object_.Kind = XELK_KindObject;
    object_.SurfaceFlags = SFLightEffect;
    object_.LightEffect = &flare_.effect;
    object_.LightEffectAngle = 90 << 16;
    object_.ColorPen = 3;
    for (int i = 0; i < 4; ++i) object_.NormalMatrix[i][i] = 1.0f;
    for (Vertex& v : vertices_) v.Normal[2] = -127.0f;
    vertices_[0].ScreenX = 5.5f, vertices_[0].ScreenY = 4.5f;
    vertices_[0].Normal[2] = 127.0f;
    const float at[4][2] = {{5.5f, 4.5f}, {14, 4}, {5, 12}, {0, 0}};
    for (int i = 1; i < 4; ++i) vertices_[i].ScreenX = at[i][0], vertices_[i].ScreenY = at[i][1];
    vertices_[4].ScreenX = 10, vertices_[4].ScreenY = 0;
    faceOf(faces_[0], 0, 1, 2);
    faceOf(faces_[1], 3, 4, 0);  // drawn over the shared corner
    std::fill(frame_.pixels().begin(), frame_.pixels().end(), uint8_t{5});
  }

  void faceOf(Face& f, int a, int b, int c) {
    f.Vert[0] = &vertices_[a], f.Vert[1] = &vertices_[b], f.Vert[2] = &vertices_[c];
    f.Owner = &object_;
  }

  int pictured() {
    int count = 0;
    for (int32_t y = 10; y < 14; ++y) {
      for (int32_t x = 14; x < 18; ++x) count += frame_.pixel(x, y) == 9;
    }
    return count;
  }

  AfterPassFrame<uint8_t> frame_{kWidth, kHeight, 5};
  OneElementEffect<uint8_t> flare_{9};
  ObjectEntity object_{};
  std::array<Vertex, 5> vertices_{};
  std::array<Face, 2> faces_{};
};

TEST_F(EffectVertexTest, ASharedVertexIsTestedOnceAndMarkedAgainUnderItsOwnFaces) {
  frame_.add(kEntryFace, &faces_[0]);
  frame_.add(kEntryFace, &faces_[1]);
  frame_.render();
  const std::vector<DeepEntry> points = frame_.collected(kEntryEffectVertex);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].Item, &faces_[0]);
  EXPECT_EQ(points[0].Depth, 0.0f);
  EXPECT_EQ(vertices_[0].VertexFlags, 3u);
  EXPECT_EQ(pictured(), 16) << "still marked after the second face";
  for (int i = 1; i < 5; ++i) EXPECT_EQ(vertices_[i].VertexFlags, 2u) << i;
}

TEST_F(EffectVertexTest, AVertexSixtyDegreesOffTheAxisShowsWithinNinetyNotFortyFive) {
  const double sixty = 60.0 * 3.14159265358979323846 / 180.0;
  vertices_[0].Normal[1] = float(127.0 * std::sin(sixty));
  vertices_[0].Normal[2] = float(127.0 * std::cos(sixty));
  frame_.add(kEntryFace, &faces_[0]);
  for (auto [degrees, shows] : {std::pair{90, true}, std::pair{45, false}}) {
    for (Vertex& v : vertices_) v.VertexFlags = 0;  // as the next transform leaves them
    object_.LightEffectAngle = degrees << 16;
    frame_.render();
    EXPECT_EQ(frame_.collected(kEntryEffectVertex).size(), shows ? 1u : 0u) << degrees;
  }
}

TEST_F(EffectVertexTest, AVertexOffTheScreenIsNotTested) {
  vertices_[0].ClipCode = 1;
  frame_.add(kEntryFace, &faces_[0]);
  frame_.render();
  EXPECT_TRUE(frame_.collected(kEntryEffectVertex).empty());
  EXPECT_EQ(pictured(), 0);
}

}  // namespace
