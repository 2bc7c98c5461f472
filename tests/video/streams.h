// SPDX-License-Identifier: GPL-2.0-or-later
// The streams the video tests decode.
#pragma once

#include "tests/video/test_streams.h"

namespace xelk::test {

inline const StreamRecipe kSmallFixedQuantiser{"small_q5.avi", 176, 144, 16,
                                               "-c:v mpeg4 -q:v 5 -g 8"};
inline const StreamRecipe kSmallFourVectors{"small_mv4.avi", 176, 144, 12,
                                            "-c:v mpeg4 -q:v 6 -flags +mv4 -mbd rd -g 12"};
inline const StreamRecipe kMediumAdaptive{
    "medium_aq.avi", 320, 240, 16,
    "-c:v mpeg4 -b:v 300k -lumi_mask 0.3 -scplx_mask 0.3 -tcplx_mask 0.3 -dark_mask 0.2 -g 10"};
inline const StreamRecipe kLargeFixedQuantiser{"large_q4.avi", 720, 576, 10,
                                               "-c:v mpeg4 -q:v 4 -g 6"};
inline const StreamRecipe kLargeAdaptive{
    "large_aq.avi", 720, 576, 10,
    "-c:v mpeg4 -b:v 1500k -lumi_mask 0.2 -scplx_mask 0.3 -p_mask 0.2 -g 6"};
inline const StreamRecipe kMediumXvid{"medium_xvid.avi",           320, 240,           16,
                                      "-c:v libxvid -q:v 4 -g 10", 15,  "-idct simple"};
inline const StreamRecipe kSmallXvidAdaptive{
    "small_xvid_aq.avi", 176, 144, 16, "-c:v libxvid -b:v 150k -lumi_aq 1 -g 8", 15,
    "-idct simple"};
inline const StreamRecipe kAviAt25{"medium_25fps.avi", 320, 240, 20, "-c:v mpeg4 -q:v 5 -g 8", 25};
// ffmpeg's MP4 and MOV files keep the stream headers in the container only, and their first
// frame begins with a group-of-planes header; at 25 and 30 frames per second the time
// increment has 5 bits, not the 4 of the built-in layer.
inline const StreamRecipe kMp4At25{"medium_25fps.mp4", 320, 240, 20, "-c:v mpeg4 -q:v 5 -g 8", 25};
inline const StreamRecipe kMp4At30{"medium_30fps.mp4", 320, 240, 20, "-c:v mpeg4 -q:v 5 -g 8", 30};
inline const StreamRecipe kMovAt25{"small_25fps.mov", 176, 144, 20, "-c:v mpeg4 -q:v 4 -g 6", 25};
inline const StreamRecipe kMovAt30{"small_30fps.mov", 176, 144, 20, "-c:v mpeg4 -q:v 4 -g 6", 30};

}  // namespace xelk::test
