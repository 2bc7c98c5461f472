// What an IFF ILBM picture says about itself: its BMHD fields and CMAP colours, read from the
// file's bytes with every chunk checked against the FORM and the file, so that a damaged picture
// is named with the reason instead of being taken as raw texels.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace xelk::tools {

struct IlbmPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t planes = 0;
  uint32_t masking = 0;
  uint32_t compression = 0;
  std::vector<uint32_t> colours;  // the CMAP, 0x00RRGGBB each; empty without one
  bool cmapBeforeBody = false;
};

// The reason a FORM ILBM picture cannot be read.
class DamagedPicture : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Null when the bytes do not begin a FORM of type ILBM; throws DamagedPicture when they do but
// the chunks are cut short, overrun the FORM, or lack a BMHD or BODY.
std::optional<IlbmPicture> inspectIlbm(const std::vector<uint8_t>& bytes);

}  // namespace xelk::tools
