// Whole files as bytes, for the subcommands of the xelk tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace xelk::tools {

// Reads the file in chunks, never holding more than `limit` bytes of it. Throws CommandError
// naming the file: with the system's reason when it cannot be read, and "larger than `limit`
// bytes" as soon as it turns out longer (devices and pipes included).
std::vector<uint8_t> readFileBytes(const std::string& path, size_t limit);

}  // namespace xelk::tools
