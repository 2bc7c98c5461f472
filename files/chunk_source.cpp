#include "files/chunk_source.h"

#include <cstring>

#include "files/big_endian.h"
#include "files/chunk_id.h"
#include "xelk/scene_file.h"

ChunkSource::ChunkSource(const char* name) : file_(std::fopen(name, "rb")) {
  if (file_ == nullptr) {
    fail(SFRCannotOpen);
    return;
  }
  // The file's length bounds every chunk; a file that cannot be measured counts as empty.
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    const long length = std::ftell(file_);
    fileLeft_ = length > 0 ? uint64_t(length) : 0;
  }
  if (std::fseek(file_, 0, SEEK_SET) != 0) fileLeft_ = 0;
}

ChunkSource::ChunkSource(const uint8_t* memory) : memory_(memory) {
  if (memory == nullptr) fail(SFRNoSource);
}

bool ChunkSource::fail(uint32_t reason) {
  if (!failed_) reason_ = reason;
  failed_ = true;
  return false;
}

ChunkSource::~ChunkSource() { close(); }

void ChunkSource::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool ChunkSource::take(void* to, uint32_t count) {
  offset_ += count;
  if (memory_ != nullptr) {
    std::memcpy(to, memory_, count);
    memory_ += count;
    return true;
  }
  if (file_ == nullptr || count > fileLeft_ || std::fread(to, 1, count, file_) != count)
    return fail(SFRPastEnd);
  fileLeft_ -= count;
  return true;
}

// The type is read only once the size says the FORM holds it, so a memory image is never read
// past the FORM it announces.
bool ChunkSource::begin() {
  uint8_t header[kHeaderBytes];
  if (failed_) return false;
  if (!take(header, 8) || readU32(header) != kFormId || readU32(header + 4) < 4 ||
      !take(header + 8, 4) || readU32(header + 8) != kXelkId) {
    failed_ = false;  // a file too short for the header is no scene file either
    return fail(SFRNotScene);
  }
  formLeft_ = readU32(header + 4) - 4;
  return true;
}

bool ChunkSource::next(uint32_t& id, uint32_t& size) {
  if (failed_ || formLeft_ == 0) return false;
  uint8_t header[kChunkHeaderBytes];
  chunkOffset_ = offset_;
  chunkId_ = 0;
  if (formLeft_ < kChunkHeaderBytes) return fail(SFRPastEnd);
  if (!take(header, kChunkHeaderBytes)) return false;
  formLeft_ -= kChunkHeaderBytes;
  id = chunkId_ = readU32(header);
  size = readU32(header + 4);
  if (size > formLeft_ || (file_ != nullptr && size > fileLeft_)) return fail(SFRPastEnd);
  formLeft_ -= size;
  chunkLeft_ = chunkSize_ = size;
  return true;
}

bool ChunkSource::read(void* to, uint32_t count) {
  if (failed_) return false;
  if (count > chunkLeft_) return fail(SFRSize);
  chunkLeft_ -= count;
  return take(to, count);
}

bool ChunkSource::skipPart(uint32_t count) {
  if (failed_) return false;
  if (count > chunkLeft_) return fail(SFRSize);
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
  offset_ += count;
  if (memory_ != nullptr) {
    memory_ += count;
    return true;
  }
  if (count > fileLeft_ || std::fseek(file_, long(count), SEEK_CUR) != 0) return fail(SFRPastEnd);
  fileLeft_ -= count;
  return true;
}
