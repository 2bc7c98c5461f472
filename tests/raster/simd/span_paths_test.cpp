// Every vector span path against the scalar loops it stands in for, on the paths this processor
// supports (a path it lacks is skipped by name): random runs of every RGB15 member with a vector
// loop (lengths 0 to 64 and long ones, both directions, every alignment in a cache line, Gouraud
// and fog values at and past their tables' ends, maps of a few texels to 256 × 256, every mip
// level), the CLUT8 faces painted whole in lanes against the integer walk and the scalar loops,
// and random faces of every member of both families, drawn once per path into the same buffer;
// and the scalar CLUT8 loops that leave their clamps out on some runs against the clamped loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "raster/clut8/clut8_face_rows.h"
#include "raster/clut8/clut8_face_tables.h"
#include "raster/clut8/clut8_member_traits.h"
#include "raster/clut8/clut8_stages.h"
#include "raster/core/integer_edges.h"
#include "raster/core/span_painter.h"
#include "raster/core/vertex_sort.h"
#include "raster/rgb15/rgb15_member_names.h"
#include "raster/rgb15/rgb15_member_traits.h"
#include "raster/rgb15/rgb15_sampling.h"
#include "raster/rgb15/rgb15_stages.h"
#include "raster/shadow/inverse_depth_spans.h"
#include "raster/simd/span_path.h"
#include "scene/band_rows.h"
#include "tests/support/clut8_frame.h"
#include "tests/support/rgb15_frame.h"
#include "tests/support/scoped_global.h"
#include "xelk/clut8_faces.h"
#include "xelk/fog.h"
#include "xelk/rgb15_faces.h"
#include "xelk/shadow.h"

namespace {

// Takes a path for the test's lifetime and gives back the one before.
class PathInUse {
 public:
  explicit PathInUse(SpanPath path) : before_(useSpanPath(path)) {}
  ~PathInUse() { useSpanPath(before_); }
  PathInUse(const PathInUse&) = delete;
  PathInUse& operator=(const PathInUse&) = delete;

 private:
  SpanPath before_;
};

class SpanPaths : public testing::TestWithParam<SpanPath> {
 protected:
  void SetUp() override {
    if (!spanPathSupported(GetParam())) {
      GTEST_SKIP() << "this processor has no " << spanPathName(GetParam()) << " path";
    }
  }
};

// Run lengths: every one up to 64, and long ones.
std::vector<int32_t> runLengths() {
  std::vector<int32_t> lengths;
  for (int32_t n = 0; n <= 64; ++n) lengths.push_back(n);
  for (int32_t n : {95, 127, 128, 129, 333, 1000}) lengths.push_back(n);
  return lengths;
}

// A 16.16 value and a per-pixel step for an index into a table of last + 1 entries: mostly inside,
// often starting or ending at a table end or running past one.
// The fog level table's limit, 2^31, is computed in 64 bits; values past it wrap round to
// negative ones, which lie outside the table too.
void tableRun(std::mt19937& random, int32_t last, int32_t length, int32_t& value, int32_t& step) {
  const int64_t limit = int64_t{last + 1} << 16;
  switch (random() % 4) {
    case 0:
      value = int32_t(random() % uint64_t(limit));
      break;
    case 1:
      value = 0;
      break;
    case 2:
      value = int32_t(limit - 1);
      break;
    default:
      value = int32_t(int64_t(random() % uint64_t(limit + (8 << 16))) - (4 << 16));
      break;
  }
  const int32_t span = std::max(length, 1);
  const int32_t reach = int32_t(int64_t(random() % uint64_t(limit / 2)) - limit / 4);
  step = random() % 3 == 0 ? int32_t(random()) >> 8 : reach / span;
}

// A buffer of random pixels with room for a run at any alignment, and every run of every length
// painted once by the scalar loop and once by the path, from the same values.
template <class Pixel, class Paint>
void compareRuns(SpanPath path, uint32_t seed, Paint&& paint) {
  std::mt19937 random(seed);
  for (const int32_t length : runLengths()) {
    for (int repeat = 0; repeat < 8; ++repeat) {
      const int32_t alignment = int32_t(random() % 64);
      const bool rightToLeft = random() % 2 == 1;
      std::vector<Pixel> start(size_t(length) + 128);
      for (Pixel& p : start) p = static_cast<Pixel>(random() & 0x7FFF);
      const uint32_t values = random();
      std::vector<Pixel> scalar = start;
      std::vector<Pixel> vector = start;
      // The run's first pixel: its leftmost one, or its rightmost when painted leftwards.
      const size_t first = size_t(alignment) + (rightToLeft && length > 0 ? size_t(length) - 1 : 0);
      std::string scalarValues, vectorValues;
      {
        PathInUse scalarPath(SpanPath::Scalar);
        scalarValues = paint(scalar.data() + first, rightToLeft ? -1 : 1, length, values);
      }
      {
        PathInUse vectorPath(path);
        vectorValues = paint(vector.data() + first, rightToLeft ? -1 : 1, length, values);
      }
      ASSERT_EQ(scalar, vector) << "length " << length << " alignment " << alignment
                                << (rightToLeft ? " leftwards" : " rightwards");
      ASSERT_EQ(scalarValues, vectorValues) << "values after a run of " << length;
    }
  }
}

// Any 16.16 values, and steps from a fraction of a texel to whole ones.
template <class V>
void randomValues(std::mt19937& random, V& values, V& steps) {
  for (size_t a = 0; a < values.size(); ++a) {
    values[a] = int32_t(random());
    steps[a] = int32_t(random()) >> (random() % 24);
  }
}

template <class V>
std::string valuesText(const V& values) {
  std::string text;
  for (const int32_t v : values) text += std::to_string(v) + " ";
  return text;
}

// The scalar painter of a member's face as the family's affine spans paint it: every row from
// the Gouraud intensity where it meets the long edge.
template <class M>
struct ScalarRows {
  using Pixel = uint8_t;

  const Clut8Tables& tables;
  bool longIsLeft;
  InterpolantValues<M> row;
  InterpolantValues<M> rowStep;
  InterpolantValues<M> pixelStep;

  void paint(const Span<uint8_t>& span) {
    InterpolantValues<M> v = row;
    paintRun<M>(span.first, span.step, span.count, v, pixelStep, tables);
  }
  void nextRow() { row[kLight] = wrapAdd(row[kLight], rowStep[kLight]); }
};

// The faces the AVX-512 lanes paint whole, against the integer walk and the scalar loops on a
// buffer of random pixels: random corners giving spans of no pixel to a few hundred at every
// alignment, both sides of the long edge, Gouraud intensities inside, at and past the row's ends
// along and down the face, and the rows of a band.
template <uint32_t Effects>
void checkClut8VectorFace(SpanPath path, const char* name) {
  using M = Clut8Member<Effects>;
  SCOPED_TRACE(name);
  if (path != SpanPath::Avx512) return;  // these faces have AVX-512 lanes only
  Clut8Frame frame(8, 8);
  frame.randomize(Effects);
  Clut8Tables tables;
  ASSERT_TRUE(gatherClut8Tables<M>(frame.owner(), tables));
  constexpr int32_t kWidth = 333;
  constexpr int32_t kHeight = 50;
  std::mt19937 random(Effects + 1);
  const auto uniform = [&](int32_t lo, int32_t hi) { return lo + int32_t(random() % (hi - lo + 1)); };
  for (int i = 0; i < 600; ++i) {
    const int32_t reach = random() % 3 == 0 ? kWidth : uniform(1, 24);
    const int32_t cx = uniform(0, kWidth - 1), cy = uniform(0, kHeight - 1);
    std::array<Vertex, 3> corners{};
    Face face{};
    for (int k = 0; k < 3; ++k) {
      corners[k].ScreenX = float(std::clamp(cx + uniform(-reach, reach), 0, kWidth - 1)) + 0.5f;
      corners[k].ScreenY = float(std::clamp(cy + uniform(-reach, reach), 0, kHeight - 1)) + 0.5f;
      face.Vert[k] = &corners[k];
    }
    const std::optional<IntegerEdges> edges = integerEdges(sortByScreenY(face));
    if (!edges || middleRow(*edges).w == 0) continue;
    ScalarRows<M> scalar{tables, middleRow(*edges).w < 0, {}, {}, {}};
    if constexpr (M::kGur) {
      tableRun(random, 255, edges->height, scalar.row[kLight], scalar.rowStep[kLight]);
      int32_t unused = 0;
      tableRun(random, 255, reach, unused, scalar.pixelStep[kLight]);
    }
    const BandRows band = random() % 3 == 0 ? BandRows{uniform(0, kHeight), uniform(0, kHeight)}
                                            : kEveryRow;
    std::vector<uint8_t> start(size_t(kWidth) * kHeight);
    for (uint8_t& p : start) p = uint8_t(random());
    std::vector<uint8_t> painted = start;
    // Taken before the scalar walk steps the painter's values.
    const Clut8FaceRows rows{&*edges,
                             scalar.longIsLeft,
                             painted.data(),
                             kWidth,
                             scalar.row[kLight],
                             scalar.rowStep[kLight],
                             scalar.pixelStep[kLight]};
    std::vector<uint8_t> expected = start;
    PaintedRowsScope only(band);
    paintIntegerFace<M::kTrn>(*edges, scalar, expected.data(), kWidth);
    Clut8VectorFace<Avx512Lanes, M>::paint(tables, rows);
    ASSERT_EQ(painted, expected) << "face " << i;
  }
}

TEST_P(SpanPaths, PaintEveryClut8FaceOfLanesAsTheScalarLoops) {
#define XELK_CHECK_CLUT8(name) checkClut8VectorFace<clut8EffectsOfName(#name)>(GetParam(), #name);
  XELK_CLUT8_VECTOR_FACES(XELK_CHECK_CLUT8)
#undef XELK_CHECK_CLUT8
}

// A run whose last pixel's index lies just outside a table of last + 1 entries, the pixels
// before it mostly inside.
void lastPixelOutside(std::mt19937& random, int32_t last, int32_t length, int32_t& value,
                      int32_t& step) {
  const int64_t limit = int64_t{last + 1} << 16;
  // Above the fog level table's end lies no 32-bit value.
  const bool above = limit < (int64_t{1} << 31) && random() % 2 == 0;
  const int64_t end = above ? limit + random() % 65536 : -1 - int64_t(random() % 65536);
  const int32_t span = std::max(length - 1, 0);
  const int64_t size = int64_t(random() % uint64_t(limit / std::max(span, 1) + 1));
  step = int32_t(above ? size : -size);
  value = int32_t(end - int64_t{step} * span);
}

// A run whose index is one entry of a table of last + 1 entries at every pixel, from that
// entry's first to its last 16.16 value at times, or one unit past it at the run's end.
void oneEntryRun(std::mt19937& random, int32_t last, int32_t length, int32_t& value,
                 int32_t& step) {
  const int64_t entry = int64_t(random() % uint32_t(last + 1)) << 16;
  const int32_t span = std::max(length - 1, 0);
  const int64_t width = random() % 4 == 0 ? 65535 : int64_t(random() % 65536);
  const int64_t size = width / std::max(span, 1) + (random() % 8 == 0 ? 1 : 0);
  const bool down = random() % 2 == 0;
  step = int32_t(down ? -size : size);
  value = int32_t(down ? entry + 65535 : entry);
}

// The scalar loop of a member with a Gouraud or fog index, which leaves the clamps out on runs
// whose indices stay inside their tables (and, with both, enters the tables once where both
// indices stay one entry), against the clamped loop pixel by pixel on runs inside, at one entry,
// at and past the tables' ends, in both directions.
template <uint32_t Effects>
void checkClut8ClampFreeRuns(const char* name) {
  using M = Clut8Member<Effects>;
  if constexpr (M::kGur || M::kFog) {
    SCOPED_TRACE(name);
    Clut8Frame frame(8, 8);
    frame.randomize(Effects);
    Clut8Tables tables;
    ASSERT_TRUE(gatherClut8Tables<M>(frame.owner(), tables));
    std::mt19937 random(Effects);
    for (const int32_t length : runLengths()) {
      for (int repeat = 0; repeat < 8; ++repeat) {
        const ptrdiff_t step = random() % 2 == 1 ? -1 : 1;
        std::vector<uint8_t> start(size_t(length) + 2);
        for (uint8_t& p : start) p = uint8_t(random());
        InterpolantValues<M> v{};
        InterpolantValues<M> increments{};
        randomValues(random, v, increments);
        const auto run = [&](int32_t last, int32_t& value, int32_t& increment) {
          switch (random() % 3) {
            case 0: tableRun(random, last, length, value, increment); break;
            case 1: lastPixelOutside(random, last, length, value, increment); break;
            default: oneEntryRun(random, last, length, value, increment);
          }
        };
        if constexpr (M::kGur) run(255, v[kLight], increments[kLight]);
        if constexpr (M::kFog) run(kFogDepths - 1, v[kDepth], increments[kDepth]);
        const size_t first = step > 0 ? 1 : size_t(length);
        std::vector<uint8_t> split = start;
        InterpolantValues<M> splitValues = v;
        paintRun<M>(split.data() + first, step, length, splitValues, increments,
                                       tables);
        std::vector<uint8_t> clamped = start;
        InterpolantValues<M> clampedValues = v;
        uint8_t* p = clamped.data() + first;
        for (int32_t n = 0; n < length; ++n, p += step) {
          *p = shadePixel<M, true>(tables, clampedValues, *p);
          forEachInterpolant<M>(
              [&](auto a) { clampedValues[a] = wrapAdd(clampedValues[a], increments[a]); });
        }
        ASSERT_EQ(split, clamped) << "length " << length << (step < 0 ? " leftwards" : "");
        ASSERT_EQ(valuesText(splitValues), valuesText(clampedValues)) << "length " << length;
      }
    }
  }
}

TEST(Clut8ScalarRuns, LeaveTheClampsOutOnlyWhereTheIndicesStayInside) {
#define XELK_CHECK_CLUT8(name) checkClut8ClampFreeRuns<clut8EffectsOfName(#name)>(#name);
  XELK_CLUT8_EFFECT_FACES(XELK_CHECK_CLUT8)
#undef XELK_CHECK_CLUT8
}

// A map of the given shape with random texels and, per level, pixels of that level's size and
// not one texel more, so that a read past a level's end is caught by the sanitizers.
struct RandomMap {
  Map map{};
  std::vector<std::vector<uint16_t>> levels;
  std::vector<uint8_t> alpha;

  RandomMap(uint32_t widthShift, uint32_t heightShift, std::mt19937& random) {
    shapeMap(map, widthShift, heightShift);
    for (uint32_t level = 0; level <= std::min(widthShift, heightShift); ++level) {
      std::vector<uint16_t>& texels =
          levels.emplace_back(size_t(map.Width >> level) * (map.Height >> level));
      for (uint16_t& t : texels) t = random() & 0x7FFF;
    }
    alpha.resize(size_t(map.Width) * map.Height);
    for (uint8_t& a : alpha) a = uint8_t(random());
  }
};

// A map's row and column coordinates and their steps for a run that reads few texels of a level
// (unit = 16 + the level: one level texel in 16.16): the rows mostly one, sometimes crossing to
// the next; the columns from a row's first or last texels or anywhere, stepping by up to two
// texels a pixel either way, sometimes over the row's end (the column wraps) or round the 32-bit
// limit (the lanes' values wrap).
void shortFootprint(std::mt19937& random, const Map& map, uint32_t unit, int32_t& row,
                    int32_t& rowStep, int32_t& column, int32_t& columnStep) {
  const int64_t texel = int64_t{1} << unit;
  const int64_t columns = int64_t{map.Width} >> (unit - 16);
  const int64_t rows = int64_t{map.Height} >> (unit - 16);
  const auto near = [&](int64_t count) {
    switch (random() % 4) {
      case 0:
        return int64_t{0};
      case 1:
        return count - 1;
      case 2:
        return count - 1 - int64_t(random() % 4);
      default:
        return int64_t(random() % uint64_t(count));
    }
  };
  const auto fraction = [&] { return int64_t(random() % uint64_t(texel)); };
  const auto wrapped = [](int64_t value) { return int32_t(uint32_t(uint64_t(value))); };
  row = wrapped((int64_t(random() % 64) - 32) * rows * texel + near(rows) * texel + fraction());
  column =
      wrapped((int64_t(random() % 64) - 32) * columns * texel + near(columns) * texel + fraction());
  if (random() % 8 == 0) row = wrapped(int64_t{INT32_MAX} - int64_t(random() % uint64_t(texel)));
  if (random() % 8 == 0) column = wrapped(int64_t{INT32_MIN} + int64_t(random() % uint64_t(texel)));
  rowStep =
      random() % 4 == 0 ? 0 : wrapped(int64_t(random() % uint64_t(texel / 16 + 1)) - texel / 32);
  columnStep = wrapped(int64_t(random() % uint64_t(4 * texel + 1)) - 2 * texel);
  if (random() % 4 == 0) columnStep = wrapped(int64_t(random() % 33) - 16);
}

template <FaceMember F>
void checkRgb15Member(SpanPath path, const char* name) {
  using M = rgb15::Rgb15Member<F>;
  SCOPED_TRACE(name);
  std::mt19937 random(uint32_t(F.effects) * 7 + uint32_t(F.variant));
  // 1 × 2 and 2 × 1 are the smallest maps the lanes read; 1 × 1 stays in the scalar loop.
  for (const auto& [widthShift, heightShift] :
       std::vector<std::pair<uint32_t, uint32_t>>{{8, 8}, {6, 4}, {2, 5}, {1, 0}, {0, 1}, {0, 0}}) {
    RandomMap texture(widthShift, heightShift, random);
    const uint32_t levels = M::kMip ? uint32_t(texture.levels.size()) : 1;
    for (uint32_t level = 0; level < levels; ++level) {
      SCOPED_TRACE(std::to_string(texture.map.Width) + " x " + std::to_string(texture.map.Height) +
                   " level " + std::to_string(level));
      rgb15::Rgb15Surface s;
      s.colour = random() & 0x7FFF;
      s.weight = random() % 32;
      s.fog = rgb15::spread(random() & 0x7FFF);
      s.texels.set<true>(texture.map, texture.levels[level].data(), level);
      s.alpha = {texture.alpha.data(), rgb15::MapIndex::ofLevel(texture.map, 0)};
      // Every block of lanes takes the exact test for row segments, whatever the steps.
      s.shortSteps = true;
      compareRuns<uint16_t>(path, random(),
                            [&](uint16_t* p, ptrdiff_t step, int32_t count, uint32_t seed) {
                              if (count == 0) return std::string();
                              std::mt19937 values(seed);
                              InterpolantValues<M> v{};
                              InterpolantValues<M> increments{};
                              randomValues(values, v, increments);
                              if constexpr (M::kTxt || M::kEnv) {
                                constexpr auto row = M::kTxt ? rgb15::kTexRow : rgb15::kEnvRow;
                                constexpr auto column = M::kTxt ? rgb15::kTexCol : rgb15::kEnvCol;
                                const uint32_t unit = 16 + (M::kTxt && M::kMip ? level : 0);
                                if (values() % 2 == 0) {
                                  shortFootprint(values, texture.map, unit, v[row], increments[row],
                                                 v[column], increments[column]);
                                }
                              }
                              for (const rgb15::Rgb15Interpolant a :
                                   {rgb15::kRed, rgb15::kGreen, rgb15::kBlue, rgb15::kFogLevel}) {
                                tableRun(values, 255, count, v[a], increments[a]);
                              }
                              rgb15::paintRun<M>(p, step, count, v, increments, s);
                              return valuesText(v);
                            });
    }
  }
}

TEST_P(SpanPaths, PaintEveryRgb15RunAsTheScalarLoop) {
#define XELK_CHECK_RGB15(name, variant)                                           \
  checkRgb15Member<rgb15MemberOfName("XELK_RGB15" #name "Face" #variant)>(GetParam(), \
                                                                           #name #variant);
  XELK_RGB15_MEMBER_FACES(XELK_CHECK_RGB15)
#undef XELK_CHECK_RGB15
}

// Random corners in a view, from slivers to faces wider than it; lights and depths reach past
// the Gouraud and fog tables.
std::array<Corner, 3> randomCorners(std::mt19937& random, int32_t width, int32_t height) {
  const auto uniform = [&](float lo, float hi) {
    return lo + (hi - lo) * float(random() % 100000) / 100000.0f;
  };
  const float reach = random() % 3 == 0 ? float(width) : uniform(2, 40);
  const float cx = uniform(0, float(width - 2)), cy = uniform(0, float(height - 1));
  std::array<Corner, 3> corners{};
  for (Corner& c : corners) {
    c.x = std::clamp(cx + uniform(-reach, reach), 0.0f, float(width - 2));
    c.y = std::clamp(cy + uniform(-reach, reach), 0.0f, float(height - 1));
    c.texRow = uniform(-300, 600);
    c.texCol = uniform(-300, 600);
    c.envRow = uniform(-300, 600);
    c.envCol = uniform(-300, 600);
    c.z = uniform(40, 40000);
    c.light = int32_t(random() % 300) - 20;
  }
  return corners;
}

template <class Frame, class Pixel>
void compareFaces(SpanPath path, Frame& frame, XELK_FaceFunc draw, const char* name) {
  std::mt19937 random(std::hash<std::string>{}(name));
  for (int i = 0; i < 200; ++i) {
    TestFace face(&frame.owner(), randomCorners(random, frame.width(), frame.height()));
    const std::vector<Pixel> before = frame.pixels();
    {
      PathInUse scalar(SpanPath::Scalar);
      draw(&face.face);
    }
    const std::vector<Pixel> scalar = frame.pixels();
    frame.pixels() = before;
    {
      PathInUse vector(path);
      draw(&face.face);
    }
    ASSERT_EQ(frame.pixels(), scalar) << name << ", face " << i;
  }
}

TEST_P(SpanPaths, DrawEveryClut8FaceAsTheScalarLoops) {
  Clut8Frame frame(160, 100);
  frame.randomize(22);
#define XELK_CHECK_CLUT8(name) \
  compareFaces<Clut8Frame, uint8_t>(GetParam(), frame, &XELK_CLUT8##name##Face, #name);
  XELK_CLUT8_EFFECT_FACES(XELK_CHECK_CLUT8)
#undef XELK_CHECK_CLUT8
  compareFaces<Clut8Frame, uint8_t>(GetParam(), frame, &XELK_CLUT8TxtFace_exp, "Txt_exp");
}

// The longest spans there are (2^15 pixels, the most 16.16 positions in 32 bits reach): the
// AVX-512 loop of the plain textured member steps the texture row and column in one word, where a
// column stepped down carries into the bits between them at nearly every pixel, and none of the
// carries may reach the row. A row held just below a whole texel (its fraction all ones) would
// move to the next texel row at the first that did; random faces across the view cover the rest.
TEST_P(SpanPaths, DrawTheLongestTexturedSpansAsTheScalarLoop) {
  constexpr int32_t kWidth = 32768;
  Clut8Frame frame(kWidth, 3);
  frame.randomize(7);
  for (const float row : {10.99999f, 200.99999f, -3.00001f}) {
    for (const float columns : {-900.0f, 900.0f, -70000.0f}) {
      const std::array<Corner, 3> corners{{{0, 0, row, 600},
                                           {kWidth - 1.5f, 1, row, 600 + columns},
                                           {0, 2, row, 600}}};
      TestFace face(&frame.owner(), corners);
      const std::vector<uint8_t> before = frame.pixels();
      {
        PathInUse scalar(SpanPath::Scalar);
        XELK_CLUT8TxtFace_exp(&face.face);
      }
      const std::vector<uint8_t> scalar = frame.pixels();
      ASSERT_NE(scalar, before);
      frame.pixels() = before;
      {
        PathInUse vector(GetParam());
        XELK_CLUT8TxtFace_exp(&face.face);
      }
      ASSERT_EQ(frame.pixels(), scalar) << "row " << row << ", columns " << columns;
    }
  }
  compareFaces<Clut8Frame, uint8_t>(GetParam(), frame, &XELK_CLUT8TxtFace_exp, "long Txt_exp");
}

// Faces whose texture row follows the screen row, so that most of their spans reach one or a few
// map rows (the AVX-512 loops of the plain textured and the textured Gouraud members then look
// their texels up in registers): rows steady or stepping up to a few texels a row, held at the
// map's first and last rows and across its wrap, columns stepping from a fraction of a texel to
// several and wrapping round the row; spans of every length from a pixel to the view's width.
// Intensities random at the corners, inside, at and past the shade table's ends (many values in a
// block of lanes), or close together: one value over the whole face (at and past the ends too),
// corners one apart (the light crossing an integer in mid-block, stepping up or down), or a few
// apart (two or three values a block).
TEST_P(SpanPaths, DrawTexturedSpansOfFewMapRowsAsTheScalarLoops) {
  struct RowMapping {
    float perRow;
    float at;  // the texture row at screen row 0
    float perPixel;
  };
  constexpr RowMapping kMappings[] = {
      {0.0f, 0.0f, 0.0f},    {0.0f, 255.5f, 0.0f}, {0.0f, -0.25f, 0.0f}, {0.0f, 300.0f, 0.0f},
      {0.3f, -10.0f, 0.0f},  {1.0f, 200.0f, 0.0f}, {2.5f, 0.75f, 0.0f},  {-1.0f, 256.0f, 0.0f},
      {1.0f, 250.0f, 0.05f}, {0.5f, 3.0f, -0.1f},  {2.0f, 0.0f, 0.2f},   {0.0f, 128.0f, -0.5f},
  };
  struct Member {
    XELK_FaceFunc draw;
    const char* name;
  };
  constexpr Member kMembers[] = {{&XELK_CLUT8TxtFace_exp, "Txt_exp"},
                                 {&XELK_CLUT8TxtGurFace, "TxtGur"}};
  // Corner intensities base + [-spread, spread]; no base: randomCorners' own.
  struct Lights {
    std::optional<int32_t> base;
    int32_t spread;
  };
  const Lights kLights[] = {{std::nullopt, 0}, {0, 0},   {255, 0}, {-5, 0},
                            {300, 0},          {128, 1}, {0, 1},   {255, 1},
                            {60, 3},           {252, 6}, {2, 5},   {200, 2}};
  Clut8Frame frame(160, 100);
  frame.randomize(XELK_RTTxt | XELK_RTGur);
  std::mt19937 random(11);
  for (const Member& member : kMembers) {
    for (const RowMapping& m : kMappings) {
      for (int i = 0; i < 120; ++i) {
        std::array<Corner, 3> corners = randomCorners(random, frame.width(), frame.height());
        const float columnsPerPixel = float(random() % 9) / float(1 + random() % 4);
        const Lights& lights = kLights[size_t(i) % std::size(kLights)];
        for (Corner& c : corners) {
          c.texRow = m.at + m.perRow * c.y + m.perPixel * c.x;
          c.texCol = c.texCol * 0.1f + columnsPerPixel * c.x;
          if (lights.base) {
            c.light =
                *lights.base + int32_t(random() % uint32_t(2 * lights.spread + 1)) - lights.spread;
          }
        }
        TestFace face(&frame.owner(), corners);
        const std::vector<uint8_t> before = frame.pixels();
        {
          PathInUse scalar(SpanPath::Scalar);
          member.draw(&face.face);
        }
        const std::vector<uint8_t> scalar = frame.pixels();
        frame.pixels() = before;
        {
          PathInUse vector(GetParam());
          member.draw(&face.face);
        }
        ASSERT_EQ(frame.pixels(), scalar)
            << member.name << ", rows " << m.at << " + " << m.perRow << " y + " << m.perPixel
            << " x, lights " << corners[0].light << " " << corners[1].light << " "
            << corners[2].light << ", face " << i;
      }
    }
  }
}

TEST_P(SpanPaths, DrawEveryRgb15FaceAsTheScalarLoops) {
  Rgb15Frame frame(160, 100);
  frame.randomize(22);
#define XELK_CHECK_RGB15(name, variant)                                                   \
  compareFaces<Rgb15Frame, uint16_t>(GetParam(), frame, &XELK_RGB15##name##Face##variant, \
                                     #name #variant);
  XELK_RGB15_MEMBER_FACES(XELK_CHECK_RGB15)
#undef XELK_CHECK_RGB15
}

// An inverse depth and a step across the span for the shadow passes: ordinary values of any
// magnitude down to the least normal one, values at and just below a power of two (the step crosses a binade at once),
// steps of exactly half the value's spacing or an odd number of halves (each addition a tie),
// steps of no size, of the value's size and beyond, and values that are not numbers.
void shadowRunValues(std::mt19937& random, float& w, float& s) {
  const float magnitude = std::ldexp(1.0f + float(random() % 1000) / 1000.0f, int(random() % 40) - 20);
  w = random() % 2 ? magnitude : -magnitude;
  switch (random() % 9) {
    case 0: w = std::ldexp(1.0f, int(random() % 40) - 20); break;
    case 1: w = std::nextafter(std::ldexp(1.0f, int(random() % 40) - 20), 0.0f); break;
    case 2: w = std::numeric_limits<float>::denorm_min() * float(random() % 100); break;
    case 3:
      if (random() % 4 == 0) w = random() % 2 ? std::numeric_limits<float>::quiet_NaN()
                                              : std::numeric_limits<float>::infinity();
      break;
    case 4: w = std::ldexp(magnitude, -110); break;  // near the least normal value
    default: break;
  }
  const int exponent = std::isfinite(w) && w != 0.0f ? std::ilogb(w) : 0;
  const float halfSpacing = std::ldexp(1.0f, exponent - 24);
  switch (random() % 6) {
    case 0: s = halfSpacing * float(2 * (random() % 8) + 1); break;
    case 1: s = 0.0f; break;
    case 2: s = w * (float(random() % 3000) / 1000.0f - 1.5f); break;
    case 3: s = random() % 2 ? std::numeric_limits<float>::quiet_NaN() : 1e30f; break;
    default: s = std::ldexp(w, -int(random() % 30)) * (random() % 2 ? 1.0f : -1.0f); break;
  }
}

// The depth under a span's pixel: the span's own value there (so that the test is decided by
// equality), one step of the spacing either side of it, no surface, or anything.
float depthAround(std::mt19937& random, float w) {
  switch (random() % 6) {
    case 0: return w;
    case 1: return std::nextafter(w, std::numeric_limits<float>::infinity());
    case 2: return std::nextafter(w, -std::numeric_limits<float>::infinity());
    case 3: return std::bit_cast<float>(uint32_t{0x007FFFFF});
    case 4: return std::bit_cast<float>(uint32_t(random()));
    default: return w * (0.5f + float(random() % 1000) / 1000.0f);
  }
}

// Runs of both shadow passes over random depths, painted by the pixel loop and by the path from
// the same painter: the depths (bit for bit) and the stencil counters must agree.
template <ShadowPass P>
void compareShadowRuns(SpanPath path) {
  std::mt19937 random(P == ShadowPass::Depth ? 31 : 32);
  for (const int32_t length : runLengths()) {
    for (int repeat = 0; repeat < 24; ++repeat) {
      const bool longIsLeft = random() % 2 == 0;
      InverseDepthSpans<P> painter{longIsLeft, 0, 0, 0, uint8_t(random() % 2 ? 1 : 255)};
      float s = 0;
      shadowRunValues(random, painter.row, s);
      painter.perPixel = longIsLeft ? s : -s;
      const int32_t prestep = int32_t(random() % 65536);
      const size_t first = size_t(random() % 64) + (longIsLeft || length == 0 ? 0 : length - 1);
      std::vector<float> depths(size_t(length) + 128);
      float w = painter.row + float(prestep) * painter.perPixel * (1.0f / 65536.0f);
      for (float& d : depths) d = depthAround(random, w);
      for (int32_t i = 0; i < length; ++i, w += s) {
        depths[first + (longIsLeft ? i : -i)] = depthAround(random, w);
      }
      std::vector<uint8_t> counters(depths.size());
      for (uint8_t& c : counters) c = uint8_t(random());
      const auto paint = [&](SpanPath taken, std::vector<float>& depth,
                             std::vector<uint8_t>& stencil) {
        ScopedGlobal<float*> depthBuffer(XELK_ZBuffer, depth.data());
        ScopedGlobal<uint8_t*> stencilBuffer(XELK_Chunky8, stencil.data());
        PathInUse in(taken);
        InverseDepthSpans<P> copy = painter;
        if (length > 0) copy.paint({depth.data() + first, longIsLeft ? 1 : -1, length, prestep});
      };
      std::vector<float> scalarDepths = depths, vectorDepths = depths;
      std::vector<uint8_t> scalarCounters = counters, vectorCounters = counters;
      paint(SpanPath::Scalar, scalarDepths, scalarCounters);
      paint(path, vectorDepths, vectorCounters);
      ASSERT_EQ(std::memcmp(scalarDepths.data(), vectorDepths.data(), depths.size() * sizeof(float)),
                0)
          << "length " << length << " w " << painter.row << " step " << s;
      ASSERT_EQ(scalarCounters, vectorCounters)
          << "length " << length << " w " << painter.row << " step " << s;
    }
  }
}

TEST_P(SpanPaths, PaintShadowRunsAsThePixelLoop) {
  compareShadowRuns<ShadowPass::Depth>(GetParam());
  compareShadowRuns<ShadowPass::Stencil>(GetParam());
}

// Random faces through both shadow passes over a depth buffer the depth pass has filled, drawn
// whole by the pixel loop, whole by the path, and by the path in bands of rows cut at random
// (each band starting the face at its own first row).
TEST_P(SpanPaths, DrawShadowFacesAsThePixelLoop) {
  constexpr int32_t kWidth = 160, kHeight = 100;
  ScopedGlobal<int32_t> width(XELK_ChunkyWidth, kWidth);
  ScopedGlobal<int32_t> height(XELK_ChunkyHeight, kHeight);
  std::vector<float> depth(size_t{kWidth} * kHeight, std::bit_cast<float>(uint32_t{0x007FFFFF}));
  std::vector<uint8_t> stencil(depth.size());
  ScopedGlobal<float*> depthBuffer(XELK_ZBuffer, depth.data());
  ScopedGlobal<uint8_t*> stencilBuffer(XELK_Chunky8, stencil.data());
  std::mt19937 random(33);
  for (const XELK_FaceFunc draw : {&XELK_Shadow1Face, &XELK_Shadow2Face}) {
    for (int i = 0; i < 300; ++i) {
      TestFace face(nullptr, randomCorners(random, kWidth, kHeight));
      face.face.StencilStep = random() % 2 ? 1 : 255;
      const std::vector<float> depthBefore = depth;
      const std::vector<uint8_t> stencilBefore = stencil;
      {
        PathInUse scalar(SpanPath::Scalar);
        draw(&face.face);
      }
      const std::vector<float> scalarDepth = depth;
      const std::vector<uint8_t> scalarStencil = stencil;
      depth = depthBefore;
      stencil = stencilBefore;
      {
        PathInUse vector(GetParam());
        draw(&face.face);
      }
      ASSERT_EQ(std::memcmp(depth.data(), scalarDepth.data(), depth.size() * sizeof(float)), 0)
          << "face " << i;
      ASSERT_EQ(stencil, scalarStencil) << "face " << i;
      depth = depthBefore;
      stencil = stencilBefore;
      {
        PathInUse vector(GetParam());
        int32_t first = std::numeric_limits<int32_t>::min();
        while (first < kHeight) {
          const int32_t end = random() % 4 == 0 ? std::numeric_limits<int32_t>::max()
                                                : std::max(first, 0) + 1 + int32_t(random() % 40);
          const PaintedRowsScope band({first, end});
          draw(&face.face);
          first = end;
        }
      }
      ASSERT_EQ(std::memcmp(depth.data(), scalarDepth.data(), depth.size() * sizeof(float)), 0)
          << "face " << i << " in bands";
      ASSERT_EQ(stencil, scalarStencil) << "face " << i << " in bands";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Vector, SpanPaths, testing::Values(SpanPath::Avx2, SpanPath::Avx512),
                         [](const testing::TestParamInfo<SpanPath>& info) {
                           return std::string(spanPathName(info.param));
                         });

}  // namespace
