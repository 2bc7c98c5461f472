// Helpers of the map tests: owning handles and loads from engine memory or files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/ilbm_writer.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/tags.h"

namespace ilbm = xelk::tools::ilbm;

namespace maptest {

struct FreeMap {
  void operator()(Map* map) const { XELK_FreeMap(map); }
};
using MapPtr = std::unique_ptr<Map, FreeMap>;

struct FreeBlock {
  void operator()(void* block) const { XELK_free(block); }
};
using Texels = std::unique_ptr<uint8_t, FreeBlock>;

// Bytes of a raw 256 × 256 block in the widest texel format.
constexpr size_t kRawBlockBytes = 256 * 256 * 2;

// Loads from an engine-heap copy of `bytes`, at least a raw block's size, so that a raw fallback
// may own it. The copy is freed here unless a map was returned that took it raw.
inline MapPtr loadFromMemory(const ilbm::Bytes& bytes, std::vector<TagItem> tags = {},
                             int32_t* error = nullptr, uint32_t* reason = nullptr) {
  const size_t size = std::max(bytes.size(), kRawBlockBytes);
  auto* block = static_cast<uint8_t*>(XELK_malloc(static_cast<uint32_t>(size)));
  std::copy(bytes.begin(), bytes.end(), block);
  int32_t raw = 0;
  tags.push_back({XELKT_MapMemory, reinterpret_cast<uintptr_t>(block)});
  tags.push_back({XELKT_MapRaw, reinterpret_cast<uintptr_t>(&raw)});
  if (error) tags.push_back({XELKT_MapError, reinterpret_cast<uintptr_t>(error)});
  if (reason) tags.push_back({XELKT_MapReason, reinterpret_cast<uintptr_t>(reason)});
  tags.push_back({TAG_DONE, 0});
  MapPtr map(XELK_LoadMapA(tags.data()));
  if (raw != 1) XELK_free(block);
  return map;
}

inline MapPtr loadFromFile(const std::string& path, std::vector<TagItem> tags = {},
                           int32_t* error = nullptr, uint32_t* reason = nullptr) {
  tags.push_back({XELKT_MapName, reinterpret_cast<uintptr_t>(path.c_str())});
  if (error) tags.push_back({XELKT_MapError, reinterpret_cast<uintptr_t>(error)});
  if (reason) tags.push_back({XELKT_MapReason, reinterpret_cast<uintptr_t>(reason)});
  tags.push_back({TAG_DONE, 0});
  return MapPtr(XELK_LoadMapA(tags.data()));
}

// A folder of its own for one test's files, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "xelk-maps-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const std::string& name) const { return path_ + "/" + name; }

  std::string write(const std::string& name, const ilbm::Bytes& bytes) const {
    const std::string path = file(name);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out) {
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
    return path;
  }

 private:
  std::string path_;
};

inline ilbm::Bytes readFile(const std::string& path) {
  ilbm::Bytes bytes;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    uint8_t buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(in);
  }
  return bytes;
}

// Files this process holds open, to see that loads close theirs.
inline size_t openFileCount() {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// Frees the maps a test scene collected.
inline void freeSceneMaps(Scene& scene) {
  while (Map* map = scene.Maps) {
    scene.Maps = map->Next;
    XELK_FreeMap(map);
  }
}

}  // namespace maptest
