// The ILBM reader on pictures written here: geometry, planes, masking, packing, colours, and
// bad input of every kind. Memory sources are exactly as long as their FORM says, so the
// sanitizers catch any read beyond it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/maps/map_test_support.h"
#include "toolkit/ilbm_writer.h"
#include "xelk/color_model.h"
#include "xelk/map.h"

namespace {

using ilbm::Bytes;
using ilbm::Picture;
using maptest::Texels;

// What one load gives back: the texel block, owned by `texels` and null when the load failed, and
// the size the reader reported. The zeros stand until the reader writes a size, so a caller checks
// `texels` before it trusts the other two.
struct Loaded {
  Texels texels;
  uint32_t width = 0;
  uint32_t height = 0;
};

// No length goes with the pointer, so the reader can learn where the data ends only from the size
// field of the FORM. A picture passed here must therefore carry a size that matches its buffer,
// which is why the tests that shorten a picture also rewrite that field.
Loaded loadMemory(const Bytes& bytes) {
  Loaded loaded;
  loaded.texels.reset(static_cast<uint8_t*>(
      XELK_LoadMapIFF(nullptr, bytes.data(), &loaded.width, &loaded.height, nullptr)));
  return loaded;
}

// The same call with the path set and the memory pointer null, so both sources run through one
// entry and can be compared.
Loaded loadFile(const std::string& path) {
  Loaded loaded;
  loaded.texels.reset(static_cast<uint8_t*>(
      XELK_LoadMapIFF(path.c_str(), nullptr, &loaded.width, &loaded.height, nullptr)));
  return loaded;
}

// Fills a picture row by row, so pixel (x, y) is at index y * width + x. With width 17 and 3
// planes there are 8 pens: in row 1 the pixels 0 to 7 are pen 1, and pixel 8 is (56 + 3) % 8 = 3.
// A width of 1 has no left half, since 1 / 2 is 0.
Picture patterned(uint32_t width, uint32_t height, uint32_t planes, uint8_t masking = 0,
                  ilbm::Compression compression = ilbm::None) {
  Picture picture{width, height, planes, {}, masking, compression};
  // Pens stop at 256 because the CLUT8 tests compare them with texels of one byte. A picture of 24
  // planes made here therefore sets bits in its low 8 planes only.
  const uint32_t pens = planes >= 8 ? 256 : 1u << planes;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Long runs on the left, changing pens on the right, so packing uses both kinds.
      picture.pixels.push_back(x < width / 2 ? (y % pens) : (x * 7 + y * 3) % pens);
    }
  }
  return picture;
}

// Pens of a CLUT8 load equal the picture's pixels, and the extra row repeats row 0.
void expectPens(const Loaded& loaded, const Picture& picture, const std::string& what) {
  // The ASSERT macros return from this helper alone, so a failed case ends its own comparison
  // while the caller's loop goes on to the next one. The null check has to come first, because the
  // lines below read through the pointer.
  ASSERT_TRUE(loaded.texels) << what;
  ASSERT_EQ(loaded.width, picture.width) << what;
  ASSERT_EQ(loaded.height, picture.height) << what;
  const uint8_t* texels = loaded.texels.get();
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    ASSERT_EQ(texels[i], picture.pixels[i]) << what << ", texel " << i;
  }
  for (uint32_t x = 0; x < picture.width; ++x) {
    // The block holds height + 1 rows, so the extra row starts at index height * width. For 21 x 3
    // that is texel 63, and texels 63 to 83 must equal 0 to 20.
    ASSERT_EQ(texels[picture.height * picture.width + x], texels[x]) << what << ", extra row " << x;
  }
}

// The widths are chosen around row padding. Each plane's row is padded to a multiple of 16 pixels,
// so 320 pixels need exactly 40 bytes, 21 and 17 pixels need 4 bytes, and a single pixel still
// takes 2. The padding bits must not turn up as texels.
TEST(IlbmReader, PalettePicturesLoadAsTheirPensInClut8) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  const struct {
    const char* what;
    Picture picture;
  } cases[] = {
      {"320 x 200, 5 planes, rows of 40 bytes", patterned(320, 200, 5)},
      {"320 x 200, 5 planes, ByteRun1", patterned(320, 200, 5, 0, ilbm::ByteRun1)},
      {"21 x 3, 8 planes, rows padded to 32 pixels", patterned(21, 3, 8, 0, ilbm::ByteRun1)},
      {"17 x 2, 3 planes", patterned(17, 2, 3)},
      {"1 x 1, 1 plane", patterned(1, 1, 1)},
      {"1040 x 2, 1 plane, runs of 128", patterned(1040, 2, 1, 0, ilbm::ByteRun1)},
  };
  for (const auto& c : cases) expectPens(loadMemory(ilbm::file(c.picture)), c.picture, c.what);
}

// With 6 planes and 40 pixels a row takes 6 * 6 = 36 bytes, and a mask plane adds 6 more. A reader
// that left the mask unread would get row 0 right and take row 1 from the wrong place, so the
// picture needs more than one row to show it.
TEST(IlbmReader, AMaskPlaneIsReadAndIgnored) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  for (auto compression : {ilbm::None, ilbm::ByteRun1}) {
    const Picture plain = patterned(40, 9, 6, 0, compression);
    Picture masked = plain;
    masked.masking = 1;
    Picture otherMasking = plain;  // masking values other than 1 store nothing
    otherMasking.masking = 2;
    expectPens(loadMemory(ilbm::file(plain)), plain, "no mask");
    // The masked file is compared with the plain picture: the mask may change neither the pens nor
    // the size.
    expectPens(loadMemory(ilbm::file(masked)), plain, "mask plane");
    expectPens(loadMemory(ilbm::file(otherMasking)), plain, "masking 2");
  }
}

TEST(IlbmReader, ByteRun1RunsRepeatOneMinusTheControlByte) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  // Builds the file around a hand-packed BODY instead of the writer's own packing, so the control
  // bytes are exactly those given. The picture needs no pixels, as it serves only for the BMHD.
  const auto oneRow = [](uint32_t width, Bytes packed) {
    Picture picture{width, 1, 1, {}, 0, ilbm::ByteRun1};
    return ilbm::form({ilbm::bmhd(picture), {"BODY", std::move(packed)}});
  };
  // -3 then 7: the row's four bytes are 7, pixels 5..7 of each byte set.
  Loaded loaded = loadMemory(oneRow(32, {0xFD, 0x07}));
  ASSERT_TRUE(loaded.texels);
  // The byte 7 is 00000111 and the leftmost pixel is the highest bit, so x % 8 of 5, 6 and 7 gives
  // pen 1 and the rest give pen 0.
  for (uint32_t x = 0; x < 32; ++x) EXPECT_EQ(loaded.texels.get()[x], x % 8 >= 5) << x;

  // -128 repeats 129 times; a literal of one byte ends the 130-byte row.
  loaded = loadMemory(oneRow(1040, {0x80, 0xFF, 0x00, 0x0F}));
  ASSERT_TRUE(loaded.texels);
  // The run covers 129 * 8 = 1032 pixels of pen 1. The last byte, 0x0F, clears pixels 1032 to 1035
  // and sets 1036 to 1039. Were -128 taken as a no-op, the row would not be filled.
  for (uint32_t x = 0; x < 1040; ++x) EXPECT_EQ(loaded.texels.get()[x], x < 1032 || x >= 1036) << x;
}

TEST(IlbmReader, Rgb15TexelsComeFromTheColourMap) {
  XELK_SetRenderColorModel(XELK_RGB15);
  // Five colours: an odd-sized CMAP whose pad byte must be skipped.
  const std::vector<uint32_t> colors = {0x000000, 0xFF8000, 0x0810F8, 0xFFFFFF, 0x123456};
  // The mask plane is on and the rows are packed, so colour lookup is tested together with both.
  // Row 1 runs through the pens backwards, which tells it apart from row 0.
  Picture picture{5, 2, 3, {0, 1, 2, 3, 4, 4, 3, 2, 1, 0}, 1, ilbm::ByteRun1};
  Loaded loaded = loadMemory(ilbm::file(picture, colors));
  ASSERT_TRUE(loaded.texels);
  const auto* texels = reinterpret_cast<const uint16_t*>(loaded.texels.get());
  // A texel keeps the top five bits of each component as red * 1024 + green * 32 + blue. For
  // 0x0810F8 these are 1, 2 and 31, so 0x0400 + 0x0040 + 0x001F = 0x045F.
  const uint16_t expected[5] = {0x0000, 0x7E00, 0x045F, 0x7FFF, 0x08CA};
  for (size_t i = 0; i < picture.pixels.size(); ++i)
    EXPECT_EQ(texels[i], expected[picture.pixels[i]]) << "texel " << i;
  // The index counts 16-bit texels, not bytes: two rows of five put the extra row at 10.
  for (size_t x = 0; x < 5; ++x) EXPECT_EQ(texels[10 + x], texels[x]) << "extra row " << x;
}

// Beyond 8 planes a pixel holds its colour itself: planes 0 to 7 are red, 8 to 15 green and 16 to
// 23 blue, lowest bit first. Planes that are missing count as zero bits. With 12 planes green has
// only its low four, so 0x0F gives 0x0F >> 3 = 1, which is 0x0020 in the texel beside red's
// 0x7C00.
TEST(IlbmReader, TrueColourPicturesGiveRgb15TexelsOfTheirOwnColours) {
  XELK_SetRenderColorModel(XELK_RGB15);
  const struct {
    const char* what;
    uint32_t planes;
    uint32_t red, green, blue;  // the picture's pixel 1
    uint16_t texel;
  } cases[] = {
      {"24 planes", 24, 0xFF, 0x80, 0x00, 0x7E00},
      {"24 planes, low bits dropped", 24, 0x07, 0x17, 0xFF, 0x005F},
      {"12 planes: green's high planes and blue missing", 12, 0xF8, 0x0F, 0, 0x7C20},
      {"16 planes: blue missing", 16, 0x08, 0xFF, 0, 0x0400 | 0x03E0},
  };
  for (const auto& c : cases) {
    // Despite its name this mask holds the bits that stay: 12 planes give 0xFFF. It keeps a pixel
    // from having bits for which the picture has no plane.
    const uint32_t drop = c.planes >= 24 ? 0xFFFFFF : (1u << c.planes) - 1;
    Picture picture{3, 1, c.planes, {0, ilbm::rgbBits(c.red, c.green, c.blue) & drop, 0},
                    0, ilbm::ByteRun1};
    Loaded loaded = loadMemory(ilbm::file(picture));
    ASSERT_TRUE(loaded.texels) << c.what;
    const auto* texels = reinterpret_cast<const uint16_t*>(loaded.texels.get());
    // The coloured pixel stands between two black ones, so a texel written one place too early
    // shows here.
    EXPECT_EQ(texels[0], 0) << c.what;
    EXPECT_EQ(texels[1], c.texel) << c.what;
    EXPECT_EQ(texels[3 + 1], c.texel) << c.what << ", extra row";
  }
}

TEST(IlbmReader, OtherChunksAreSkippedAndTheClut8ModelNeedsNoColourMap) {
  XELK_SetRenderColorModel(XELK_CLUT8);
  const Picture picture = patterned(24, 4, 4);
  // The ANNO chunk has three bytes and so a pad byte; unless that is skipped, the BMHD behind it
  // is not found. GRAB has no data at all, so the next chunk header follows its own directly.
  const Bytes bytes = ilbm::form({{"ANNO", {'o', 'd', 'd'}},
                                  ilbm::bmhd(picture),
                                  {"CAMG", {0, 0, 0x80, 0}},
                                  {"GRAB", {}},
                                  ilbm::body(picture)});
  expectPens(loadMemory(bytes), picture, "between other chunks, no CMAP");
}

TEST(IlbmReader, FilesAndMemoryLoadTheSameTexels) {
  maptest::TempDir dir;
  for (uint32_t model : {XELK_CLUT8, XELK_RGB15}) {
    XELK_SetRenderColorModel(model);
    // 33 pixels pad to 48, so a row of a plane is 6 bytes, and two planes with a mask make three
    // such rows per line. Two planes can name four pens, which is why four colours are given.
    const Picture picture = patterned(33, 5, 2, 1, ilbm::ByteRun1);
    const Bytes bytes = ilbm::file(picture, {0x102030, 0x405060, 0x708090, 0xA0B0C0});
    const Loaded fromMemory = loadMemory(bytes);
    const Loaded fromFile = loadFile(dir.write("picture.ilbm", bytes));
    ASSERT_TRUE(fromMemory.texels && fromFile.texels) << "model " << model;
    // Five rows and the extra row, in bytes, with two bytes per texel in RGB15. The comparison
    // thus covers the extra row as well.
    const size_t bytesHeld = 33 * 6 * (model == XELK_RGB15 ? 2 : 1);
    EXPECT_EQ(Bytes(fromFile.texels.get(), fromFile.texels.get() + bytesHeld),
              Bytes(fromMemory.texels.get(), fromMemory.texels.get() + bytesHeld));
  }
}

// Bad input: each case is one picture that must not load, in memory exactly as long as its FORM
// says it is.
struct BadCase {
  const char* what;
  uint32_t model;
  uint32_t reason;  // what XELKT_MapReason tells for it
  // A function rather than the bytes themselves, so a picture is built when the test asks for it
  // and not while the table is initialised before the tests run.
  std::function<Bytes()> bytes;
};

// 16 pixels are 2 bytes per plane row, so the default picture has an uncompressed BODY of 2 rows *
// 2 planes * 2 bytes = 8 bytes. Cases below that change a size count on this.
Picture small(uint32_t planes = 2, ilbm::Compression compression = ilbm::None) {
  return patterned(16, 2, planes, 0, compression);
}

// Changes one header byte after the writer made it, leaving the BODY as it was. In a BMHD bytes 0
// and 1 are the width and 2 and 3 the height, high byte first, byte 8 is the number of planes and
// byte 10 the compression. Width 16 is 00 10, so clearing byte 1 makes it 0.
Bytes withBmhdByte(Picture picture, size_t offset, uint8_t value) {
  ilbm::Chunk header = ilbm::bmhd(picture);
  header.data[offset] = value;
  return ilbm::form({header, ilbm::body(picture)});
}

// The FORM cut to `keep` bytes, its size saying so.
Bytes truncated(Bytes bytes, size_t keep) {
  // The size field counts what follows the first 8 bytes and is stored high byte first: keeping 30
  // bytes writes 22, as 00 00 00 16. `keep` must be at least 8, or the subtraction wraps and the
  // field lies outside the kept bytes.
  bytes.resize(keep);
  const uint32_t size = static_cast<uint32_t>(keep - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  return bytes;
}

// The expected reason shows which check stopped the picture, so a case must not fail for some
// earlier reason. The model matters too: the cases about a missing or short CMAP run in RGB15, as
// CLUT8 loads without one. In the short CMAP case pixel 9 of small() is pen 63 % 4 = 3, and three
// colours end at pen 2.
const std::vector<BadCase> kBadCases = {
    {"not a FORM", XELK_CLUT8, MRNotIlbm,
     [] {
       Bytes bytes = ilbm::file(small());
       bytes[1] = 'A';
       return bytes;
     }},
    {"a FORM of another type", XELK_CLUT8, MRNotIlbm,
     [] { return ilbm::form({ilbm::bmhd(small()), ilbm::body(small())}, {}, "PBM "); }},
    {"an empty FORM", XELK_CLUT8, MREmptyForm, [] { return ilbm::form({}); }},
    {"a FORM size below its type", XELK_CLUT8, MREmptyForm,
     [] {
       Bytes bytes = ilbm::form({});
       // Byte 7 is the lowest byte of the FORM size. A size of 2 cannot even hold the four letters
       // of the type.
       bytes[7] = 2;
       return bytes;
     }},
    {"no BODY", XELK_CLUT8, MRNoBody, [] { return ilbm::form({ilbm::bmhd(small()), ilbm::cmap({0, 1})}); }},
    {"BODY before BMHD", XELK_CLUT8, MRBodyBeforeBmhd,
     [] { return ilbm::form({ilbm::body(small()), ilbm::bmhd(small())}); }},
    {"RGB15: BODY before CMAP", XELK_RGB15, MRNoColorMap,
     [] {
       // The four colours would be enough for two planes; only their place after the BODY makes
       // this fail.
       return ilbm::form({ilbm::bmhd(small()), ilbm::body(small()), ilbm::cmap({0, 1, 2, 3})});
     }},
    {"RGB15: CMAP too short for the pens used", XELK_RGB15, MRPenWithoutColor,
     [] { return ilbm::file(small(), {0x111111, 0x222222, 0x333333}); }},
    {"RGB15: CMAP of no colours", XELK_RGB15, MRNoColorMap,
     [] { return ilbm::form({ilbm::bmhd(small()), ilbm::cmap({}), ilbm::body(small())}); }},
    {"width 0", XELK_CLUT8, MRNoSize, [] { return withBmhdByte(small(), 1, 0); }},
    {"height 0", XELK_CLUT8, MRNoSize, [] { return withBmhdByte(small(), 3, 0); }},
    {"no planes", XELK_CLUT8, MRPlanes, [] { return withBmhdByte(small(), 8, 0); }},
    {"25 planes", XELK_RGB15, MRPlanes, [] { return withBmhdByte(small(), 8, 25); }},
    {"255 planes", XELK_RGB15, MRPlanes, [] { return withBmhdByte(small(), 8, 255); }},
    {"compression 2", XELK_CLUT8, MRCompression, [] { return withBmhdByte(small(), 10, 2); }},
    {"CLUT8: 24 planes without a palette", XELK_CLUT8, MRNeedsPalette,
     [] { return ilbm::file(patterned(4, 1, 24)); }},
    {"ByteRun1 literal across the row end", XELK_CLUT8, MRRunPastRow,
     [] {
       // Control byte 2 announces three literal bytes, but a row of 16 pixels has room for two.
       Picture picture{16, 1, 1, {}, 0, ilbm::ByteRun1};
       return ilbm::form({ilbm::bmhd(picture), {"BODY", {0x02, 1, 2, 3}}});
     }},
    {"ByteRun1 run across the row end", XELK_CLUT8, MRRunPastRow,
     [] {
       // One literal byte leaves one byte free in the row, and 0xFE, which is -2, then asks for
       // three copies.
       Picture picture{16, 1, 1, {}, 0, ilbm::ByteRun1};
       return ilbm::form({ilbm::bmhd(picture), {"BODY", {0x00, 1, 0xFE, 9}}});
     }},
    {"BODY cut short", XELK_CLUT8, MRChunkPastForm,
     [] {
       // Eight planes give a BODY of 2 * 8 * 2 = 32 bytes. After the cut its header still says 32
       // while the FORM has 30 left.
       const Bytes whole = ilbm::file(small(8));
       return truncated(whole, whole.size() - 2);
     }},
    {"ByteRun1 literal cut by the end of the FORM", XELK_CLUT8, MRBodyCut,
     [] {
       // The control byte 1 promises two bytes and the FORM ends after one of them.
       Picture picture{16, 1, 1, {}, 0, ilbm::ByteRun1};
       return ilbm::form({ilbm::bmhd(picture), {"BODY", {0x01, 5}}});
     }},
    {"BMHD cut by the FORM size", XELK_CLUT8, MRChunkPastForm,
     [] { return truncated(ilbm::file(small()), 12 + 8 + 10); }},
    {"chunk header cut by the FORM size", XELK_CLUT8, MRChunkPastForm,
     [] { return truncated(ilbm::file(small()), 12 + 8 + 20 + 5); }},
    {"BODY larger than the FORM", XELK_CLUT8, MRChunkPastForm,
     [] {
       // Only the size in the chunk header changes: it says 10 where 8 bytes follow, and the BODY
       // is the last chunk, so it would end 2 bytes past the FORM.
       ilbm::Chunk body = ilbm::body(small());
       body.size = static_cast<uint32_t>(body.data.size() + 2);
       return ilbm::form({ilbm::bmhd(small()), body});
     }},
    {"CMAP larger than the FORM", XELK_CLUT8, MRChunkPastForm,
     [] {
       ilbm::Chunk colors = ilbm::cmap({1, 2});
       // Added to a position in 32 bits, this size wraps to a place 16 bytes before the chunk's
       // data. The size has to be compared with the bytes that are left instead.
       colors.size = 0xFFFFFFF0;
       return ilbm::form({ilbm::bmhd(small()), colors, ilbm::body(small())});
     }},
    {"other chunk larger than the FORM", XELK_CLUT8, MRChunkPastForm,
     [] {
       // This size is odd, so adding its pad byte in 32 bits gives 0, and the chunk would seem to
       // be empty.
       return ilbm::form({ilbm::bmhd(small()), {"ANNO", {1, 2}, 0xFFFFFFFF}, ilbm::body(small())});
     }},
    {"a second BODY", XELK_CLUT8, MRSecondBody,
     [] { return ilbm::form({ilbm::bmhd(small()), ilbm::body(small()), ilbm::body(small())}); }},
    {"BMHD after the BODY", XELK_CLUT8, MRBmhdAfterBody,
     [] { return ilbm::form({ilbm::bmhd(small()), ilbm::body(small()), ilbm::bmhd(small())}); }},
    {"bytes after the BODY too few for a chunk", XELK_CLUT8, MRChunkPastForm,
     [] {
       Bytes bytes = ilbm::file(small());
       bytes.insert(bytes.end(), {0, 0, 0, 0});
       // Nothing is cut here; the call only makes the FORM size take in the four added bytes, half
       // of a chunk header.
       return truncated(bytes, bytes.size());
     }},
    {"a picture far larger than its bytes", XELK_CLUT8, MRTooLarge,
     [] {
       Picture picture = small(1, ilbm::ByteRun1);
       ilbm::Chunk header = ilbm::bmhd(picture);
       // The first four bytes of a BMHD are width and height. With the extra row this asks for
       // 65535 * 65536 = 4294901760 texels, while the BODY is still that of a 16 x 2 picture.
       for (size_t i = 0; i < 4; ++i) header.data[i] = 0xFF;  // 65535 x 65535
       return ilbm::form({header, ilbm::body(picture)});
     }},
    {"one texel wider than a map can be", XELK_CLUT8, MRTooLarge,
     [] { return ilbm::file(patterned(kMapMaxSide + 1, 1, 1)); }},
    {"a large picture with a BODY of a few bytes", XELK_CLUT8, MRBodyCut,
     [] {
       // The sides are at the limit and so allowed, and the failure has to come from the data.
       // Each 0x81 is -127, a run of 128 zero bytes, so the BODY unpacks to 256 bytes and then
       // ends.
       const Picture picture{kMapMaxSide, kMapMaxSide, 1, {}, 0, ilbm::ByteRun1};
       return ilbm::form({ilbm::bmhd(picture), {"BODY", {0x81, 0, 0x81, 0}}});
     }},
    {"BMHD shorter than 20 bytes", XELK_CLUT8, MRShortBmhd,
     [] {
       ilbm::Chunk header = ilbm::bmhd(small());
       // 18 is even, so no pad byte comes in and the BODY stays where the chunk sizes put it.
       header.data.resize(18);
       return ilbm::form({header, ilbm::body(small())});
     }},
    {"BODY rows past the BODY chunk, more chunks after it", XELK_CLUT8, MRBodyPastChunk,
     [] {
       ilbm::Chunk body = ilbm::body(small());
       // The header says 6 for a picture that needs 8 bytes. More chunks follow, so the missing
       // bytes lie inside the FORM but outside the BODY, and the reason differs from that of a
       // BODY cut by the end of the FORM.
       body.size = static_cast<uint32_t>(body.data.size() - 2);
       return ilbm::form({ilbm::bmhd(small()), body, {"ANNO", {1, 2, 3, 4}}});
     }},
};

TEST(IlbmReader, BadPicturesFailCleanlyFromMemoryAndFiles) {
  maptest::TempDir dir;
  // Taken before the loads, so the check after the loop sees a file left open by any of them.
  const size_t openFiles = maptest::openFileCount();
  for (const BadCase& c : kBadCases) {
    XELK_SetRenderColorModel(c.model);
    const Bytes bytes = c.bytes();
    const std::string path = dir.write("bad.ilbm", bytes);
    EXPECT_FALSE(loadMemory(bytes).texels) << c.what << " (memory)";
    EXPECT_FALSE(loadFile(path).texels) << c.what << " (file)";

    // The map loader takes the data raw and tells why it is no picture.
    int32_t error = 1;
    // Both start at values other than those expected, so a loader that wrote nothing would be
    // noticed.
    uint32_t reason = MRNone;
    EXPECT_TRUE(maptest::loadFromMemory(bytes, {}, &error, &reason)) << c.what;
    EXPECT_EQ(error, 0) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what << ": " << mapReasonText(reason);
    // 65536 bytes are 256 x 256 texels of one byte, the raw block of CLUT8.
    if (bytes.size() >= 65536) continue;  // the file would load raw
    // A file too short for a raw block fails; the reason is the picture's, unless it is none.
    reason = MRNone;
    // `reason` was reset above, so what the memory load left there cannot pass for the answer of
    // the file load.
    EXPECT_FALSE(maptest::loadFromFile(path, {}, &error, &reason)) << c.what;
    EXPECT_EQ(reason, c.reason == MRNotIlbm ? MRShortRawFile : c.reason)
        << c.what << " (file): " << mapReasonText(reason);
  }
  EXPECT_EQ(maptest::openFileCount(), openFiles) << "every failed load closes its file";
}

// IFF lets a chunk grow: a BMHD longer than its 20 bytes is read for those and skipped with its
// pad byte, and chunks after an odd-sized BODY are found past its pad byte.
TEST(IlbmReader, LongerHeadersAndChunksAfterAnOddBodyAreRead) {
  XELK_SetRenderColorModel(XELK_RGB15);
  // Pens 1 0 1 0 ... 0 1 0 1: one ByteRun1 literal of two bytes, a BODY of 3.
  Picture picture{16, 1, 1, {}, 0, ilbm::ByteRun1};
  // The left half gives the byte 10101010 and the right half 01010101. Two unlike bytes cannot
  // form a run, so they are packed as control byte 1 and the two bytes.
  for (uint32_t x = 0; x < 16; ++x) picture.pixels.push_back(x < 8 ? (x + 1) % 2 : x % 2);
  const ilbm::Chunk body = ilbm::body(picture);
  // The test rests on the BODY being odd; if the writer packed it otherwise, the pad byte would no
  // longer be tested.
  ASSERT_EQ(body.data.size(), 3u);
  const std::vector<uint32_t> colours = {0x102030, 0xF0E0D0};
  const Loaded plain = loadMemory(ilbm::file(picture, colours));
  ASSERT_TRUE(plain.texels);
  // 16 texels in one row and its extra row, two bytes each.
  const size_t bytes = 16 * 2 * 2;

  // Odd and even lengths: 1 makes a BMHD of 21 bytes and a pad byte, 2 makes one of 22 without.
  // The filler 0xEE forms no chunk name, so reading on inside the longer header would not find the
  // CMAP.
  for (size_t extra : {1u, 2u, 5u, 44u}) {
    ilbm::Chunk header = ilbm::bmhd(picture);
    header.data.resize(header.data.size() + extra, 0xEE);
    const Loaded longer = loadMemory(ilbm::form({header, ilbm::cmap(colours), body}));
    ASSERT_TRUE(longer.texels) << "BMHD of " << header.data.size() << " bytes";
    EXPECT_EQ(longer.width, 16u);
    EXPECT_EQ(longer.height, 1u);
    EXPECT_EQ(std::memcmp(longer.texels.get(), plain.texels.get(), bytes), 0);
  }

  // If the pad byte of the BODY were not skipped, the next header would be read one byte early.
  // Its size would then begin with the letter O, as 0x4F000000, which runs past the FORM.
  const Loaded after =
      loadMemory(ilbm::form({ilbm::bmhd(picture), ilbm::cmap(colours), body, {"ANNO", {'x', 'y', 'z'}}}));
  ASSERT_TRUE(after.texels);
  EXPECT_EQ(std::memcmp(after.texels.get(), plain.texels.get(), bytes), 0);
}

TEST(IlbmReader, EveryReasonHasItsOwnText) {
  std::vector<std::string> texts;
  // Each text is looked up among the earlier ones before it is added, so a reason that shares its
  // text with another fails at the second of the two.
  for (uint32_t reason = 0; reason < MRReasonCount; ++reason) {
    const std::string text = mapReasonText(reason);
    EXPECT_FALSE(text.empty()) << reason;
    EXPECT_EQ(std::count(texts.begin(), texts.end(), text), 0) << text;
    texts.push_back(text);
  }
  // The count itself is the first value that is no reason, and it must give a fallback text.
  EXPECT_STREQ(mapReasonText(MRReasonCount), "unknown reason");
  EXPECT_STREQ(mapReasonText(MRBodyCut), "BODY ends before the last row");
  EXPECT_STREQ(mapReasonText(MRShortBmhd), "BMHD chunk is shorter than 20 bytes");
}

TEST(IlbmReader, FilesCutAnywhereFailCleanly) {
  XELK_SetRenderColorModel(XELK_RGB15);
  maptest::TempDir dir;
  const Picture picture = patterned(20, 3, 3, 1, ilbm::ByteRun1);
  // Three planes can name eight pens, so eight colours are needed for the whole file to load in
  // RGB15.
  const Bytes whole = ilbm::file(picture, {1, 2, 3, 4, 5, 6, 7, 8});
  // The uncut file must load first, or the failures below would prove nothing about the cuts.
  ASSERT_TRUE(loadFile(dir.write("whole.ilbm", whole)).texels);
  // The pad byte of an odd BODY that ends the FORM is never read.
  const size_t needed = whole.size() - ilbm::body(picture).data.size() % 2;
  // Unlike `truncated`, this leaves the FORM size as it was, so the file ends earlier than its
  // header says. The cuts go from an empty file up to one that lacks only the last byte needed.
  for (size_t keep = 0; keep < needed; ++keep) {
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(keep));
    EXPECT_FALSE(loadFile(dir.write("cut.ilbm", cut)).texels) << "cut at " << keep;
  }
  EXPECT_FALSE(loadFile(dir.file("missing.ilbm")).texels);
}

TEST(IlbmReader, NothingLoadsWithoutAColourModelOrASource) {
  XELK_SetRenderColorModel(7);  // keeps the pixel size of the model before
  // The same bytes fail in the first model and load in the second, so only the model can be the
  // cause.
  const Bytes bytes = ilbm::file(small());
  EXPECT_FALSE(loadMemory(bytes).texels);
  XELK_SetRenderColorModel(XELK_CLUT8);
  EXPECT_TRUE(loadMemory(bytes).texels);
  uint32_t width = 0, height = 0;
  // With neither a path nor memory the result is null, and the call must return instead of reading
  // from somewhere.
  EXPECT_EQ(XELK_LoadMapIFF(nullptr, nullptr, &width, &height, nullptr), nullptr);
}

}  // namespace
