/*
 * Turns colours from a file, a list or a grey formula into 256 pens, and packs pens for the
 * engine. readPaletteFile() looks at the first two bytes: P6 goes to the PPM reader, anything else
 * to the ILBM inspector, whose colours pass through penColours(). Damage found while parsing is
 * thrown as a CommandError with the path.
 */
#include "toolkit/palette_file.h"

#include <cctype>
#include <string>

#include "toolkit/command_error.h"
#include "toolkit/file_bytes.h"
#include "toolkit/ilbm_picture.h"

namespace xelk::tools {

namespace {

constexpr size_t kPens = 256;
// A PPM palette is 256 pixels; an ILBM one may carry a picture besides its CMAP.
constexpr size_t kLargestPaletteFile = 4 << 20;

// A header number of a binary PPM: whitespace and # comments before it.
bool ppmNumber(const std::vector<uint8_t>& bytes, size_t& at, uint32_t& value) {
  while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#')) {
    if (bytes[at] == '#') {
      while (at < bytes.size() && bytes[at] != '\n') ++at;
    } else {
      ++at;
    }
  }
  if (at >= bytes.size() || !std::isdigit(bytes[at])) return false;
  // No more digits are taken once the value reaches 100000, so it stays below a million and width
  // times height fits 64 bits.
  value = 0;
  while (at < bytes.size() && std::isdigit(bytes[at]) && value < 100000) value = value * 10 + (bytes[at++] - '0');
  return true;
}

PenColours readPpm(const std::string& path, const std::vector<uint8_t>& bytes) {
  size_t at = 2;
  uint32_t width = 0, height = 0, maxval = 0;
  if (!ppmNumber(bytes, at, width) || !ppmNumber(bytes, at, height) || !ppmNumber(bytes, at, maxval) ||
      at >= bytes.size() || !std::isspace(bytes[at])) {
    throw CommandError(path, "its PPM header is damaged");
  }
  // Exactly one whitespace byte ends the header: the next byte may be a sample that happens to
  // equal a space or newline.
  ++at;
  // Any shape will do, 16 × 16 as well as 256 × 1, since the pixels are read in file order.
  if (uint64_t(width) * height != kPens) throw CommandError(path, "a palette picture must have 256 pixels");
  if (maxval == 0 || maxval > 255) throw CommandError(path, "a palette picture needs one byte per sample");
  if (bytes.size() - at < kPens * 3) throw CommandError(path, "its pixels are cut short");
  PenColours colours{};
  for (size_t pen = 0; pen < kPens; ++pen) {
    uint32_t rgb = 0;
    for (size_t gun = 0; gun < 3; ++gun) {
      // A sample above the maximum would scale past 255 and spill into the next gun.
      const uint32_t sample = bytes[at + pen * 3 + gun];
      if (sample > maxval) {
        throw CommandError(path, "a sample is above its maximum " + std::to_string(maxval));
      }
      // Scales to 0..255, rounding to nearest: with a maximum of 100, sample 50 gives (12750 + 50)
      // / 100 = 128.
      rgb = rgb << 8 | (sample * 255 + maxval / 2) / maxval;
    }
    colours[pen] = rgb;
  }
  return colours;
}

}  // namespace

PenColours readPaletteFile(const std::string& path) {
  const std::vector<uint8_t> bytes = readFileBytes(path, kLargestPaletteFile);
  if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '6') return readPpm(path, bytes);
  std::optional<IlbmPicture> picture;
  try {
    picture = inspectIlbm(bytes);
  } catch (const DamagedPicture& damage) {
    throw CommandError(path, std::string("damaged ILBM picture: ") + damage.what());
  }
  if (!picture) throw CommandError(path, "a palette must be a binary PPM picture or an ILBM picture");
  if (picture->colours.empty()) throw CommandError(path, "the ILBM picture has no CMAP");
  return penColours(picture->colours);
}

PenColours penColours(const std::vector<uint32_t>& colours) {
  PenColours pens{};
  for (size_t pen = 0; pen < kPens && pen < colours.size(); ++pen) pens[pen] = colours[pen];
  return pens;
}

PenColours greyRamp() {
  PenColours pens{};
  for (uint32_t pen = 0; pen < kPens; ++pen) pens[pen] = pen << 16 | pen << 8 | pen;
  return pens;
}

std::vector<uint32_t> hostColourTable(const PenColours& colours) {
  std::vector<uint32_t> table{uint32_t(kPens) << 16};
  for (uint32_t rgb : colours) {
    // 0x123456 becomes 0x12000000, 0x34000000 and 0x56000000; with the first and closing words the
    // table has 770 words.
    for (int shift : {16, 8, 0}) table.push_back((rgb >> shift & 0xFF) << 24);
  }
  table.push_back(0);
  return table;
}

}  // namespace xelk::tools
