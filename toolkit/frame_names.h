// Names of numbered pictures: a pattern holding one printf-style integer conversion ("%d",
// "%4d", "%04d"); "%%" stands for a percent sign.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace xelk::tools {

// True when the pattern holds exactly one integer conversion and nothing else starts with '%'.
bool isFramePattern(const std::string& pattern);

// The pattern with the conversion made from `index`; the pattern must be a frame pattern.
std::string framePath(const std::string& pattern, uint32_t index);

}  // namespace xelk::tools
