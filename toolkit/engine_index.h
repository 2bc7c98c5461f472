// Indices of the engine module's exported functions, looked up by name at compile time, and the
// conversions between call words and the addresses they carry.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "call/engine_functions.h"

namespace xelk::tools {

consteval uint32_t engineIndex(std::string_view name) {
  const auto& names = call::kEngineFunctionNames;
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) throw "not an engine function";
  return static_cast<uint32_t>(found - names.begin());
}

inline uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

template <typename Record>
Record* record(uintptr_t word) {
  return reinterpret_cast<Record*>(word);
}

}  // namespace xelk::tools
