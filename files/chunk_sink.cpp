/*
 * Writes a FORM piece by piece to a file or into memory, with emit as the path for everything but
 * the final header. begin comes first, then the chunks, then finish, which fills in the size that
 * was unknown at the start. A failure is remembered, so callers need only look at the result of
 * finish.
 */
#include "files/chunk_sink.h"

#include <cstring>

#include "files/big_endian.h"
#include "files/chunk_id.h"

ChunkSink::ChunkSink(const char* name) : file_(std::fopen(name, "wb")) {
  failed_ = file_ == nullptr;
}

ChunkSink::ChunkSink(uint8_t* memory) : memory_(memory) { failed_ = memory == nullptr; }

ChunkSink::~ChunkSink() {
  if (file_ != nullptr) std::fclose(file_);
}

// Each piece is one write call; a short write fails the save.
void ChunkSink::emit(const void* bytes, uint32_t count) {
  if (failed_ || count == 0) return;
  if (memory_ != nullptr) {
    std::memcpy(memory_ + total_, bytes, count);
  } else if (std::fwrite(bytes, 1, count, file_) != count) {
    failed_ = true;
    return;
  }
  total_ += count;
}

void ChunkSink::begin() {
  uint8_t header[kHeaderBytes];
  writeU32(header, kFormId);
  writeU32(header + 4, 0);
  writeU32(header + 8, kXelkId);
  emit(header, kHeaderBytes);
}

void ChunkSink::chunk(uint32_t id, const void* data, uint32_t size) {
  uint8_t header[kChunkHeaderBytes];
  writeU32(header, id);
  writeU32(header + 4, size);
  emit(header, kChunkHeaderBytes);
  emit(data, size);
}

void ChunkSink::string(uint32_t id, const char* text) {
  const auto length = static_cast<uint32_t>(std::strlen(text));
  // Rounds length plus NUL up to even: length 3 gives 4, one zero byte; length 4 gives 6, two.
  const uint32_t size = (length + 2) & ~1u;
  uint8_t header[kChunkHeaderBytes];
  writeU32(header, id);
  writeU32(header + 4, size);
  emit(header, kChunkHeaderBytes);
  emit(text, length);
  const uint8_t zeros[2] = {0, 0};
  emit(zeros, size - length);
}

uint32_t ChunkSink::finish() {
  if (failed_) return 0;
  uint8_t header[kHeaderBytes];
  writeU32(header, kFormId);
  // The FORM size leaves out the ID and the size field itself, 8 bytes.
  writeU32(header + 4, total_ - 8);
  writeU32(header + 8, kXelkId);
  if (memory_ != nullptr) {
    std::memcpy(memory_, header, kHeaderBytes);
    return total_;
  }
  const bool written = std::fseek(file_, 0, SEEK_SET) == 0 &&
                       std::fwrite(header, 1, kHeaderBytes, file_) == kHeaderBytes;
  // Closing flushes buffered bytes and can still fail, so its result counts too.
  const bool closed = std::fclose(file_) == 0;
  // Keeps the destructor from closing the file again.
  file_ = nullptr;
  return written && closed ? total_ : 0;
}
