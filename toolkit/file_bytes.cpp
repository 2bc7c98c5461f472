/*
 * Reads a whole file into memory under a size limit, checking a regular file's reported size first
 * and then the bytes actually read.
 */
#include "toolkit/file_bytes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "toolkit/command_error.h"

namespace xelk::tools {

namespace {

constexpr size_t kChunk = 65536;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::vector<uint8_t> readFileBytes(const std::string& path, size_t limit) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) throw CommandError(path, std::string("cannot open: ") + std::strerror(errno));
  const auto tooLarge = [&] { return CommandError(path, "larger than " + std::to_string(limit) + " bytes"); };
  struct stat status {};
  std::vector<uint8_t> bytes;
  // The size only allows early refusal and one reservation; the loop still checks the limit, since
  // a file can grow and pipes report no usable size.
  if (fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode)) {
    if (uint64_t(status.st_size) > limit) throw tooLarge();
    bytes.reserve(size_t(status.st_size));
  }
  // One byte past the limit tells a file of exactly `limit` bytes from a longer one.
  for (;;) {
    const size_t have = bytes.size();
    // Cannot underflow: earlier rounds left at most `limit` bytes.
    const size_t want = std::min(kChunk, limit + 1 - have);
    // Capacity doubles to keep copying low, capped at limit + 1.
    if (bytes.capacity() < have + want) bytes.reserve(std::min(limit + 1, std::max(2 * have, have + want)));
    bytes.resize(have + want);
    const size_t got = std::fread(bytes.data() + have, 1, want, file.get());
    bytes.resize(have + got);
    if (bytes.size() > limit) throw tooLarge();
    // A short read means end of file or an error, which ferror tells apart below.
    if (got < want) break;
  }
  if (std::ferror(file.get()) != 0) {
    throw CommandError(path, std::string("cannot read: ") + std::strerror(errno));
  }
  return bytes;
}

}  // namespace xelk::tools
