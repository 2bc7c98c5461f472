// SPDX-License-Identifier: GPL-2.0-or-later
// The picture description: strides, plane addresses, frame alternation, post-processing
// levels and grey mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/video/streams.h"
#include "tests/video/test_decoder.h"

namespace xelk::test {
namespace {

std::vector<std::vector<uint8_t>> frames(const StreamRecipe& recipe) {
  return barePlanes(makeStream(recipe));
}

struct LayoutCase {
  StreamRecipe stream;
  uint32_t yStride;  // width + 64, rounded up to the core's line alignment of 64
};

void PrintTo(const LayoutCase& param, std::ostream* out) { *out << param.stream.name; }

class ReferenceFrameLayout : public testing::TestWithParam<LayoutCase> {};

// Without post-processing the description points into a reference frame: the visible picture
// 32 rows and columns into the luminance buffer, 16 into each chrominance buffer, and the
// borders filled by repeating the outermost samples.
TEST_P(ReferenceFrameLayout, DescribesTheVisiblePictureInsideTheBorders) {
  const StreamRecipe& recipe = GetParam().stream;
  DecoderSession decoder(recipe.width, recipe.height);
  ASSERT_TRUE(decoder.ready());
  divx_picture picture = decoder.decode(frames(recipe).at(0));
  const uint32_t yStride = GetParam().yStride;
  // Chrominance has half the width and half the border, so its stride is half the luminance
  // stride.
  const uint32_t uvStride = yStride / 2;
  EXPECT_EQ(picture.y_stride, yStride);
  EXPECT_EQ(picture.uv_stride, uvStride);
  EXPECT_EQ(picture.width, uint32_t(recipe.width));
  EXPECT_EQ(picture.uv_height, uint32_t(recipe.height / 2));

  // Steps back from the visible picture over the border to the start of the buffer. The three
  // planes lie one after another, so the chrominance addresses follow from this one: for 320 x 240
  // the U buffer starts 384 * (240 + 64) = 116736 bytes on, and the V buffer another 192 * (120 +
  // 32) = 29184 bytes after that.
  const uint8_t* lumaBuffer = picture.y_plane - 32 * yStride - 32;
  const uint8_t* uBuffer = lumaBuffer + size_t(yStride) * (recipe.height + 64);
  const uint8_t* vBuffer = uBuffer + size_t(uvStride) * (recipe.height / 2 + 32);
  EXPECT_EQ(picture.u_plane, uBuffer + 16 * uvStride + 16);
  EXPECT_EQ(picture.v_plane, vBuffer + 16 * uvStride + 16);

  struct Plane {
    const uint8_t* visible;
    uint32_t stride;
    int width;
    int height;
    int border;
  };
  for (const Plane& plane :
       {Plane{picture.y_plane, yStride, recipe.width, recipe.height, 32},
        Plane{picture.u_plane, uvStride, recipe.width / 2, recipe.height / 2, 16},
        Plane{picture.v_plane, uvStride, recipe.width / 2, recipe.height / 2, 16}}) {
    // The row can be negative, and multiplying an int by the unsigned stride would wrap around;
    // the cast keeps the offset signed, so rows above the picture are reached.
    auto at = [&](int x, int y) { return plane.visible[ptrdiff_t(y) * plane.stride + x]; };
    int right = plane.width - 1;
    int bottom = plane.height - 1;
    int b = plane.border;
    // The four outermost corners come first, as they depend on both the sideways and the vertical
    // extension at full depth. The two checks after them look at the samples right next to the
    // picture, at the middle of the left and bottom edges.
    EXPECT_EQ(at(-b, -b), at(0, 0));
    EXPECT_EQ(at(right + b, -b), at(right, 0));
    EXPECT_EQ(at(-b, bottom + b), at(0, bottom));
    EXPECT_EQ(at(right + b, bottom + b), at(right, bottom));
    EXPECT_EQ(at(-1, plane.height / 2), at(0, plane.height / 2));
    EXPECT_EQ(at(plane.width / 2, bottom + 1), at(plane.width / 2, bottom));
  }
}

// The strides are 320 + 64 = 384, already a multiple of 64; 176 + 64 = 240, rounded up to 256; and
// 720 + 64 = 784, rounded up to 832.
INSTANTIATE_TEST_SUITE_P(Sizes, ReferenceFrameLayout,
                         testing::Values(LayoutCase{kMediumAdaptive, 384},
                                         LayoutCase{kSmallFixedQuantiser, 256},
                                         LayoutCase{kLargeFixedQuantiser, 832}));

TEST(ReferenceFrames, ConsecutiveDecodesAlternateBetweenTwoFrames) {
  DecoderSession decoder(kMediumAdaptive.width, kMediumAdaptive.height);
  std::vector<std::vector<uint8_t>> stream = frames(kMediumAdaptive);
  std::vector<uint8_t*> planes;
  for (size_t i = 0; i < 5; ++i) planes.push_back(decoder.decode(stream[i]).y_plane);
  EXPECT_NE(planes[0], planes[1]);
  // Together with the inequality above this fixes the order as A, B, A, B, A: each picture's
  // memory is used again two decodes later, so a host can rely on a description just until then.
  for (size_t i = 2; i < planes.size(); ++i) EXPECT_EQ(planes[i], planes[i - 2]) << "decode " << i;
}

// A plane that is not coded (P, time increment 1, vop_coded 0) gives no new picture.
TEST(ReferenceFrames, NotCodedPlaneDescribesThePreviousPictureAgain) {
  DecoderSession decoder(kMediumAdaptive.width, kMediumAdaptive.height);
  divx_picture first = decoder.decode(frames(kMediumAdaptive).at(0));
  RawPicture shown = visiblePlanes(first, kMediumAdaptive.height);
  // After the start code, 0x51 0x9F reads 01 (P), 0, marker 1, increment 0001, marker 1, coded 0,
  // and the remaining 011111 is stuffing.
  divx_picture again = decoder.decode({0x00, 0x00, 0x01, 0xB6, 0x51, 0x9F});
  EXPECT_EQ(decoder.result(), kDivxDecoded);
  EXPECT_EQ(again.y_plane, first.y_plane);
  EXPECT_EQ(visiblePlanes(again, kMediumAdaptive.height), shown);
}

// Runs a new decoder session over the first count frames and returns the visible planes of the
// last one, gathered while the session still exists. The count must stay within the stream,
// because the index is not checked. A session with a level from 1 to 59 also leaves its filter set
// behind for later calls.
RawPicture decodeFrames(int level, int grey, size_t count, divx_picture* last = nullptr) {
  DecoderSession decoder(kMediumAdaptive.width, kMediumAdaptive.height, level, grey);
  std::vector<std::vector<uint8_t>> stream = frames(kMediumAdaptive);
  divx_picture picture{};
  for (size_t i = 0; i < count; ++i) picture = decoder.decode(stream[i]);
  if (last != nullptr) *last = picture;
  return visiblePlanes(picture, kMediumAdaptive.height);
}

struct DisplayCase {
  int level;
  bool displayFrame;  // the description points at the border-less display frame
};

class LevelOutput : public testing::TestWithParam<DisplayCase> {};

TEST_P(LevelOutput, PicksTheFrameThatIsDescribed) {
  DecoderSession decoder(kMediumAdaptive.width, kMediumAdaptive.height, GetParam().level);
  ASSERT_TRUE(decoder.ready());
  std::vector<std::vector<uint8_t>> stream = frames(kMediumAdaptive);
  divx_picture first = decoder.decode(stream[0]);
  divx_picture second = decoder.decode(stream[1]);
  // The display frame has no borders, so its strides are the plain widths 320 and 160, and each
  // decode writes to the same place. Without it the strides include the borders, 320 + 64 and 160
  // + 32, and two decodes give two addresses.
  if (GetParam().displayFrame) {
    EXPECT_EQ(first.y_stride, 320u);
    EXPECT_EQ(first.uv_stride, 160u);
    EXPECT_EQ(second.y_plane, first.y_plane);
    EXPECT_EQ(second.u_plane, first.u_plane);
  } else {
    EXPECT_EQ(first.y_stride, 384u);
    EXPECT_EQ(first.uv_stride, 192u);
    EXPECT_NE(second.y_plane, first.y_plane);
  }
  // The visible size is the same whichever frame is described.
  EXPECT_EQ(first.width, 320u);
  EXPECT_EQ(first.uv_height, 120u);
}

// Levels 75 and 100 choose no filters but still switch post-processing on, hence the display
// frame. The refused levels 101 and -1 leave it off and behave like 0.
INSTANTIATE_TEST_SUITE_P(Levels, LevelOutput,
                         testing::Values(DisplayCase{0, false}, DisplayCase{30, true},
                                         DisplayCase{75, true}, DisplayCase{100, true},
                                         DisplayCase{101, false}, DisplayCase{-1, false}),
                         [](const auto& info) {
                           // GoogleTest allows letters, digits and underscores in these names, so
                           // the sign is spelled out: -1 becomes LevelMinus1.
                           return "Level" + std::string(info.param.level < 0 ? "Minus" : "") +
                                  std::to_string(std::abs(info.param.level));
                         });

// Level 75 keeps the filter set it finds, so this holds while no earlier session in the same
// process has chosen one. It therefore has to run before the next test, which leaves the filters
// of level 50 set.
TEST(PostProcessing, LevelWithoutFiltersRightAfterInitCopiesThePictureUnfiltered) {
  EXPECT_EQ(decodeFrames(75, 0, 3), decodeFrames(0, 0, 3));
}

TEST(PostProcessing, FilterSetOutlivesDeinitForTheLevelsThatKeepIt) {
  RawPicture filtered = decodeFrames(50, 0, 3);
  // Makes sure that the filters visibly change this stream; otherwise the last comparison would
  // hold even if the set had been lost.
  EXPECT_NE(filtered, decodeFrames(0, 0, 3));
  // Run for its side effect: it selects the filters of level 50 again and ends its session before
  // level 75 starts a new one.
  decodeFrames(50, 0, 1);
  EXPECT_EQ(decodeFrames(75, 0, 3), filtered);
}

class GreyMode : public testing::TestWithParam<int> {};

// Grey mode gives the luminance of a normal decode; with post-processing on, the display
// frame's chrominance planes are never written (they keep their neutral start value).
TEST_P(GreyMode, GivesTheSameLuminanceAndLeavesDisplayChromaUnwritten) {
  int level = GetParam();
  divx_picture grey{};
  RawPicture greyPlanes = decodeFrames(level, 1, 4, &grey);
  RawPicture normal = decodeFrames(level, 0, 4);
  // The planes are returned with the luminance first, so its sample count, 320 * 240 = 76800, is
  // also where the chrominance begins.
  size_t luma = size_t(kMediumAdaptive.width) * kMediumAdaptive.height;
  EXPECT_TRUE(std::equal(greyPlanes.begin(), greyPlanes.begin() + ptrdiff_t(luma), normal.begin()));
  // At level 0 the description points into a reference frame instead of the display frame, so
  // nothing is expected of its chrominance here.
  if (level != 0) {
    EXPECT_TRUE(std::all_of(greyPlanes.begin() + ptrdiff_t(luma), greyPlanes.end(),
                            [](uint8_t sample) { return sample == 128; }));
  }
}

// Level 5 filters luminance alone, 55 would filter chrominance as well outside grey mode, and 75
// takes over whichever set is current.
INSTANTIATE_TEST_SUITE_P(Levels, GreyMode, testing::Values(0, 5, 55, 75));

struct SizeCase {
  int width;
  int height;
};

class InitSize : public testing::TestWithParam<SizeCase> {};

TEST_P(InitSize, RefusesSizesTheDecoderCannotCover) {
  const int32_t parameters[2] = {0, 0};
  EXPECT_EQ(divx_init(GetParam().width, GetParam().height, parameters), 0);
  // The numeric fields start non-zero, so the zero stride found afterwards proves that the refused
  // decode cleared the description.
  divx_picture picture{1, 2, 3, 4, nullptr, nullptr, nullptr};
  uint8_t frame[] = {0, 0, 1, 0xB6, 0x10};
  EXPECT_EQ(divx_decode(frame, sizeof frame, &picture), kDivxRefused);
  EXPECT_EQ(picture.y_plane, nullptr);
  EXPECT_EQ(picture.y_stride, 0u);
  // Ending a session that was never started still reports 0.
  EXPECT_EQ(divx_deinit(), 0);
}

// Each pair breaks a limit: zero, negative, odd in one dimension, below 16 in one dimension, or
// above 1920 x 1088 by 16 in one dimension.
INSTANTIATE_TEST_SUITE_P(Sizes, InitSize,
                         testing::Values(SizeCase{0, 0}, SizeCase{-16, 16}, SizeCase{101, 96},
                                         SizeCase{96, 101}, SizeCase{14, 16}, SizeCase{16, 14},
                                         SizeCase{1936, 1088}, SizeCase{1920, 1104}),
                         [](const auto& info) {
                           // Just the width's sign is spelled out, as in "Minus16x16"; a negative
                           // height added to the list would put a minus sign into the name, which
                           // GoogleTest does not accept.
                           return std::string(info.param.width < 0 ? "Minus" : "") +
                                  std::to_string(std::abs(info.param.width)) + "x" +
                                  std::to_string(info.param.height);
                         });

// Covers both ends of the range, 16 x 16 and 1920 x 1088, and sizes such as 642 x 362 that are
// even but no multiple of 16. Each init is paired with a deinit before the next size is tried.
TEST(InitSize, AcceptsEvenSizesFromTheSmallestToTheLargest) {
  const int32_t parameters[2] = {0, 0};
  for (SizeCase size : {SizeCase{1920, 1088}, SizeCase{16, 16}, SizeCase{720, 576},
                        SizeCase{642, 362}, SizeCase{100, 96}}) {
    EXPECT_EQ(divx_init(size.width, size.height, parameters), 1);
    EXPECT_EQ(divx_deinit(), 0);
  }
}

}  // namespace
}  // namespace xelk::test
