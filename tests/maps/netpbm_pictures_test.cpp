// Pictures written by another program: netpbm's ppmtoilbm turns small PPM and PGM pictures
// made here into ILBM files, which must load to exactly the source pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/maps/map_test_support.h"
#include "tests/support/palette_fixture.h"
#include "xelk/color_model.h"
#include "xelk/map.h"

namespace {

using maptest::TempDir;

// Draws small pictures, has ppmtoilbm convert them through the shell, and checks that the
// resulting ILBM files load to the same pixels from a file and from memory. The source picture,
// its colours and its pens are computed here and serve both as converter input and as the expected
// result. Each round overwrites the same names in one temporary folder, so a picture has to be
// converted and loaded before the next is written. BMHD is checked ahead of the loads, to be sure
// that the wanted planes, mask and packing are really under test.
struct Rgb {
  uint8_t r, g, b;
  // The 24-bit test finds a colour's pen with this comparison.
  bool operator==(const Rgb&) const = default;
};

// Pixels run row by row from the top and must number width * height, since the writer puts out
// whatever the vector holds.
struct Source {
  uint32_t width, height;
  std::vector<Rgb> pixels;
};

// Binary PPM, or PGM when every pixel is grey.
void writePicture(const std::string& path, const Source& source, bool grey) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fprintf(out, "%s\n%u %u\n255\n", grey ? "P5" : "P6", source.width, source.height);
  for (const Rgb& p : source.pixels) {
    // PGM has one sample a pixel, so only red is written; green and blue must equal it.
    if (grey) {
      std::fputc(p.r, out);
    } else {
      const uint8_t rgb[3] = {p.r, p.g, p.b};
      std::fwrite(rgb, 1, 3, out);
    }
  }
  std::fclose(out);
}

// A plain PBM mask of the picture's size: some pixels set, some clear.
void writeMask(const std::string& path, uint32_t width, uint32_t height) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fprintf(out, "P1\n%u %u\n", width, height);
  // Sets every third pixel of a row, shifted from row to row. Texels are compared with the source
  // whether or not a mask was added, so the mask must not alter them.
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) std::fprintf(out, "%d ", (x + 2 * y) % 3 == 0);
  std::fclose(out);
}

std::vector<Rgb> distinctColours(uint32_t count, bool grey) {
  std::vector<Rgb> colours;
  for (uint32_t i = 0; i < count; ++i) {
    // 37 is odd, so i × 37 mod 256 differs for every i < 256.
    const auto r = static_cast<uint8_t>(grey ? i * 255 / (count - 1) : i * 37);
    colours.push_back(grey ? Rgb{r, r, r}
                           : Rgb{r, static_cast<uint8_t>(i * 91 + 3), static_cast<uint8_t>(i * 13 + 7)});
  }
  return colours;
}

// Pens of a picture: a run of one pen on the left, changing pens on the right.
std::vector<uint32_t> penPattern(uint32_t width, uint32_t height, uint32_t count) {
  std::vector<uint32_t> pens;
  // At width 37 the first 12 columns hold one pen, which gives ByteRun1 rows something to repeat,
  // while the rest mostly changes from pixel to pixel. The modulo keeps pens below count.
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      pens.push_back(x < width / 3 ? y % count : (x * 5 + y * 3 + (x * y) % 7) % count);
  return pens;
}

struct Converted {
  ilbm::Bytes bytes;
  std::string path;
};

// Paths go into the command unquoted, so they must hold no spaces or shell characters. The output
// name is fixed: a second call replaces the first result.
Converted convert(const TempDir& dir, const std::string& options, const std::string& source) {
  const std::string out = dir.file("picture.ilbm");
  const std::string command = "ppmtoilbm " + options + " " + source + " > " + out + " 2>/dev/null";
  // EXPECT is used because ASSERT cannot return from a function with a result. A missing or
  // failing converter shows up here as a nonzero status.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return {maptest::readFile(out), out};
}

// BMHD bytes as ppmtoilbm writes them: the chunk follows the FORM header.
void expectHeader(const ilbm::Bytes& bytes, uint32_t planes, bool mask, bool packed,
                  const std::string& what) {
  // The FORM header takes 12 bytes and the chunk's name and length 8, so BMHD data starts at 20
  // and its 20 bytes end at 40.
  ASSERT_GE(bytes.size(), 40u) << what;
  ASSERT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "BMHD") << what;
  // Within the BMHD data, byte 8 is the plane count, byte 9 the masking and byte 10 the
  // compression.
  EXPECT_EQ(bytes[20 + 8], planes) << what;
  EXPECT_EQ(bytes[20 + 9], mask ? 1 : 0) << what;
  EXPECT_EQ(bytes[20 + 10], packed ? 1 : 0) << what;
}

// Drops the low three bits of each channel: (200, 100, 50) becomes 25, 12, 6 and packs to 25600 +
// 384 + 6 = 25990.
uint16_t rgb15(const Rgb& c) {
  return static_cast<uint16_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
}

void expectRgb15(const Map& map, const Source& source, const std::string& what) {
  ASSERT_EQ(map.Width, source.width) << what;
  ASSERT_EQ(map.Height, source.height) << what;
  const auto* texels = static_cast<const uint16_t*>(map.Pixels);
  for (size_t i = 0; i < source.pixels.size(); ++i)
    ASSERT_EQ(texels[i], rgb15(source.pixels[i])) << what << ", texel " << i;
}

void expectPens(const Map& map, const Source& source, const std::vector<uint32_t>& pens,
                const std::string& what) {
  ASSERT_EQ(map.Width, source.width) << what;
  ASSERT_EQ(map.Height, source.height) << what;
  const auto* texels = static_cast<const uint8_t*>(map.Pixels);
  // Pens are compared by number, not by colour, so a map with the right colours in another order
  // fails.
  for (size_t i = 0; i < pens.size(); ++i) ASSERT_EQ(texels[i], pens[i]) << what << ", texel " << i;
}

TEST(NetpbmPictures, PalettePicturesOfOneToEightPlanes) {
  TempDir dir;
  // ILBM pads rows to 16 bits, so 37 pixels fill 48 bits and the last 11 of each plane row must
  // not become texels.
  const uint32_t width = 37, height = 11;
  for (uint32_t planes = 1; planes <= 8; ++planes) {
    for (bool grey : {false, true}) {
      if (grey && planes < 2) continue;
      for (bool packed : {false, true}) {
        for (bool mask : {false, true}) {
          const std::string what = std::to_string(planes) + " planes" + (grey ? ", PGM" : "") +
                                   (packed ? ", ByteRun1" : "") + (mask ? ", mask plane" : "");
          // All pens of the depth exist, from 2 for one plane to 256 for eight, so the converter
          // needs exactly that many planes.
          const uint32_t count = 1u << planes;
          const std::vector<Rgb> colours = distinctColours(count, grey);
          const std::vector<uint32_t> pens = penPattern(width, height, count);
          Source source{width, height, {}};
          for (uint32_t pen : pens) source.pixels.push_back(colours[pen]);
          // The colour map picture fixes which pen each colour gets: its position.
          writePicture(dir.file("colours.ppm"), Source{count, 1, colours}, false);
          writePicture(dir.file(grey ? "source.pgm" : "source.ppm"), source, grey);
          writeMask(dir.file("mask.pbm"), width, height);
          std::string options = "-maxplanes 8 -map " + dir.file("colours.ppm") + (packed ? " -compress" : " -nocompress");
          if (mask) options += " -maskfile " + dir.file("mask.pbm");
          const Converted ilbm = convert(dir, options, dir.file(grey ? "source.pgm" : "source.ppm"));
          expectHeader(ilbm.bytes, planes, mask, packed, what);

          // The model must be set before each load. CLUT8 shows that pens survive unchanged; RGB15
          // below sends the same pens through the picture's colour map.
          XELK_SetRenderColorModel(XELK_CLUT8);
          auto fromFile = maptest::loadFromFile(ilbm.path);
          ASSERT_TRUE(fromFile) << what;
          expectPens(*fromFile, source, pens, what + ", CLUT8 from the file");

          XELK_SetRenderColorModel(XELK_RGB15);
          auto fromMemory = maptest::loadFromMemory(ilbm.bytes);
          ASSERT_TRUE(fromMemory) << what;
          expectRgb15(*fromMemory, source, what + ", RGB15 from memory");
        }
      }
    }
  }
}

TEST(NetpbmPictures, TwentyFourBitPictures) {
  TempDir dir;
  const uint32_t width = 29, height = 7;
  // Up to 200 colours, so every one can be a fitting pen of a palette.
  std::vector<Rgb> colours;
  Source source{width, height, {}};
  std::vector<uint32_t> pens;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The left six columns share one colour. The other 23 * 7 = 161 pixels all differ, as x * 9
      // and y * 37 stay below 256, which makes 162 colours in all.
      const Rgb c = x < 6 ? Rgb{200, 100, 50}
                          : Rgb{static_cast<uint8_t>(x * 9), static_cast<uint8_t>(y * 37), static_cast<uint8_t>(x * y)};
      size_t pen = 0;
      while (pen < colours.size() && !(colours[pen] == c)) ++pen;
      if (pen == colours.size()) colours.push_back(c);
      source.pixels.push_back(c);
      pens.push_back(static_cast<uint32_t>(pen));
    }
  }
  ASSERT_LE(colours.size(), 200u);
  std::vector<xelk::test::Rgb> paletteColours;
  // Keeps the order, so a colour's position in the palette is the pen expected for it.
  for (const Rgb& c : colours) paletteColours.push_back({c.r, c.g, c.b});
  auto palette = xelk::test::makePalette(paletteColours, xelk::test::Search::Hash);
  ASSERT_TRUE(palette);

  writePicture(dir.file("source.ppm"), source, false);
  writeMask(dir.file("mask.pbm"), width, height);
  for (bool packed : {false, true}) {
    for (bool mask : {false, true}) {
      const std::string what = std::string("24 planes") + (packed ? ", ByteRun1" : "") + (mask ? ", mask plane" : "");
      // Forces 24 planes; these few colours would also fit a palette picture.
      std::string options = std::string("-24force") + (packed ? " -compress" : " -nocompress");
      if (mask) options += " -maskfile " + dir.file("mask.pbm");
      const Converted ilbm = convert(dir, options, dir.file("source.ppm"));
      expectHeader(ilbm.bytes, 24, mask, packed, what);

      XELK_SetRenderColorModel(XELK_RGB15);
      auto fromFile = maptest::loadFromFile(ilbm.path);
      ASSERT_TRUE(fromFile) << what;
      expectRgb15(*fromFile, source, what + ", RGB15 from the file");

      XELK_SetRenderColorModel(XELK_CLUT8);
      Scene scene{};
      // The scene only borrows the palette, which has to outlive the loads that fit colours to it.
      // Every source colour is in it, so fitting must find exact matches.
      scene.Palette = palette.get();
      // Released from its handle because the scene's list holds the map too, and freeSceneMaps
      // frees it from there; keeping the handle would free it twice.
      Map* fitted =
          maptest::loadFromMemory(ilbm.bytes, {{XELKT_MapScene, reinterpret_cast<uintptr_t>(&scene)}}).release();
      ASSERT_TRUE(fitted) << what;
      expectPens(*fitted, source, pens, what + ", CLUT8 fitted from memory");
      maptest::freeSceneMaps(scene);
    }
  }
}

}  // namespace
