// SPDX-License-Identifier: GPL-2.0-or-later
// The module's own pieces: the layer header it writes, the frame intake, the level table, the
// filter strings and the edge extension.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "video/bit_writer.h"
#include "video/edge_extension.h"
#include "video/frame_intake.h"
#include "video/post_filter.h"
#include "video/post_levels.h"
#include "video/vol_header.h"

namespace xelk::video {
namespace {

// The first 12 bits are 101 followed by nine ones: 1011 1111 fills the byte 0xBF and 1111 is left
// over. Stuffing appends a 0 and then ones up to the byte boundary, so the open byte becomes 1111
// 0111, which is 0xF7.
TEST(BitWriter, PacksBitsMostSignificantFirstAndStuffsToTheByte) {
  BitWriter out;
  out.put(0b101, 3);
  out.put(0x1FF, 9);
  out.stuff();
  out.put(0xAB, 8);
  out.stuff();  // already aligned: a whole stuffing byte
  EXPECT_EQ(out.bytes(), (std::vector<uint8_t>{0xBF, 0xF7, 0xAB, 0x7F}));
}

class LayerHeader : public testing::TestWithParam<std::pair<uint32_t, uint32_t>> {};

TEST_P(LayerHeader, ReadsBackAsWritten) {
  auto [width, height] = GetParam();
  std::vector<uint8_t> header = videoObjectLayerHeader(width, height);
  ASSERT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + 8),
            (std::vector<uint8_t>{0, 0, 1, 0x00, 0, 0, 1, 0x20}));
  // The reader takes the bits behind the layer's start code, so both four-byte start codes are
  // stepped over and left out of the length.
  std::optional<LayerInfo> layer = readLayerHeader(header.data() + 8, header.size() - 8);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->width, width);
  EXPECT_EQ(layer->height, height);
  EXPECT_EQ(layer->timeResolution, kFixedTimeResolution);
  EXPECT_FALSE(readLayerHeader(header.data() + 8, 6));  // cut before the size
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayerHeader,
                         testing::Values(std::pair{176u, 144u}, std::pair{320u, 240u},
                                         std::pair{720u, 576u}, std::pair{16u, 16u}));

TEST(TimeIncrement, BitsCoverTheResolution) {
  // The width must hold the largest increment, resolution - 1, and is at least one bit: 16 needs 4
  // bits for 15, 17 needs 5 for 16, and 1 still takes 1. A width off by one would shift the marker
  // and coded bits that follow the increment in a plane header.
  const std::pair<uint32_t, int> cases[] = {{1, 1},  {2, 1},  {3, 2},  {15, 4},     {16, 4},
                                            {17, 5}, {25, 5}, {30, 5}, {30000, 15}, {65535, 16}};
  for (auto [resolution, bits] : cases)
    EXPECT_EQ(timeIncrementBits(resolution), bits) << resolution;
}

// A plane header: start code, then the given bits (spaces between fields), padded with zero
// bytes.
std::vector<uint8_t> plane(const std::string& bits) {
  BitWriter out;
  out.put(0x000001B6, 32);
  // With a modulo time base of 0 and a 4-bit increment the fields take 2 + 1 + 1 + 4 + 1 + 1 = 10
  // bits, so the coded flag is the second bit of the second byte after the start code. The cut-off
  // cases below rely on that position.
  for (char bit : bits) {
    if (bit != ' ') out.put(bit == '1', 1);
  }
  std::vector<uint8_t> frame = out.bytes();
  // The zeros stand in for picture data. When another start code is joined on, they directly
  // precede its own two zeros, so a search has to match the last two zeros before the 1.
  frame.resize(frame.size() + 2, 0);
  return frame;
}

// Taking the first part by value lets shared constants such as kLayer320 be passed without being
// changed.
std::vector<uint8_t> joined(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct IntakeCase {
  const char* name;
  std::vector<uint8_t> frame;
  // Empty when the frame must be refused; the marked bytes and the coded flag are then not
  // compared.
  std::optional<CodingType> type;
  std::vector<uint8_t> marked;  // the frame after admission, when admitted
  int timeBits;                 // the time-increment width afterwards
  bool coded = true;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of a dump of its bytes.
void PrintTo(const IntakeCase& param, std::ostream* out) { *out << param.name; }

class Intake : public testing::TestWithParam<IntakeCase> {};

TEST_P(Intake, AdmitsIntraAndPredictedPlanesAndSetsTheirMarkers) {
  const IntakeCase& param = GetParam();
  FrameIntake intake(320, 240, kFixedTimeResolution);
  // Reports a decoded I-plane up front, so the predicted case is judged by its header and not
  // refused for want of a picture.
  intake.intraDecoded();
  // admit sets the marker bits in the buffer it is given, so it works on a copy and the parameter
  // keeps the input bytes.
  std::vector<uint8_t> frame = param.frame;
  std::optional<PlaneHeader> admitted = intake.admit(frame.data(), frame.size());
  // A refusal and an admission with the wrong type both fail in this one comparison, since a
  // refused frame is mapped to an empty type.
  EXPECT_EQ(admitted ? std::optional(admitted->type) : std::nullopt, param.type);
  if (admitted && param.type) {
    EXPECT_EQ(admitted->coded, param.coded);
    EXPECT_EQ(frame, param.marked);
  }
  // Checked for refused frames too: their time-increment width must still be the 4 bits of the
  // built-in resolution.
  EXPECT_EQ(intake.timeBits(), param.timeBits);
}

const std::vector<uint8_t> kLayer320 = videoObjectLayerHeader(320, 240);

// Writes a minimal 320 x 240 layer header with a time resolution of the caller's choice, which
// sets how many bits the increment has in the planes after it. It starts at the layer's start
// code, with no object start code before it, and ends right after the size.
std::vector<uint8_t> layerWithResolution(uint32_t resolution) {
  BitWriter out;
  out.put(0x00000120, 32);
  // The last of these zeros says that no version and priority fields follow; advancedLayer sets
  // that bit and therefore has to write them.
  out.put(0, 1 + 8 + 1);
  out.put(1, 4);
  // No control parameters, then a rectangular shape.
  out.put(0, 1 + 2);
  out.put(1, 1);
  out.put(resolution, 16);
  out.put(0b101, 3);  // marker, no fixed rate, marker
  out.put(320, 13);
  out.put(1, 1);
  out.put(240, 13);
  out.put(1, 1);
  out.stuff();
  return out.bytes();
}

// In the first case the bits 0000 0110 01 become 0001 0110 11: both markers are set, and the type,
// the increment and the coded flag stay as they were. The endless case carries 0x7F 0xFF, type 01
// and then ones to the end, so the modulo time base has no closing 0. User data before a plane is
// passed over, while start code 0xB7 refuses the frame. A layer of resolution 25 widens the
// increment to 5 bits within the same frame, so its plane is written with five.
INSTANTIATE_TEST_SUITE_P(
    Frames, Intake,
    testing::Values(
        // coding type, modulo time base 0, marker, 4-bit increment, marker, coded
        IntakeCase{"IntraMarkersCleared", plane("00 0 0 0110 0 1"), CodingType::Intra,
                   plane("00 0 1 0110 1 1"), 4},
        IntakeCase{"PredictedNotCodedWithModuloSeconds", plane("01 110 1 1111 1 0"),
                   CodingType::Predicted, plane("01 110 1 1111 1 0"), 4, false},
        IntakeCase{"Bidirectional", plane("10 0 1 0001 1 1"), std::nullopt, {}, 4},
        IntakeCase{"Sprite", plane("11 0 1 0001 1 1"), std::nullopt, {}, 4},
        IntakeCase{"NoStartCode", {0x00, 0x00, 0x02, 0xB6, 0x00, 0x00}, std::nullopt, {}, 4},
        IntakeCase{"ShortOfTheCodedFlag", {0x00, 0x00, 0x01, 0xB6, 0x00}, std::nullopt, {}, 4},
        IntakeCase{
            "EndlessModuloTimeBase", {0x00, 0x00, 0x01, 0xB6, 0x7F, 0xFF}, std::nullopt, {}, 4},
        IntakeCase{"UnknownStartCodeFirst",
                   joined({0, 0, 1, 0xB7}, plane("00 0 1 0001 1 1")),
                   std::nullopt,
                   {},
                   4},
        IntakeCase{"UserDataFirst", joined({0, 0, 1, 0xB2, 'x', 'y'}, plane("00 0 0 0000 0 1")),
                   CodingType::Intra, joined({0, 0, 1, 0xB2, 'x', 'y'}, plane("00 0 1 0000 1 1")),
                   4},
        IntakeCase{"OwnLayerOfTheSameSize", joined(kLayer320, plane("00 0 0 0000 0 1")),
                   CodingType::Intra, joined(kLayer320, plane("00 0 1 0000 1 1")), 4},
        IntakeCase{"LayerAt25PerSecond", joined(layerWithResolution(25), plane("00 0 0 00000 0 1")),
                   CodingType::Intra, joined(layerWithResolution(25), plane("00 0 1 00000 1 1")),
                   5},
        IntakeCase{"LayerOfAnotherSize",
                   joined(videoObjectLayerHeader(176, 144), plane("00 0 1 0000 1 1")),
                   std::nullopt,
                   {},
                   4},
        IntakeCase{"LayerWithoutPlane", kLayer320, std::nullopt, {}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

struct PlaneEndCase {
  const char* name;
  std::vector<uint8_t> frame;
  size_t end;
};

void PrintTo(const PlaneEndCase& param, std::ostream* out) { *out << param.name; }

class FirstPlaneEnd : public testing::TestWithParam<PlaneEndCase> {};

// The result is an offset from the start of the frame: that of the second plane start code, or the
// frame's full length when there is no second one.
TEST_P(FirstPlaneEnd, CutsBeforeTheSecondPlaneStartCode) {
  const PlaneEndCase& param = GetParam();
  EXPECT_EQ(firstPlaneEnd(param.frame.data(), param.frame.size()), param.end);
}

const std::vector<uint8_t> kIntra = plane("00 0 1 0000 1 1");

// In OneBytesWithoutTheirZeros the first 1 follows 0xFF and the second has a single zero before
// it, so neither ends a start code; the real code begins 4 bytes into the added part. User data
// after the plane stays inside the range. NoPlane holds a single plane code at its very end and so
// gives its whole 8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Frames, FirstPlaneEnd,
    testing::Values(
        PlaneEndCase{"OnePlane", kIntra, kIntra.size()},
        PlaneEndCase{"TwoPlanes", joined(kIntra, kIntra), kIntra.size()},
        PlaneEndCase{"LayerBeforeTwoPlanes", joined(joined(kLayer320, kIntra), kIntra),
                     kLayer320.size() + kIntra.size()},
        PlaneEndCase{"UserDataAfterThePlane", joined(kIntra, {0, 0, 1, 0xB2, 'x'}),
                     kIntra.size() + 5},
        PlaneEndCase{"OneBytesWithoutTheirZeros",
                     joined(kIntra, {0xFF, 1, 0, 1, 0, 0, 1, 0xB6, 0}), kIntra.size() + 4},
        PlaneEndCase{"PlaneCodeWithoutItsLastByte", joined(kIntra, {0, 0, 1}),
                     kIntra.size() + 3},
        PlaneEndCase{"NoPlane", {0, 0, 1, 0xB2, 0, 0, 1, 0xB6}, 8},
        PlaneEndCase{"Empty", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The resolution 30000 needs 15 increment bits against the built-in 4, so a width that was
// forgotten between frames would show in the second one.
TEST(Intake, LayerResolutionHoldsForTheFramesAfterIt) {
  FrameIntake intake(320, 240, kFixedTimeResolution);
  std::vector<uint8_t> first =
      joined(layerWithResolution(30000), plane("00 0 1 000000000000000 1 1"));
  ASSERT_TRUE(intake.admit(first.data(), first.size()));
  intake.intraDecoded();
  // Both markers are 0 here. Read with a 4-bit increment, the second marker would be set at the
  // ninth bit instead of the twentieth, and the comparison below would fail.
  std::vector<uint8_t> next = plane("01 0 0 000000000000000 0 1");
  ASSERT_TRUE(intake.admit(next.data(), next.size()));
  EXPECT_EQ(next, plane("01 0 1 000000000000000 1 1"));
}

// A refused frame changes nothing: its layer header does not hold for the frames after it.
TEST(Intake, PredictedPlaneWithoutPictureIsRefusedWithItsLayerHeader) {
  FrameIntake intake(320, 240, kFixedTimeResolution);
  // The layer itself is acceptable, with the right size and 5 increment bits; the refusal comes
  // from the P-plane, as no decoded I-plane has been reported.
  std::vector<uint8_t> first = joined(layerWithResolution(25), plane("01 0 1 00000 1 1"));
  EXPECT_FALSE(intake.admit(first.data(), first.size()));
  EXPECT_EQ(intake.timeBits(), 4);
  // Written with five increment bits but read with four: the fifth zero is taken as the marker and
  // the real marker as the coded flag, which is 1, so the plane still passes as a coded I-plane.
  std::vector<uint8_t> intra = plane("00 0 1 00000 1 1");
  std::optional<PlaneHeader> admitted = intake.admit(intra.data(), intra.size());
  ASSERT_TRUE(admitted);
  EXPECT_EQ(admitted->type, CodingType::Intra);
}

// Which planes pass as the picture to predict from comes and goes: none at first, one from a
// decoded I-plane, none again from a layer header the decoder does not take (its planes are
// of another size) until the next decoded I-plane.
TEST(Intake, PredictedAndNotCodedPlanesNeedAPictureOfTheDecodersSize) {
  struct Step {
    const char* what;
    std::vector<uint8_t> frame;
    bool admitted;
    bool intraDecoded;  // the core decodes the frame's I-plane
  };
  const std::vector<uint8_t> intra = plane("00 0 1 0001 1 1");
  const std::vector<uint8_t> predicted = plane("01 0 1 0010 1 1");
  const std::vector<uint8_t> notCoded = plane("01 0 1 0011 1 0");
  // An I-plane that is not coded carries no picture of its own, so it needs an earlier one just as
  // a P-plane does.
  const std::vector<uint8_t> notCodedIntra = plane("00 0 1 0011 1 0");
  // The steps form one sequence on a single intake and depend on their order. Admitting an I-plane
  // does not yet provide a picture: "P still" is refused until a step reports the decode. A layer
  // of another size or an unreadable one takes the picture away although its frame is refused.
  const Step steps[] = {
      {"P first", predicted, false, false},
      {"not coded first", notCodedIntra, false, false},
      {"I", intra, true, true},
      {"P", predicted, true, false},
      {"not coded", notCoded, true, false},
      {"layer of another size", joined(videoObjectLayerHeader(176, 144), intra), false, false},
      {"P after it", predicted, false, false},
      {"not coded after it", notCoded, false, false},
      {"I not yet decoded", intra, true, false},
      {"P still", predicted, false, false},
      {"I decoded", intra, true, true},
      {"P again", predicted, true, false},
      {"unreadable layer", joined({0, 0, 1, 0x20, 0x00}, intra), false, false},
      {"P after that", predicted, false, false},
      {"own layer", joined(kLayer320, intra), true, true},
      {"P at last", predicted, true, false},
  };
  FrameIntake intake(320, 240, kFixedTimeResolution);
  for (const Step& step : steps) {
    std::vector<uint8_t> frame = step.frame;
    EXPECT_EQ(intake.admit(frame.data(), frame.size()).has_value(), step.admitted) << step.what;
    // Stands in for the decoder's report, which has to come after admit; leaving it out models an
    // I-plane that was admitted but not decoded.
    if (step.intraDecoded) intake.intraDecoded();
  }
}

// A layer header of 320 x 240 at resolution 15 with control parameters (low delay or not) and
// a sprite coding (version 2: two bits, 2 for global motion compensation).
std::vector<uint8_t> advancedLayer(bool lowDelay, uint32_t sprites) {
  BitWriter out;
  out.put(0x00000120, 32);
  out.put(0, 1);
  out.put(17, 8);  // advanced simple
  // Being 1, this flag makes the 4-bit version and the 3-bit priority follow.
  out.put(1, 1);   // is_object_layer_identifier
  out.put(2, 4);   // version 2
  out.put(1, 3);
  out.put(1, 4);  // square pixels
  // Being 1, this flag makes the chroma format, the low-delay flag and the buffer-parameter flag
  // follow. Without it the low-delay bit would have no place in the header.
  out.put(1, 1);  // control parameters
  out.put(1, 2);  // 4:2:0
  out.put(lowDelay ? 1 : 0, 1);
  out.put(0, 1);  // no buffer parameters
  out.put(0, 2);  // rectangular
  out.put(1, 1);
  // Resolution 15 needs 4 increment bits, the same as the built-in layer, so planes written for
  // one can be read under the other.
  out.put(15, 16);
  out.put(0b101, 3);
  out.put(320, 13);
  out.put(1, 1);
  out.put(240, 13);
  out.put(1, 1);
  out.put(0, 1);  // progressive
  out.put(1, 1);  // obmc_disable
  out.put(sprites, 2);
  out.put(0, 8);
  out.stuff();
  return out.bytes();
}

// Display order is the inverse of the low-delay flag. Of the sprite codings, 2 counts as global
// motion while 1, static sprites, does not; the last case keeps the two apart.
TEST(LayerHeader, ReadsTheDisplayOrderAndTheSpriteCoding) {
  struct Case {
    bool lowDelay;
    uint32_t sprites;
    bool displayOrder;
    bool globalMotion;
  };
  for (Case c : {Case{true, 0, false, false}, Case{false, 0, true, false},
                 Case{true, 2, false, true}, Case{false, 1, true, false}}) {
    std::vector<uint8_t> header = advancedLayer(c.lowDelay, c.sprites);
    // advancedLayer writes one start code, so 4 bytes are skipped here, against 8 for the built-in
    // header, which has an object start code in front.
    std::optional<LayerInfo> layer = readLayerHeader(header.data() + 4, header.size() - 4);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->displayOrder, c.displayOrder) << c.lowDelay << c.sprites;
    EXPECT_EQ(layer->globalMotion, c.globalMotion) << c.lowDelay << c.sprites;
  }
  std::optional<LayerInfo> builtIn = readLayerHeader(kLayer320.data() + 8, kLayer320.size() - 8);
  ASSERT_TRUE(builtIn);
  EXPECT_FALSE(builtIn->displayOrder);
  EXPECT_FALSE(builtIn->globalMotion);
}

// B-planes pass in a layer declared not low delay, S-planes in one of global motion
// compensation, both only with a picture to predict from; the end of a stream takes that
// picture away.
TEST(Intake, AdmitsBAndSPlanesOnlyWhereTheLayerDeclaresThem) {
  struct Step {
    const char* what;
    std::vector<uint8_t> frame;
    bool admitted;
  };
  const std::vector<uint8_t> intra = plane("00 0 1 0001 1 1");
  const std::vector<uint8_t> bidirectional = plane("10 0 1 0010 1 1");
  const std::vector<uint8_t> sprite = plane("11 0 1 0010 1 1");
  const std::vector<uint8_t> predicted = plane("01 0 1 0010 1 1");
  // Each layer arrives together with an I-plane and replaces what the previous one declared. B is
  // admitted after the first layer, refused after the low-delay one and admitted again after the
  // static sprite layer; S passes just under sprite coding 2.
  const Step steps[] = {
      {"B before any layer", bidirectional, false},
      {"display-order layer with I", joined(advancedLayer(false, 0), intra), true},
      {"B", bidirectional, true},
      {"S without sprites", sprite, false},
      {"global motion layer with I, low delay", joined(advancedLayer(true, 2), intra), true},
      {"S", sprite, true},
      {"B in low delay", bidirectional, false},
      {"static sprite layer with I", joined(advancedLayer(false, 1), intra), true},
      {"S of static sprites", sprite, false},
      {"B again", bidirectional, true},
  };
  FrameIntake intake(320, 240, kFixedTimeResolution);
  for (const Step& step : steps) {
    std::vector<uint8_t> frame = step.frame;
    EXPECT_EQ(intake.admit(frame.data(), frame.size()).has_value(), step.admitted) << step.what;
    // Reporting a picture after each admitted step keeps one present from the first I-plane on, so
    // the later refusals come from the layer's declarations.
    if (step.admitted) intake.intraDecoded();
  }
  EXPECT_TRUE(intake.displayOrder());
  intake.restart();
  // The P-plane needs nothing declared by a layer, so its refusal shows that the picture itself is
  // gone.
  for (const std::vector<uint8_t>& frame : {predicted, bidirectional}) {
    std::vector<uint8_t> copy = frame;
    EXPECT_FALSE(intake.admit(copy.data(), copy.size())) << "after the end of the stream";
  }
}

TEST(Intake, PlaceholderIsALoneBareUncodedPlane) {
  FrameIntake intake(320, 240, kFixedTimeResolution);
  const std::vector<uint8_t> notCoded = plane("01 0 1 0011 1 0");
  EXPECT_TRUE(intake.isPlaceholder(notCoded.data(), notCoded.size()));
  const std::vector<uint8_t> coded = plane("01 0 1 0011 1 1");
  EXPECT_FALSE(intake.isPlaceholder(coded.data(), coded.size()));
  const std::vector<uint8_t> two = joined(notCoded, notCoded);
  EXPECT_FALSE(intake.isPlaceholder(two.data(), two.size()));
  const std::vector<uint8_t> withHeader = joined({0, 0, 1, 0xB2, 'x'}, notCoded);
  EXPECT_FALSE(intake.isPlaceholder(withHeader.data(), withHeader.size()));
  // Five bytes leave one byte after the start code, 8 of the 10 header bits, so the coded flag is
  // out of reach and the frame does not count as a placeholder.
  EXPECT_FALSE(intake.isPlaceholder(notCoded.data(), 5));
}

TEST(PostLevels, FollowTheLevelTable) {
  struct Step {
    int32_t level;
    bool accepted;
    bool on;
    uint32_t options;
  };
  // One sequence, as the state carries from level to level.
  const Step steps[] = {
      {75, true, true, 0x00},  {1, true, true, 0x01},   {9, true, true, 0x01},
      {10, true, true, 0x03},  {19, true, true, 0x03},  {20, true, true, 0x13},
      {30, true, true, 0x17},  {40, true, true, 0x1F},  {50, true, true, 0x3F},
      {59, true, true, 0x3F},  {20, true, true, 0x13},  {60, true, true, 0x13},
      {0, true, false, 0x13},  {100, true, true, 0x13}, {101, false, true, 0x13},
      {-1, false, true, 0x13}, {0, true, false, 0x13},  {1000, false, false, 0x13},
  };
  PostState state;
  for (const Step& step : steps) {
    EXPECT_EQ(applyPostLevel(step.level, state), step.accepted) << step.level;
    EXPECT_EQ(state.on, step.on) << step.level;
    EXPECT_EQ(state.options, step.options) << step.level;
  }
}

// Each filter has a luminance and a chrominance bit: 0x01 and 0x04 for hb, 0x02 and 0x08 for vb,
// 0x10 and 0x20 for dr. The suffix is y for luminance alone, n for chrominance alone and c for
// both. So 0x17 = 0x10 + 0x04 + 0x02 + 0x01 gives hb:c/vb:y/dr:y.
TEST(PostFilterString, NamesEachFilterForItsPlanes) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0x00, ""},
      {0x01, "hb:y"},
      {0x04, "hb:n"},
      {0x05, "hb:c"},
      {0x03, "hb:y/vb:y"},
      {0x13, "hb:y/vb:y/dr:y"},
      {0x17, "hb:c/vb:y/dr:y"},
      {0x1F, "hb:c/vb:c/dr:y"},
      {0x3F, "hb:c/vb:c/dr:c"},
      {0x20, "dr:n"},
      {0x28, "vb:n/dr:n"},
  };
  for (auto [options, text] : cases) EXPECT_EQ(postFilterString(options), text) << options;
}

TEST(EdgeExtension, RepeatsTheOutermostSamplesIntoTheBorder) {
  // The stride is 3 + 2 * 2 + 1 = 8, one byte more than picture and borders need. That spare last
  // column must stay 0, which shows that the extension goes by the width and not by the stride.
  constexpr uint32_t kWidth = 3, kHeight = 2, kBorder = 2, kStride = kWidth + 2 * kBorder + 1;
  std::vector<uint8_t> buffer(kStride * (kHeight + 2 * kBorder), 0);
  // The first visible sample lies 2 rows and 2 columns in, at offset 2 * 8 + 2 = 18; the borders
  // are written at addresses before it as well as after it.
  uint8_t* plane = buffer.data() + kBorder * kStride + kBorder;
  const uint8_t picture[kHeight][kWidth] = {{1, 2, 3}, {4, 5, 6}};
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) plane[y * kStride + x] = picture[y][x];
  }
  extendEdges<kBorder>(plane, kStride, kWidth, kHeight);
  // The rows above and below repeat the nearest picture row together with its side borders, so
  // each corner block holds the picture's corner sample.
  const std::vector<uint8_t> expected = {
      1, 1, 1, 2, 3, 3, 3, 0,  //
      1, 1, 1, 2, 3, 3, 3, 0,  //
      1, 1, 1, 2, 3, 3, 3, 0,  //
      4, 4, 4, 5, 6, 6, 6, 0,  //
      4, 4, 4, 5, 6, 6, 6, 0,  //
      4, 4, 4, 5, 6, 6, 6, 0,  //
  };
  EXPECT_EQ(buffer, expected);
}

}  // namespace
}  // namespace xelk::video
