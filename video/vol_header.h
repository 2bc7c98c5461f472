// SPDX-License-Identifier: GPL-2.0-or-later
// The video object layer header that carries the module's fixed stream parameters to the
// decoder core, which would otherwise take them from the stream.
#pragma once

#include <cstdint>
#include <vector>

namespace xelk::video {

// The time-increment resolution of the fixed parameters: 4-bit time increments.
inline constexpr uint32_t kFixedTimeResolution = 15;

// A video object start code and a simple-profile video object layer header for a rectangular
// `width` x `height` picture: version 1, time-increment resolution 15 without a fixed rate,
// progressive, no overlapped motion compensation, no sprites, 8 bits, H.263 quantisation,
// complexity estimation off, resync markers allowed, no data partitioning, no scalability.
std::vector<uint8_t> videoObjectLayerHeader(uint32_t width, uint32_t height);

}  // namespace xelk::video
