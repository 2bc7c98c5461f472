// The ILBM reader: the FORM's chunks in order, BMHD before BODY, the BODY decoded once.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "maps/engine_block.h"
#include "maps/ilbm_body.h"
#include "maps/ilbm_reader.h"
#include "maps/ilbm_source.h"
#include "maps/read_file.h"
#include "maps/texel_format.h"
#include "xelk/map.h"

namespace {

uint32_t bigEndian32(const uint8_t* bytes) {
  // Each of the upper bytes is widened to unsigned before its shift, so a first byte of 0x80 or
  // more does not run into an int's sign bit.
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

uint16_t bigEndian16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// The array length of 5 counts the literal's terminator, which is left out of the comparison.
bool isId(const uint8_t* bytes, const char (&id)[5]) { return std::memcmp(bytes, id, 4) == 0; }

constexpr uint32_t kBitmapHeaderBytes = 20;
// The colours a picture's pens can use: 256 of 3 bytes. A longer CMAP is read that far.
constexpr uint32_t kColorMapBytes = 256 * 3;

// The BMHD's fields, or why they cannot make a map.
MapReason readBitmapHeader(const uint8_t* bytes, IlbmHeader& header, uint32_t texelSize,
                           const Palette* palette) {
  const uint32_t width = bigEndian16(bytes);
  const uint32_t height = bigEndian16(bytes + 2);
  header = IlbmHeader{width, height, bytes[8], bytes[9], bytes[10]};
  if (width == 0 || height == 0) return MRNoSize;
  if (width > kMapMaxSide || height > kMapMaxSide) return MRTooLarge;
  if (header.planes == 0 || header.planes > 24) return MRPlanes;
  // The decoder makes the same test; making it here refuses the picture before its BODY is
  // reached.
  if (texelSize == 1 && header.planes > 8 && !palette) return MRNeedsPalette;
  return MRNone;
}

void* readIlbm(IlbmSource& source, uint32_t* width, uint32_t* height, Palette* palette,
               uint32_t texelSize, MapReason& reason) {
  const auto refuse = [&reason](MapReason why) -> void* {
    reason = why;
    return nullptr;
  };
  uint8_t form[12];
  if (!source.read(form, sizeof form) || !isId(form, "FORM") || !isId(form + 8, "ILBM"))
    return refuse(MRNotIlbm);
  const uint32_t formSize = bigEndian32(form + 4);
  if (formSize <= 4) return refuse(MREmptyForm);
  // The FORM's size leaves out its own 8-byte id and size. With a size of 100 the limit is 108; 12
  // bytes are read already and 96 remain, so position plus remaining equals the FORM's end at the
  // top of each pass below.
  source.limitTo(uint64_t{8} + formSize);
  uint64_t remaining = formSize - 4;

  std::optional<IlbmHeader> header;
  std::array<uint8_t, kColorMapBytes> colors;
  uint32_t colorBytes = 0;
  EngineBlock<uint8_t> texels;
  while (remaining != 0) {
    uint8_t chunk[8];
    if (remaining < sizeof chunk || !source.read(chunk, sizeof chunk)) return refuse(MRChunkPastForm);
    remaining -= sizeof chunk;
    const uint32_t size = bigEndian32(chunk + 4);
    // Chunks are padded to an even length, 5 becoming 6. The sum is made in 64 bits so that a size
    // of 0xFFFFFFFF becomes 0x100000000 instead of wrapping to 0 and passing the length tests.
    const uint64_t padded = (uint64_t{size} + 1) & ~uint64_t{1};

    if (isId(chunk, "BMHD")) {
      // 20 bytes; a longer chunk's further bytes are skipped. After the BODY it could only
      // disagree with the texels already made.
      if (texels) return refuse(MRBmhdAfterBody);
      // This also keeps the subtraction of 20 from the padded length below from wrapping.
      if (size < kBitmapHeaderBytes) return refuse(MRShortBmhd);
      uint8_t bytes[kBitmapHeaderBytes];
      if (padded > remaining || !source.read(bytes, sizeof bytes) ||
          !source.skip(padded - sizeof bytes))
        return refuse(MRChunkPastForm);
      IlbmHeader read;
      // The caller's width and height are set from the header even when it is then refused.
      const MapReason fault = readBitmapHeader(bytes, read, texelSize, palette);
      *width = read.width;
      *height = read.height;
      if (fault != MRNone) return refuse(fault);
      // A further BMHD ahead of the BODY replaces this one.
      header = read;
    } else if (padded > remaining) {
      return refuse(MRChunkPastForm);
    } else if (isId(chunk, "CMAP")) {
      // A CMAP of 1000 bytes has 768 read and 232 skipped. A later CMAP replaces an earlier one,
      // but one after the BODY has no effect on the texels, and an empty one counts as none.
      colorBytes = std::min(size, kColorMapBytes);
      if (!source.read(colors.data(), colorBytes) || !source.skip(padded - colorBytes))
        return refuse(MRChunkPastForm);
    } else if (isId(chunk, "BODY")) {
      if (!header) return refuse(MRBodyBeforeBmhd);
      if (texels) return refuse(MRSecondBody);
      const uint64_t start = source.position();
      const IlbmColorMap colorMap{colorBytes != 0 ? colors.data() : nullptr, colorBytes};
      texels.reset(static_cast<uint8_t*>(
          decodeIlbmBody(source, *header, colorMap, palette, texelSize, reason)));
      // The decoder has already set the reason.
      if (!texels) return nullptr;
      // Chunks after the BODY start past its pad byte. The last chunk's pad is never read.
      const uint64_t used = source.position() - start;
      // When this is the last chunk, its end is also the source's limit, so the decoder cannot
      // have read beyond it and the test for that is needed only when chunks follow.
      if (remaining != padded) {
        if (used > padded) return refuse(MRBodyPastChunk);
        if (!source.skip(padded - used)) return refuse(MRChunkPastForm);
      }
    } else if (!source.skip(padded)) {
      return refuse(MRChunkPastForm);
    }
    // After a last BODY the position may lie short of the chunk's end; that does no harm, as
    // remaining reaches 0 here and the loop ends.
    remaining -= padded;
  }
  if (!texels) return refuse(MRNoBody);

  const size_t rowBytes = size_t{header->width} * texelSize;
  // The decoder left the extra row as zeros. Filling it with the first row makes the picture wrap
  // vertically, so the row below the last one, which the bump plane also reads, is the top row
  // again.
  std::memcpy(texels.get() + size_t{header->height} * rowBytes, texels.get(), rowBytes);
  return texels.release();
}

}  // namespace

void* readIlbmPicture(const char* name, const void* memory, uint32_t* width, uint32_t* height,
                      Palette* palette, uint32_t texelSize, MapReason& reason) {
  // A name takes precedence: memory is not looked at when both are given, and a file that cannot
  // be opened does not fall back to it.
  if (name) {
    const ReadFile file = openToRead(name);
    if (!file) {
      reason = MRCannotOpen;
      return nullptr;
    }
    IlbmSource source(file.get());
    return readIlbm(source, width, height, palette, texelSize, reason);
  }
  if (!memory) {
    reason = MRNoSource;
    return nullptr;
  }
  IlbmSource source(static_cast<const uint8_t*>(memory));
  return readIlbm(source, width, height, palette, texelSize, reason);
}

void* XELK_LoadMapIFF(const char* name, const void* memory, uint32_t* width, uint32_t* height,
                      Palette* palette) {
  const uint32_t texelSize = currentTexelSize();
  if (texelSize == 0) return nullptr;
  MapReason ignored = MRNone;
  // This entry point reports failure by null alone, so the reason is dropped.
  return readIlbmPicture(name, memory, width, height, palette, texelSize, ignored);
}
