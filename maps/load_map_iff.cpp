// The ILBM reader: the FORM's chunks in order, BMHD before BODY, the BODY decoded once.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "maps/engine_block.h"
#include "maps/ilbm_body.h"
#include "maps/ilbm_source.h"
#include "maps/read_file.h"
#include "maps/texel_format.h"
#include "xelk/map.h"

namespace {

uint32_t bigEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

uint16_t bigEndian16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

bool isId(const uint8_t* bytes, const char (&id)[5]) { return std::memcmp(bytes, id, 4) == 0; }

constexpr uint32_t BitmapHeaderBytes = 20;

void* readIlbm(IlbmSource& source, uint32_t* width, uint32_t* height, Palette* palette,
               uint32_t texelSize) {
  uint8_t form[12];
  if (!source.read(form, sizeof form) || !isId(form, "FORM") || !isId(form + 8, "ILBM"))
    return nullptr;
  const uint32_t formSize = bigEndian32(form + 4);
  if (formSize <= 4) return nullptr;  // no room for a BODY
  source.limitTo(uint64_t{8} + formSize);
  uint64_t remaining = formSize - 4;

  std::optional<IlbmHeader> header;
  EngineBlock<uint8_t> colors;
  uint32_t colorBytes = 0;
  EngineBlock<uint8_t> texels;
  while (remaining != 0) {
    uint8_t chunk[8];
    if (remaining < sizeof chunk || !source.read(chunk, sizeof chunk)) return nullptr;
    remaining -= sizeof chunk;
    const uint32_t size = bigEndian32(chunk + 4);
    const uint64_t padded = (uint64_t{size} + 1) & ~uint64_t{1};

    if (isId(chunk, "BMHD")) {
      // Taken to be 20 bytes whatever its size says. After the BODY it could only disagree with
      // the texels already made.
      uint8_t bytes[BitmapHeaderBytes];
      if (texels || remaining < BitmapHeaderBytes || !source.read(bytes, BitmapHeaderBytes))
        return nullptr;
      remaining -= BitmapHeaderBytes;
      const IlbmHeader read{bigEndian16(bytes), bigEndian16(bytes + 2), bytes[8], bytes[9],
                            bytes[10]};
      *width = read.width;
      *height = read.height;
      if (read.width == 0 || read.height == 0 || read.planes == 0 || read.planes > 24)
        return nullptr;
      if (texelSize == 1 && read.planes > 8 && !palette) return nullptr;
      header = read;
      continue;
    }

    if (padded > remaining) return nullptr;
    if (isId(chunk, "CMAP")) {
      colors.reset();
      colorBytes = 0;
      if (size != 0) {
        colors = allocateBlock<uint8_t>(size);
        if (!colors || !source.read(colors.get(), size) || !source.skip(padded - size))
          return nullptr;
        colorBytes = size;
      }
    } else if (isId(chunk, "BODY")) {
      if (!header || texels) return nullptr;
      texels.reset(static_cast<uint8_t*>(decodeIlbmBody(
          source, *header, IlbmColorMap{colors.get(), colorBytes}, palette, texelSize)));
      if (!texels) return nullptr;
    } else if (!source.skip(padded)) {
      return nullptr;
    }
    remaining -= padded;
  }
  if (!texels) return nullptr;

  const size_t rowBytes = size_t{header->width} * texelSize;
  std::memcpy(texels.get() + size_t{header->height} * rowBytes, texels.get(), rowBytes);
  return texels.release();
}

}  // namespace

void* XELK_LoadMapIFF(const char* name, const void* memory, uint32_t* width, uint32_t* height,
                      Palette* palette) {
  const uint32_t texelSize = currentTexelSize();
  if (texelSize == 0) return nullptr;
  if (name) {
    const ReadFile file = openToRead(name);
    if (!file) return nullptr;
    IlbmSource source(file.get());
    return readIlbm(source, width, height, palette, texelSize);
  }
  if (!memory) return nullptr;
  IlbmSource source(static_cast<const uint8_t*>(memory));
  return readIlbm(source, width, height, palette, texelSize);
}
