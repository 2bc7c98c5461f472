/*
 * Walks the chunks of an ILBM file and gathers its header fields and palette without decoding the
 * pixels. Bytes that are not a FORM of type ILBM give an empty result, while a broken or
 * unsupported one throws DamagedPicture. Each chunk's extent is checked against the FORM before
 * its data is read.
 */
#include "toolkit/ilbm_picture.h"

#include <cstring>
#include <string>

namespace xelk::tools {

namespace {

uint32_t big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint32_t big16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

constexpr size_t kFormHeader = 12;
constexpr size_t kChunkHeader = 8;
constexpr size_t kBmhdBytes = 20;

// Only compression 0 and 1 pass. The size check must come first, as the fields are read at fixed
// offsets.
void readBmhd(const uint8_t* data, uint32_t size, IlbmPicture& picture) {
  if (size < kBmhdBytes) throw DamagedPicture("its BMHD chunk is shorter than 20 bytes");
  picture.width = big16(data);
  picture.height = big16(data + 2);
  picture.planes = data[8];
  picture.masking = data[9];
  picture.compression = data[10];
  if (picture.width == 0 || picture.height == 0) throw DamagedPicture("its BMHD gives no pixels");
  if (picture.planes == 0) throw DamagedPicture("its BMHD gives no bitplanes");
  if (picture.compression > 1) {
    throw DamagedPicture("compression " + std::to_string(picture.compression) + " is not supported");
  }
}

}  // namespace

std::optional<IlbmPicture> inspectIlbm(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kFormHeader || std::memcmp(bytes.data(), "FORM", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "ILBM", 4) != 0) {
    return std::nullopt;
  }
  // The stored length leaves out the 8 bytes of id and length before it. The sum is 64-bit so that
  // a huge length cannot wrap past the check; bytes after the FORM are ignored.
  const uint64_t formEnd = uint64_t(big32(bytes.data() + 4)) + kChunkHeader;
  if (formEnd > bytes.size()) {
    throw DamagedPicture("it is cut short: its FORM needs " + std::to_string(formEnd) +
                         " bytes, the file holds " + std::to_string(bytes.size()));
  }
  IlbmPicture picture;
  bool haveHeader = false;
  bool haveBody = false;
  uint64_t at = kFormHeader;
  while (at < formEnd) {
    if (at + kChunkHeader > formEnd) throw DamagedPicture("a chunk header overruns the FORM");
    const uint8_t* header = bytes.data() + at;
    const uint32_t size = big32(header + 4);
    const uint64_t dataAt = at + kChunkHeader;
    if (dataAt + size > formEnd) {
      throw DamagedPicture("its " + std::string(reinterpret_cast<const char*>(header), 4) +
                           " chunk overruns the FORM");
    }
    const uint8_t* data = bytes.data() + dataAt;
    if (std::memcmp(header, "BMHD", 4) == 0) {
      readBmhd(data, size, picture);
      haveHeader = true;
    } else if (std::memcmp(header, "CMAP", 4) == 0) {
      picture.colours.clear();
      // Leftover bytes that do not fill a triple are dropped: a size of 7 gives two colours. A
      // later CMAP replaces an earlier one.
      for (uint32_t i = 0; i + 3 <= size; i += 3) {
        picture.colours.push_back(uint32_t(data[i]) << 16 | data[i + 1] << 8 | data[i + 2]);
      }
      picture.cmapBeforeBody = !haveBody;
    } else if (std::memcmp(header, "BODY", 4) == 0) {
      if (!haveHeader) throw DamagedPicture("its BODY comes before its BMHD");
      haveBody = true;
    }
    // Chunks start on even offsets, and the pad byte is not counted in the size: 7 data bytes
    // advance by 8.
    at = dataAt + size + (size & 1);
  }
  if (!haveHeader) throw DamagedPicture("it has no BMHD chunk");
  if (!haveBody) throw DamagedPicture("it has no BODY chunk");
  return picture;
}

}  // namespace xelk::tools
