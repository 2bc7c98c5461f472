// The bytes of an ILBM picture, from a file or from memory, read no further than a limit: the
// FORM header until its size is known, then the FORM, and never past the end of a file whose
// length is known. Every read is of exactly the bytes asked for, or fails.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>

class IlbmSource {
 public:
  explicit IlbmSource(std::FILE* file);
  explicit IlbmSource(const uint8_t* memory) : memory_(memory) {}

  // Bytes from the start of the picture that may be read at all.
  void limitTo(uint64_t end) { end_ = std::min(end, available_); }
  uint64_t bytesLeft() const { return end_ - position_; }
  uint64_t position() const { return position_; }

  bool read(uint8_t* out, uint64_t count);
  bool skip(uint64_t count);

 private:
  std::FILE* file_ = nullptr;
  const uint8_t* memory_ = nullptr;
  uint64_t available_ = UINT64_MAX;  // the length of a regular file; unknown for memory
  uint64_t position_ = 0;
  uint64_t end_ = 12;  // the FORM header
};
