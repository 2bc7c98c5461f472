// Who frees a memory block given to XELK_LoadMapA. Each case is a host that follows the rule
// of xelk/map.h: it frees the block itself unless a map was returned that took it raw. It runs
// in a child process, so a block freed twice ends the child (the sanitizers, or the C library,
// see it) and a block freed by nobody shows as a leak.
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

namespace {

using ilbm::Bytes;

struct OwnershipCase {
  const char* what;
  uint32_t model;
  bool picture;  // the block holds an ILBM picture, else bytes that are none
  bool withScene;
  bool bump, alpha, mip;
  bool pixelsAreTheBlock;  // what the returned map's Pixels must be
};

const OwnershipCase kCases[] = {
    {"raw CLUT8", XELK_CLUT8, false, false, false, false, false, true},
    {"raw CLUT8, every plane", XELK_CLUT8, false, false, true, true, true, true},
    {"raw RGB15", XELK_RGB15, false, false, false, false, false, true},
    {"raw RGB15 with mip levels", XELK_RGB15, false, false, false, false, true, false},
    {"raw RGB15 with mip levels, every plane", XELK_RGB15, false, false, true, true, true, false},
    {"raw RGB15 with mip levels in a scene", XELK_RGB15, false, true, true, true, true, false},
    {"ILBM CLUT8", XELK_CLUT8, true, false, true, true, false, false},
    {"ILBM RGB15 with mip levels", XELK_RGB15, true, false, true, true, true, false},
    {"ILBM RGB15 in a scene", XELK_RGB15, true, true, false, false, true, false},
};

Bytes content(bool picture) {
  if (picture) {
    ilbm::Picture p{16, 16, 4, std::vector<uint32_t>(256, 5)};
    return ilbm::file(p, std::vector<uint32_t>(16, 0x102030));
  }
  Bytes bytes(maptest::kRawBlockBytes);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

std::string hostFollowingTheRule(const OwnershipCase& c) {
  std::ostringstream wrong;
  XELK_SetRenderColorModel(c.model);
  const Bytes bytes = content(c.picture);
  auto* block = static_cast<uint8_t*>(XELK_malloc(static_cast<uint32_t>(maptest::kRawBlockBytes)));
  std::memcpy(block, bytes.data(), bytes.size());
  Scene scene{};
  int32_t error = 7, raw = 7;
  uint32_t reason = 7;
  const TagItem tags[] = {{XELKT_MapMemory, reinterpret_cast<uintptr_t>(block)},
                          {XELKT_MapScene, reinterpret_cast<uintptr_t>(c.withScene ? &scene : nullptr)},
                          {XELKT_MapBump, c.bump},
                          {XELKT_MapAlpha, c.alpha},
                          {XELKT_MapMip, c.mip},
                          {XELKT_MapError, reinterpret_cast<uintptr_t>(&error)},
                          {XELKT_MapRaw, reinterpret_cast<uintptr_t>(&raw)},
                          {XELKT_MapReason, reinterpret_cast<uintptr_t>(&reason)},
                          {TAG_DONE, 0}};
  Map* map = XELK_LoadMapA(tags);
  if (!map) return "no map";
  if (error != 0) wrong << "error " << error << "; ";
  if (raw != (c.picture ? 0 : 1)) wrong << "raw word " << raw << "; ";
  if (reason != (c.picture ? MRNone : MRNotIlbm)) wrong << "reason " << reason << "; ";
  if ((map->Pixels == block) != c.pixelsAreTheBlock) wrong << "Pixels " << (map->Pixels == block ? "is" : "is not") << " the block; ";
  // Level 0 holds the block's bytes whether or not the block itself is still there.
  if (!c.picture && std::memcmp(map->Pixels, bytes.data(), 65536 * map->PixelSize) != 0) wrong << "texels differ; ";

  if (raw != 1) XELK_free(block);
  if (c.withScene) {
    if (scene.Maps != map) wrong << "not in the scene's list; ";
    maptest::freeSceneMaps(scene);
  } else {
    XELK_FreeMap(map);
  }
  return wrong.str();
}

TEST(RawBlockOwnership, AHostFollowingTheRuleFreesEveryBlockOnce) {
  for (const OwnershipCase& c : kCases) {
    EXPECT_EQ(maptest::runInChild([&c] { return hostFollowingTheRule(c); }), "") << c.what;
  }
}

// Failures report that nothing was taken: the block stays the caller's.
TEST(RawBlockOwnership, AFailedLoadLeavesTheBlockWithTheCaller) {
  XELK_SetRenderColorModel(9);  // no texel format: nothing loads
  auto* block = static_cast<uint8_t*>(XELK_malloc(static_cast<uint32_t>(maptest::kRawBlockBytes)));
  int32_t error = 7, raw = 7;
  uint32_t reason = 7;
  const TagItem tags[] = {{XELKT_MapMemory, reinterpret_cast<uintptr_t>(block)},
                          {XELKT_MapError, reinterpret_cast<uintptr_t>(&error)},
                          {XELKT_MapRaw, reinterpret_cast<uintptr_t>(&raw)},
                          {XELKT_MapReason, reinterpret_cast<uintptr_t>(&reason)},
                          {TAG_DONE, 0}};
  EXPECT_EQ(XELK_LoadMapA(tags), nullptr);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(raw, 0);
  EXPECT_EQ(reason, MRNoColorModel);
  XELK_free(block);
}

}  // namespace
