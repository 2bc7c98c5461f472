// Where a scene or light-effect file is written: a file or a memory buffer the caller made large
// enough. The header is written with size 0 first and rewritten at the end with the FORM size.
#pragma once

#include <cstdint>
#include <cstdio>

class ChunkSink {
 public:
  // A file created or truncated; failed() when it cannot be opened.
  explicit ChunkSink(const char* name);
  explicit ChunkSink(uint8_t* memory);
  ~ChunkSink();
  ChunkSink(const ChunkSink&) = delete;
  ChunkSink& operator=(const ChunkSink&) = delete;

  bool failed() const { return failed_; }
  void begin();
  // A chunk of fixed data: its header, then the bytes.
  void chunk(uint32_t id, const void* data, uint32_t size);
  // A string chunk: the string, its NUL and a zero byte when that count is odd.
  void string(uint32_t id, const char* text);
  // Rewrites the header with the final size and closes the file; the bytes written, or 0.
  uint32_t finish();

 private:
  void emit(const void* bytes, uint32_t count);

  std::FILE* file_ = nullptr;
  uint8_t* memory_ = nullptr;
  uint32_t total_ = 0;
  bool failed_ = false;
};
