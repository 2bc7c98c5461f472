/*
 * Checks the scene's depth-sorted drawing lists: how large the engine makes DeepBuffer and
 * PostBuffer for the entities of a scene, when they are made again, and the exact order
 * XELK_SortDeepBuffer leaves. The sizing tests link zeroed records into a scene by hand or through
 * the engine's own calls, then read the capacities back. The sorting tests fill a DeepBuffer
 * themselves, set DeepCount, sort in place and compare with literal orders, with std::sort, or
 * with a reference Shell sort. Each entry's Item carries its starting position, so the order of
 * equal depths can be checked too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <random>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tests/support/counting_heap.h"
#include "xelk/deep_buffer.h"
#include "xelk/entity.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/scene_ops.h"
#include "xelk/tags.h"

namespace {

// Links a zeroed record in at the head of the list, so the last one pushed comes first.
// EntityCount is left alone, and the record must go back through XELK_free, either directly or
// with its scene.
template <typename Record>
Record* push(Scene* scene, uint32_t kind) {
  auto* e = static_cast<Record*>(XELK_calloc(1, sizeof(Record)));
  e->Kind = kind;
  e->Next = scene->Entities;
  scene->Entities = e;
  return e;
}

TEST(DeepBuffer, IsSizedForEveryEntityThatCanAddEntriesVisibleOrNot) {
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  auto* object = push<ObjectEntity>(scene, XELK_KindObject);
  object->FaceCount = 5;
  object->VertexCount = 7;
  object->SurfaceFlags = SFLightEffect | SFGlow;
  auto* morph = push<MorphEntity>(scene, XELK_KindMorph);
  morph->FaceCount = 3;
  morph->VertexCount = 100;  // no light effect: its vertices add nothing after the main pass
  morph->Flags = 0;          // invisible entities count as well
  push<LightEntity>(scene, XELK_KindLight);
  auto* volume = push<VolumeEntity>(scene, XELK_KindVolume);
  volume->VolumeRes[0] = 4;
  volume->VolumeRes[1] = 8;
  volume->VolumeRes[2] = 2;
  volume->FaceCount = 1000;  // a volume counts its slices, not the stack it shows
  push<Entity>(scene, 0);
  push<CameraEntity>(scene, XELK_KindCamera);

  ASSERT_EQ(XELK_AllocDeepBuffer(scene), 1u);
  // The faces give 5 + 3, the light 1 and the volume 16, twice its largest resolution of 8: 25 in
  // all. The plain entity and the camera add nothing.
  EXPECT_EQ(scene->DeepCapacity, 5u + 3 + 1 + 2 * 8);
  // 1 for the light, then the object's 7 vertices and 5 faces, as it has both surface flags set:
  // 13. The morph has neither flag and adds none.
  EXPECT_EQ(scene->PostCapacity, 1u + 7 + 5);
  ASSERT_NE(scene->DeepBuffer, nullptr);
  ASSERT_NE(scene->PostBuffer, nullptr);
  // Every entry, spares included, can be written (checked by the sanitizers).
  scene->DeepBuffer[scene->DeepCapacity + 1].Depth = 1;
  // Index capacity + 1 is the second spare: with a capacity of 13 this writes entry 14, so the
  // buffer must hold at least 15.
  scene->PostBuffer[scene->PostCapacity + 1].Depth = 1;

  // Making them again replaces the old ones; freeing leaves the scene without them.
  object->FaceCount = 6;
  ASSERT_EQ(XELK_AllocDeepBuffer(scene), 1u);
  EXPECT_EQ(scene->DeepCapacity, 6u + 3 + 1 + 2 * 8);
  XELK_FreeDeepBuffer(scene);
  EXPECT_EQ(scene->DeepBuffer, nullptr);
  EXPECT_EQ(scene->PostBuffer, nullptr);
  // Freeing twice and freeing for a null scene must both be harmless, while allocating for a null
  // scene reports 0.
  XELK_FreeDeepBuffer(scene);
  XELK_FreeDeepBuffer(nullptr);
  EXPECT_EQ(XELK_AllocDeepBuffer(nullptr), 0u);

  // The head is moved on before its record is freed, since Next lies inside that record.
  while (Entity* e = scene->Entities) {
    scene->Entities = e->Next;
    XELK_free(e);
  }
  XELK_free(scene);
}

// Sorts entries of the given depths, each tagged with its original position 1, 2, ...; returns
// (depth, tag) pairs in the sorted order.
TEST(DeepBuffer, SceneOperationsThatAddEntitiesMakeItAnew) {
  // Stands before the first allocation, so that the blocks of both scenes fall within what it is
  // asked about at the end.
  CountingHeap heap;
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  const TagItem newLight[] = {{XELKT_EntityKind, XELK_KindLight},
                              {XELKT_EntityScene, reinterpret_cast<uintptr_t>(scene)},
                              {TAG_DONE, 0}};
  ASSERT_NE(XELK_NewEntityA(newLight), nullptr);
  // The test has not called XELK_AllocDeepBuffer for this scene: creating the light made the
  // buffers, with one entry for it in each.
  EXPECT_EQ(scene->DeepCapacity, 1u);
  EXPECT_EQ(scene->PostCapacity, 1u);
  ASSERT_NE(scene->DeepBuffer, nullptr);
  ASSERT_NE(XELK_NewEntityA(newLight), nullptr);
  EXPECT_EQ(scene->DeepCapacity, 2u);

  // Entities moved in from another scene count as well; that scene's own buffers stay its own.
  auto* other = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  auto* object = push<ObjectEntity>(other, XELK_KindObject);
  object->FaceCount = 4;
  // push does not count what it links, so the count is set by hand before the entities are moved.
  other->EntityCount = 1;
  ASSERT_EQ(XELK_AllocDeepBuffer(other), 1u);
  EXPECT_EQ(XELK_AddEntities(scene, other), 1u);
  // Two lights and the moved object's 4 faces.
  EXPECT_EQ(scene->DeepCapacity, 6u);
  // Only the buffers and the record of the emptied scene are freed here; its object now belongs to
  // the first scene and goes with XELK_FreeScene.
  XELK_FreeDeepBuffer(other);
  XELK_free(other);
  XELK_FreeScene(scene);  // buffers, entities and record
  EXPECT_TRUE(heap.everyBlockFreedOnce());
}

// Tags start at 1 and travel in Item as plain numbers, never as addresses to follow. An empty list
// still gets two entries, so the guard entry below has room at index 0.
std::vector<std::pair<float, uintptr_t>> sorted(const std::vector<float>& depths) {
  auto* scene = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
  const auto count = static_cast<uint32_t>(depths.size());
  scene->DeepBuffer = static_cast<DeepEntry*>(XELK_calloc(count + 2, sizeof(DeepEntry)));
  scene->DeepCount = count;
  for (uint32_t i = 0; i < count; ++i) {
    scene->DeepBuffer[i] = {1, depths[i], reinterpret_cast<void*>(uintptr_t{i} + 1)};
  }
  // Farther than the depths the tests pass in, so a sort that ran one entry too far would bring it
  // to the front.
  scene->DeepBuffer[count].Depth = 1e9f;  // beyond DeepCount: must stay where it is
  XELK_SortDeepBuffer(scene);
  EXPECT_EQ(scene->DeepBuffer[count].Depth, 1e9f);
  std::vector<std::pair<float, uintptr_t>> out;
  for (uint32_t i = 0; i < count; ++i) {
    out.emplace_back(scene->DeepBuffer[i].Depth, reinterpret_cast<uintptr_t>(scene->DeepBuffer[i].Item));
  }
  XELK_free(scene->DeepBuffer);
  XELK_free(scene);
  return out;
}

// Depth and tag are compared together, so the order among ties counts. For {5, 9, 7} the only gap
// is 1: 9 passes 5, then 7 passes 5, giving 9, 7, 5 with tags 2, 3, 1.
TEST(DeepBuffer, SortPutsTheFarthestFirstByTheHalvingGapShellSort) {
  struct Case {
    const char* name;
    std::vector<float> depths;
    std::vector<std::pair<float, uintptr_t>> sorted;
  };
  const Case cases[] = {
      {"three", {5, 9, 7}, {{9, 2}, {7, 3}, {5, 1}}},
      {"empty", {}, {}},
      {"one", {4}, {{4, 1}}},
      {"equal depths stay in order", {3, 3, 3}, {{3, 1}, {3, 2}, {3, 3}}},
      // Gap 2 carries the second 1 in front of the first one: the order the halving gaps give.
      {"equal depths passed over by a gap", {1, 0, 2, 1}, {{2, 3}, {1, 4}, {1, 1}, {0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sorted(c.depths), c.sorted);
  }
}

TEST(DeepBuffer, SortOrdersLargeBuffersFarToNear) {
  // A fixed seed gives the same depths on every run with the same library. Only depths are
  // compared here, as std::sort promises no order among ties.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> depth(-100, 40000);
  for (size_t n : {2u, 17u, 1000u, 4097u}) {
    SCOPED_TRACE(n);
    std::vector<float> depths(n);
    for (float& d : depths) d = depth(random);
    const auto got = sorted(depths);
    std::sort(depths.begin(), depths.end(), std::greater<>());
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(got[i].first, depths[i]) << i;
  }
}

// The halving-gap Shell sort entry for entry, as the depth list was always sorted.
void shellSortReference(std::vector<DeepEntry>& entries) {
  // Signed, because j drops below zero at the end of an insertion; an unsigned index would wrap
  // round and pass the j >= 0 test.
  const auto count = static_cast<int64_t>(entries.size());
  for (int64_t gap = count / 2; gap > 0; gap /= 2) {
    for (int64_t i = gap; i < count; ++i) {
      // The strict comparison leaves ties unswapped within a pass and treats both zeros as equal.
      // It is false for a NaN on either side, so a NaN stays in its place and stops entries from
      // moving past it at that gap.
      for (int64_t j = i - gap; j >= 0 && entries[j].Depth < entries[j + gap].Depth; j -= gap) {
        std::swap(entries[j], entries[j + gap]);
      }
    }
  }
}

// Sorts a copy with the same two spare entries, leaving the input unsorted for the caller. The
// vector owns the buffer, so the scene needs no freeing.
std::vector<DeepEntry> sortedByEngine(const std::vector<DeepEntry>& entries) {
  Scene scene{};
  const auto count = static_cast<uint32_t>(entries.size());
  std::vector<DeepEntry> buffer(count + 2);
  std::copy(entries.begin(), entries.end(), buffer.begin());
  scene.DeepBuffer = buffer.data();
  scene.DeepCount = count;
  XELK_SortDeepBuffer(&scene);
  buffer.resize(count);
  return buffer;
}

TEST(DeepBuffer, SortGivesTheShellSortsOrderEntryByEntry) {
  const float nan = std::nanf("");
  const float inf = INFINITY;
  struct Case {
    const char* name;
    std::vector<size_t> sizes;
    std::vector<float> pool;              // depths drawn from these; empty: distinct depths
    // Every seventh place takes its index modulo 50, so places 0 and 350 both get depth 0.
    bool wholeDepthEverySeventh = false;  // a few ties among otherwise distinct depths
    std::vector<std::pair<double, float>> placed = {};  // depths put at these fractions of the list
    bool nearerOddPlaces = false;  // every odd place nearer than every even one, which no gap
                                   // above 1 mixes
  };
  const Case cases[] = {
      {"distinct depths", {1000, 2047, 2048, 2049, 4097, 60000}, {}},
      {"many ties", {2, 17, 300, 2048, 5000}, {1, 2, 3, 4.5f, -7}},
      {"a few ties among distinct depths", {100, 3000, 9000}, {}, true},
      {"zeros of both signs", {200, 3000}, {0.0f, -0.0f, 1.0f, -1.0f}},
      {"infinities", {500, 3000}, {inf, -inf, 3.0f, 1e30f, -1e30f, 0.0f}},
      {"NaNs", {500, 3000}, {nan, 2.0f, -2.0f, 8.0f}, false, {{0, nan}, {1, nan}}},
      {"one NaN among distinct depths", {500, 3000}, {}, false, {{0.5, nan}}},
      {"NaNs at both ends of distinct depths", {500, 3000}, {}, false, {{0, nan}, {1, nan}}},
      {"one zero of each sign among distinct depths",
       {500, 3000},
       {},
       false,
       {{0.3, -0.0f}, {0.6, 0.0f}}},
      {"ties at nearer odd places", {64, 1679, 4096}, {1, 2, 3, 5, 8}, false, {}, true},
  };
  std::mt19937 random(22);
  std::uniform_real_distribution<float> anyDepth(-1000, 40000);
  std::uniform_int_distribution<int> type(1, 5);
  for (const Case& c : cases) {
    for (size_t n : c.sizes) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << n << " entries");
      // An empty pool would make size() - 1 wrap to a huge bound; 0 stands in, and pick is then
      // not used.
      std::uniform_int_distribution<size_t> pick(0, c.pool.empty() ? 0 : c.pool.size() - 1);
      std::vector<DeepEntry> entries(n);
      // Insertion fails for a depth already drawn, which is then drawn again, so lists without a
      // pool start out free of ties.
      std::unordered_set<float> drawn;
      for (size_t i = 0; i < n; ++i) {
        float depth = c.pool.empty() ? anyDepth(random) : c.pool[pick(random)];
        while (c.pool.empty() && !drawn.insert(depth).second) depth = anyDepth(random);
        if (c.wholeDepthEverySeventh && i % 7 == 0) depth = static_cast<float>(i % 50);
        // Pool depths of 1 to 8 become 101 to 108 at even places. With 64 entries the gaps 32 down
        // to 2 are even and never compare the two groups, which leaves all the mixing to gap 1.
        if (c.nearerOddPlaces && i % 2 == 0) depth += 100;
        entries[i] = {static_cast<uint32_t>(type(random)), depth, reinterpret_cast<void*>(i + 1)};
      }
      for (const auto& [fraction, depth] : c.placed) {
        // The fraction is cut down to a whole index: 0.5 of 500 entries is 249.5, so place 249; 1
        // gives the last place, 499.
        entries[static_cast<size_t>(fraction * static_cast<double>(n - 1))].Depth = depth;
      }
      std::vector<DeepEntry> expected = entries;
      shellSortReference(expected);
      const std::vector<DeepEntry> got = sortedByEngine(entries);
      for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(got[i].Type, expected[i].Type) << i;
        // Bits are compared because == would call 0.0 and -0.0 the same and a NaN different from
        // itself.
        ASSERT_EQ(std::bit_cast<uint32_t>(got[i].Depth), std::bit_cast<uint32_t>(expected[i].Depth))
            << i;
        ASSERT_EQ(got[i].Item, expected[i].Item) << i;
      }
    }
  }
}

}  // namespace
