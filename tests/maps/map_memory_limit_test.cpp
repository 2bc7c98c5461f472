// Loads that run out of memory, in child processes with a bounded address space: large pictures
// whose texels or planes cannot be allocated, raw blocks whose planes cannot, and a picture
// declaring more than a map can be. Each fails cleanly: null (or, for mip levels, the map) with
// the error word and reason set, the block left with whoever the rule of xelk/map.h names, and
// nothing freed twice.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/maps/child_process.h"
#include "toolkit/ilbm_writer.h"
#include "tests/maps/map_test_support.h"
#include "xelk/color_model.h"
#include "xelk/map.h"
#include "xelk/memory.h"
#include "xelk/scene.h"

#if defined(__SANITIZE_ADDRESS__)
#define XELK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XELK_TEST_ASAN 1
#endif
#endif

#ifdef XELK_TEST_ASAN
// A failed allocation returns null here, as it does without the sanitizer.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

using ilbm::Bytes;

constexpr size_t kMiB = 1 << 20;

// A one-plane ByteRun1 picture of pen 0, with two colours for RGB15, about as small as its
// size allows: each plane row is runs of 128 zero bytes.
Bytes smallestPicture(uint32_t width, uint32_t height) {
  const ilbm::Picture picture{width, height, 1, {}, 0, ilbm::ByteRun1};
  const std::vector<uint8_t> zeros(ilbm::rowBytes(width));
  Bytes row;
  ilbm::packByteRun1(row, zeros.data(), zeros.size());
  ilbm::Chunk body{"BODY", {}};
  body.data.reserve(row.size() * height);
  for (uint32_t y = 0; y < height; ++y) body.data.insert(body.data.end(), row.begin(), row.end());
  return ilbm::form({ilbm::bmhd(picture), ilbm::cmap({0x000000, 0xFFFFFF}), body});
}

// An engine block holding `bytes`, at least a raw block's size.
uint8_t* engineCopy(const Bytes& bytes) {
  const size_t size = std::max(bytes.size(), maptest::kRawBlockBytes);
  auto* block = static_cast<uint8_t*>(XELK_malloc(static_cast<uint32_t>(size)));
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

struct Outcome {
  Map* map = nullptr;
  int32_t error = 7;
  int32_t raw = 7;
  uint32_t reason = 7;
};

struct Request {
  uint8_t* memory = nullptr;
  const char* name = nullptr;
  Scene* scene = nullptr;
  bool bump = false, alpha = false, mip = false;
};

Outcome load(const Request& request) {
  Outcome out;
  const TagItem tags[] = {{XELKT_MapMemory, reinterpret_cast<uintptr_t>(request.memory)},
                          {XELKT_MapName, reinterpret_cast<uintptr_t>(request.name)},
                          {XELKT_MapScene, reinterpret_cast<uintptr_t>(request.scene)},
                          {XELKT_MapBump, request.bump},
                          {XELKT_MapAlpha, request.alpha},
                          {XELKT_MapMip, request.mip},
                          {XELKT_MapError, reinterpret_cast<uintptr_t>(&out.error)},
                          {XELKT_MapRaw, reinterpret_cast<uintptr_t>(&out.raw)},
                          {XELKT_MapReason, reinterpret_cast<uintptr_t>(&out.reason)},
                          {TAG_DONE, 0}};
  out.map = XELK_LoadMapA(tags);
  return out;
}

std::string describe(const Outcome& out) {
  std::ostringstream text;
  text << (out.map ? "a map" : "null") << ", error " << out.error << ", raw " << out.raw
       << ", reason " << out.reason << " (" << mapReasonText(out.reason) << ")";
  return text.str();
}

// Null, error -1, nothing taken, out of memory; the host frees its block.
std::string expectOutOfMemory(const Outcome& out, uint8_t* block) {
  const bool clean = !out.map && out.error == -1 && out.raw == 0 && out.reason == MROutOfMemory;
  XELK_free(block);
  return clean ? "" : "got " + describe(out);
}

// Pictures whose texels need more memory than there is: the load fails, it does not take the
// picture's bytes as raw texels.
TEST(MapMemoryLimit, APictureWithoutRoomForItsTexelsFailsTheLoad) {
  const Bytes picture = smallestPicture(kMapMaxSide, kMapMaxSide);  // 256 MiB of CLUT8 texels
  maptest::TempDir dir;
  const std::string path = dir.write("large.ilbm", picture);
  for (uint32_t model : {XELK_CLUT8, XELK_RGB15}) {
    EXPECT_EQ(maptest::runInChild([&] {
                XELK_SetRenderColorModel(model);
                uint8_t* block = engineCopy(picture);
                if (!maptest::limitAddressSpace(64 * kMiB)) return std::string("no limit");
                return expectOutOfMemory(load({.memory = block}), block);
              }),
              "")
        << "memory, model " << model;
    EXPECT_EQ(maptest::runInChild([&] {
                XELK_SetRenderColorModel(model);
                if (!maptest::limitAddressSpace(64 * kMiB)) return std::string("no limit");
                return expectOutOfMemory(load({.name = path.c_str()}), nullptr);
              }),
              "")
        << "file, model " << model;
  }
}

// A 4096 × 4096 CLUT8 picture: 16 MiB of texels fit, a 32 MiB bump plane or (after the texels)
// a further 16 MiB alpha plane do not.
TEST(MapMemoryLimit, PlanesWithoutRoomFailTheLoadAndFreeTheTexels) {
  const Bytes picture = smallestPicture(4096, 4096);
  const struct {
    const char* what;
    bool bump, alpha, withScene;
  } cases[] = {
      {"bump plane", true, false, false},
      {"alpha plane", false, true, false},
      {"alpha plane in a scene", false, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maptest::runInChild([&] {
                XELK_SetRenderColorModel(XELK_CLUT8);
                uint8_t* block = engineCopy(picture);
                Scene scene{};
                if (!maptest::limitAddressSpace(26 * kMiB)) return std::string("no limit");
                const Outcome out = load({.memory = block,
                                          .scene = c.withScene ? &scene : nullptr,
                                          .bump = c.bump,
                                          .alpha = c.alpha});
                std::string wrong = expectOutOfMemory(out, block);
                // A picture's map that cannot get its alpha plane stays in the scene's list.
                if (c.withScene && !scene.Maps) wrong += "; not in the scene's list";
                maptest::freeSceneMaps(scene);
                return wrong;
              }),
              "")
        << c.what;
  }
}

TEST(MapMemoryLimit, MipLevelsWithoutRoomLeaveTheMapAsItWas) {
  const Bytes picture = smallestPicture(4096, 4096);  // 32 MiB of RGB15 texels, 43 MiB of levels
  EXPECT_EQ(maptest::runInChild([&] {
              XELK_SetRenderColorModel(XELK_RGB15);
              uint8_t* block = engineCopy(picture);
              if (!maptest::limitAddressSpace(40 * kMiB)) return std::string("no limit");
              const Outcome out = load({.memory = block, .mip = true});
              std::string wrong;
              if (!out.map || out.error != -1 || out.raw != 0 || out.reason != MROutOfMemory) {
                wrong = "got " + describe(out);
              } else if (out.map->MipTable || out.map->MipLevels != 0 || (out.map->Flags & MFMip)) {
                wrong = "mip levels half made";
              }
              XELK_free(block);
              XELK_FreeMap(out.map);
              return wrong;
            }),
            "");
}

// A raw block that becomes a map whose planes cannot be made: a null result leaves the block
// with the caller, a map returned without its mip levels keeps it.
TEST(MapMemoryLimit, ARawBlockStaysWithWhoeverTheResultNames) {
#ifdef XELK_TEST_ASAN
  GTEST_SKIP() << "the sanitizer's allocator ends the process when it cannot map a size class, "
                  "so the heap cannot be used up here";
#endif
  const struct {
    const char* what;
    uint32_t model;
    bool bump, alpha, mip, withScene;
  } cases[] = {
      {"bump plane", XELK_CLUT8, true, false, false, false},
      {"alpha plane", XELK_RGB15, false, true, false, false},
      {"alpha plane in a scene", XELK_RGB15, false, true, false, true},
      {"mip levels", XELK_RGB15, false, false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maptest::runInChild([&] {
                XELK_SetRenderColorModel(c.model);
                uint8_t* block = engineCopy(Bytes(16, 0x5A));
                Scene scene{};
                if (!maptest::limitAddressSpace(0)) return std::string("no limit");
                maptest::exhaustHeapAbove(32 * 1024);  // the planes take 64 KiB and more
                const Outcome out = load({.memory = block,
                                          .scene = c.withScene ? &scene : nullptr,
                                          .bump = c.bump,
                                          .alpha = c.alpha,
                                          .mip = c.mip});
                std::string wrong;
                if (c.mip) {
                  if (!out.map || out.error != -1 || out.raw != 1 || out.reason != MROutOfMemory ||
                      out.map->Pixels != block)
                    wrong = "got " + describe(out);
                  XELK_FreeMap(out.map);  // and the block with it
                } else {
                  wrong = expectOutOfMemory(out, block);
                  if (scene.Maps) wrong += "; the scene's list holds a map of the caller's block";
                }
                maptest::freeSceneMaps(scene);
                return wrong;
              }),
              "")
        << c.what;
  }
}

// 32768 × 32768 in 2 MiB of ByteRun1: refused for its size before anything is allocated for
// it (a gigabyte or two here), with room for a raw map only.
TEST(MapMemoryLimit, APictureLargerThanAMapIsRefusedBeforeAllocating) {
  const Bytes picture = smallestPicture(32768, 32768);
  for (uint32_t model : {XELK_CLUT8, XELK_RGB15}) {
    EXPECT_EQ(maptest::runInChild([&] {
                XELK_SetRenderColorModel(model);
                uint8_t* block = engineCopy(picture);
                if (!maptest::limitAddressSpace(16 * kMiB)) return std::string("no limit");
                const Outcome out = load({.memory = block});
                const bool refused = out.map && out.error == 0 && out.raw == 1 && out.reason == MRTooLarge;
                const std::string wrong = refused ? "" : "got " + describe(out);
                const bool mapOwnsBlock = out.map && out.raw == 1;
                XELK_FreeMap(out.map);
                if (!mapOwnsBlock) XELK_free(block);
                return wrong;
              }),
              "")
        << "model " << model;
  }
  uint32_t width = 0, height = 0;
  XELK_SetRenderColorModel(XELK_CLUT8);
  EXPECT_EQ(XELK_LoadMapIFF(nullptr, picture.data(), &width, &height, nullptr), nullptr);
}

}  // namespace
