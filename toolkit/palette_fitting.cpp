/*
 * Reduces weighted colours to a palette by cutting boxes of colours in two. fitPalette() merges
 * the samples into distinct colours, puts them in one box and keeps replacing a chosen box by the
 * halves split() returns, until the pens are used up or no box has two colours left. Each box's
 * mean then becomes a pen, in box order, which is not sorted by colour.
 */
#include "toolkit/palette_fitting.h"

#include <algorithm>
#include <map>

namespace xelk::tools {

namespace {

uint32_t gun(uint32_t rgb, int channel) { return rgb >> (16 - 8 * channel) & 0xFF; }

// split() and mean() rely on weight and widest, so measure() has to run once the colours are set.
struct Box {
  std::vector<WeightedColour> colours;
  uint64_t weight = 0;
  int widest = 0;
  uint32_t range = 0;

  void measure() {
    weight = 0;
    range = 0;
    for (const WeightedColour& c : colours) weight += c.weight;
    for (int channel = 0; channel < 3; ++channel) {
      uint32_t low = 255, high = 0;
      for (const WeightedColour& c : colours) {
        low = std::min(low, gun(c.rgb, channel));
        high = std::max(high, gun(c.rgb, channel));
      }
      // A tie goes to the later channel, so a box of greys is cut along blue. The emptiness test
      // discards the wrapped 0 − 255 of a box without colours.
      if (high - low >= range && !colours.empty()) range = high - low, widest = channel;
    }
  }

  uint32_t mean() const {
    uint64_t sums[3] = {};
    for (const WeightedColour& c : colours) {
      for (int channel = 0; channel < 3; ++channel) sums[channel] += uint64_t(gun(c.rgb, channel)) * c.weight;
    }
    uint32_t rgb = 0;
    for (int channel = 0; channel < 3; ++channel) rgb = rgb << 8 | uint32_t((sums[channel] + weight / 2) / weight);
    return rgb;
  }
};

// Splits at the weighted median of the widest channel; both halves keep at least one colour.
std::pair<Box, Box> split(Box box) {
  const int channel = box.widest;
  std::sort(box.colours.begin(), box.colours.end(),
            [&](const WeightedColour& a, const WeightedColour& b) { return gun(a.rgb, channel) < gun(b.rgb, channel); });
  uint64_t below = 0;
  size_t cut = 1;
  for (; cut < box.colours.size(); ++cut) {
    below += box.colours[cut - 1].weight;
    if (2 * below >= box.weight) break;
  }
  // With weights 1, 1, 6 the loop runs to 3 without reaching half of 8, and the cut comes back to
  // 2. The box must hold at least two colours, or the lower half would be empty.
  cut = std::min(cut, box.colours.size() - 1);
  Box low, high;
  low.colours.assign(box.colours.begin(), box.colours.begin() + long(cut));
  high.colours.assign(box.colours.begin() + long(cut), box.colours.end());
  low.measure();
  high.measure();
  return {low, high};
}

}  // namespace

PenColours fitPalette(const std::vector<WeightedColour>& samples, uint32_t pens) {
  pens = std::min<uint32_t>(pens, 256);
  std::map<uint32_t, uint32_t> weights;
  for (const WeightedColour& sample : samples) weights[sample.rgb & 0xFFFFFF] += std::max(sample.weight, 1u);
  Box all;
  for (const auto& [rgb, weight] : weights) all.colours.push_back({rgb, weight});
  all.measure();
  std::vector<Box> boxes;
  if (!all.colours.empty()) boxes.push_back(all);
  while (boxes.size() < pens) {
    // The box to cut: the heaviest spread, weight times the widest range.
    auto pick = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      // One colour cannot be cut and scores 0; the added 1 keeps boxes that can be cut above that.
      const auto score = [](const Box& box) { return box.colours.size() < 2 ? 0 : box.weight * box.range + 1; };
      return score(a) < score(b);
    });
    if (pick == boxes.end() || pick->colours.size() < 2) break;
    auto [low, high] = split(std::move(*pick));
    *pick = std::move(low);
    // Comes after the write through pick, since growing the vector can invalidate that iterator.
    boxes.push_back(std::move(high));
  }
  PenColours colours{};
  for (size_t pen = 0; pen < boxes.size(); ++pen) colours[pen] = boxes[pen].mean();
  return colours;
}

}  // namespace xelk::tools
