// SPDX-License-Identifier: GPL-2.0-or-later
// The video module as a host sees it: loaded, started as a task and called by index through
// call messages, synchronously and asynchronously.
#include <gtest/gtest.h>

#include "tests/video/streams.h"
#include "xelk/divx.h"
#include "xelk/module_host.h"

namespace xelk {
namespace {

uintptr_t word(const void* address) { return reinterpret_cast<uintptr_t>(address); }

TEST(VideoModule, ExportsThreeEntriesEndedByNull) {
  PPCObject* object = PPCLoadObject(modulePath("libxelkvideo.so").c_str());
  ASSERT_NE(object, nullptr) << PPCGetLoadError();
  const PPCFunction* table = PPCGetObjectFunctionTable(object);
  size_t count = 0;
  while (table[count] != nullptr) ++count;
  EXPECT_EQ(count, 3u);
  PPCUnLoadObject(object);
}

TEST(VideoModule, DecodesThroughCallMessages) {
  const test::StreamRecipe& recipe = test::kMediumAdaptive;
  std::vector<std::vector<uint8_t>> frames = test::barePlanes(test::makeStream(recipe));
  ModuleHost video(modulePath("libxelkvideo.so"));
  const int32_t parameters[2] = {0, 0};
  // Argument words beyond what a function takes are ignored.
  EXPECT_EQ(video.call(kDivxInit, {uintptr_t(recipe.width), uintptr_t(recipe.height),
                                   word(parameters), 0xDEAD, 0xBEEF}),
            1u);
  divx_picture first{};
  EXPECT_EQ(video.call(kDivxDecode, {word(frames[0].data()), frames[0].size(), word(&first)}), 0u);
  EXPECT_EQ(first.y_stride, 384u);
  EXPECT_EQ(first.width, uint32_t(recipe.width));

  Call decode(kDivxDecode, {});
  divx_picture second{};
  decode.words[kCallArguments] = word(frames[1].data());
  decode.words[kCallArguments + 1] = frames[1].size();
  decode.words[kCallArguments + 2] = word(&second);
  decode.words[kCallResult] = 0xFFFF;
  ASSERT_TRUE(video.channel().send(decode, kAsynchronousCall));
  video.channel().wait(decode);
  EXPECT_EQ(decode.result(), 0u);
  EXPECT_NE(second.y_plane, nullptr);
  EXPECT_NE(second.y_plane, first.y_plane);

  // A refused frame's result, sign-extended into the result word.
  EXPECT_EQ(video.call(kDivxDecode, {word(frames[1].data()), 4, word(&second)}),
            uintptr_t(intptr_t{kDivxRefused}));

  EXPECT_EQ(video.call(kDivxDeinit), 0u);
  EXPECT_EQ(video.call(kDivxInit, {0, 0, word(parameters)}), 0u);
  EXPECT_EQ(video.call(3), 0u);  // beyond the table
}

}  // namespace
}  // namespace xelk
