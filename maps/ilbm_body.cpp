/*
 * Turns the plane rows of a BODY into one block of texels, a picture row at a time. Each row's
 * planes are read into a scratch buffer, merged into one pen byte or three colour bytes per pixel,
 * and stored as pens, fitted pens or RGB15 texels. Refusals that need no pixel data come before
 * the first allocation. Later ones simply return, because the blocks are held by owners that free
 * them, and only a complete picture is released to the caller.
 */
#include "maps/ilbm_body.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "maps/engine_block.h"
#include "maps/texel_format.h"
#include "xelk/palette.h"
#include "xelk/planar_to_chunky.h"

namespace {

enum : uint32_t { Uncompressed = 0, ByteRun1 = 1, MaskPlane = 1 };

// One plane row. ByteRun1: a control byte n >= 0 copies the next n + 1 bytes, n < 0 repeats the
// next byte 1 - n times (-128 included); a literal or run that would cross the end of the row
// fails.
MapReason readPlaneRow(IlbmSource& source, uint8_t* row, uint32_t rowBytes, uint32_t compression) {
  if (compression == Uncompressed) return source.read(row, rowBytes) ? MRNone : MRBodyCut;
  uint32_t produced = 0;
  while (produced < rowBytes) {
    uint8_t control;
    if (!source.read(&control, 1)) return MRBodyCut;
    const int32_t n = static_cast<int8_t>(control);
    // Widening to 32 bits first lets 1 - n reach 129 without overflow; control byte 0xFE is -2 and
    // repeats its value 3 times.
    const uint32_t count = n >= 0 ? static_cast<uint32_t>(n) + 1 : static_cast<uint32_t>(1 - n);
    // Tested before either branch writes, so the row buffer cannot be overrun; produced never
    // passes rowBytes, so the subtraction cannot wrap.
    if (count > rowBytes - produced) return MRRunPastRow;
    if (n >= 0) {
      if (!source.read(row + produced, count)) return MRBodyCut;
    } else {
      uint8_t value;
      if (!source.read(&value, 1)) return MRBodyCut;
      std::memset(row + produced, value, count);
    }
    produced += count;
  }
  return MRNone;
}

// The fewest bytes that can hold the BODY: a ByteRun1 run of 2 bytes makes at most 129.
uint64_t leastBodyBytes(const IlbmHeader& header) {
  const uint64_t rowBytes = ilbmRowBytes(header.width);
  // Rounds up to whole runs: a row of 40 bytes needs at least one run, 2 bytes, and a row of 130
  // needs two, 4 bytes.
  const uint64_t perPlaneRow = header.compression == ByteRun1 ? 2 * ((rowBytes + 128) / 129) : rowBytes;
  const uint64_t storedPlanes = header.planes + (header.masking == MaskPlane ? 1 : 0);
  return uint64_t{header.height} * storedPlanes * perPlaneRow;
}

// RGB15 texels of a palette picture's pens; pens at or beyond `count` have no colour.
struct ColorMapTexels {
  std::array<uint16_t, 256> texel{};
  uint32_t count = 0;

  explicit ColorMapTexels(const IlbmColorMap& colorMap) {
    // An incomplete last entry is dropped by the division. A picture without a CMAP comes with
    // size 0, so the loop never touches its null pointer.
    count = std::min<uint32_t>(colorMap.size / 3, 256);
    for (uint32_t pen = 0; pen < count; ++pen) {
      const uint8_t* rgb = colorMap.rgb + 3 * pen;
      texel[pen] = rgb15Texel(rgb[0], rgb[1], rgb[2]);
    }
  }
};

bool storeColorMapTexels(const uint8_t* line, uint16_t* row, uint32_t width,
                         const ColorMapTexels& colors) {
  for (uint32_t x = 0; x < width; ++x) {
    // The count is at most 256, so this test also keeps the lookup inside the array.
    if (line[x] >= colors.count) return false;
    row[x] = colors.texel[line[x]];
  }
  return true;
}

void storeTrueColorTexels(const uint8_t* line, uint16_t* row, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, line += 3) row[x] = rgb15Texel(line[0], line[1], line[2]);
}

void storeFittedPens(const uint8_t* line, uint8_t* row, uint32_t width, const Palette* palette) {
  for (uint32_t x = 0; x < width; ++x, line += 3)
    row[x] = static_cast<uint8_t>(XELK_FastFitBestPen(palette, line[0], line[1], line[2]));
}

}  // namespace

void* decodeIlbmBody(IlbmSource& source, const IlbmHeader& header, const IlbmColorMap& colorMap,
                     Palette* palette, uint32_t texelSize, MapReason& reason) {
  const auto refuse = [&reason](MapReason why) -> void* {
    reason = why;
    return nullptr;
  };
  if (header.compression != Uncompressed && header.compression != ByteRun1) return refuse(MRCompression);
  const bool trueColor = header.planes > 8;
  const bool rgb15 = texelSize == 2;
  if (!rgb15 && trueColor && !palette) return refuse(MRNeedsPalette);
  // Only pens that must become RGB15 need a colour map; in CLUT8 they are stored as they are, with
  // or without one.
  if (rgb15 && !trueColor && !colorMap.rgb) return refuse(MRNoColorMap);
  if (leastBodyBytes(header) > source.bytesLeft()) return refuse(MRBodyCut);

  const uint32_t width = header.width;
  const uint32_t rowBytes = ilbmRowBytes(width);
  auto texels = allocateBlock<uint8_t>(uint64_t{width} * (header.height + 1) * texelSize);
  // Zero-filled and written only up to the picture's planes: those it lacks (below 8, or below
  // 24 in a true-colour picture) stay zero.
  auto planeRows = allocateBlock<uint8_t>(uint64_t{trueColor ? 24u : 8u} * rowBytes);
  auto maskRow = allocateBlock<uint8_t>(rowBytes);
  // Sized for the padded row, since whole plane bytes are converted: a width of 17 has 4 bytes per
  // plane row and so 32 pixels, of which the store steps take the first 17.
  auto line = allocateBlock<uint8_t>(uint64_t{rowBytes} * 8 * (trueColor ? 3 : 1));
  if (!texels || !planeRows || !maskRow || !line) return refuse(MROutOfMemory);
  const ColorMapTexels colors(colorMap);

  for (uint32_t y = 0; y < header.height; ++y) {
    for (uint32_t plane = 0; plane < header.planes; ++plane) {
      const MapReason row = readPlaneRow(source, planeRows.get() + plane * rowBytes, rowBytes, header.compression);
      if (row != MRNone) return refuse(row);
    }
    if (header.masking == MaskPlane) {
      // The mask's contents are not used, but its row lies between the picture rows and must be
      // consumed for the next row's planes to be read from the right place.
      const MapReason mask = readPlaneRow(source, maskRow.get(), rowBytes, header.compression);
      if (mask != MRNone) return refuse(mask);
    }
    uint8_t* row = texels.get() + size_t{y} * width * texelSize;
    if (trueColor) {
      p2c_line24(planeRows.get(), line.get(), rowBytes);
      if (rgb15) {
        storeTrueColorTexels(line.get(), reinterpret_cast<uint16_t*>(row), width);
      } else {
        storeFittedPens(line.get(), row, width, palette);
      }
    } else {
      p2c_line(planeRows.get(), line.get(), rowBytes);
      if (!rgb15) {
        std::memcpy(row, line.get(), width);
      } else if (!storeColorMapTexels(line.get(), reinterpret_cast<uint16_t*>(row), width, colors)) {
        return refuse(MRPenWithoutColor);
      }
    }
  }
  return texels.release();
}
