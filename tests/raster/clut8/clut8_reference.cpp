/*
 * Draws one CLUT8 triangle straight into XELK_Chunky8, by one of two separate paths that share the
 * corner sort and the 32-bit helpers. The effect-bit path looks up its tables first, sets up the
 * edges and attribute gradients in whole pixels, then sends each covered pixel through one shading
 * function. The plain textured path sets up in float with sub-pixel starts and copies texels
 * unshaded. Both walk each row away from the long edge, the one from top to bottom corner, because
 * the attributes are stepped down that edge. Tables and target come from the render state globals,
 * so these must be set before a call.
 */
#include "tests/raster/clut8/clut8_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "scene/render_state.h"
#include "shading/module_tables.h"
#include "xelk/entity.h"
#include "xelk/lut.h"
#include "xelk/map.h"

namespace {

enum : uint32_t { TRN = 1, TXT = 2, ENV = 4, BMP = 8, PRS = 16, GUR = 32, FOG = 64 };

// Float to integer toward zero; out-of-range values give the nearest limit.
int32_t truncate(double value) {
  // Written as a negated comparison so that NaN also lands here and gives the minimum instead of
  // reaching the cast, where it would be undefined.
  if (!(value > -2147483649.0)) return std::numeric_limits<int32_t>::min();
  if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

// The low 32 bits of a wide result, as the 32-bit machine keeps it.
int32_t low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

int32_t clampTo(int32_t value, int32_t lo, int32_t hi) { return std::max(lo, std::min(hi, value)); }

// Orders the corners top to bottom. The comparisons are strict, so corners of equal ScreenY keep
// their order in Vert, which settles which end of a flat top counts as v[0].
void sortCorners(const Face& face, const Vertex* v[3]) {
  v[0] = face.Vert[0];
  v[1] = face.Vert[1];
  v[2] = face.Vert[2];
  if (v[0]->ScreenY > v[1]->ScreenY) std::swap(v[0], v[1]);
  if (v[1]->ScreenY > v[2]->ScreenY) {
    std::swap(v[1], v[2]);
    if (v[0]->ScreenY > v[1]->ScreenY) std::swap(v[0], v[1]);
  }
}

struct Tables {
  const uint8_t* texels;
  const uint16_t* bump;
  const uint8_t* env;
  const uint8_t* shine;
  const uint8_t* shade;
  const uint8_t* trans;
  const uint8_t* fogLevels;
  const uint8_t* fog;
};

// Width must be exactly 256 because texelAt multiplies the row by 256; a taller map is accepted,
// but only its first 256 rows are reached.
bool map256(const Map* map) {
  return map != nullptr && map->Pixels != nullptr && map->Width == 256 && map->Height >= 256;
}

// False when the member has a stage whose table is missing.
bool findTables(uint32_t effects, const ObjectEntity& o, Tables& t) {
  // Tables of stages that are off stay null, so shadePixel may only touch a pointer whose effect
  // bit is set.
  t = {};
  if (effects & TXT) {
    if (!map256(o.TxtMap)) return false;
    t.texels = static_cast<const uint8_t*>(o.TxtMap->Pixels);
  }
  if (effects & BMP) {
    if (!map256(o.BmpMap) || o.BmpMap->Bump == nullptr) return false;
    t.bump = o.BmpMap->Bump;
  }
  if ((effects & ENV) && (t.env = o.EnvTexels) == nullptr) return false;
  if ((effects & TXT) && (effects & ENV) && (t.shine = XELK_ShineLUT) == nullptr) return false;
  if (effects & GUR) {
    if (XELK_GouraudShadeLUT == nullptr || XELK_GouraudShadeLUT->Table == nullptr) return false;
    t.shade = XELK_GouraudShadeLUT->Table;
  }
  if ((effects & TRN) && (t.trans = o.TransTable) == nullptr) return false;
  if (effects & FOG) {
    t.fogLevels = XELK_FogIndexTable;
    t.fog = XELK_FogLUTdata;
    if (t.fogLevels == nullptr || t.fog == nullptr) return false;
  }
  return true;
}

// The interpolated values of one pixel, 16.16.
struct PixelValues {
  int32_t texRow, texCol, envRow, envCol, light, depth;
};

// Map coordinates to a texel of a 256 × 256 map: integer parts, each wrapped at 256.
int32_t texelAt(int32_t row, int32_t column) {
  const int32_t r = (row >> 16) & 255;
  const int32_t c = (column >> 16) & 255;
  return r * 256 + c;
}

// Stages run in a fixed order: texture and environment, shade, blend, fog. Each takes the pen of
// the stage before as the row of a 256-wide table, so swapping two stages gives different pens.
uint8_t shadePixel(uint32_t effects, const ObjectEntity& o, const Tables& t, const PixelValues& p,
                   uint8_t under) {
  const bool txt = effects & TXT, env = effects & ENV;
  int32_t pen;
  int32_t texel = 0, envTexel = 0;
  const int32_t texIndex = texelAt(p.texRow, p.texCol);
  if (txt) texel = t.texels[texIndex];
  if (env) {
    int32_t envIndex = texelAt(p.envRow, p.envCol);
    if (effects & BMP) {
      // The bump map is indexed by the texture coordinates, even when no texture is drawn, and its
      // entries count as signed offsets.
      const int32_t offset = static_cast<int16_t>(t.bump[texIndex]);
      // The offset moves the whole 16-bit index, so a column overflow carries into the row. The
      // second modulo handles negative sums: index 10 with offset -20 gives -10, which becomes
      // 65526, row 255 and column 246.
      envIndex = ((envIndex + offset) % 65536 + 65536) % 65536;
    }
    envTexel = t.env[envIndex];
  }
  if (txt && env) {
    pen = t.shine[envTexel * 256 + texel];
  } else if (txt) {
    pen = texel;
  } else if (env) {
    pen = envTexel;
  } else {
    pen = static_cast<int32_t>(o.ColorPen & 255);
  }
  if (effects & GUR) pen = t.shade[pen * 256 + clampTo(p.light >> 16, 0, 255)];
  if (effects & TRN) {
    // With no stage but fog beside transparency, the table is indexed by the background pen alone
    // and ColorPen has no influence.
    const bool flat = (effects & ~uint32_t{FOG}) == TRN;
    pen = flat ? t.trans[under] : t.trans[pen * 256 + under];
  }
  if (effects & FOG) pen = t.fog[pen * 256 + t.fogLevels[clampTo(p.depth >> 16, 0, 32767)]];
  return static_cast<uint8_t>(pen);
}

// One attribute walked affinely: 16.16 start at the top corner, step per row, step per pixel.
struct Walk {
  bool on = false;
  int32_t start = 0, rowStep = 0, pixelStep = 0;
  // Evaluates from the start instead of accumulating; the 64-bit sum cut to 32 bits equals what
  // repeated wrapping additions would give. A walk that was never set up gives 0.
  int32_t at(int32_t row, int32_t pixel, int32_t direction) const {
    return low32(int64_t{start} + int64_t{row} * rowStep + int64_t{direction} * pixel * pixelStep);
  }
};

}  // namespace

// Draws nothing when a needed table is missing or the triangle has no height or no width at its
// middle row. Pixels are not clipped, so the corners must lie inside the frame.
void clut8ReferenceFace(uint32_t effects, const Face& face) {
  const auto& o = *static_cast<const ObjectEntity*>(face.Owner);
  Tables t;
  if (!findTables(effects, o, t)) return;
  const bool trn = effects & TRN;
  // Perspective matters only where there are map coordinates to correct; without texture or bump
  // the bit is ignored and the affine path runs.
  const bool prs = (effects & PRS) && (effects & (TXT | BMP));
  const Vertex* v[3];
  sortCorners(face, v);
  int32_t x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    x[i] = truncate(v[i]->ScreenX);
    y[i] = truncate(v[i]->ScreenY);
  }
  // Height is counted after truncation, so corners at 10.2 and 10.9 share row 10 and such a face
  // is dropped before h is used as a divisor.
  const int32_t h = y[2] - y[0];
  if (h == 0) return;

  int32_t f = 0, w = 0;
  float tf = 0, wf = 0;
  bool longLeft;
  if (!prs) {
    // f is the middle corner's share of the height and w the long edge's x minus the middle
    // corner's x on that row, both 16.16. For x = 0, 128, 0 and y = 0, 50, 100, f is 32768 and w
    // is -128 pixels, so the long edge is on the left.
    f = ((y[1] - y[0]) * 65536) / h;
    w = low32(int64_t{f} * (x[2] - x[0]) - int64_t{x[1] - x[0]} * 65536);
    if (w == 0) return;
    longLeft = w < 0;
  } else {
    tf = float(y[1] - y[0]) / float(h);
    wf = tf * float(x[2] - x[0]) - float(x[1] - x[0]);
    if (wf == 0.0f) return;
    longLeft = wf < 0.0f;
  }
  // The extra 1 makes up for the truncated division: one pixel over 3 rows gives 21845, which
  // after 3 rows is 65535 and still column 0, while 21846 reaches column 1. An edge part without
  // height gets step 0 and is never divided.
  const int32_t longStep = ((x[2] - x[0]) * 65536) / h + 1;
  const int32_t upperStep = y[1] != y[0] ? ((x[1] - x[0]) * 65536) / (y[1] - y[0]) + 1 : 0;
  const int32_t lowerStep = y[2] != y[1] ? ((x[2] - x[1]) * 65536) / (y[2] - y[1]) + 1 : 0;

  // The affine attributes: texture (unless perspective), environment, intensity, depth
  // (unless perspective).
  Walk walks[6];
  const auto setUp = [&](Walk& walk, bool on, float a0, float a1, float a2, bool whole,
                         int32_t l0, int32_t l1, int32_t l2) {
    if (!on) return;
    int32_t s, e1, e2;
    if (whole) {
      s = l0;
      e1 = l1 - s;
      e2 = l2 - s;
    } else {
      s = truncate(a0);
      e1 = truncate(a1) - s;
      // The end difference is truncated after subtracting, unlike e1, and the two can differ: with
      // s = 1 and a2 = 0.5 this gives 0, where truncating a2 first would give -1.
      e2 = truncate(a2 - float(s));
    }
    walk.on = true;
    walk.start = low32(int64_t{s} * 65536);
    walk.rowStep = low32(int64_t{e2} * 65536) / h + 1;
    if (!prs) {
      // The attribute on the long edge minus that at the middle corner, divided by the width w
      // between them. With w = -128 pixels, e1 = 128 and e2 = 0, the result is 65536, one unit per
      // pixel to the right.
      const int32_t numerator = low32(int64_t{f} * e2 - int64_t{e1} * 65536);
      walk.pixelStep = truncate(float(numerator) * (65536.0f / float(w)));
    } else {
      walk.pixelStep = truncate((tf * float(e2) - float(e1)) * 65536.0f / wf);
    }
  };
  const bool texAffine = (effects & (TXT | BMP)) && !prs;
  setUp(walks[0], texAffine, v[0]->TexRow, v[1]->TexRow, v[2]->TexRow, false, 0, 0, 0);
  setUp(walks[1], texAffine, v[0]->TexCol, v[1]->TexCol, v[2]->TexCol, false, 0, 0, 0);
  setUp(walks[2], effects & ENV, v[0]->EnvRow, v[1]->EnvRow, v[2]->EnvRow, false, 0, 0, 0);
  setUp(walks[3], effects & ENV, v[0]->EnvCol, v[1]->EnvCol, v[2]->EnvCol, false, 0, 0, 0);
  setUp(walks[4], effects & GUR, 0, 0, 0, true, v[0]->Light, v[1]->Light, v[2]->Light);
  // Depths are taken inside the fog level table's range 0 .. 32767.
  const auto depth = [](const Vertex* corner) { return std::clamp(corner->CamPos[2], 0.0f, 32767.0f); };
  setUp(walks[5], (effects & FOG) && !prs, depth(v[0]), depth(v[1]), depth(v[2]), false, 0, 0, 0);

  // Perspective: 1/z and the texture coordinates over z, 16.16, at the corners.
  float q[3], u[3], vv[3];
  // These quotients are linear across the screen, which the coordinates themselves are not, so
  // they can be stepped and divided back. For z = 2 and TexRow = 100, q is 0.5 and u is 50 in
  // 16.16; u / q returns 100.
  for (int i = 0; i < 3; ++i) {
    q[i] = 1.0f / v[i]->CamPos[2];
    u[i] = v[i]->TexRow * q[i] * 65536.0f;
    vv[i] = v[i]->TexCol * q[i] * 65536.0f;
  }
  // The true division happens once per 2^n pixels; the cap keeps a sub-span at 65536 pixels or
  // fewer.
  const int32_t n = int32_t(std::min(o.PrsShift, 16u));
  const int32_t subSpan = 1 << n;
  const auto rowStepOf = [&](const float* a) { return (a[2] - a[0]) / float(h); };
  const auto subStepOf = [&](const float* a) {
    return (tf * (a[2] - a[0]) - (a[1] - a[0])) / wf * float(subSpan);
  };
  const float qRow = rowStepOf(q), uRow = rowStepOf(u), vRow = rowStepOf(vv);
  // tf and wf are set only for perspective faces; for the others subStepOf would divide by zero.
  const float qSub = prs ? subStepOf(q) : 0, uSub = prs ? subStepOf(u) : 0;
  const float vSub = prs ? subStepOf(vv) : 0;
  float rowQ = q[0], rowU = u[0], rowV = vv[0];

  // Transparent faces leave out the bottom row and the right-hand pixel, since a pixel covered by
  // two neighbouring faces would be blended twice. For left 10 and right 14, an opaque row has 5
  // pixels and a transparent one 4.
  const int32_t lastRow = trn ? y[2] - 1 : y[2];
  for (int32_t row = y[0]; row <= lastRow; ++row) {
    const int32_t j = row - y[0];
    const int32_t longX = low32(int64_t{x[0]} * 65536 + int64_t{j} * longStep);
    // The middle row already belongs to the lower edge, which restarts exactly at x[1] and drops
    // any error gathered by the upper step.
    const int32_t shortX = row < y[1]
                               ? low32(int64_t{x[0]} * 65536 + int64_t{j} * upperStep)
                               : low32(int64_t{x[1]} * 65536 + int64_t{row - y[1]} * lowerStep);
    const int32_t left = (longLeft ? longX : shortX) >> 16;
    const int32_t right = (longLeft ? shortX : longX) >> 16;
    const int32_t count = right - left + (trn ? 0 : 1);
    const int32_t direction = longLeft ? 1 : -1;
    // Pixel 0 sits at the long edge, where the row's attribute values apply; with that edge on the
    // right, the row is painted leftwards.
    const int32_t first = longLeft ? left : left + count - 1;
    uint8_t* line = XELK_Chunky8 + int64_t{row} * XELK_ChunkyWidth;
    const auto paint = [&](int32_t i, int32_t texRow, int32_t texCol, int32_t depth) {
      PixelValues p{};
      p.texRow = prs ? texRow : walks[0].at(j, i, direction);
      p.texCol = prs ? texCol : walks[1].at(j, i, direction);
      p.envRow = walks[2].at(j, i, direction);
      p.envCol = walks[3].at(j, i, direction);
      p.light = walks[4].at(j, i, direction);
      p.depth = prs ? depth : walks[5].at(j, i, direction);
      uint8_t& pixel = line[first + direction * i];
      pixel = shadePixel(effects, o, t, p, pixel);
    };
    if (count > 0 && !prs) {
      for (int32_t i = 0; i < count; ++i) paint(i, 0, 0, 0);
    } else if (count > 0) {
      float sq = rowQ, su = rowU, sv = rowV;
      float z = 1.0f / sq;
      int32_t cu = truncate(su * z), cv = truncate(sv * z), cd = truncate(65536.0f * z);
      int32_t i = 0;
      // Each sub-span divides at its far end and steps linearly towards it. A shorter last one
      // keeps the step of a full sub-span, so its far end may lie beyond the row.
      for (int32_t remaining = count; remaining > 0; remaining -= subSpan) {
        if (longLeft) {
          sq = sq + qSub;
          su = su + uSub;
          sv = sv + vSub;
        } else {
          sq = sq - qSub;
          su = su - uSub;
          sv = sv - vSub;
        }
        z = 1.0f / sq;
        const int32_t du = low32(int64_t{truncate(su * z)} - cu) >> n;
        const int32_t dv = low32(int64_t{truncate(sv * z)} - cv) >> n;
        const int32_t dd = low32(int64_t{truncate(65536.0f * z)} - cd) >> n;
        const int32_t pixels = std::min(subSpan, remaining);
        for (int32_t k = 0; k < pixels; ++k, ++i) {
          paint(i, low32(cu + int64_t{k} * du), low32(cv + int64_t{k} * dv),
                low32(cd + int64_t{k} * dd));
        }
        // The next sub-span continues from the stepped value, not the divided one. With n = 4 and
        // a difference of 100, du is 6 and 16 pixels advance 96; the missing 4 enter the next
        // difference.
        cu = low32(cu + int64_t{pixels} * du);
        cv = low32(cv + int64_t{pixels} * dv);
        cd = low32(cd + int64_t{pixels} * dd);
      }
    }
    // Advanced for rows without pixels too, so that these values stay those of the current row.
    rowQ += qRow;
    rowU += uRow;
    rowV += vRow;
  }
}

std::string clut8ReferenceTxtFaceExp(const Face& face) {
  const Map* map = static_cast<const ObjectEntity*>(face.Owner)->TxtMap;
  // The masks wrap the coordinates only if both sizes are powers of two and each mask is its size
  // minus 1; any other map leaves the face undrawn.
  if (map == nullptr || map->Pixels == nullptr || map->WidthShift > 16 ||
      map->Width != (1u << map->WidthShift) || map->WidthMask != map->Width - 1 ||
      map->Height == 0 || (map->Height & (map->Height - 1)) != 0 ||
      map->HeightMask != map->Height - 1) {
    return "";
  }
  const Vertex* v[3];
  sortCorners(face, v);
  float x[3], y[3], u[3], c[3];
  for (int i = 0; i < 3; ++i) {
    x[i] = v[i]->ScreenX;
    y[i] = v[i]->ScreenY;
    u[i] = v[i]->TexRow;
    c[i] = v[i]->TexCol;
  }
  // Twice the signed area of the triangle, and the common divisor of both gradients, so a face
  // with its corners on one line must stop here.
  const float d = (x[0] - x[2]) * (y[1] - y[2]) - (x[1] - x[2]) * (y[0] - y[2]);
  if (d == 0.0f || y[2] - y[0] <= 0.0f) return "";
  const auto fixed = [](float value) { return truncate(value * 65536.0f); };
  const auto gradient = [&](const float* a) {
    return fixed(((a[0] - a[2]) * (y[1] - y[2]) - (a[1] - a[2]) * (y[0] - y[2])) / d);
  };
  const int32_t dudx = gradient(u), dvdx = gradient(c);
  const float longSlope = (x[2] - x[0]) / (y[2] - y[0]);
  float upperSlope;
  if (y[1] != y[0]) {
    upperSlope = (x[1] - x[0]) / (y[1] - y[0]);
  } else {
    // With a flat top this value only tells on which side the short edge lies. The first row is
    // then also the middle row, where the lower edge replaces it before any pixel is drawn.
    upperSlope = x[1] >= x[0] ? 32767.0f : -32767.0f;
  }
  const float lowerSlope = y[2] != y[1] ? (x[2] - x[1]) / (y[2] - y[1]) : 0.0f;
  // Distance from the top corner down to the first whole row; y = 3.25 starts at row 4 with 0.75,
  // and every edge value is moved on by that much.
  const float pre0 = std::ceil(y[0]) - y[0];
  int32_t longX = fixed(pre0 * longSlope + x[0]);
  int32_t shortX = fixed(pre0 * upperSlope + x[0]);
  int32_t longU = fixed(pre0 * ((u[2] - u[0]) / (y[2] - y[0])) + u[0]);
  int32_t longV = fixed(pre0 * ((c[2] - c[0]) / (y[2] - y[0])) + c[0]);
  const int32_t longStep = fixed(longSlope);
  int32_t shortStep = fixed(upperSlope);
  const int32_t uStep = fixed((u[2] - u[0]) / (y[2] - y[0]));
  const int32_t vStep = fixed((c[2] - c[0]) / (y[2] - y[0]));
  const bool longLeft = longStep < shortStep;

  const int32_t top = truncate(std::ceil(y[0]));
  const int32_t middle = truncate(std::ceil(y[1]));
  // An exclusive limit, raised by one when the bottom corner lies exactly on a row: both 9.0 and
  // 9.5 make row 9 the last.
  const int32_t bottom = truncate(std::ceil(y[2])) + (std::ceil(y[2]) == y[2] ? 1 : 0);
  const auto* texels = static_cast<const uint8_t*>(map->Pixels);
  for (int32_t row = top; row < bottom; ++row) {
    if (row == middle) {
      shortX = fixed((std::ceil(y[1]) - y[1]) * lowerSlope + x[1]);
      shortStep = fixed(lowerSlope);
    }
    const int32_t leftX = longLeft ? longX : shortX;
    const int32_t rightX = longLeft ? shortX : longX;
    // Rounds up to a whole pixel: 10.25 becomes 11, while 10.0 stays 10. The right end is rounded
    // the same way and is itself drawn.
    const int32_t left = low32(int64_t{leftX} + 65535) >> 16;
    const int32_t right = low32(int64_t{rightX} + 65535) >> 16;
    // The checks come before the row's pixels, so an abandoned face keeps the rows already drawn
    // above it.
    if (right < left) return longLeft ? "lr:xlri < 0\n" : "rl:xlri < 0\n";
    if (left < 0) return longLeft ? "lr:xli < 0\n" : "rl:(xli-xlri) < 0\n";
    if (right >= XELK_ChunkyWidth) {
      return longLeft ? "lr:(xli+xlri) >= XELK_ChunkyWidth\n" : "rl:xli >= XELK_ChunkyWidth\n";
    }
    const int32_t ceilLong = low32(((int64_t{longX} + 65535) >> 16) << 16);
    // The 16.16 distance rightwards from the long edge to its rounded-up pixel. It holds for
    // either walking direction, because the gradients are per pixel to the right and only the walk
    // changes sign.
    const int64_t prestep = int64_t{ceilLong} - longX;
    const int32_t startU = low32(longU + ((prestep * dudx) >> 16));
    const int32_t startV = low32(longV + ((prestep * dvdx) >> 16));
    for (int32_t i = 0; i <= right - left; ++i) {
      const int32_t px = longLeft ? left + i : right - i;
      const int32_t sign = longLeft ? 1 : -1;
      const int32_t pu = low32(startU + int64_t{sign} * i * dudx);
      const int32_t pv = low32(startV + int64_t{sign} * i * dvdx);
      // The mask also wraps negative coordinates: -1 in a map 64 high becomes row 63.
      const int64_t texRow = (pu >> 16) & int32_t(map->HeightMask);
      const int64_t texCol = (pv >> 16) & int32_t(map->WidthMask);
      XELK_Chunky8[int64_t{row} * XELK_ChunkyWidth + px] = texels[texRow * map->Width + texCol];
    }
    longX = low32(int64_t{longX} + longStep);
    shortX = low32(int64_t{shortX} + shortStep);
    longU = low32(int64_t{longU} + uStep);
    longV = low32(int64_t{longV} + vStep);
  }
  return "";
}
