// The bands of a pass drawn in bands, however their rows are cut (bands of no rows among them):
// every row has one band, and a face is drawn by the bands of the rows it reaches, above and
// below the view too.
#include "pipeline/screen_faces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "scene/band_rows.h"
#include "xelk/mesh.h"

namespace {

constexpr int32_t kHeight = 40;

std::vector<BandRows> drawers;  // the rows of each band that drew the face

void recordBand(Face* /*face*/) { drawers.push_back(paintedRows()); }

TEST(ScreenFaces, EveryRowHasOneBandAndAFaceIsDrawnByTheBandsOfItsRows) {
  struct Case {
    const char* what;
    std::vector<int32_t> starts;
    float top, bottom;
  };
  const Case cases[] = {
      {"equal bands, a face inside", {0, 10, 20, 30, 40}, 12.5f, 25.0f},
      {"bands of no rows at the top, a face above the view", {0, 0, 0, 20, 40}, -9.0f, -3.0f},
      {"bands of no rows at the bottom, a face below the view", {0, 20, 40, 40, 40}, 45, 60},
      {"bands of no rows between, a face across them", {0, 10, 10, 10, 40}, 5.0f, 15.0f},
      {"a face from above the view to below it", {0, 0, 15, 40, 40}, -5.0f, 50.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenFaceList list;
    list.start(c.starts, kHeight);
    for (int32_t row = -100; row < kHeight + 100; ++row) {
      int owners = 0;
      for (uint32_t band = 0; band < list.bands(); ++band)
        owners += list.rowsOf(band).contains(row);
      ASSERT_EQ(owners, 1) << "row " << row;
    }
    Vertex corners[3]{};
    corners[0].ScreenY = c.top;
    corners[1].ScreenY = (c.top + c.bottom) / 2;
    corners[2].ScreenY = c.bottom;
    Face face{};
    for (int i = 0; i < 3; ++i) face.Vert[i] = &corners[i];
    list.part(0).add(&recordBand, face, 0);
    drawers.clear();
    for (uint32_t band = 0; band < list.bands(); ++band) list.drawBand(band);
    const auto first = static_cast<int32_t>(std::floor(c.top));
    const auto last = static_cast<int32_t>(std::floor(c.bottom));
    for (int32_t row = first; row <= last; ++row) {
      int drawn = 0;
      for (const BandRows& rows : drawers) drawn += rows.contains(row);
      EXPECT_EQ(drawn, 1) << "row " << row;
    }
  }
}

}  // namespace
