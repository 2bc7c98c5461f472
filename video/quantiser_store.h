// SPDX-License-Identifier: GPL-2.0-or-later
// The quantiser of every macroblock of the last decoded frame, as the post-filters read it:
// rows of 46 entries, room for 45 x 36 macroblocks (720 x 576 samples). Each value is twice
// the H.263 quantiser, as the decoder core exports it.
#pragma once

#include <array>
#include <cstdint>

extern "C" {
struct AVFrame;
}

namespace xelk::video {

inline constexpr uint32_t kMaxMacroblockColumns = 45;
inline constexpr uint32_t kMaxMacroblockRows = 36;
inline constexpr uint32_t kQuantiserStride = 46;

struct QuantiserStore {
  std::array<int8_t, kQuantiserStride * kMaxMacroblockRows> values{};

  // Takes the quantisers that the core attached to `frame` for its columns x rows
  // macroblocks; the store is left as it was when the frame carries none for that many.
  void take(const AVFrame& frame, uint32_t columns, uint32_t rows);
};

}  // namespace xelk::video
