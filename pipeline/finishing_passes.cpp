#include "pipeline/finishing_passes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "pipeline/glow_tint.h"
#include "pipeline/light_effect_pictures.h"
#include "pipeline/render_threads.h"
#include "pipeline/row_bands.h"
#include "pipeline/shadow_darkening.h"
#include "scene/render_state.h"
#include "xelk/color_model.h"
#include "xelk/xview.h"

namespace {

// What a pixel costs each pass, in darkened pixels, by colour model (measured on the demo's
// frame at 1920 × 1080 on one thread: a darkened pixel 0.04 ns in either model, a picture's
// 0.9 ns in CLUT8 and 2.2 ns in RGB15, a tinted one 1.0 and 4.0 ns).
struct PixelCosts {
  int64_t darkened, picture, tinted;
};
constexpr PixelCosts kClut8Costs{1, 22, 24}, kRgb15Costs{1, 53, 95};

// Bands per thread, taken in turn: the costs are estimates.
constexpr uint32_t kBandsPerThread = 2;

// The first row of each of `bands` bands over rows first .. end - 1 of about equal cost, then
// end.
template <class RowCost>
std::vector<int32_t> cutByCost(int32_t first, int32_t end, uint32_t bands, RowCost&& rowCost) {
  std::vector<int64_t> below(static_cast<size_t>(end - first) + 1, 0);
  for (int32_t y = first; y < end; ++y) {
    const auto i = static_cast<size_t>(y - first);
    below[i + 1] = below[i] + rowCost(y);
  }
  std::vector<int32_t> starts(size_t{bands} + 1, end);
  for (uint32_t b = 0; b < bands; ++b) {
    const int64_t before = below.back() * b / bands;
    starts[b] =
        first + static_cast<int32_t>(std::lower_bound(below.begin(), below.end() - 1, before) -
                                     below.begin());
  }
  starts[0] = first;
  return starts;
}

}  // namespace

void finishPixels(const Scene& scene, XView& view, const PostEntries& post, bool shadows) {
  std::optional<ShadowDarkening> darkening;
  if (shadows) darkening.emplace(scene, view);
  const bool darkens = darkening && !darkening->empty();
  const LightEffectPictures pictures(post, view);
  const GlowTint tint(scene);
  const auto height = static_cast<int32_t>(view.Height);

  BandWorkers& workers = renderWorkers();
  if (workers.threads() < 2 || !pictures.inRows()) {
    // The darkening and the tint each in bands of their own rows, the pictures between them at
    // once over the whole view.
    if (darkens) {
      inRowBands(height, [&](int32_t first, int32_t end) { darkening->rows(first, end); });
    }
    pictures.rows(0, height);
    inRowBands(tint.first(), tint.end(),
               [&](int32_t first, int32_t end) { tint.rows(first, end); });
    return;
  }

  int32_t first = darkens ? 0 : height, end = darkens ? height : 0;
  for (const auto& [from, to] :
       {std::pair{pictures.first(), pictures.end()}, std::pair{tint.first(), tint.end()}}) {
    if (from < to) first = std::min(first, from), end = std::max(end, to);
  }
  if (first >= end) return;
  const PixelCosts& costs = XELK_RenderColorModel == XELK_CLUT8 ? kClut8Costs : kRgb15Costs;
  const int64_t darkenedRow = darkens ? int64_t{view.Width} * costs.darkened : 0;
  const std::vector<int32_t> starts =
      cutByCost(first, end, workers.threads() * kBandsPerThread, [&](int32_t y) {
        return darkenedRow + pictures.pixelsIn(y) * costs.picture + tint.pixelsIn(y) * costs.tinted;
      });
  auto band = [&](uint32_t b) {
    const int32_t from = starts[b], to = starts[b + 1];
    if (darkens) darkening->rows(from, to);
    pictures.rows(from, to);
    tint.rows(from, to);
  };
  workers.run(static_cast<uint32_t>(starts.size() - 1), band);
}
