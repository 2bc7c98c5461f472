// `xelk map` run as a user runs it: pictures written by netpbm's ppmtoilbm come back as the
// source pixels, raw blocks as their bytes, and damaged or unloadable files end with exit code
// 1 and one line naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/png_picture.h"
#include "tests/tools/run_tool.h"

namespace {

using tooltest::Outcome;
using tooltest::runXelk;
using tooltest::TempDir;

// Channel values that survive RGB15 unchanged: five bits widened as (c << 3) | (c >> 2).
uint8_t exact5(uint32_t c) { return uint8_t((c & 31) << 3 | (c & 31) >> 2); }

// Pixels lie row by row from the top, three bytes each with no padding, so `rgb` holds width ×
// height × 3 bytes. It is also the order in which the tests compare a PNG's pixels.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Writes a binary PPM: the pixel bytes must follow the single newline after the maximum value 255,
// with nothing between. A failed ASSERT here leaves this helper only, and the calling test goes
// on.
void writePpm(const std::string& path, const Picture& picture) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fprintf(out, "P6\n%u %u\n255\n", picture.width, picture.height);
  std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), out);
  std::fclose(out);
}

// `count` distinct colours that RGB15 keeps exactly.
std::vector<uint32_t> coloursOf(uint32_t count) {
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < count; ++i) {
    // Red and green depend on i mod 32 only, so blue has to tell the blocks of 32 apart. Colours 0
    // and 32 both have the five-bit red 0 and green 3, but their blues are 0 and 9 + 2 = 11.
    colours.push_back(uint32_t(exact5(i)) << 16 | uint32_t(exact5(i * 7 + 3)) << 8 | exact5(i / 32 * 9 + i % 5));
  }
  return colours;
}

// Fills a picture with `colours`, given as 0xRRGGBB, in a fixed pattern, so that the same
// arguments give the same pixels. `colours` must not be empty, since its size is the divisor of
// the index.
Picture pictureOf(uint32_t width, uint32_t height, const std::vector<uint32_t>& colours) {
  Picture picture{width, height, {}};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The first five pixels of a row share colour y, a run that packing can shorten; the rest
      // vary with x and y. With 32 colours, the pixel at x = 10, y = 2 takes colour (30 + 10 + 20)
      // mod 32 = 28. A picture at least as high as the number of colours shows every one of them
      // in its left columns.
      const uint32_t c = colours[(x < 5 ? y : x * 3 + y * 5 + x * y) % colours.size()];
      picture.rgb.insert(picture.rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
  }
  return picture;
}

// The shell splits this command, so one string can carry several options, while the paths must
// hold no spaces. The program's own messages are dropped; a failure shows the command instead, to
// be run by hand.
void convert(const std::string& options, const std::string& source, const std::string& target) {
  const std::string command = "ppmtoilbm " + options + " " + source + " > " + target + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void expectSuccess(const Outcome& outcome, const std::string& what) {
  EXPECT_EQ(outcome.exitCode, 0) << what;
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(outcome.errorLines.empty()) << what << ": " << outcome.errorLines.front();
}

struct IlbmCase {
  const char* what;
  uint32_t colourCount;  // of the source picture
  // The word MASK in the options stands for the path of a mask file, which is known only once the
  // case's directory exists.
  const char* ilbmOptions;
  const char* model;
  bool givePalette;  // a 256-pixel PPM holding the source colours first
};

TEST(MapCommand, NetpbmPicturesComeBackAsTheirSourcePixels) {
  const IlbmCase cases[] = {
      {"2-colour picture", 2, "-maxplanes 8 -nocompress", "clut8", false},
      {"32-colour packed picture", 32, "-maxplanes 8 -compress", "clut8", false},
      {"256-colour picture with a mask", 256, "-maxplanes 8 -compress -maskfile MASK", "clut8", false},
      {"palette picture in rgb15", 100, "-maxplanes 8 -compress", "rgb15", false},
      {"true-colour picture in rgb15", 300, "-24force -compress", "rgb15", false},
      {"true-colour picture fitted to a palette", 200, "-24force -nocompress", "clut8", true},
  };
  // Each case gets a directory of its own, so a picture left by an earlier case cannot pass for
  // this one's output.
  for (const IlbmCase& c : cases) {
    TempDir dir;
    const std::vector<uint32_t> colours = coloursOf(c.colourCount);
    // 37 pixels are no multiple of 16, and ILBM pads each row of a plane to whole 16-bit words: 48
    // bits here. A reader that forgot the padding would shift every row after the first.
    const Picture source = pictureOf(37, 13, colours);
    writePpm(dir.file("source.ppm"), source);
    std::string options = c.ilbmOptions;
    if (options.find("MASK") != std::string::npos) {
      std::FILE* mask = std::fopen(dir.file("mask.pbm").c_str(), "w");
      std::fprintf(mask, "P1\n37 13\n");
      // Marks every third pixel in a plain-text PBM of the source's size. The expected pixels
      // below stay those of the source, so the mask plane must be read past without changing the
      // picture.
      for (int i = 0; i < 37 * 13; ++i) std::fprintf(mask, "%d ", i % 3 == 0);
      std::fclose(mask);
      options.replace(options.find("MASK"), 4, dir.file("mask.pbm"));
    }
    std::string arguments = dir.file("picture.ilbm") + " --model " + c.model + " -o " + dir.file("out.png");
    if (c.givePalette) {
      std::vector<uint32_t> pens = colours;
      // The 200 source colours come first and black fills the other 56 pens, because a palette
      // picture must have exactly 256 pixels. As every source colour has a pen, fitting the
      // picture to the palette loses nothing and the pixels can be compared exactly.
      pens.resize(256, 0);
      Picture palette{16, 16, {}};
      for (uint32_t rgb : pens) palette.rgb.insert(palette.rgb.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
      writePpm(dir.file("palette.ppm"), palette);
      arguments += " --palette " + dir.file("palette.ppm");
    }
    convert(options, dir.file("source.ppm"), dir.file("picture.ilbm"));
    expectSuccess(runXelk("map " + arguments), c.what);
    const PngPicture png = readPngOrFail(dir.file("out.png"));
    // Only CLUT8 output is an indexed PNG. The comparison of rgb() below works for both kinds, so
    // it checks colours and not pen numbers, which may differ from the source's order.
    EXPECT_EQ(png.indexed, std::string(c.model) == "clut8") << c.what;
    EXPECT_EQ(png.width, source.width) << c.what;
    EXPECT_EQ(png.height, source.height) << c.what;
    EXPECT_EQ(png.rgb(), source.rgb) << c.what;
  }
}

TEST(MapCommand, PalettesComeFromAPpmPictureOrAnIlbmCmap) {
  TempDir dir;
  const std::vector<uint32_t> colours = coloursOf(256);
  // One pixel per colour, in order, makes this both a palette file and a source that ppmtoilbm can
  // turn into an ILBM with the same 256 colours.
  Picture palette{256, 1, {}};
  for (uint32_t rgb : colours) palette.rgb.insert(palette.rgb.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
  writePpm(dir.file("palette.ppm"), palette);
  convert("-maxplanes 8 -compress", dir.file("palette.ppm"), dir.file("palette.ilbm"));
  // A raw block: byte i is pen i mod 256.
  std::vector<uint8_t> raw(65536);
  // Each step adds 7 and each row of 256 starts one pen higher: byte 1 is 7, byte 256 is 1 and
  // byte 257 is 8. As 7 is odd, a row holds every pen once, and shifted or swapped rows and
  // columns would show.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7 + i / 256);
  std::FILE* out = std::fopen(dir.file("raw.bin").c_str(), "wb");
  std::fwrite(raw.data(), 1, raw.size(), out);
  std::fclose(out);

  for (const char* paletteFile : {"palette.ppm", "palette.ilbm"}) {
    expectSuccess(runXelk("map --raw " + dir.file("raw.bin") + " --palette " + dir.file(paletteFile) + " -o " +
                          dir.file("out.png")),
                  paletteFile);
    const PngPicture png = readPngOrFail(dir.file("out.png"));
    ASSERT_TRUE(png.indexed) << paletteFile;
    EXPECT_EQ(png.width, 256u);
    // The samples are pen numbers, so they must equal the raw bytes whichever palette is given: a
    // palette colours the pens but does not renumber them.
    EXPECT_EQ(png.samples, raw) << paletteFile;
    // The ILBM's CMAP holds the colours in the order ppmtoilbm chose; both name the same set.
    std::vector<uint32_t> expected = colours, given = png.palette;
    std::sort(expected.begin(), expected.end());
    std::sort(given.begin(), given.end());
    EXPECT_EQ(given, expected) << paletteFile;
  }
  // Without a palette the pens show as greys.
  expectSuccess(runXelk("map --raw " + dir.file("raw.bin") + " -o " + dir.file("grey.png")), "grey");
  const PngPicture grey = readPngOrFail(dir.file("grey.png"));
  ASSERT_EQ(grey.palette.size(), 256u);
  // Pen 200 is 0xC8, repeated in all three channels.
  EXPECT_EQ(grey.palette[200], 0xC8C8C8u);
}

TEST(MapCommand, RawRgb15TexelsAreWidenedToEightBits) {
  TempDir dir;
  std::vector<uint16_t> texels(65536);
  // The odd factor makes the low 16 bits run through every value once, and the mask then clears
  // the top bit, which RGB15 does not use. Texel 1 is 40503 = 0x9E37, masked to 0x1E37: red 7,
  // green 17 and blue 23, widened to 57, 140 and 189.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint16_t(i * 40503u) & 0x7FFF;
  std::FILE* out = std::fopen(dir.file("raw.bin").c_str(), "wb");
  // The texels go out in the machine's own byte order, two bytes each: 131072 bytes, exactly one
  // 256x256 RGB15 block.
  std::fwrite(texels.data(), 2, texels.size(), out);
  std::fclose(out);
  expectSuccess(runXelk("map --raw " + dir.file("raw.bin") + " --model rgb15 -o " + dir.file("out.png")), "rgb15");
  const PngPicture png = readPngOrFail(dir.file("out.png"));
  ASSERT_EQ(png.samples.size(), texels.size() * 3);
  for (size_t i : {size_t(0), size_t(1), size_t(12345), size_t(65535)}) {
    // exact5 keeps only the low five bits, so the shifted texel needs no mask of its own, here or
    // for green and blue.
    EXPECT_EQ(png.samples[i * 3], exact5(texels[i] >> 10)) << i;
    EXPECT_EQ(png.samples[i * 3 + 1], exact5(texels[i] >> 5)) << i;
    EXPECT_EQ(png.samples[i * 3 + 2], exact5(texels[i])) << i;
  }
}

TEST(MapCommand, InfoTellsSizesFlagsAndPlanes) {
  TempDir dir;
  // Sixteen colours need four bitplanes, and the four of the next picture need two. That one is
  // neither square nor a power of two in size, so its flags are all clear.
  writePpm(dir.file("square.ppm"), pictureOf(256, 256, coloursOf(16)));
  convert("-maxplanes 8 -compress", dir.file("square.ppm"), dir.file("square.ilbm"));
  writePpm(dir.file("wide.ppm"), pictureOf(320, 200, coloursOf(4)));
  convert("-maxplanes 8 -nocompress", dir.file("wide.ppm"), dir.file("wide.ilbm"));
  const struct {
    std::string arguments;
    std::vector<std::string> lines;
  } cases[] = {
      {dir.file("square.ilbm") + " --info --model rgb15 --bump --alpha --mip",
       {"source ilbm", "bitplanes 4", "compression byterun1", "cmap-colours 16", "size 256x256",
        "texel-bytes 2", "flags 0x0707 bump alpha mip 256x256 power-of-two square", "shifts 8 8",
        "masks 255 255", "bump-plane yes", "alpha-plane yes", "mip-levels 8"}},
      {dir.file("wide.ilbm") + " --info",
       {"source ilbm", "bitplanes 2", "compression none", "mask-plane no", "size 320x200",
        "texel-bytes 1", "flags 0x0000 none", "bump-plane no", "alpha-plane no"}},
  };
  for (const auto& c : cases) {
    const Outcome outcome = runXelk("map " + c.arguments);
    expectSuccess(outcome, c.arguments);
    for (const std::string& line : c.lines) {
      // The newline in the search makes the line's end count: "bitplanes 2" would not be found in
      // "bitplanes 24".
      EXPECT_NE(outcome.out.find(line + "\n"), std::string::npos) << c.arguments << ": no line " << line << " in\n"
                                                                  << outcome.out;
    }
  }
}

// Mip levels replace a raw block's texels: the block is then the map's, and the tool must not
// free it again (a double free once, for blocks of any size).
TEST(MapCommand, MipLevelsOfARawBlockLeaveItToTheMap) {
  TempDir dir;
  // The first size is exactly 256 × 256 texels of two bytes; the second is longer, and only its
  // first 131072 bytes are texels.
  for (const size_t size : {size_t{131072}, size_t{200000}}) {
    const std::string path = dir.file("zeros" + std::to_string(size) + ".bin");
    std::FILE* out = std::fopen(path.c_str(), "wb");
    const std::vector<uint8_t> zeros(size);
    std::fwrite(zeros.data(), 1, zeros.size(), out);
    std::fclose(out);
    const Outcome info = runXelk("map --raw " + path + " --model rgb15 --mip --info");
    expectSuccess(info, path);
    EXPECT_NE(info.out.find("mip-levels 8"), std::string::npos) << info.out;
    // The run above ends with the information and this one writes a picture, so both ways through
    // the tool release the block.
    expectSuccess(runXelk("map --raw " + path + " --model rgb15 --mip -o " + path + ".png"), path);
  }
}

TEST(MapCommand, FailuresEndWithOneLineNamingTheFile) {
  TempDir dir;
  writePpm(dir.file("source.ppm"), pictureOf(40, 30, coloursOf(8)));
  convert("-maxplanes 8 -nocompress", dir.file("source.ppm"), dir.file("good.ilbm"));
  writePpm(dir.file("true.ppm"), pictureOf(40, 30, coloursOf(300)));
  convert("-24force", dir.file("true.ppm"), dir.file("true.ilbm"));
  const std::string good = tooltest::readText(dir.file("good.ilbm"));
  // Returns the path it wrote, so the table below can create its files in place. They all exist
  // before the first run of the tool.
  const auto write = [&](const std::string& name, std::string bytes) {
    std::FILE* out = std::fopen(dir.file(name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return dir.file(name);
  };
  std::string overrun = good;
  // The FORM header takes 12 bytes and the chunk's name 4, so this is the highest byte of a
  // big-endian size, which becomes far larger than the file. The offsets here and below rely on
  // BMHD being the first chunk.
  overrun[12 + 4] = 0x7F;  // the BMHD's size
  std::string noBody = good.substr(0, good.find("BODY"));
  // Sets the FORM's size to the shortened file's length less the 8 bytes of name and size.
  // Otherwise the file would be refused as cut short before the missing BODY was noticed. Two zero
  // bytes on top suffice while the length stays below 65536.
  noBody[4] = 0, noBody[5] = 0, noBody[6] = char((noBody.size() - 8) >> 8), noBody[7] = char(noBody.size() - 8);
  std::string packing = good;
  packing[12 + 8 + 10] = 7;  // compression
  std::string wide = good;
  // 20000 is 0x4E20, stored big-endian as 0x4E and 0x20 in the first two bytes of the BMHD's data.
  wide[12 + 8] = char(20000 >> 8), wide[12 + 8 + 1] = char(20000 & 0xFF);  // the BMHD's width
  const struct {
    std::string file;
    std::string extra;
    std::string reason;
    std::string named = {};  // the file the line names, when it is not `file`
  } cases[] = {
      {write("cut.ilbm", good.substr(0, good.size() / 2)), "", "cut short"},
      {write("overrun.ilbm", overrun), "", "overruns the FORM"},
      {write("nobody.ilbm", noBody), "", "no BODY"},
      {write("packing.ilbm", packing), "", "compression 7"},
      {write("short.bin", std::string(1000, 'x')), " --raw", "neither an ILBM picture nor a raw block of 65536 bytes"},
      {write("halfraw.bin", std::string(65536, 'x')), " --model rgb15 --raw", "raw block of 131072 bytes"},
      // Raw texels only when asked for: a PNG or a program is no texture.
      {write("picture.png", "\x89PNG\r\n\x1a\n" + std::string(70000, 'x')), "",
       "not an IFF ILBM picture (with --raw its first 65536 bytes are taken as texels)"},
      {write("program", "\x7f" "ELF" + std::string(140000, 'x')), " --model rgb15",
       "not an IFF ILBM picture (with --raw its first 131072 bytes are taken as texels)"},
      // The engine's reader, not the tool, refuses this one: its reason reaches the line.
      {write("wide.ilbm", wide), "", "the engine refused the picture: the picture is larger than a map can be"},
      {dir.file("missing.ilbm"), "", "cannot open"},
      {dir.file("true.ilbm"), "", "needs --palette"},
      {dir.file("good.ilbm"), " --palette " + write("bad.ppm", "P6\n3 3\n255\n123"), "256 pixels",
       dir.file("bad.ppm")},
      // 172288 × 24929 is 256 in 32-bit arithmetic.
      {dir.file("good.ilbm"),
       " --palette " + write("huge.ppm", "P6\n172288 24929\n255\n" + std::string(768, 'x')),
       "256 pixels", dir.file("huge.ppm")},
      {dir.file("good.ilbm"),
       " --palette " + write("deep.ppm", "P6\n16 16\n15\n" + std::string(768, 'x')),
       "above its maximum 15", dir.file("deep.ppm")},
  };
  for (const auto& c : cases) {
    const Outcome outcome = runXelk("map " + c.file + c.extra + " -o " + dir.file("out.png"));
    EXPECT_EQ(outcome.exitCode, 1) << c.file;
    // This has to stop the test on failure, since the checks below read the first line.
    ASSERT_EQ(outcome.errorLines.size(), 1u) << c.file;
    EXPECT_NE(outcome.errorLines[0].find(c.reason), std::string::npos) << outcome.errorLines[0];
    const std::string named = c.named.empty() ? c.file : c.named;
    EXPECT_NE(outcome.errorLines[0].find(named + ":"), std::string::npos) << outcome.errorLines[0];
    // All cases name the same output, and none may create it: a failed run leaves no picture
    // behind, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.png"))) << c.file;
  }
}

TEST(MapCommand, StandardOutputCarriesThePicture) {
  TempDir dir;
  const std::string raw = dir.file("raw.bin");
  std::FILE* out = std::fopen(raw.c_str(), "wb");
  for (int i = 0; i < 65536; ++i) std::fputc(i * 13 % 256, out);
  std::fclose(out);
  ASSERT_EQ(runXelk("map --raw " + raw + " -o " + dir.file("raw.png")).exitCode, 0);
  const Outcome outcome = runXelk("map --raw " + raw + " -o -");
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_TRUE(outcome.errorLines.empty());
  // Compared byte for byte, so any message mixed into standard output would show. EXPECT_TRUE
  // keeps a failure from printing two binary pictures.
  EXPECT_TRUE(outcome.out == tooltest::readText(dir.file("raw.png")));
}

TEST(MapCommand, UsageErrorsEndWithExitCodeTwo) {
  // The test creates no picture.ilbm. A file that cannot be opened ends with exit code 1, so the 2
  // shows that the arguments are judged before the file is.
  for (const char* arguments : {"map", "map picture.ilbm", "map picture.ilbm --model rgb24 -o x.png",
                                "map picture.ilbm -o x.png --frobnicate"}) {
    EXPECT_EQ(runXelk(arguments).exitCode, 2) << arguments;
  }
  // Help that was asked for is no error: it goes to standard output with exit code 0.
  const Outcome help = runXelk("map --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--palette"), std::string::npos);
}

}  // namespace
