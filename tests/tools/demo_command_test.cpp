// `xelk demo` run as a user runs it: its PNG picture holds exactly the engine's buffer and the
// scene's palette (or, in the 15-bit model, the buffer widened to RGB), it matches the reviewed
// reference picture, orbit frames are numbered, and bad options end with exit code 2.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/png_picture.h"
#include "tests/tools/run_tool.h"
#include "toolkit/demo_scene.h"
#include "toolkit/png_file.h"
#include "xelk/module_host.h"

namespace {

using tooltest::Outcome;
using tooltest::runXelk;
using tooltest::TempDir;

// Checks the demo command by comparing the picture file it writes with a second rendering made
// inside the test process. Each test gives runXelk a command line, usually with an output path in
// its own TempDir, and looks at the exit code, standard output and error lines it returns. For the
// palette model, renderHere draws the same scene at the same size and orbit step, and
// expectPicture sets the decoded file against it. Exit code 1 stands for a file that could not be
// written, 2 for a rejected command line.
constexpr uint32_t kWidth = 160, kHeight = 120;

// The reference picture, reviewed by eye; XELK_REGENERATE_REFERENCES=1 writes it anew.
const std::string kReference = std::string(XELK_TEST_SOURCE_DIR) + "/demo_160x120.png";
const std::string kRgb15Reference = std::string(XELK_TEST_SOURCE_DIR) + "/demo_rgb15_160x120.png";

// Holds copies, so a rendering outlives the engine and scene that made it. There is one pen byte
// for each pixel, width times height in all.
struct Rendered {
  std::vector<uint8_t> pens;
  std::vector<uint32_t> colours;
};

// The demo drawn here through the engine module, at the given step of its orbit.
Rendered renderHere(uint32_t width, uint32_t height, uint32_t frame = 0, uint32_t frames = 1) {
  // The engine is declared before the scene that uses it, so it is destroyed after the scene.
  xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
  xelk::tools::DemoScene demo(engine, width, height, frames);
  demo.setFrame(frame);
  demo.render();
  // The pens are copied out while the scene is still alive. Widening to size_t first keeps the
  // product from wrapping in 32 bits.
  return {std::vector<uint8_t>(demo.pens(), demo.pens() + size_t(width) * height),
          std::vector<uint32_t>(demo.colours().begin(), demo.colours().end())};
}

void expectPicture(const PngPicture& png, const Rendered& rendered, uint32_t width, uint32_t height,
                   const std::string& what) {
  EXPECT_TRUE(png.indexed) << what;
  EXPECT_EQ(png.width, width) << what;
  EXPECT_EQ(png.height, height) << what;
  EXPECT_EQ(png.palette, rendered.colours) << what;
  // Comparing inside EXPECT_TRUE keeps a failure to one short message instead of a dump of sample
  // values.
  EXPECT_TRUE(png.samples == rendered.pens) << what << ": the pixels differ";
}

TEST(DemoCommand, ThePictureHoldsTheEnginesBufferAndPalette) {
  TempDir dir;
  const Outcome outcome = runXelk("demo --size 160x120 -o " + dir.file("demo.png"));
  // Stops here on failure, since there would be no picture to read below.
  ASSERT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(outcome.errorLines.empty());
  EXPECT_EQ(outcome.out, dir.file("demo.png") + "\n");
  expectPicture(readPngOrFail(dir.file("demo.png")), renderHere(kWidth, kHeight), kWidth, kHeight,
                "demo.png");
}

TEST(DemoCommand, TheSmallPictureMatchesTheReviewedReference) {
  const Rendered rendered = renderHere(kWidth, kHeight);
  // Only a value starting with 1 rewrites the reference; unset, empty or 0 leaves it alone.
  if (const char* regenerate = std::getenv("XELK_REGENERATE_REFERENCES"); regenerate && *regenerate == '1') {
    // Zeroed first, so any entries past the copied colours have a defined value. The copy checks
    // no bounds and relies on the scene having no more colours than the array holds.
    xelk::tools::PenColours colours{};
    std::copy(rendered.colours.begin(), rendered.colours.end(), colours.begin());
    xelk::tools::writeIndexedPng(kReference, kWidth, kHeight, rendered.pens.data(), colours);
  }
  // Also runs after a rewrite, and then checks that the new file reads back as the buffer it was
  // written from.
  expectPicture(readPngOrFail(kReference), rendered, kWidth, kHeight, kReference);
}

// The 15-bit demo: a truecolour picture of the engine's 16-bit buffer, each channel widened.
TEST(DemoCommand, TheRgb15PictureHoldsTheEnginesBufferWidenedAndMatchesTheReviewedReference) {
  // Declared outside the block so the bytes remain after the scene and engine are gone, before the
  // command runs.
  std::vector<uint8_t> rgb;
  {
    xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
    xelk::tools::DemoScene demo(engine, kWidth, kHeight, 1, XELK_RGB15);
    demo.render();
    rgb = xelk::tools::rgbOfRgb15(demo.pixels16(), size_t(kWidth) * kHeight);
  }
  if (const char* regenerate = std::getenv("XELK_REGENERATE_REFERENCES"); regenerate && *regenerate == '1') {
    xelk::tools::writeRgbPng(kRgb15Reference, kWidth, kHeight, rgb.data());
  }
  TempDir dir;
  const Outcome outcome = runXelk("demo --model rgb15 --size 160x120 -o " + dir.file("demo.png"));
  ASSERT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(outcome.errorLines.empty());
  // Both files are held to the same bytes, so the command's output and the reference must also
  // agree with each other.
  for (const std::string& path : {dir.file("demo.png"), kRgb15Reference}) {
    const PngPicture png = readPngOrFail(path);
    EXPECT_FALSE(png.indexed) << path;
    EXPECT_EQ(png.width, kWidth) << path;
    EXPECT_EQ(png.height, kHeight) << path;
    EXPECT_TRUE(png.samples == rgb) << path << ": the pixels differ";
  }
}

TEST(DemoCommand, OrbitFramesAreNumberedAndEachShowsItsStep) {
  TempDir dir;
  const Outcome outcome = runXelk("demo --size 64x48 --frames 3 -o " + dir.file("orbit-%03d.png"));
  ASSERT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(outcome.errorLines.empty()) << "no progress line when standard error is not a terminal";
  std::string listed;
  std::vector<std::vector<uint8_t>> frames;
  for (uint32_t frame = 0; frame < 3; ++frame) {
    // The fixed two zeros match %03d only for one-digit frames: frame 2 gives orbit-002.png.
    const std::string path = dir.file("orbit-00" + std::to_string(frame) + ".png");
    listed += path + "\n";
    const PngPicture png = readPngOrFail(path);
    // The frame count must equal the command's --frames, because it is part of what the scene is
    // built from.
    expectPicture(png, renderHere(64, 48, frame, 3), 64, 48, path);
    frames.push_back(png.samples);
  }
  EXPECT_EQ(outcome.out, listed);
  // The comparison above would still pass if both renderings ignored the step; this catches an
  // orbit that stands still.
  EXPECT_NE(frames[0], frames[1]);
  EXPECT_NE(frames[1], frames[2]);
}

TEST(DemoCommand, StandardOutputCarriesThePictureAloneUnderEachOfItsNames) {
  TempDir dir;
  ASSERT_EQ(runXelk("demo --size 32x24 -o " + dir.file("demo.png")).exitCode, 0);
  // The file's bytes are the expected output for all three names, so the test relies on equal runs
  // encoding to equal bytes.
  const std::string picture = tooltest::readText(dir.file("demo.png"));
  for (const std::string output : {"-", "/dev/stdout", "/proc/self/fd/1"}) {
    const Outcome outcome = runXelk("demo --size 32x24 -o " + output);
    EXPECT_EQ(outcome.exitCode, 0) << output;
    EXPECT_TRUE(outcome.out == picture) << output << ": standard output holds more than the picture";
    // A path naming standard output is told on standard error; "-" names none.
    const std::vector<std::string> told = output == "-" ? std::vector<std::string>{}
                                                        : std::vector<std::string>{output};
    EXPECT_EQ(outcome.errorLines, told) << output;
  }
}

TEST(DemoCommand, EachFrameOfASeriesIsToldWhenItIsWritten) {
  TempDir dir;
  // Only f0 exists. The pattern puts the number in the folder name, so frame 0 can be written and
  // frame 1 fails for want of f1.
  std::filesystem::create_directory(dir.file("f0"));
  const Outcome outcome = runXelk("demo --size 32x24 --frames 2 -o " + dir.file("f%d") + "/x.png");
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.out, dir.file("f0/x.png") + "\n") << "the frame written before the failure";
  ASSERT_EQ(outcome.errorLines.size(), 1u);
  EXPECT_NE(outcome.errorLines[0].find(dir.file("f1/x.png") + ": cannot create"), std::string::npos)
      << outcome.errorLines[0];
}

TEST(DemoCommand, BadOptionsAreUsageErrorsAndAnUnwritableFileAFailure) {
  TempDir dir;
  // 4294967360 is 2^32 + 64, which would pass as a width of 64 if cut to 32 bits. The series
  // patterns fail for having no number place, two of them, or one that is not a number.
  for (const std::string arguments : {"--size 0x48", "--size 64", "--size 64x48x2", "--size 9000x10",
                                      "--size 4294967360x48", "--size +64x48",
                                      "--frames 0", "--frames 2 -o plain.png", "--frames 2 -o two-%d-%d.png",
                                      "--frames 2 -o percent-%s.png", "--colours 5"}) {
    EXPECT_EQ(runXelk("demo " + arguments).exitCode, 2) << arguments;
  }
  // The options are valid here and only the folder is absent, so the exit code is 1 rather than 2.
  const std::string unwritable = dir.file("missing/demo.png");
  const Outcome outcome = runXelk("demo --size 32x24 -o " + unwritable);
  EXPECT_EQ(outcome.exitCode, 1);
  ASSERT_EQ(outcome.errorLines.size(), 1u);
  EXPECT_NE(outcome.errorLines[0].find(unwritable + ":"), std::string::npos) << outcome.errorLines[0];
}

}  // namespace
