// SPDX-License-Identifier: GPL-2.0-or-later
// Damaged and unexpected input: every frame still gets a description, nothing is read beyond
// the frame (the sanitizer build sees that: frames are handed over in blocks of their exact
// size), and the next intact I-plane brings back the exact pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string_view>

#include "tests/video/streams.h"
#include "tests/video/test_decoder.h"

namespace xelk::test {
namespace {

using Frames = std::vector<std::vector<uint8_t>>;

struct Damage {
  const char* name;
  std::function<void(std::vector<uint8_t>&, std::mt19937&)> apply;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

const Damage kDamages[] = {
    {"Truncated",
     [](std::vector<uint8_t>& frame, std::mt19937& random) {
       frame.resize(std::uniform_int_distribution<size_t>(0, frame.size() - 1)(random));
     }},
    {"HeaderOnly", [](std::vector<uint8_t>& frame, std::mt19937&) { frame.resize(5); }},
    {"BitFlips",
     [](std::vector<uint8_t>& frame, std::mt19937& random) {
       std::uniform_int_distribution<size_t> position(4, frame.size() * 8 - 1);
       for (int flip = 0; flip < 8; ++flip) {
         size_t bit = position(random);
         frame[bit / 8] ^= uint8_t(0x80 >> (bit % 8));
       }
     }},
    {"FlippedHeaderBits",
     [](std::vector<uint8_t>& frame, std::mt19937& random) {
       size_t bit = std::uniform_int_distribution<size_t>(32, 48)(random);
       frame[bit / 8] ^= uint8_t(0x80 >> (bit % 8));
     }},
    {"Garbage",
     [](std::vector<uint8_t>& frame, std::mt19937& random) {
       for (uint8_t& byte : frame) byte = uint8_t(random());
     }},
    {"GarbageAfterStartCode",
     [](std::vector<uint8_t>& frame, std::mt19937& random) {
       for (size_t i = 4; i < frame.size(); ++i) frame[i] = uint8_t(random());
     }},
    {"Empty", [](std::vector<uint8_t>& frame, std::mt19937&) { frame.clear(); }},
};

class DamagedFrames : public testing::TestWithParam<Damage> {};

TEST_P(DamagedFrames, EveryFrameIsDescribedAndTheNextIntraPlaneRecovers) {
  const StreamRecipe& recipe = kMediumAdaptive;  // I-planes at frames 0 and 10
  std::string path = makeStream(recipe);
  Frames clean = barePlanes(path);
  std::vector<RawPicture> expected = ffmpegDecode(path);
  std::mt19937 random(7);
  DecoderSession decoder(recipe.width, recipe.height);
  for (size_t i = 0; i < clean.size(); ++i) {
    std::vector<uint8_t> frame = clean[i];
    if (i >= 1 && i < 10) GetParam().apply(frame, random);
    divx_picture picture = decoder.decode(frame);
    ASSERT_NE(picture.y_plane, nullptr) << "frame " << i;
    ASSERT_EQ(picture.y_stride, 384u);
    ASSERT_EQ(picture.uv_height, 120u);
    RawPicture shown = visiblePlanes(picture, recipe.height);
    if (i == 0 || i >= 10) {
      ASSERT_EQ(shown, expected[i]) << "frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedFrames, testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnexpectedFrames, PredictedPlanesBeforeAnyIntraPlaneAreRefused) {
  Frames stream = barePlanes(makeStream(kMediumAdaptive));
  std::vector<RawPicture> expected = ffmpegDecode(makeStream(kMediumAdaptive));
  DecoderSession decoder(kMediumAdaptive.width, kMediumAdaptive.height);
  divx_picture before = decoder.decode(stream[1]);
  EXPECT_EQ(decoder.result(), kDivxRefused);
  EXPECT_EQ(decoder.decode(stream[2]).y_plane, before.y_plane);
  EXPECT_EQ(decoder.result(), kDivxRefused);
  EXPECT_EQ(visiblePlanes(decoder.decode(stream[10]), kMediumAdaptive.height), expected[10]);
  EXPECT_EQ(decoder.result(), kDivxDecoded);
}

// B-planes are refused: each describes the picture before it again, and the result tells it
// apart from a decoded frame also where the description cannot (post-processing on, one
// display frame).
class BidirectionalPlanes : public testing::TestWithParam<int> {};

TEST_P(BidirectionalPlanes, AreRefusedAndRepeatThePreviousPicture) {
  const StreamRecipe recipe{"medium_bframes.avi", 320, 240, 12, "-c:v mpeg4 -q:v 5 -bf 2 -g 12"};
  Frames stream = barePlanes(makeStream(recipe));
  DecoderSession decoder(recipe.width, recipe.height, GetParam());
  divx_picture previous{};
  RawPicture previousShown;
  int refused = 0;
  for (const std::vector<uint8_t>& frame : stream) {
    bool bidirectional = frame.size() > 4 && (frame[4] >> 6) == 2;
    divx_picture picture = decoder.decode(frame);
    ASSERT_NE(picture.y_plane, nullptr);
    RawPicture shown = visiblePlanes(picture, recipe.height);
    EXPECT_EQ(decoder.result(), bidirectional ? kDivxRefused : kDivxDecoded);
    if (bidirectional) {
      EXPECT_EQ(picture.y_plane, previous.y_plane);
      EXPECT_EQ(shown, previousShown);
      ++refused;
    }
    previous = picture;
    previousShown = shown;
  }
  EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, BidirectionalPlanes, testing::Values(0, 30));

// A frame carries one plane. A second plane after it is dropped, even when the stream's user
// data declares its frames packed: the core would keep that plane and decode it in place of
// the frame after.
TEST(UnexpectedFrames, PlanesAfterTheFirstOfAFrameAreDropped) {
  const StreamRecipe& recipe = kSmallFixedQuantiser;  // I-planes at frames 0 and 8
  std::string path = makeStream(recipe);
  Frames stream = barePlanes(path);
  std::vector<RawPicture> expected = ffmpegDecode(path);
  const std::string_view packedUserData("\x00\x00\x01\xB2" "DivX503b1393p", 17);
  std::vector<uint8_t> first(packedUserData.begin(), packedUserData.end());
  for (size_t plane : {0, 8}) first.insert(first.end(), stream[plane].begin(), stream[plane].end());
  DecoderSession decoder(recipe.width, recipe.height);
  EXPECT_EQ(visiblePlanes(decoder.decode(first), recipe.height), expected[0]);
  for (size_t i = 1; i < 8; ++i) {
    EXPECT_EQ(visiblePlanes(decoder.decode(stream[i]), recipe.height), expected[i]) << i;
  }
}

TEST(UnexpectedFrames, NullDataAndNullPictureAreHarmless) {
  DecoderSession decoder(kMediumAdaptive.width, kMediumAdaptive.height);
  divx_picture picture{};
  EXPECT_EQ(divx_decode(nullptr, 100, &picture), kDivxRefused);
  EXPECT_EQ(picture.y_stride, 384u);
  std::vector<uint8_t> frame = barePlanes(makeStream(kMediumAdaptive)).at(0);
  EXPECT_EQ(divx_decode(frame.data(), uint32_t(frame.size()), nullptr), kDivxDecoded);
}

// A layer header in a frame is taken when it describes the decoder's size, and refused with
// its frame otherwise.
TEST(StreamHeaders, LayerHeaderOfAnotherSizeRefusesItsFrame) {
  Frames small = storedFrames(makeStream(kSmallFixedQuantiser));
  DecoderSession decoder(kMediumAdaptive.width, kMediumAdaptive.height);
  divx_picture first = decoder.decode(barePlanes(makeStream(kMediumAdaptive)).at(0));
  RawPicture shown = visiblePlanes(first, kMediumAdaptive.height);
  divx_picture refused = decoder.decode(small.at(0));
  EXPECT_EQ(decoder.result(), kDivxRefused);
  EXPECT_EQ(refused.y_plane, first.y_plane);
  EXPECT_EQ(visiblePlanes(refused, kMediumAdaptive.height), shown);
}

// At 25 frames per second the time increment has 5 bits: the stream's own layer header,
// handed over in front of the first plane, makes the decode exact.
TEST(StreamHeaders, OwnLayerHeaderGivesTheStreamsTimeIncrementWidth) {
  const StreamRecipe& recipe = kAviAt25;
  std::string path = makeStream(recipe);
  Frames stream = storedFrames(path);
  std::vector<RawPicture> expected = ffmpegDecode(path);
  ASSERT_EQ(stream.size(), expected.size());
  DecoderSession decoder(recipe.width, recipe.height);
  for (size_t i = 0; i < stream.size(); ++i) {
    ASSERT_EQ(visiblePlanes(decoder.decode(stream[i]), recipe.height), expected[i]) << i;
  }
}

// A stream whose picture size changes: the key frame of the other size is refused, and so is
// every plane after it until an intra plane of the decoder's size, since no picture of their
// size exists to predict them from.
struct SizeChange {
  StreamRecipe own;
  StreamRecipe other;
};

void PrintTo(const SizeChange& param, std::ostream* out) { *out << param.other.name; }

class PictureSizeChange : public testing::TestWithParam<SizeChange> {};

TEST_P(PictureSizeChange, PlanesOfTheOtherSizeAreRefusedUntilTheNextIntraPlane) {
  const StreamRecipe& recipe = GetParam().own;
  std::string path = makeStream(recipe);
  Frames own = storedFrames(path);
  Frames other = storedFrames(makeStream(GetParam().other));
  std::vector<RawPicture> expected = ffmpegDecode(path);
  ASSERT_EQ(own.size(), expected.size());
  DecoderSession decoder(recipe.width, recipe.height);
  divx_picture last{};
  for (size_t i = 0; i < own.size(); ++i) {
    last = decoder.decode(own[i]);
    ASSERT_EQ(visiblePlanes(last, recipe.height), expected[i]) << "frame " << i;
  }
  for (size_t i = 0; i < other.size(); ++i) {
    divx_picture picture = decoder.decode(other[i]);
    EXPECT_EQ(decoder.result(), kDivxRefused) << "other frame " << i;
    EXPECT_EQ(picture.y_plane, last.y_plane) << "other frame " << i;
    ASSERT_EQ(visiblePlanes(picture, recipe.height), expected.back()) << "other frame " << i;
  }
  for (size_t i = 0; i < own.size(); ++i) {
    ASSERT_EQ(visiblePlanes(decoder.decode(own[i]), recipe.height), expected[i])
        << "frame " << i << " again";
    EXPECT_EQ(decoder.result(), kDivxDecoded);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, PictureSizeChange,
    testing::Values(
        SizeChange{kAviAt25, {"small_25fps.avi", 176, 144, 12, "-c:v mpeg4 -q:v 5 -g 12", 25}},
        SizeChange{kMp4At30, {"small_30fps.mp4", 176, 144, 12, "-c:v mpeg4 -q:v 5 -g 12", 30}}),
    [](const auto& info) {
      std::string name = info.param.other.name;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

// A stream's frames as the xelk tool feeds them, and ffmpeg's pictures of it.
struct StoredStream {
  Frames frames;
  std::vector<RawPicture> expected;
};

StoredStream stored(const StreamRecipe& recipe) {
  std::string path = makeStream(recipe);
  return {storedFrames(path), ffmpegDecode(path)};
}

// In display order the first frame's picture is held back, and calls with length 0 hand out
// what is held at the end; then the decoder starts over, from an I-plane. A simple-profile
// stream has nothing to hand out.
TEST(DisplayOrder, TheEndOfTheStreamHandsOutThePictureHeldBack) {
  const StreamRecipe& recipe = kAspOneBFrame;
  const auto [stream, expected] = stored(recipe);
  DecoderSession decoder(recipe.width, recipe.height);
  decoder.decode(stream[0]);
  EXPECT_EQ(decoder.result(), kDivxDelayed);
  divx_picture first = decoder.decode(stream[1]);
  EXPECT_EQ(decoder.result(), kDivxDecoded);
  EXPECT_EQ(visiblePlanes(first, recipe.height), expected[0]);
  divx_picture held = decoder.decode({});
  EXPECT_EQ(decoder.result(), kDivxDecoded);
  RawPicture heldShown = visiblePlanes(held, recipe.height);
  EXPECT_NE(heldShown, expected[0]);
  divx_picture nothing = decoder.decode({});
  EXPECT_EQ(decoder.result(), kDivxRefused);
  EXPECT_EQ(nothing.y_plane, held.y_plane);
  EXPECT_EQ(visiblePlanes(nothing, recipe.height), heldShown);

  decoder.decode(stream[2]);  // predicted from pictures the decoder has dropped
  EXPECT_EQ(decoder.result(), kDivxRefused);
  ShownPictures again = decodeInDisplayOrder(decoder, stream, recipe.height);
  EXPECT_TRUE(again.refused.empty());
  EXPECT_EQ(again.pictures, expected);

  DecoderSession simple(kSmallFixedQuantiser.width, kSmallFixedQuantiser.height);
  divx_picture shown = simple.decode(storedFrames(makeStream(kSmallFixedQuantiser)).at(0));
  EXPECT_EQ(simple.result(), kDivxDecoded);
  EXPECT_EQ(simple.decode({}).y_plane, shown.y_plane);
  EXPECT_EQ(simple.result(), kDivxRefused);
}

// Without post-processing a picture's planes stay valid until the decode after the next, in
// display order too, where B-planes are decoded into frames of their own.
TEST(DisplayOrder, EachPictureStaysValidOverTheNextDecode) {
  const StreamRecipe& recipe = kAspTwoBFrames;
  const auto [stream, expected] = stored(recipe);
  DecoderSession decoder(recipe.width, recipe.height);
  divx_picture before{};
  size_t shown = 0;
  for (const std::vector<uint8_t>& frame : stream) {
    divx_picture picture = decoder.decode(frame);
    if (decoder.result() != kDivxDecoded) continue;
    if (shown > 0) {
      EXPECT_NE(picture.y_plane, before.y_plane);
      ASSERT_EQ(visiblePlanes(before, recipe.height), expected[shown - 1]) << shown - 1;
    }
    before = picture;
    ++shown;
  }
  EXPECT_EQ(shown + 1, expected.size());
}

// A packed frame's B-plane waits for the next call; frames that do not fit behind it are
// refused rather than decoded out of turn.
TEST(DisplayOrder, PackedFramesWithoutPlaceholdersAreRefusedBeyondOneWaitingPlane) {
  const StreamRecipe& recipe = kAspXvidPacked;
  Frames stream = storedFrames(makeStream(recipe));
  ASSERT_GE(stream.size(), 5u);
  DecoderSession decoder(recipe.width, recipe.height);
  decoder.decode(stream[0]);
  EXPECT_EQ(decoder.result(), kDivxDelayed);
  decoder.decode(stream[1]);  // P and B: the B-plane waits
  EXPECT_EQ(decoder.result(), kDivxDecoded);
  decoder.decode(stream[4]);  // P and B again, behind the waiting B-plane: room for both
  EXPECT_EQ(decoder.result(), kDivxDecoded);
  decoder.decode(stream[4]);  // two more would make three waiting
  EXPECT_EQ(decoder.result(), kDivxRefused);
  int handedOut = 0;
  for (decoder.decode({}); decoder.result() != kDivxRefused; decoder.decode({})) ++handedOut;
  EXPECT_EQ(handedOut, 3) << "the two waiting planes and the picture held back";
}

}  // namespace
}  // namespace xelk::test
