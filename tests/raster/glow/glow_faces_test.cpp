// The glow faces of both colour models: in the main pass they cover exactly the pixels their
// model's opaque flat face covers; in the glow pass each marker pixel still showing stamps the
// object's mask into its distance buffer, cut on the sides of glow neighbours, and the face's
// reach widens the buffer's dirty rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "scene/render_state.h"
#include "tests/support/chunky_frame.h"
#include "tests/support/scoped_global.h"
#include "xelk/clut8_faces.h"
#include "xelk/color_model.h"
#include "xelk/entity.h"
#include "xelk/glow.h"
#include "xelk/memory.h"
#include "xelk/rgb15_faces.h"

namespace {

// Declared without a body, so a pixel type that has no specialization below does not compile.
template <class Pixel>
struct Model;

template <>
struct Model<uint8_t> {
  // The main pass writes kDrawn, and the glow pass turns it into kStamped once the pixel is
  // stamped. kOrdinary is the value just below kStamped, so a marker test that is off by one shows
  // up.
  static constexpr uint8_t kDrawn = 255, kStamped = 254, kOrdinary = 253;
  static void glowFace(Face* face) { XELK_CLUT8GlowFace(face); }
  static void opaqueFace(Face* face) { XELK_CLUT8ClrFace(face); }
};

template <>
struct Model<uint16_t> {
  // As in the 8-bit model, kOrdinary is the next value below kStamped: 0xFDFF + 1 = 0xFE00.
  static constexpr uint16_t kDrawn = 0xFF00, kStamped = 0xFE00, kOrdinary = 0xFDFF;
  static void glowFace(Face* face) { XELK_RGB15GlowFace(face); }
  static void opaqueFace(Face* face) { XELK_RGB15ClrFace(face); }
};

constexpr int32_t kWidth = 24, kHeight = 16;
// The side is 2 × 2 + 1, with the centre at row 2, column 2.
constexpr uint32_t kMaskSize = 5;  // radius 2

template <class Pixel>
class GlowFaceTest : public ::testing::Test {
 protected:
  using M = Model<Pixel>;

  GlowFaceTest() {
    owner_.Kind = XELK_KindObject;
    owner_.SurfaceFlags = SFGlow;
    // The coverage test takes any pixel other than 0 as drawn, so the opaque face must not come
    // out as 0 in either model.
    owner_.ColorPen = 7;
    owner_.Color = 0x00FFFFFF;
    EXPECT_EQ(XELK_InitGlow(), 1u);
    EXPECT_EQ(XELK_ScaleGlowDistMask(&owner_, kMaskSize), 1u);
    buffer_.Width = kWidth;
    buffer_.Height = kHeight;
    buffer_.Dist = dist_.data();
    // An empty rectangle, with each minimum above its maximum, so the first face's reach replaces
    // all four bounds.
    buffer_.MinX = buffer_.MinY = 32767;
    buffer_.MaxX = buffer_.MaxY = -32768;
    buffer_.Flags = GlowBufferCleared;
    owner_.GlowBuffer = &buffer_;
  }
  ~GlowFaceTest() override {
    // The mask made by XELK_ScaleGlowDistMask belongs to the owner's user, so the fixture frees
    // it.
    XELK_free(owner_.GlowMask);
    XELK_DeInitGlow();
  }

  // For a marker at (cx, cy), the pixel (x, y) takes row y - cy + 2, column x - cx + 2. There is
  // no range check, so both must lie in 0 to 4.
  uint8_t mask(int32_t row, int32_t col) const { return owner_.GlowMask[row * kMaskSize + col]; }
  uint8_t dist(int32_t x, int32_t y) const { return dist_[size_t(y) * kWidth + x]; }
  Pixel& pixel(int32_t x, int32_t y) { return frame_.pixels()[size_t(y) * kWidth + x]; }

  // The main pass calls the same glowFace; only the phase set here makes it stamp.
  void stamp(TestFace& face) {
    XELK_RenderPhase = XELK_PhaseCollected;
    M::glowFace(&face.face);
  }

  ScopedGlobal<uint32_t> phase_{XELK_RenderPhase};
  ChunkyFrame<Pixel> frame_{kWidth, kHeight};
  ObjectEntity owner_{};
  // buffer_.Dist points into this vector, so tests may refill it but must not resize it.
  std::vector<uint8_t> dist_ = std::vector<uint8_t>(size_t(kWidth) * kHeight);
  GlowDistBuffer buffer_{};
};

using Pixels = ::testing::Types<uint8_t, uint16_t>;
TYPED_TEST_SUITE(GlowFaceTest, Pixels);

TYPED_TEST(GlowFaceTest, MainPassCoversThePixelsOfTheOpaqueFace) {
  using M = typename TestFixture::M;
  const std::array<Corner, 3> faces[] = {
      {{{2, 1}, {20, 4}, {6, 14}}},  {{{3.7f, 2.2f}, {15.4f, 9.9f}, {1.1f, 12.6f}}},
      {{{12, 3}, {12, 3}, {12, 9}}},  // no width
      {{{0, 0}, {23, 0}, {23, 15}}}, {{{5.5f, 7.5f}, {18.25f, 7.5f}, {9.75f, 0.5f}}},
  };
  size_t covered = 0;
  for (const auto& corners : faces) {
    TestFace face(&this->owner_, corners);
    std::vector<TypeParam>& pixels = this->frame_.pixels();
    std::fill(pixels.begin(), pixels.end(), 0);
    XELK_RenderPhase = XELK_PhaseMain;
    M::opaqueFace(&face.face);
    // A copy, because pixels is a reference to the frame and is cleared before the glow face
    // draws.
    const std::vector<TypeParam> opaque = pixels;
    covered += pixels.size() - size_t(std::count(pixels.begin(), pixels.end(), 0));
    std::fill(pixels.begin(), pixels.end(), 0);
    M::glowFace(&face.face);
    for (size_t i = 0; i < pixels.size(); ++i) {
      EXPECT_EQ(pixels[i] == M::kDrawn, opaque[i] != 0) << "pixel " << i;
      EXPECT_TRUE(pixels[i] == M::kDrawn || pixels[i] == 0) << "pixel " << i;
    }
  }
  // Keeps the comparison from passing on blank frames: the five faces together must cover more
  // than 24 × 16 = 384 pixels.
  EXPECT_GT(covered, size_t{kWidth * kHeight});
}

TYPED_TEST(GlowFaceTest, ALoneMarkerStampsTheWholeMaskAndTheFaceWidensTheDirtyRectangle) {
  TestFace face(&this->owner_, {{{4, 4}, {12, 4}, {4, 10}}});
  this->pixel(6, 6) = TestFixture::M::kDrawn;
  this->pixel(7, 6) = TestFixture::M::kOrdinary;  // inside the face, not a marker
  this->stamp(face);
  EXPECT_EQ(this->pixel(6, 6), TestFixture::M::kStamped);
  EXPECT_EQ(this->pixel(7, 6), TestFixture::M::kOrdinary);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const bool inStamp = x >= 4 && x <= 8 && y >= 4 && y <= 8;
      // The stamp spans 6 - 2 to 6 + 2 both ways, so subtracting 4 gives the mask's row and
      // column. The marker's own pixel is 255 whatever the mask holds.
      const uint8_t expected = x == 6 && y == 6 ? 255 : inStamp ? this->mask(y - 4, x - 4) : 0;
      EXPECT_EQ(this->dist(x, y), expected) << x << "," << y;
    }
  }
  // The bounds come from the face's corners and not from the stamp: x 4 to 12 and y 4 to 10, each
  // widened by the radius 2.
  EXPECT_EQ(this->buffer_.MinX, 2);
  EXPECT_EQ(this->buffer_.MaxX, 14);
  EXPECT_EQ(this->buffer_.MinY, 2);
  EXPECT_EQ(this->buffer_.MaxY, 12);
}

TYPED_TEST(GlowFaceTest, AGlowNeighbourCutsAwayItsSideAndFourStampNothing) {
  using M = typename TestFixture::M;
  TestFace face(&this->owner_, {{{4, 4}, {12, 4}, {4, 10}}});
  this->pixel(6, 6) = M::kDrawn;
  this->pixel(5, 6) = M::kStamped;  // left: the columns left of x go
  this->stamp(face);
  for (int32_t y = 4; y <= 8; ++y) {
    EXPECT_EQ(this->dist(4, y), 0) << y;
    EXPECT_EQ(this->dist(5, y), 0) << y;
    for (int32_t x = 6; x <= 8; ++x) {
      const uint8_t expected = x == 6 && y == 6 ? 255 : this->mask(y - 4, x - 4);
      EXPECT_EQ(this->dist(x, y), expected) << x << "," << y;
    }
  }

  // The frame is not cleared with the distances: (5, 6) stays kStamped and is the left neighbour
  // of (6, 6) in this second part too.
  std::fill(this->dist_.begin(), this->dist_.end(), 0);
  this->pixel(6, 6) = M::kDrawn;
  // Serves twice: it closes the right side of (6, 6), and it is a marker itself whose left side is
  // cut by (6, 6). Markers count as glow neighbours both before and after stamping.
  this->pixel(7, 6) = M::kDrawn;
  this->pixel(6, 5) = M::kStamped;
  this->pixel(6, 7) = M::kStamped;
  this->stamp(face);
  // (6, 6) is enclosed; (7, 6) stamps to the right of its column, except on its own row's
  // neighbours above and below, which are not glow pixels.
  EXPECT_EQ(this->dist(6, 6), 255);
  // Only the mask of (6, 6) reaches column 4, since that of (7, 6) starts at column 5; a 0 here
  // shows that the enclosed marker stamped nothing around itself.
  EXPECT_EQ(this->dist(4, 6), 0);
  EXPECT_EQ(this->dist(6, 4), 0);
  EXPECT_EQ(this->dist(7, 6), 255);
  // Measured from (7, 6): column 9 - 7 + 2 = 4, row 6 - 6 + 2 = 2.
  EXPECT_EQ(this->dist(9, 6), this->mask(2, 4));
  EXPECT_EQ(this->dist(7, 4), this->mask(0, 2));
  EXPECT_EQ(this->pixel(7, 6), M::kStamped);
}

TYPED_TEST(GlowFaceTest, StampsAreClippedAndTheBorderHasNoGlowNeighbours) {
  TestFace face(&this->owner_, {{{0, 0}, {8, 0}, {0, 8}}});
  this->pixel(0, 0) = TestFixture::M::kDrawn;
  this->stamp(face);
  for (int32_t y = 0; y <= 2; ++y) {
    for (int32_t x = 0; x <= 2; ++x) {
      // With the centre on (0, 0), only mask rows and columns 2 to 4 fall inside the buffer.
      const uint8_t expected = x == 0 && y == 0 ? 255 : this->mask(y + 2, x + 2);
      EXPECT_EQ(this->dist(x, y), expected) << x << "," << y;
    }
  }
  // The corner at 0 less the radius would give -2; the bound stops at the buffer's edge.
  EXPECT_EQ(this->buffer_.MinX, 0);
  EXPECT_EQ(this->buffer_.MinY, 0);
}

TYPED_TEST(GlowFaceTest, AnObjectWithoutAUsableBufferIsNotStamped) {
  TestFace face(&this->owner_, {{{4, 4}, {12, 4}, {4, 10}}});
  // The copy shares Dist with buffer_, so the count at the end also catches a stamp made through
  // the small buffer.
  GlowDistBuffer small = this->buffer_;
  small.Height = kHeight - 1;  // not the frame's size: a resize that failed
  // The cast gives both list entries one type, without which the list's type can't be deduced.
  for (GlowDistBuffer* buffer : {static_cast<GlowDistBuffer*>(nullptr), &small}) {
    this->owner_.GlowBuffer = buffer;
    this->pixel(6, 6) = TestFixture::M::kDrawn;
    this->stamp(face);
    // The marker must stay kDrawn, not merely leave the distances alone: kStamped would mean that
    // the pixel had been handled.
    EXPECT_EQ(this->pixel(6, 6), TestFixture::M::kDrawn);
  }
  EXPECT_EQ(std::count(this->dist_.begin(), this->dist_.end(), 0), kWidth * kHeight);
}

TEST(Clut8GlowFace, DrawsNothingAfterTheGlowPass) {
  ScopedGlobal<uint32_t> phase(XELK_RenderPhase);
  ChunkyFrame<uint8_t> frame(kWidth, kHeight);
  ObjectEntity owner{};
  TestFace face(&owner, {{{1, 1}, {20, 2}, {3, 14}}});
  // The frame is not cleared between the phases, so a pixel drawn in the first would fail the
  // second as well.
  for (uint32_t p : {uint32_t{XELK_PhaseShadowApply}, uint32_t{XELK_PhaseGlowTint}}) {
    XELK_RenderPhase = p;
    XELK_CLUT8GlowFace(&face.face);
    EXPECT_EQ(frame.drawnPixels(0), 0) << p;
  }
}

}  // namespace
