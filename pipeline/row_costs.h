// What each row of the view costs to draw in a pass, learnt from the times the pass's bands took
// in the frames before, so that the next frame's bands can be cut to take about equal times:
// rows full of large textured faces in thin bands, the empty sky in one. And what each cut
// between bands adds to their work, each band setting up every face that reaches its rows, so
// that a pass of tall faces quick to paint is cut into fewer bands. Where a band's rows are cut
// changes which thread paints a row, never what it paints.
#pragma once

#include <cstdint>
#include <vector>

class RowCosts {
 public:
  // The bands to cut for `threads` threads: four a thread, so that a thread that starts late or
  // is held up leaves its rows to the others, but fewer (down to two a thread) where the faces
  // the cuts draw twice would add more than a few per cent to the bands' work.
  uint32_t bandsFor(uint32_t threads) const;

  // The first row of each of `bands` bands cut over rows first .. end - 1, then end: when the
  // costs of a view of `height` rows have been learnt, each band costing a little less than the
  // one before (the bands are taken in order, so the last ones taken, small, even out the
  // threads' ends), else of nearly equal rows.
  void cut(int32_t height, int32_t first, int32_t end, uint32_t bands,
           std::vector<int32_t>& starts) const;

  // Learns from a pass over every row of a view of `height` rows whose bands began at `starts`
  // (then the height) and took `times`, drawing `faces` faces `draws` times in all, the faces
  // set up in `setUp` seconds (about what a band takes to set up a face it draws).
  void learn(int32_t height, const std::vector<int32_t>& starts, const std::vector<double>& times,
             uint64_t faces, uint64_t draws, double setUp);

 private:
  std::vector<double> perRow_;    // the cost of each row; empty while nothing is learnt
  std::vector<double> measured_;  // what the last pass measured, kept for its storage
  double addedByCut_ = 0;         // the share each cut adds to the bands' work
};
