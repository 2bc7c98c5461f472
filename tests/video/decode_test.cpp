// SPDX-License-Identifier: GPL-2.0-or-later
// Decoded pictures against ffmpeg's own decode of the same streams, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/video/streams.h"
#include "tests/video/test_decoder.h"
#include "video/post_filter.h"

namespace xelk::test {
namespace {

class PlainDecode : public testing::TestWithParam<StreamRecipe> {};

void expectFfmpegsPictures(const StreamRecipe& recipe,
                           const std::vector<std::vector<uint8_t>>& frames,
                           const std::vector<RawPicture>& expected) {
  ASSERT_EQ(frames.size(), expected.size());
  DecoderSession decoder(recipe.width, recipe.height);
  ASSERT_TRUE(decoder.ready());
  for (size_t i = 0; i < frames.size(); ++i) {
    divx_picture picture = decoder.decode(frames[i]);
    ASSERT_EQ(visiblePlanes(picture, recipe.height), expected[i]) << "frame " << i;
  }
}

TEST_P(PlainDecode, BarePlanesGiveFfmpegsPictures) {
  std::string path = makeStream(GetParam());
  expectFfmpegsPictures(GetParam(), barePlanes(path),
                        ffmpegDecode(path, "", GetParam().bareDecoderOptions));
}

// As the xelk tool feeds them: the stream's own headers in front of the planes that carry them.
TEST_P(PlainDecode, StoredFramesGiveFfmpegsPictures) {
  std::string path = makeStream(GetParam());
  expectFfmpegsPictures(GetParam(), storedFrames(path), ffmpegDecode(path));
}

INSTANTIATE_TEST_SUITE_P(Streams, PlainDecode,
                         testing::Values(kSmallFixedQuantiser, kSmallFourVectors, kMediumAdaptive,
                                         kLargeFixedQuantiser, kLargeAdaptive, kMediumXvid,
                                         kSmallXvidAdaptive),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           return name.substr(0, name.find('.'));
                         });

// The container's stream headers reach the module in front of the first frame, although that
// frame begins with a group-of-planes header rather than a plane.
class ContainerDecode : public testing::TestWithParam<StreamRecipe> {};

TEST_P(ContainerDecode, StoredFramesGiveFfmpegsPictures) {
  std::string path = makeStream(GetParam());
  std::vector<uint8_t> first = firstPacket(path);
  ASSERT_GE(first.size(), 4u);
  ASSERT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + 4),
            (std::vector<uint8_t>{0, 0, 1, 0xB3}));
  expectFfmpegsPictures(GetParam(), storedFrames(path), ffmpegDecode(path));
}

INSTANTIATE_TEST_SUITE_P(Streams, ContainerDecode,
                         testing::Values(kMp4At25, kMp4At30, kMovAt25, kMovAt30),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

// ffmpeg's pp filter takes libpostproc's filter string; '|' separates the options there, as
// ':' would end the filter's own argument.
std::string ffmpegFilter(uint32_t options) {
  std::string text = video::postFilterString(options);
  for (char& c : text) {
    if (c == ':') c = '|';
  }
  return text;
}

// The samples of a picture that must match: everything for deblocking; for deringing, which
// reads one sample beyond the plane's left and right edges (where ffmpeg's frames hold other
// bytes than the module's), all but the two leftmost and the two rightmost columns.
testing::AssertionResult sameAwayFromEdges(const RawPicture& actual, const RawPicture& expected,
                                           int width, int height, bool dering) {
  if (actual.size() != expected.size()) return testing::AssertionFailure() << "sizes differ";
  struct Plane {
    size_t offset;
    int width;
    int height;
  };
  const size_t luma = size_t(width) * height;
  const Plane planes[] = {
      {0, width, height}, {luma, width / 2, height / 2}, {luma + luma / 4, width / 2, height / 2}};
  int skipLeft = dering ? 2 : 0;
  int skipRight = dering ? 2 : 0;
  for (const Plane& plane : planes) {
    for (int y = 0; y < plane.height; ++y) {
      for (int x = skipLeft; x < plane.width - skipRight; ++x) {
        size_t at = plane.offset + size_t(y) * plane.width + x;
        if (actual[at] != expected[at]) {
          return testing::AssertionFailure()
                 << "plane at " << plane.offset << " differs at (" << x << ", " << y
                 << "): " << int(actual[at]) << " vs " << int(expected[at]);
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

struct LevelCase {
  int level;
  uint32_t options;
  StreamRecipe stream;
};

void PrintTo(const LevelCase& param, std::ostream* out) {
  *out << "level " << param.level << " on " << param.stream.name;
}

class PostProcessedDecode : public testing::TestWithParam<LevelCase> {};

TEST_P(PostProcessedDecode, EqualsFfmpegsPpFilter) {
  const LevelCase& param = GetParam();
  const StreamRecipe& recipe = param.stream;
  std::string path = makeStream(recipe);
  std::vector<RawPicture> expected =
      ffmpegDecode(path, ffmpegFilter(param.options), recipe.bareDecoderOptions);
  std::vector<std::vector<uint8_t>> frames = barePlanes(path);
  ASSERT_EQ(frames.size(), expected.size());
  DecoderSession decoder(recipe.width, recipe.height, param.level);
  ASSERT_TRUE(decoder.ready());
  bool dering = param.options & 0x30;
  for (size_t i = 0; i < frames.size(); ++i) {
    divx_picture picture = decoder.decode(frames[i]);
    ASSERT_EQ(picture.y_stride, uint32_t(recipe.width));
    ASSERT_TRUE(sameAwayFromEdges(visiblePlanes(picture, recipe.height), expected[i], recipe.width,
                                  recipe.height, dering))
        << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PostProcessedDecode,
    testing::Values(LevelCase{5, 0x01, kMediumAdaptive}, LevelCase{15, 0x03, kMediumAdaptive},
                    LevelCase{25, 0x13, kMediumAdaptive}, LevelCase{35, 0x17, kMediumAdaptive},
                    LevelCase{45, 0x1F, kMediumAdaptive}, LevelCase{55, 0x3F, kMediumAdaptive},
                    LevelCase{19, 0x03, kLargeAdaptive}, LevelCase{52, 0x3F, kLargeAdaptive},
                    LevelCase{59, 0x3F, kSmallXvidAdaptive}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// Advanced Simple Profile streams as the xelk tool feeds them (the stream's headers in front of
// the first frame), in display order, against ffmpeg's decode: every picture, and as many.
class AdvancedSimpleDecode : public testing::TestWithParam<StreamRecipe> {};

TEST_P(AdvancedSimpleDecode, GivesFfmpegsPicturesInDisplayOrder) {
  const StreamRecipe& recipe = GetParam();
  std::string path = makeStream(recipe);
  std::vector<RawPicture> expected = ffmpegDecode(path);
  DecoderSession decoder(recipe.width, recipe.height);
  ASSERT_TRUE(decoder.ready());
  ShownPictures shown = decodeInDisplayOrder(decoder, storedFrames(path), recipe.height);
  EXPECT_TRUE(shown.refused.empty()) << "first refused: frame " << shown.refused.front();
  ASSERT_EQ(shown.pictures.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(shown.pictures[i] == expected[i]) << "picture " << i;
  }
}

std::string testName(const testing::TestParamInfo<StreamRecipe>& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Streams, AdvancedSimpleDecode,
                         testing::Values(kAspOneBFrame, kAspTwoBFrames, kAspTwoBFramesMp4,
                                         kAspXvidPacked, kAspXvidUnpacked,
                                         kAspXvidGlobalMotionLowDelay, kAspXvidQuarterPel,
                                         kAspQuarterPel, kAspInterlaced),
                         testName);

// A B-plane packed into the last frame comes with the first call at the end of the stream.
// ffmpeg's decode drops it (it keeps such a plane for the next frame, and none comes), so its
// pictures are those of the module without that one, the last but one.
TEST(PackedFrames, TheBPlanePackedIntoTheLastFrameComesAtTheEnd) {
  const StreamRecipe& recipe = kAspXvidGlobalMotion;
  std::string path = makeStream(recipe);
  std::vector<std::vector<uint8_t>> frames = storedFrames(path);
  ASSERT_FALSE(frames.empty());
  const std::vector<uint8_t>& last = frames.back();
  const uint8_t planeCode[] = {0, 0, 1, 0xB6};
  auto second = std::search(std::search(last.begin(), last.end(), planeCode, planeCode + 4) + 4,
                            last.end(), planeCode, planeCode + 4);
  ASSERT_NE(second, last.end()) << "the last frame packs two planes";
  ASSERT_EQ(second[4] >> 6, 2) << "the second a B-plane";

  std::vector<RawPicture> expected = ffmpegDecode(path);
  DecoderSession decoder(recipe.width, recipe.height);
  ShownPictures shown = decodeInDisplayOrder(decoder, frames, recipe.height);
  EXPECT_TRUE(shown.refused.empty());
  ASSERT_EQ(shown.pictures.size(), expected.size() + 1);
  RawPicture packed = shown.pictures[shown.pictures.size() - 2];
  shown.pictures.erase(shown.pictures.end() - 2);
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(shown.pictures[i] == expected[i]) << "picture " << i;
  }
  EXPECT_TRUE(packed != shown.pictures.back() &&
              packed != shown.pictures[shown.pictures.size() - 2]);

  // Cut short, that B-plane gives no picture; the picture held back still comes after it.
  frames.back().resize(size_t(second - last.begin()) + 5);
  DecoderSession again(recipe.width, recipe.height);
  ShownPictures cut = decodeInDisplayOrder(again, frames, recipe.height);
  EXPECT_TRUE(cut.refused.empty());
  EXPECT_TRUE(cut.pictures == expected);
}

// Post-processing filters every picture shown, in display order, with its own quantisers.
class PostProcessedAdvancedSimpleDecode : public testing::TestWithParam<LevelCase> {};

TEST_P(PostProcessedAdvancedSimpleDecode, EqualsFfmpegsPpFilter) {
  const LevelCase& param = GetParam();
  const StreamRecipe& recipe = param.stream;
  std::string path = makeStream(recipe);
  std::vector<RawPicture> expected = ffmpegDecode(path, ffmpegFilter(param.options));
  DecoderSession decoder(recipe.width, recipe.height, param.level);
  ASSERT_TRUE(decoder.ready());
  ShownPictures shown = decodeInDisplayOrder(decoder, storedFrames(path), recipe.height);
  EXPECT_TRUE(shown.refused.empty());
  ASSERT_EQ(shown.pictures.size(), expected.size());
  bool dering = param.options & 0x30;
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(
        sameAwayFromEdges(shown.pictures[i], expected[i], recipe.width, recipe.height, dering))
        << "picture " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PostProcessedAdvancedSimpleDecode,
    testing::Values(LevelCase{55, 0x3F, kAspTwoBFrames}, LevelCase{15, 0x03, kAspXvidPacked},
                    LevelCase{45, 0x1F, kAspXvidUnpacked}, LevelCase{35, 0x17, kAspInterlaced},
                    LevelCase{55, 0x3F, kAspXvidGlobalMotionLowDelay}),
    [](const auto& info) {
      std::string name = info.param.stream.name;
      return "Level" + std::to_string(info.param.level) + "_" + name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace xelk::test
