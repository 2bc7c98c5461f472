#include "files/chunk_source.h"

#include <cstring>

#include "files/big_endian.h"
#include "files/chunk_id.h"

ChunkSource::ChunkSource(const char* name) : file_(std::fopen(name, "rb")) {
  failed_ = file_ == nullptr;
  if (failed_) return;
  // The file's length bounds every chunk; a file that cannot be measured counts as empty.
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    const long length = std::ftell(file_);
    fileLeft_ = length > 0 ? uint64_t(length) : 0;
  }
  if (std::fseek(file_, 0, SEEK_SET) != 0) fileLeft_ = 0;
}

ChunkSource::ChunkSource(const uint8_t* memory) : memory_(memory) { failed_ = memory == nullptr; }

ChunkSource::~ChunkSource() { close(); }

void ChunkSource::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool ChunkSource::take(void* to, uint32_t count) {
  if (memory_ != nullptr) {
    std::memcpy(to, memory_, count);
    memory_ += count;
    return true;
  }
  if (file_ == nullptr || count > fileLeft_ || std::fread(to, 1, count, file_) != count) {
    failed_ = true;
    return false;
  }
  fileLeft_ -= count;
  return true;
}

// The type is read only once the size says the FORM holds it, so a memory image is never read
// past the FORM it announces.
bool ChunkSource::begin() {
  uint8_t header[kHeaderBytes];
  if (failed_ || !take(header, 8) || readU32(header) != kFormId || readU32(header + 4) < 4 ||
      !take(header + 8, 4) || readU32(header + 8) != kXelkId) {
    failed_ = true;
    return false;
  }
  formLeft_ = readU32(header + 4) - 4;
  return true;
}

bool ChunkSource::next(uint32_t& id, uint32_t& size) {
  if (failed_ || formLeft_ == 0) return false;
  uint8_t header[kChunkHeaderBytes];
  if (formLeft_ < kChunkHeaderBytes || !take(header, kChunkHeaderBytes)) {
    failed_ = true;
    return false;
  }
  formLeft_ -= kChunkHeaderBytes;
  id = readU32(header);
  size = readU32(header + 4);
  if (size > formLeft_ || (file_ != nullptr && size > fileLeft_)) {
    failed_ = true;
    return false;
  }
  formLeft_ -= size;
  chunkLeft_ = chunkSize_ = size;
  return true;
}

bool ChunkSource::read(void* to, uint32_t count) {
  if (failed_ || count > chunkLeft_) {
    failed_ = true;
    return false;
  }
  chunkLeft_ -= count;
  return take(to, count);
}

bool ChunkSource::skipPart(uint32_t count) {
  if (failed_ || count > chunkLeft_) {
    failed_ = true;
    return false;
  }
  chunkLeft_ -= count;
  return skip(count);
}

bool ChunkSource::skipRest(bool withPad) {
  if (failed_) return false;
  uint32_t count = chunkLeft_;
  chunkLeft_ = 0;
  // The pad byte belongs to the FORM as well; a FORM that ends before it has none.
  if (withPad && (chunkSize_ & 1) != 0 && formLeft_ > 0) {
    ++count;
    --formLeft_;
  }
  return skip(count);
}

bool ChunkSource::skip(uint32_t count) {
  if (memory_ != nullptr) {
    memory_ += count;
    return true;
  }
  if (count > fileLeft_ || std::fseek(file_, long(count), SEEK_CUR) != 0) {
    failed_ = true;
    return false;
  }
  fileLeft_ -= count;
  return true;
}
