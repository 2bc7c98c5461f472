// Finding a function's index in a module's list of exported names, at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace xelk {

inline constexpr uint32_t kNoFunction = 0xFFFFFFFF;

// The index of `name` in `names`, or kNoFunction. A qualified name counts by its last part
// (tables name their entries unqualified).
template <size_t N>
consteval uint32_t findFunction(const std::array<std::string_view, N>& names, std::string_view name) {
  const size_t qualifier = name.rfind("::");
  if (qualifier != std::string_view::npos) name.remove_prefix(qualifier + 2);
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<uint32_t>(i);
  }
  return kNoFunction;
}

}  // namespace xelk
