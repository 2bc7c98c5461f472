// What the reviewed grid pictures of the rasterizer families share: white labels in the label
// font, and the comparison with the reviewed picture kept beside a test. With
// XELK_UPDATE_GOLDEN=1 the picture is written there instead, for review.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/raster/label_font.h"
#include "tests/support/png_picture.h"

// A member's name without "XELK_" and its colour model, and without "Face", in capitals:
// "XELK_CLUT8TrnTxtFace" -> "TRNTXT", "XELK_RGB15TxtFace_M4TPP" -> "TXT_M4TPP".
inline std::string memberLabel(const std::string& name) {
  std::string label = name.substr(10);
  const size_t face = label.find("Face");
  label.erase(face, 4);
  for (char& ch : label) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return label;
}

inline void drawLabel(RgbPicture& picture, int x, int y, const std::string& text) {
  for (char letter : text) {
    const Glyph* glyph = glyphOf(letter);
    for (int gy = 0; glyph != nullptr && gy < 7; ++gy) {
      for (int gx = 0; gx < 5; ++gx) {
        if (glyph->rows[gy][gx] != '#') continue;
        uint8_t* p = &picture.rgb[(size_t(y + gy) * picture.width + x + gx) * 3];
        p[0] = p[1] = p[2] = 255;
      }
    }
    x += 6;
  }
}

// Every pixel equal to the reviewed picture's; a picture that differs is written to `actual`
// in the working directory for a look.
inline void expectReviewedPicture(const RgbPicture& picture, const std::string& golden,
                                  const std::string& actual) {
  const char* update = std::getenv("XELK_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    ASSERT_TRUE(writePng(golden, picture)) << golden;
    GTEST_SKIP() << "wrote " << golden << " for review";
  }
  const std::optional<PngPicture> expected = readPng(golden);
  ASSERT_TRUE(expected.has_value()) << "missing " << golden;
  ASSERT_EQ(expected->width, picture.width);
  ASSERT_EQ(expected->height, picture.height);
  const std::vector<uint8_t> expectedRgb = expected->rgb();
  size_t differing = 0;
  for (size_t i = 0; i < picture.rgb.size(); i += 3) {
    differing += !std::equal(&picture.rgb[i], &picture.rgb[i] + 3, &expectedRgb[i]);
  }
  if (differing != 0) writePng(actual, picture);
  EXPECT_EQ(differing, 0u) << "pixels differ from " << golden << "; the picture drawn is "
                           << actual;
}
