// What each row of the view costs to draw in a pass, learnt from the times the pass's bands took
// in the frames before, so that the next frame's bands can be cut to take about equal times:
// rows full of large textured faces in thin bands, the empty sky in one. Where a band's rows
// are cut changes which thread paints a row, never what it paints.
#pragma once

#include <cstdint>
#include <vector>

class RowCosts {
 public:
  // The first row of each of `bands` bands cut over rows first .. end - 1, then end: of about
  // equal cost when the costs of a view of `height` rows have been learnt, else of nearly equal
  // rows.
  void cut(int32_t height, int32_t first, int32_t end, uint32_t bands,
           std::vector<int32_t>& starts) const;

  // Learns from a pass over every row of a view of `height` rows whose bands began at `starts`
  // (then the height) and took `times`.
  void learn(int32_t height, const std::vector<int32_t>& starts, const std::vector<double>& times);

 private:
  std::vector<double> perRow_;    // the cost of each row; empty while nothing is learnt
  std::vector<double> measured_;  // what the last pass measured, kept for its storage
};
