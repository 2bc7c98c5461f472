// IFF ILBM pictures written by the host: a BMHD, a CMAP when colours are given, and a BODY of
// ByteRun1-packed plane rows, 8 planes for pen pictures or 24 for true colour.
#pragma once

#include <cstdint>
#include <vector>

namespace xelk::tools {

// width × height pens, row after row; `colours` (0x00RRGGBB, up to 256) go into the CMAP.
std::vector<uint8_t> penIlbm(uint32_t width, uint32_t height, const std::vector<uint8_t>& pens,
                             const std::vector<uint32_t>& colours);

// width × height colours 0x00RRGGBB, row after row, as 24 planes (red in planes 0..7, green in
// 8..15, blue in 16..23).
std::vector<uint8_t> trueColourIlbm(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels);

}  // namespace xelk::tools
