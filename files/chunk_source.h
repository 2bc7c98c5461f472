// The bytes of a scene or light-effect file, from a file or a memory image, read chunk by chunk
// inside the FORM. No chunk may run past the end of the FORM, nor, from a file, past the end of
// the file, so a size field never makes the reader allocate more than the source holds.
#pragma once

#include <cstdint>
#include <cstdio>

class ChunkSource {
 public:
  // A file opened for reading; failed() when it cannot be opened.
  explicit ChunkSource(const char* name);
  // A memory image that holds the whole FORM its header announces.
  explicit ChunkSource(const uint8_t* memory);
  ~ChunkSource();
  ChunkSource(const ChunkSource&) = delete;
  ChunkSource& operator=(const ChunkSource&) = delete;

  bool failed() const { return failed_; }
  // Reads the 12-byte header; false unless it is "FORM", size, "XELK".
  bool begin();
  // The next chunk's header: true with id and size, false at the end of the FORM or when the
  // chunk does not fit inside it (then failed()).
  bool next(uint32_t& id, uint32_t& size);
  // Bytes of the current chunk; false when the chunk holds fewer or the source is short.
  bool read(void* to, uint32_t count);
  // Skips bytes of the current chunk; false when it holds fewer or the source is short.
  bool skipPart(uint32_t count);
  // Skips the rest of the current chunk, and its IFF pad byte when its size is odd.
  bool skipRest(bool withPad);
  uint32_t left() const { return chunkLeft_; }
  // The current chunk: its ID and the offset of its header in the file.
  uint32_t chunkId() const { return chunkId_; }
  uint32_t chunkOffset() const { return chunkOffset_; }
  // Why the source failed: a SceneFileReason (no file, no header, a chunk past the end).
  uint32_t reason() const { return reason_; }
  // The file is closed at once, before the loader's later steps.
  void close();

 private:
  bool take(void* to, uint32_t count);
  bool skip(uint32_t count);

  std::FILE* file_ = nullptr;
  const uint8_t* memory_ = nullptr;
  uint64_t fileLeft_ = 0;   // bytes after the position, from a file
  uint32_t formLeft_ = 0;   // bytes of the FORM after the current chunk
  uint32_t chunkLeft_ = 0;  // bytes of the current chunk not yet read
  uint32_t chunkSize_ = 0;
  uint32_t chunkId_ = 0;
  uint32_t chunkOffset_ = 0;
  uint32_t offset_ = 0;  // bytes read or skipped from the start
  uint32_t reason_ = 0;
  bool failed_ = false;
  bool fail(uint32_t reason);
};
