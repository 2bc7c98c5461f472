// Reading the bodies of chunks: fixed chunks into a small zero-filled buffer, string chunks as
// names, record chunks record by record through a stack buffer.
#pragma once

#include <cstdint>
#include <string>

#include "files/chunk_source.h"

inline constexpr uint32_t kLargestFixedChunk = 28;

// The chunk's bytes (at most kLargestFixedChunk) after a zero fill of the whole buffer.
bool readFixed(ChunkSource& source, uint32_t size, uint8_t (&bytes)[kLargestFixedChunk]);
// The name a string chunk holds: its bytes up to the first NUL, which must be there.
bool readName(ChunkSource& source, uint32_t size, std::string& name);
// Calls visit(record bytes, index) for count records of recordSize bytes, of which the first
// `used` (at most 64) are read and the rest skipped; false when a read fails or visit does.
template <typename Visit>
bool forEachRecord(ChunkSource& source, uint32_t count, uint32_t recordSize, uint32_t used,
                   Visit visit) {
  constexpr uint32_t kBatchBytes = 4096;
  uint8_t batch[kBatchBytes];
  if (recordSize == used && used <= kBatchBytes) {
    const uint32_t perBatch = kBatchBytes / used;
    for (uint32_t first = 0; first < count; first += perBatch) {
      const uint32_t inBatch = count - first < perBatch ? count - first : perBatch;
      if (!source.read(batch, inBatch * used)) return false;
      for (uint32_t i = 0; i < inBatch; ++i) {
        if (!visit(batch + i * used, first + i)) return false;
      }
    }
    return true;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (!source.read(batch, used) || !source.skipPart(recordSize - used) || !visit(batch, i))
      return false;
  }
  return true;
}
