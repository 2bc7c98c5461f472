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

// Advanced Simple Profile: B-planes (mpeg4 and Xvid; Xvid packs them in AVI, P- and B-plane in
// one frame, unless unpacked), global motion compensation (S-planes, on a scrolling picture),
// quarter-pel motion and interlacing, at sizes that are not all multiples of 16.
inline const StreamRecipe kAspOneBFrame{"asp_bf1.avi", 176, 144, 12,
                                        "-c:v mpeg4 -q:v 5 -bf 1 -g 12"};
inline const StreamRecipe kAspTwoBFrames{"asp_bf2_640.avi", 640, 360, 12,
                                         "-c:v mpeg4 -q:v 5 -bf 2 -g 12"};
inline const StreamRecipe kAspTwoBFramesMp4{"asp_bf2.mp4", 320, 240, 12,
                                            "-c:v mpeg4 -q:v 5 -bf 2 -g 12"};
inline const StreamRecipe kAspXvidPacked{"asp_xvid_packed_720.avi", 720, 576, 12,
                                         "-c:v libxvid -q:v 4 -bf 2 -g 12"};
inline const StreamRecipe kAspXvidUnpacked{
    "asp_xvid_unpacked_642.avi", 642, 362, 12,
    "-c:v libxvid -q:v 4 -bf 2 -g 12 -bsf:v mpeg4_unpack_bframes"};
// Its last frame packs a P- and a B-plane, with no frame after it to hold the B-plane's place.
inline const StreamRecipe kAspXvidGlobalMotion{
    "asp_xvid_gmc_1280.avi", 1280, 720, 10,
    "-vf scroll=h=0.02 -c:v libxvid -q:v 4 -gmc 1 -bf 2 -g 12"};
inline const StreamRecipe kAspXvidGlobalMotionLowDelay{
    "asp_xvid_gmc_640.avi", 640, 360, 8, "-vf scroll=h=0.02 -c:v libxvid -q:v 4 -gmc 1 -g 12"};
inline const StreamRecipe kAspXvidQuarterPel{"asp_xvid_qpel_642.avi", 642, 362, 12,
                                             "-c:v libxvid -q:v 4 -flags +qpel -bf 2 -g 12"};
inline const StreamRecipe kAspQuarterPel{"asp_qpel_1280.avi", 1280, 720, 8,
                                         "-c:v mpeg4 -q:v 5 -flags +qpel -bf 1 -g 12"};
inline const StreamRecipe kAspInterlaced{"asp_interlaced_720.avi", 720, 576, 12,
                                         "-c:v mpeg4 -q:v 4 -flags +ildct+ilme -bf 2 -g 12"};

}  // namespace xelk::test
