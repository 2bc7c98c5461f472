// Numbered picture names: which patterns count and what each frame is called.
#include <gtest/gtest.h>

#include "toolkit/frame_names.h"

namespace {

using xelk::tools::framePath;
using xelk::tools::isFramePattern;

// Tables of patterns and the results expected of them check both halves of frame naming: whether a
// pattern is accepted, and which path a frame number gives.
TEST(FrameNames, PatternsHoldExactlyOneIntegerConversion) {
  // In "%%d" the two percent signs are an escaped one and the d is plain text, so no conversion is
  // left.
  const struct {
    const char* pattern;
    bool valid;
  } cases[] = {
      {"out/%04d.png", true}, {"%d.png", true},      {"f%3d", true},     {"100%%-%d.png", true},
      {"plain.png", false},   {"%d-%d.png", false},  {"%s.png", false},  {"%.png", false},
      {"tail%", false},       {"%123d.png", false},  {"%%d.png", false}, {"%x.png", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isFramePattern(c.pattern), c.valid) << c.pattern;
}

TEST(FrameNames, TheConversionBecomesTheFrameNumber) {
  // The width is a minimum: 12345 outgrows %04d and is written whole, while 42 under %3d gets a
  // leading space.
  const struct {
    const char* pattern;
    uint32_t index;
    const char* path;
  } cases[] = {
      {"out/%04d.png", 7, "out/0007.png"},   {"out/%04d.png", 12345, "out/12345.png"},
      {"%d.png", 0, "0.png"},                {"f%3d", 42, "f 42"},
      {"100%%-%d.png", 3, "100%-3.png"},     {"%02d%%", 5, "05%"},
  };
  for (const auto& c : cases) EXPECT_EQ(framePath(c.pattern, c.index), c.path) << c.pattern;
}

}  // namespace
