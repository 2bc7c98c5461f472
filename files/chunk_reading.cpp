/*
 * Copies a chunk's body into a caller's buffer or string, returning false when the size, the
 * source or the terminator is wrong.
 */
#include "files/chunk_reading.h"

#include <cstring>

bool readFixed(ChunkSource& source, uint32_t size, uint8_t (&bytes)[kLargestFixedChunk]) {
  std::memset(bytes, 0, sizeof bytes);
  return size <= sizeof bytes && source.read(bytes, size);
}

bool readName(ChunkSource& source, uint32_t size, std::string& name) {
  name.resize(size);
  if (!source.read(name.data(), size)) return false;
  const size_t end = name.find('\0');
  if (end == std::string::npos) return false;
  name.resize(end);
  return true;
}
