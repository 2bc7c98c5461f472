// The video module's exported functions in their fixed index order: the indices are the
// interface with every host.
#pragma once

#include <array>
#include <string_view>

namespace xelk {

inline constexpr std::array<std::string_view, 3> kVideoFunctionNames = {
    "divx_init",    // 0
    "divx_deinit",  // 1
    "divx_decode",  // 2
};

}  // namespace xelk
