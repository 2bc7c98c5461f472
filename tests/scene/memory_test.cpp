#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "tests/support/counting_heap.h"
#include "xelk/memory.h"

namespace {

TEST(EngineMemory, BlocksAreZeroFilledAndOverflowingCountsAreRefused) {
  auto* block = static_cast<uint8_t*>(XELK_calloc(3, 7));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(block[i], 0);
  XELK_free(block);
  // 0x10000 * 0x10001 wraps to 0x10000 in 32 bits: a block that small must not be handed out.
  EXPECT_EQ(XELK_calloc(0x10000, 0x10001), nullptr);
  EXPECT_EQ(XELK_calloc(0xFFFFFFFF, 2), nullptr);
  XELK_free(nullptr);
}

TEST(EngineMemory, FillAndCopyReturnTheirLastByte) {
  std::array<uint8_t, 40> bytes{};
  EXPECT_EQ(XELK_memset(bytes.data(), 0xA5, 37), bytes.data() + 36);
  for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], i < 37 ? 0xA5 : 0) << i;
  std::array<uint8_t, 40> copy{};
  EXPECT_EQ(XELK_memcpy(copy.data() + 1, bytes.data(), 37), copy.data() + 37);
  EXPECT_EQ(copy[0], 0);
  EXPECT_EQ(copy[37], 0xA5);
  EXPECT_EQ(copy[38], 0);
}

TEST(EngineMemory, CopyDownwardsOverAnOverlapIsSafe) {
  std::array<uint8_t, 64> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  XELK_memcpy(bytes.data(), bytes.data() + 5, 50);
  for (size_t i = 0; i < 50; ++i) EXPECT_EQ(bytes[i], i + 5) << i;
}

// The freeing tests trust the counting heap to see each fault they guard against.
TEST(CountingHeap, SeesABlockLeftLiveFreedTwiceOrNeverMade) {
  {
    CountingHeap heap;
    void* block = XELK_malloc(8);
    EXPECT_TRUE(heap.isLive(block));
    EXPECT_FALSE(heap.everyBlockFreedOnce());
    XELK_free(block);
    XELK_free(nullptr);
    EXPECT_FALSE(heap.isLive(block));
    EXPECT_TRUE(heap.everyBlockFreedOnce());
    XELK_free(block);  // refused, not passed on
    const testing::AssertionResult twice = heap.everyBlockFreedOnce();
    EXPECT_FALSE(twice);
    EXPECT_NE(std::string(twice.message()).find("freed twice: 1;"), std::string::npos)
        << twice.message();
  }
  {
    CountingHeap heap;
    uint64_t onTheStack = 0;
    XELK_free(&onTheStack);
    const testing::AssertionResult unknown = heap.everyBlockFreedOnce();
    EXPECT_NE(std::string(unknown.message()).find("never made: 1"), std::string::npos)
        << unknown.message();
  }
  // Removed, it hands the heap back to the process.
  void* block = XELK_calloc(2, 4);
  ASSERT_NE(block, nullptr);
  XELK_free(block);
}

}  // namespace
