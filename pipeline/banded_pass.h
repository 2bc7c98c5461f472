// A pass of a frame over faces (the main pass, the two shadow mask passes) drawn in bands of
// rows on the render threads, when the host has asked for more than one. The faces are set up
// as ever, but the dispatch keeps each as a screen face instead of drawing it; draw() then
// paints the bands, each on one thread and each band's faces in order, so every pixel receives
// exactly the writes it receives when the pass draws each face at once. The render state the
// faces are drawn with must stay as it is until draw().
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/post_entries.h"
#include "pipeline/render_threads.h"
#include "pipeline/row_costs.h"
#include "pipeline/screen_faces.h"
#include "xelk/scene.h"

class BandedPass {
 public:
  // Keeps the faces from now on when the frame, `height` rows, is drawn by more than one thread:
  // those the calling thread sets up go into one part.
  explicit BandedPass(int32_t height);
  // The bands cut over rows first .. end - 1 alone, where all the faces lie.
  BandedPass(int32_t height, int32_t first, int32_t end);
  ~BandedPass();
  BandedPass(const BandedPass&) = delete;
  BandedPass& operator=(const BandedPass&) = delete;

  // Whether the faces are kept.
  bool kept() const;

  // Has the faces of the depth list (the volume faces too when `volumeFaces`) set up, as
  // XELK_RenderFace does, on the render threads while the bands draw: the list cut into
  // stretches, each set up by one thread into a part of its own, the parts drawn in the list's
  // order, each band drawing a part once it and those before it are set up. With `post`, the
  // faces and lights are collected for the after-passes in order once every stretch is set up,
  // and the parts holding them are drawn after that. Everything is set up and collected when
  // draw returns.
  void setUpDepthList(Scene& scene, bool volumeFaces, PostEntries* post);

  // Paints the faces kept so far and stops keeping them.
  void draw();

  // As draw(), each band painted by around(band, paint) calling paint() once: what the faces'
  // rasterizers keep per band is set up around it.
  template <class Around>
  void draw(Around&& around);

  // As draw(), each band first calling prepare(first, end) over its rows of the view: work on
  // the rows that their faces must find done, such as clearing the buffer they write, done by
  // the thread that then paints them while they are in its cache. While the faces are not kept,
  // nothing is called: the caller prepares every row before its faces are drawn at once.
  template <class Prepare>
  void drawPreparing(Prepare&& prepare);

 private:
  // Paints a band, returning the seconds it waited for parts.
  using BandJob = double (*)(void* job, uint32_t band);

  // Runs paint(job, band) for every band, and the set-up of the depth list's stretches before
  // them in the same run.
  void run(BandJob paint, void* job);
  void setUpStretch(uint32_t stretch);
  void collect();

  // A pass over every row learns what its rows cost, to cut its bands in the next frame.
  RowCosts* costs_ = nullptr;
  int32_t height_;
  // The depth list setUpDepthList names, and its stretches.
  Scene* scene_ = nullptr;
  bool volumeFaces_ = false;
  PostEntries* post_ = nullptr;
  uint32_t stretches_ = 0;
};

// Where XELK_RenderFace2 puts the faces the calling thread is given instead of drawing them, or
// null while it draws them at once.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit ScreenFacePart* keptScreenFaces;

// Where the light-effect points go while a banded main pass collects them: the list, and the
// place among its faces of the entry being collected; no list while points are marked at once.
struct KeptMarks {
  ScreenFaceList* list = nullptr;
  uint32_t part = 0;
  uint32_t words = 0;
};
extern KeptMarks keptMarks;

template <class Around>
void BandedPass::draw(Around&& around) {
  if (keptScreenFaces == nullptr) return;
  keptScreenFaces = nullptr;
  const ScreenFaceList& faces = bandedFaces();
  auto paint = [&](uint32_t band) {
    double waited = 0;
    around(band, [&] { waited = faces.drawBand(band); });
    return waited;
  };
  run([](void* job, uint32_t band) { return (*static_cast<decltype(paint)*>(job))(band); }, &paint);
}

template <class Prepare>
void BandedPass::drawPreparing(Prepare&& prepare) {
  const std::vector<int32_t>& starts = bandedFaces().bandStarts();
  draw([&](uint32_t band, auto&& paint) {
    if (starts[band] < starts[band + 1]) prepare(starts[band], starts[band + 1]);
    paint();
  });
}
