// Telling a scene or light-effect file by its first 12 bytes.
#include <cstring>

#include "files/big_endian.h"
#include "files/chunk_id.h"
#include "maps/read_file.h"
#include "xelk/scene_file.h"

// Compares the header's first and third big-endian words with the two ids and returns 1 when both
// match; the error variable tells a header that could not be read (-1) from one of another kind
// (0).
uint32_t XELK_IsXELKA(const TagItem* tags) {
  int32_t unused = 0;
  auto* error = reinterpret_cast<int32_t*>(GetTagData(XELKT_IsError, 0, tags));
  if (error == nullptr) error = &unused;
  uint8_t header[kHeaderBytes];
  *error = -1;
  if (const auto* name = reinterpret_cast<const char*>(GetTagData(XELKT_IsFileName, 0, tags))) {
    const ReadFile file = openToRead(name);
    if (!file || std::fread(header, 1, kHeaderBytes, file.get()) != kHeaderBytes) return 0;
  } else if (const auto* memory =
                 reinterpret_cast<const uint8_t*>(GetTagData(XELKT_IsBuffer, 0, tags))) {
    // The buffer must hold at least kHeaderBytes bytes.
    std::memcpy(header, memory, kHeaderBytes);
  } else {
    return 0;
  }
  *error = 0;
  return readU32(header) == kFormId && readU32(header + 8) == kXelkId ? 1 : 0;
}
