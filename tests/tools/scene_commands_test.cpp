// `xelk demo --save`, `xelk render` and `xelk info` run as a user runs them: the demo's scene
// file renders to the demo's own pictures, frame for frame, and tells its tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/png_picture.h"
#include "tests/tools/demo_scene_suite.h"
#include "tests/tools/run_tool.h"

namespace {

using tooltest::Outcome;
using tooltest::runXelk;
using tooltest::TempDir;

using SceneCommands = tooltest::WithDemoScene<>;

// Pens and palette are compared separately, so two pictures that look alike but number their
// colours differently do not pass. The samples are compared inside EXPECT_TRUE to keep the pixel
// data out of the failure message.
void expectSamePicture(const std::string& a, const std::string& b) {
  const PngPicture first = readPngOrFail(a), second = readPngOrFail(b);
  EXPECT_TRUE(first.indexed);
  EXPECT_EQ(first.width, second.width);
  EXPECT_EQ(first.palette, second.palette) << a << " and " << b;
  EXPECT_TRUE(first.samples == second.samples) << a << " and " << b << ": the pixels differ";
}

// The whole listing is compared as one string, so the order of the names matters as much as their
// presence, and an extra file fails the test too.
TEST_F(SceneCommands, SavingTheDemoListsEveryFileItWrites) {
  std::string listed;
  for (const char* name : {"demo.xelk", "flare.xelk", "tiles.iff", "bricks.iff", "sky.iff",
                           "highlight.iff", "bumps.iff", "flare.iff", "ring.iff"}) {
    listed += savedFile(name) + "\n";
  }
  EXPECT_EQ(savedListing(), listed);
}

TEST_F(SceneCommands, RenderingTheDemosFileGivesTheDemosPicture) {
  TempDir dir;
  ASSERT_EQ(runXelk("demo --size 160x120 -o " + dir.file("demo.png")).exitCode, 0);
  const Outcome rendered = runXelk("render " + scene() + " --size 160x120 -o " + dir.file("render.png"));
  ASSERT_EQ(rendered.exitCode, 0);
  EXPECT_EQ(rendered.out, dir.file("render.png") + "\n");
  EXPECT_TRUE(rendered.errorLines.empty());
  expectSamePicture(dir.file("demo.png"), dir.file("render.png"));
}

// The two commands count differently: demo takes a number of frames, render a range with both ends
// included, so 100 and 0:99 name the same frames. Four of them are compared: the first two, one
// from the middle and the last.
TEST_F(SceneCommands, EveryFrameOfTheOrbitIsTheDemosFrame) {
  TempDir dir;
  ASSERT_EQ(runXelk("demo --size 32x24 --frames 100 -o " + dir.file("demo-%02d.png")).exitCode, 0);
  ASSERT_EQ(runXelk("render " + scene() + " --size 32x24 --frames 0:99 -o " + dir.file("render-%02d.png")).exitCode, 0);
  for (int frame : {0, 1, 37, 99}) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d.png", frame);
    expectSamePicture(dir.file(std::string("demo-") + name), dir.file(std::string("render-") + name));
  }
  // One frame on its own is that frame of the series.
  ASSERT_EQ(runXelk("render " + scene() + " --size 32x24 --frame 37 -o " + dir.file("single.png")).exitCode, 0);
  expectSamePicture(dir.file("demo-37.png"), dir.file("single.png"));
}

TEST_F(SceneCommands, InfoTellsTheTreeTheMapsAndTheChunks) {
  const Outcome info = runXelk("info --chunks " + scene());
  ASSERT_EQ(info.exitCode, 0);
  // These are searched for as pieces, so other lines may stand between them. VERS is at 12 because
  // it follows the FORM header of 4 + 4 + 4 bytes; the CMAP line is left open after "at", so its
  // position is not fixed here.
  for (const std::string& line :
       {std::string("version 8\n"), std::string("frames 0 to 99\n"), std::string("entities 11\n"),
        std::string("  object \"floor\": 576 vertices, 288 faces, keys: motion 0, glow 0\n"),
        std::string("  camera (unnamed): keys: motion 100, field of view 0\n"),
        "  tiles.iff: found at " + savedFile("tiles.iff") + "\n",
        std::string("  VERS 4 bytes at 12\n"), std::string("  CMAP 768 bytes at ")}) {
    EXPECT_NE(info.out.find(line), std::string::npos) << line << " in\n" << info.out;
  }
  const Outcome json = runXelk("info --json " + scene());
  ASSERT_EQ(json.exitCode, 0);
  EXPECT_NE(json.out.find("{\"kind\": \"object\", \"name\": \"glass cube\", \"keys\": {\"motion\": 0, \"glow\": 0}, "
                          "\"vertices\": 24, \"faces\": 12, \"children\": []}"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"frames\": {\"first\": 0, \"last\": 99}"), std::string::npos);
}

TEST_F(SceneCommands, ChildrenAreShownBelowTheirParents) {
  TempDir dir;
  // Two volumes, the second the first's child, and a camera that is the second's.
  const std::string file = dir.file("tree.xelk");
  std::FILE* out = std::fopen(file.c_str(), "wb");
  // The length 108 has to be given because the literal holds zero bytes, and the string would
  // otherwise end at the first. It is 8 bytes of FORM header plus 0x64 = 100 of content: 4 for
  // XELK, then 28, 40 and 28 for the three entities. The literal is split before "arm" because its
  // a would otherwise be read as another hex digit of the \x04.
  const std::string bytes("FORM\0\0\0\x64XELK"
                          "ENTY\0\0\0\x08\0\0\0\x04\0\0\0\0NAME\0\0\0\x04rig\0"
                          "ENTY\0\0\0\x08\0\0\0\x04\0\0\0\0NAME\0\0\0\x04" "arm\0PRNT\0\0\0\x04rig\0"
                          "ENTY\0\0\0\x08\0\0\x02\x9a\0\0\0\0PRNT\0\0\0\x04" "arm\0",
                          108);
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  const Outcome info = runXelk("info " + file);
  ASSERT_EQ(info.exitCode, 0) << (info.errorLines.empty() ? "" : info.errorLines[0]);
  // The child is indented by four spaces against its parent's two. Searching for both lines as one
  // string also requires that arm comes directly after rig.
  EXPECT_NE(info.out.find("  volume \"rig\": keys: motion 0\n    volume \"arm\": keys: motion 0\n"), std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("camera (unnamed): keys: motion 0, field of view 0; parent \"arm\""), std::string::npos);
}

}  // namespace
