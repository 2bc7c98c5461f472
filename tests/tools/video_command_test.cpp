// SPDX-License-Identifier: GPL-2.0-or-later
// `xelk video` end to end: the tool runs as its own process, loads the video module and calls
// it through call messages.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/video/streams.h"

namespace xelk::test {
namespace {

// Built by position in xelk(), so the order of the fields matters. A code of -1 means the command
// did not exit normally.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison in the caller.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of the test's own for what the tool writes.
std::string scratch() {
  // Parameterised tests have a slash in their suite and test names, so the path can be several
  // folders deep and needs create_directories. The folder is emptied before the test instead of
  // after it: nothing from an earlier run can satisfy a check, and the files of a failed run stay
  // to be looked at.
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string directory = dataDirectory() + "/tool/" + test->test_suite_name() + "." + test->name();
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  return directory;
}

// The arguments reach the shell unquoted. Every call with the same folder overwrites its stdout
// and stderr files, but the Outcome holds their text, so a test can still compare an earlier run
// after a later one.
Outcome xelk(const std::string& arguments, const std::string& directory) {
  std::string out = directory + "/stdout", err = directory + "/stderr";
  int status =
      std::system((std::string(XELK_TOOL) + " " + arguments + " >" + out + " 2>" + err).c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
}

RawPicture concatenated(const std::vector<RawPicture>& pictures) {
  RawPicture all;
  for (const RawPicture& picture : pictures) all.insert(all.end(), picture.begin(), picture.end());
  return all;
}

std::string bytes(const std::string& path) { return readText(path); }

std::string asText(const RawPicture& data) { return std::string(data.begin(), data.end()); }

class DecodeToRaw : public testing::TestWithParam<StreamRecipe> {};

// A .yuv file has no header and no marks between frames, so the expected file is simply ffmpeg's
// pictures joined in order.
TEST_P(DecodeToRaw, EqualsFfmpegsDecode) {
  std::string directory = scratch();
  std::string path = makeStream(GetParam());
  Outcome outcome = xelk("video decode " + path + " -o " + directory + "/out.yuv", directory);
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(bytes(directory + "/out.yuv"), asText(concatenated(ffmpegDecode(path))));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecodeToRaw,
    testing::Values(kMediumXvid, kSmallXvidAdaptive, kLargeAdaptive, kSmallFourVectors,
                    kAspOneBFrame, kAspXvidPacked, kAspXvidUnpacked, kAspTwoBFramesMp4,
                    StreamRecipe{"tool_medium.mp4", 320, 240, 10, "-c:v mpeg4 -q:v 5 -g 5"},
                    StreamRecipe{"tool_medium.m4v", 320, 240, 10, "-c:v mpeg4 -q:v 5 -g 5"},
                    StreamRecipe{"tool_30fps.avi", 176, 144, 12, "-c:v libxvid -q:v 5", 30}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in a parameter's name, so the file
      // name tool_medium.mp4 becomes tool_medium_mp4. The extension has to stay in the name, since
      // tool_medium.m4v would otherwise give the same one, and duplicates are refused.
      std::string name = info.param.name;
      for (char& c : name) {
        if (c == '.') c = '_';
      }
      return name;
    });

TEST(DecodeFormats, Y4mHoldsTheStreamHeaderAndOneFramePerPicture) {
  std::string directory = scratch();
  std::string path = makeStream(kSmallFixedQuantiser);
  ASSERT_EQ(xelk("video decode " + path + " -o " + directory + "/out.y4m", directory).code, 0);
  std::string y4m = bytes(directory + "/out.y4m");
  std::string header = "YUV4MPEG2 W176 H144 F15:1 Ip A1:1 C420jpeg\n";
  // This has to be an ASSERT: with an output shorter than the header, the substr below would start
  // past the end and throw.
  ASSERT_EQ(y4m.substr(0, header.size()), header);
  std::string expected;
  for (const RawPicture& picture : ffmpegDecode(path)) expected += "FRAME\n" + asText(picture);
  EXPECT_EQ(y4m.substr(header.size()), expected);
}

TEST(DecodeFormats, StandardOutputCarriesTheY4mStreamAndExtensionsMatchInAnyCase) {
  std::string directory = scratch();
  std::string path = makeStream(kSmallFixedQuantiser);
  ASSERT_EQ(xelk("video decode " + path + " -o " + directory + "/out.y4m", directory).code, 0);
  ASSERT_EQ(xelk("video decode " + path + " -o " + directory + "/out.yuv", directory).code, 0);
  // Both expected outputs are read before the loops, whose runs then write to standard output or
  // to names that differ from these in case.
  const std::string y4m = bytes(directory + "/out.y4m"), yuv = bytes(directory + "/out.yuv");
  for (const std::string output : {"-", "/dev/stdout"}) {
    Outcome outcome = xelk("video decode " + path + " -o " + output, directory);
    EXPECT_EQ(outcome.code, 0) << output << ": " << outcome.err;
    // Compared inside EXPECT_TRUE so that a mismatch does not print whole video streams.
    EXPECT_TRUE(outcome.out == y4m) << output;
  }
  for (const auto& [name, expected] : {std::pair{"/OUT.Y4M", y4m}, std::pair{"/Out.Yuv", yuv}}) {
    Outcome outcome = xelk("video decode " + path + " -o " + directory + name, directory);
    EXPECT_EQ(outcome.code, 0) << name << ": " << outcome.err;
    EXPECT_TRUE(bytes(directory + name) == expected) << name;
  }
}

TEST(DecodeFormats, Md5LinesMatchFfmpegsFrameHashes) {
  std::string directory = scratch();
  std::string path = makeStream(kMediumXvid);
  Outcome outcome = xelk("video decode " + path + " --md5", directory);
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  // Passthrough keeps ffmpeg from repeating or dropping frames to hold a constant rate, which
  // would put its list out of step with the tool's.
  ASSERT_TRUE(run("ffmpeg -nostdin -loglevel error -threads 1 -i " + path +
                  " -fps_mode passthrough -f framemd5 -pix_fmt yuv420p " + directory +
                  "/ffmpeg.md5"));
  std::istringstream ours(outcome.out), theirs(readText(directory + "/ffmpeg.md5"));
  std::string line;
  int frames = 0;
  while (std::getline(theirs, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The hash is the last field of a framemd5 line, after a comma and a space, hence the + 2. The
    // tool's line for the same picture is the frame number counted from 0, a space and that hash.
    std::string hash = line.substr(line.rfind(',') + 2);
    std::string mine;
    ASSERT_TRUE(std::getline(ours, mine));
    EXPECT_EQ(mine, std::to_string(frames) + " " + hash);
    ++frames;
  }
  // The frame count guards against an ffmpeg list that is empty or short, for which the loop would
  // pass after few or no comparisons. The last check then makes sure that the tool printed no
  // further line.
  EXPECT_EQ(frames, kMediumXvid.frames);
  EXPECT_FALSE(std::getline(ours, line));
}

// Width and height of a PNG file; zeros when it cannot be read.
std::pair<png_uint_32, png_uint_32> pngSize(const std::string& path) {
  png_image image{};
  // libpng refuses the read unless the version is set beforehand.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {0, 0};
  // The begin call has read just the header, and no pixels are wanted, so the read is dropped
  // here. Freeing releases libpng's internal state but leaves the width and height in the
  // structure.
  png_image_free(&image);
  return {image.width, image.height};
}

TEST(DecodeFormats, PngPatternGivesOnePicturePerFrameAndFramesLimitsThem) {
  std::string directory = scratch();
  std::string path = makeStream(kSmallFixedQuantiser);
  Outcome outcome = xelk("video decode " + path + " --frames 3 -o " + directory + "/frame%d.png", directory);
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  std::string told;
  for (int i = 0; i < 3; ++i) {
    const std::string picture = directory + "/frame" + std::to_string(i) + ".png";
    EXPECT_EQ(pngSize(picture), (std::pair<png_uint_32, png_uint_32>{176, 144}));
    // The tool is expected to print absolute paths, one per line in frame order, whatever form the
    // pattern was given in. With --frames 3 the numbers run from 0 to 2, so frame3.png must not
    // exist.
    told += std::filesystem::absolute(picture).string() + "\n";
  }
  EXPECT_EQ(outcome.out, told) << "each picture's path";
  EXPECT_FALSE(std::filesystem::exists(directory + "/frame3.png"));
}

TEST(DecodeFormats, PngPatternsTakeAFieldWidthAndRefuseASecondConversion) {
  std::string directory = scratch();
  std::string path = makeStream(kSmallFixedQuantiser);
  ASSERT_EQ(
      xelk("video decode " + path + " --frames 2 -o " + directory + "/f%03d.png", directory).code,
      0);
  for (const char* name : {"/f000.png", "/f001.png"}) {
    EXPECT_EQ(pngSize(directory + name), (std::pair<png_uint_32, png_uint_32>{176, 144})) << name;
  }
  Outcome twice = xelk("video decode " + path + " -o " + directory + "/f%d%d.png", directory);
  EXPECT_EQ(twice.code, 1) << twice.err;
  EXPECT_NE(twice.err.find("f%d%d.png: unknown output kind"), std::string::npos) << twice.err;
  // This is the name that would result if the first conversion were filled in with 0 and the
  // second left as it stands.
  EXPECT_FALSE(std::filesystem::exists(directory + "/f0%d.png"));
}

TEST(DecodeFormats, GreyModeWritesTheLuminanceWithNeutralChroma) {
  std::string directory = scratch();
  std::string path = makeStream(kSmallFixedQuantiser);
  // Both runs use --pp 50, so --grey is the one option in which they differ and the luminance
  // planes can be compared byte for byte.
  ASSERT_EQ(
      xelk("video decode " + path + " --grey --pp 50 -o " + directory + "/grey.yuv", directory)
          .code,
      0);
  ASSERT_EQ(
      xelk("video decode " + path + " --pp 50 -o " + directory + "/colour.yuv", directory).code, 0);
  std::string grey = bytes(directory + "/grey.yuv"), colour = bytes(directory + "/colour.yuv");
  ASSERT_EQ(grey.size(), colour.size());
  // For 176x144 the luminance takes 25344 bytes and the whole 4:2:0 picture 38016. The remaining
  // 12672, luma / 2, are the two chroma planes of 6336 each, which must hold the neutral value 128
  // throughout.
  const size_t luma = 176 * 144, picture = luma * 3 / 2;
  for (size_t at = 0; at < grey.size(); at += picture) {
    EXPECT_EQ(grey.substr(at, luma), colour.substr(at, luma));
    EXPECT_EQ(grey.substr(at + luma, luma / 2), std::string(luma / 2, char(128)));
  }
}

TEST(Info, TellsSizeFrameCountAndCodingTypes) {
  std::string directory = scratch();
  Outcome outcome = xelk("video info " + makeStream(kSmallFixedQuantiser), directory);
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  // The counts and the type string must agree: 2 I-planes and 14 P-planes make the 16 letters,
  // with the second I-plane at frame 8.
  EXPECT_EQ(outcome.out,
            "size 176x144\nprofile Simple Profile, level 1\nframes 16\nI-planes 2\nP-planes 14\n"
            "B-planes 0\nS-planes 0\ncoding types IPPPPPPPIPPPPPPP\n");
}

// Packed frames show both their planes; the counts are of planes, placeholders included.
TEST(Info, TellsTheProfileAndThePlanesOfPackedFrames) {
  std::string directory = scratch();
  Outcome outcome = xelk("video info " + makeStream(kAspXvidPacked), directory);
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  // A pair in brackets is one frame with two planes. The string has 10 frames, three of them
  // pairs, and so 13 planes: 1 I, 6 P and 6 B.
  EXPECT_EQ(outcome.out,
            "size 720x576\nprofile Advanced Simple Profile, level 5\nframes 10\nI-planes 1\n"
            "P-planes 6\nB-planes 6\nS-planes 0\ncoding types I(PB)BP(PB)BP(PB)BP\n");
  outcome = xelk("video info " + makeStream(kAspXvidGlobalMotionLowDelay), directory);
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("\nS-planes 7\ncoding types ISSSSSSS\n"), std::string::npos)
      << outcome.out;
}

// Frames the module could not decode are told one line each, with their number and reason,
// then counted, and fail the run unless it is asked to keep going; a stream with no frames, or
// output over the input, fails before anything is written. The stream here lost its first
// I-plane: its P-planes have nothing to be predicted from up to the next I-plane.
TEST(Losses, EachRefusedFrameIsToldAndTheRunFailsUnlessItKeepsGoing) {
  std::string directory = scratch();
  std::vector<std::vector<uint8_t>> frames = storedFrames(makeStream(kSmallFixedQuantiser));
  const uint8_t planeCode[] = {0, 0, 1, 0xB6};
  // Finds where the first plane begins, so that the stream headers before it can be kept. Without
  // them the rest of the stream would lack its size and coding settings.
  auto plane = std::search(frames[0].begin(), frames[0].end(), planeCode, planeCode + 4);
  std::string headless(frames[0].begin(), plane);  // the stream headers, without the I-plane
  // Starts at 1, so 15 of the 16 frames remain and each number drops by one. The next I-plane,
  // frame 8 of the whole stream, becomes frame 7, which leaves frames 0 to 6 as the seven refused
  // ones.
  for (size_t i = 1; i < frames.size(); ++i) headless.append(frames[i].begin(), frames[i].end());
  const std::string path = directory + "/headless.m4v";
  // The temporary stream is destroyed at the end of this statement, so the file is flushed and
  // closed before the tool opens it.
  std::ofstream(path, std::ios::binary) << headless;

  Outcome strict = xelk("video decode " + path + " -o " + directory + "/strict.y4m", directory);
  EXPECT_EQ(strict.code, 1);
  std::string told;
  for (int frame = 0; frame < 7; ++frame) {
    told += "xelk: " + path + ": frame " + std::to_string(frame) +
            ": its P-plane has no decoded picture before it to be predicted from\n";
  }
  EXPECT_EQ(strict.err, told + "xelk: " + path +
                            ": 7 of 15 frames could not be decoded (the first is frame 0); each "
                            "repeats the picture before it\n");

  Outcome lenient =
      xelk("video decode --keep-going " + path + " -o " + directory + "/lenient.y4m", directory);
  EXPECT_EQ(lenient.code, 0);
  EXPECT_EQ(lenient.err, strict.err) << "the losses are still told";
  const std::string y4m = readText(directory + "/lenient.y4m");
  size_t pictures = 0;
  for (size_t at = 0; (at = y4m.find("FRAME\n", at)) != std::string::npos; ++at) ++pictures;
  EXPECT_EQ(pictures, 15u) << "every frame has a picture, a refused one the one before it";
}

// With B-planes the pictures come in display order, one frame late: the last comes when the
// tool drains the module at the end, also when it stops after --frames.
TEST(Losses, FramesLimitOnABFrameStreamGivesAPictureForEachFrame) {
  std::string directory = scratch();
  std::string path = makeStream(kAspOneBFrame);
  Outcome outcome = xelk("video decode " + path + " --frames 5 --md5", directory);
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 5) << outcome.out;
  // The search for the last line starts at size - 2 to step over the newline that ends the output.
  // That line must begin with 4, the number of the fifth frame counted from 0.
  EXPECT_EQ(outcome.out.substr(outcome.out.rfind('\n', outcome.out.size() - 2) + 1, 2), "4 ");
}

TEST(Losses, AnAviCutBeforeItsFirstFrameFailsAndWritesNothing) {
  std::string directory = scratch();
  const std::string whole = readText(makeStream(kSmallFixedQuantiser));
  const size_t movi = whole.find("movi");
  // Without this check a missing marker would make movi + 4 wrap round to 3, and the test would
  // cut the file to three bytes. With it, the cut falls right after the marker, so the headers
  // stay and the frames go.
  ASSERT_NE(movi, std::string::npos);
  std::ofstream(directory + "/cut.avi", std::ios::binary) << whole.substr(0, movi + 4);
  Outcome outcome =
      xelk("video decode " + directory + "/cut.avi -o " + directory + "/out.y4m", directory);
  EXPECT_EQ(outcome.code, 1);
  EXPECT_NE(outcome.err.find("cut.avi: "), std::string::npos) << outcome.err;
  EXPECT_FALSE(std::filesystem::exists(directory + "/out.y4m"));
}

TEST(Losses, OutputNamingTheInputIsRefusedAndTheInputKept) {
  std::string directory = scratch();
  const std::string stream = directory + "/in.m4v";
  // The test works on a copy because the tool is told to write over it.
  std::filesystem::copy_file(makeStream({"elementary.m4v", 176, 144, 4, "-c:v mpeg4 -q:v 5"}),
                             stream);
  std::filesystem::create_hard_link(stream, directory + "/link.y4m");
  const std::string before = readText(stream);
  // The same file is named in three ways: by its own path, by a hard link with another extension,
  // and by a path with an extra "./". Comparing the path strings would recognise just the first.
  for (const std::string& output : {stream, directory + "/link.y4m", directory + "/./in.m4v"}) {
    Outcome outcome = xelk("video decode " + stream + " -o " + output, directory);
    EXPECT_EQ(outcome.code, 1) << output;
    EXPECT_NE(outcome.err.find(output + ": is the input"), std::string::npos) << outcome.err;
    EXPECT_EQ(readText(stream), before) << output;
  }
}

TEST(Losses, InfoOnWhatHoldsNoPictureFails) {
  std::string directory = scratch();
  std::ofstream(directory + "/empty.m4v");
  std::ofstream(directory + "/text.m4v") << "neither a picture nor a video\n";
  std::ofstream(directory + "/zeros.m4v") << std::string(4096, '\0');
  // Each file lacks a picture in its own way: no bytes at all, plain text, and 4096 zero bytes.
  // All must fail with nothing on standard output and with the file's name in the message.
  for (const char* name : {"empty.m4v", "text.m4v", "zeros.m4v"}) {
    Outcome outcome = xelk("video info " + directory + "/" + name, directory);
    EXPECT_EQ(outcome.code, 1) << name << ": " << outcome.out;
    EXPECT_EQ(outcome.out, "") << name;
    EXPECT_NE(outcome.err.find(std::string(name) + ": "), std::string::npos) << outcome.err;
  }
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The input is encoded only when the arguments contain $IN; the Help case has none
// and leaves it at the default.
struct FailureCase {
  const char* name;
  std::string arguments;  // $D is the scratch folder, $IN the input stream
  int code;
  std::string message;  // part of the one line on standard error (failures), with $D
  StreamRecipe input = kSmallFixedQuantiser;
};

std::string substituted(std::string text, const std::string& name, const std::string& value) {
  // Each search starts again from the beginning of the text, so the value must not contain the
  // name, or the loop would not end.
  for (size_t at; (at = text.find(name)) != std::string::npos;)
    text.replace(at, name.size(), value);
  return text;
}

// GoogleTest finds this by the parameter's type and prints the short name instead of the bytes of
// the structure.
void PrintTo(const FailureCase& param, std::ostream* out) { *out << param.name; }

class Failures : public testing::TestWithParam<FailureCase> {};

TEST_P(Failures, ExitWithTheirCodeAndOneLineNamingFileAndReason) {
  std::string directory = scratch();
  std::string arguments = substituted(GetParam().arguments, "$D", directory);
  if (arguments.find("$IN") != std::string::npos) {
    arguments = substituted(arguments, "$IN", makeStream(GetParam().input));
  }
  Outcome outcome = xelk(arguments, directory);
  EXPECT_EQ(outcome.code, GetParam().code) << outcome.err;
  // The one-line rule applies to failures; the Help case, with code 0, is checked for its exit
  // code alone.
  if (GetParam().code == 1) {
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_NE(outcome.err.find(substituted(GetParam().message, "$D", directory)), std::string::npos)
        << outcome.err;
  }
}

// The sizes test the limits from both sides: 12x12 is under 16 in both directions, while 1936x1088
// has the greatest height allowed and is 16 too wide, so the width alone causes the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    testing::Values(
        FailureCase{"UnsupportedCodec",
                    "video decode $IN -o $D/x.yuv",
                    1,
                    "mpeg2.avi: unsupported codec mpeg2video",
                    {"mpeg2.avi", 176, 144, 2, "-c:v mpeg2video"}},
        FailureCase{"SizeBelowOneMacroblock",
                    "video decode $IN -o $D/x.yuv",
                    1,
                    "tiny.avi: size 12x12 is below 16x16",
                    {"tiny.avi", 12, 12, 2, "-c:v mpeg4"}},
        FailureCase{"SizeTooLarge",
                    "video decode $IN -o $D/x.yuv",
                    1,
                    "big.avi: size 1936x1088 exceeds 1920x1088",
                    {"big.avi", 1936, 1088, 2, "-c:v mpeg4"}},
        FailureCase{"Help", "video decode --help", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xelk::test
