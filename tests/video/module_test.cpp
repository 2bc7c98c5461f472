// SPDX-License-Identifier: GPL-2.0-or-later
// The video module as a host sees it: loaded, started as a task and called through call
// messages, synchronously and asynchronously.
#include <gtest/gtest.h>

#include "tests/video/streams.h"
#include "xelk/divx.h"
#include "xelk/module_host.h"
#include "xelk/typed_call.h"
#include "xelk/video_functions.h"

namespace xelk {
namespace {

TEST(VideoModule, ExportsThreeEntriesEndedByNull) {
  PPCObject* object = PPCLoadObject(modulePath(XELK_VIDEO_MODULE_FILE).c_str());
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
  ModuleHost video(modulePath(XELK_VIDEO_MODULE_FILE));
  const int32_t parameters[2] = {0, 0};
  // Argument words beyond what a function takes are ignored.
  EXPECT_EQ(video.call(XELK_FUNCTION(divx_init)::index, {uintptr_t(recipe.width), uintptr_t(recipe.height),
                                                          toWord(parameters), 0xDEAD, 0xBEEF}),
            1u);
  divx_picture first{};
  EXPECT_EQ(XELK_CALL(video, divx_decode, frames[0].data(), frames[0].size(), &first), 0);
  EXPECT_EQ(first.y_stride, 384u);
  EXPECT_EQ(first.width, uint32_t(recipe.width));

  // A result word that is not 0 before the call shows the server writing the result.
  divx_picture second{};
  Call decode(XELK_FUNCTION(divx_decode)::index,
              {toWord(frames[1].data()), frames[1].size(), toWord(&second)});
  decode.words[kCallResult] = 0xFFFF;
  ASSERT_TRUE(video.channel().send(decode, kAsynchronousCall));
  video.channel().wait(decode);
  EXPECT_EQ(decode.result(), 0u);
  EXPECT_NE(second.y_plane, nullptr);
  EXPECT_NE(second.y_plane, first.y_plane);

  // A refused frame's result is sign-extended into the result word.
  EXPECT_EQ(video.call(XELK_FUNCTION(divx_decode)::index,
                       {toWord(frames[1].data()), 4, toWord(&second)}),
            uintptr_t(intptr_t{kDivxRefused}));
  EXPECT_EQ(XELK_CALL(video, divx_decode, frames[1].data(), 4, &second), kDivxRefused);

  EXPECT_EQ(XELK_CALL(video, divx_deinit), 0);
  EXPECT_EQ(XELK_CALL(video, divx_init, 0, 0, parameters), 0);
  EXPECT_EQ(video.call(uint32_t(kVideoFunctionNames.size())), 0u);  // beyond the table
}

}  // namespace
}  // namespace xelk
