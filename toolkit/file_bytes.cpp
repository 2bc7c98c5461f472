#include "toolkit/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "toolkit/command_error.h"

namespace xelk::tools {

std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw CommandError(path, std::string("cannot open: ") + std::strerror(errno));
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) throw CommandError(path, std::string("cannot read: ") + std::strerror(error));
  return bytes;
}

}  // namespace xelk::tools
