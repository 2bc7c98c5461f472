/*
 * Checks each read and skip against the limit first, and advances the position only once the bytes
 * have really been taken.
 */
#include "maps/ilbm_source.h"

#include <sys/stat.h>

#include <cstring>

IlbmSource::IlbmSource(std::FILE* file) : file_(file) {
  // A regular file's length bounds what its FORM may claim; pipes and devices tell none.
  struct stat status;
  if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode))
    available_ = static_cast<uint64_t>(status.st_size);
  // Applies the length just found to the initial limit, so a 5-byte file offers 5 bytes rather
  // than 12.
  limitTo(end_);
}

bool IlbmSource::read(uint8_t* out, uint64_t count) {
  if (count > bytesLeft()) return false;
  if (file_) {
    if (std::fread(out, 1, count, file_) != count) return false;
  } else {
    std::memcpy(out, memory_ + position_, count);
  }
  position_ += count;
  return true;
}

bool IlbmSource::skip(uint64_t count) {
  if (count > bytesLeft()) return false;
  if (file_ && std::fseek(file_, static_cast<long>(count), SEEK_CUR) != 0) return false;
  position_ += count;
  return true;
}
