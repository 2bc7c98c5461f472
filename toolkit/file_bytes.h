// Whole files as bytes, for the subcommands of the xelk tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xelk::tools {

// Throws CommandError naming the file and the system's reason when it cannot be read.
std::vector<uint8_t> readFileBytes(const std::string& path);

}  // namespace xelk::tools
