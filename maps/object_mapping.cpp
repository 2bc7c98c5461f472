// Texture coordinates of an object's faces from a planar, cylindrical or spherical projection
// of their corners. Coordinates are kept per face corner, so a vertex that faces on both sides
// of a seam share gets the coordinates each face needs; the rasterizers wrap them at 256.
#include "maps/object_mapping.h"

#include <array>
#include <cmath>

#include "xelk/entity.h"
#include "xelk/object_mapping.h"

uint32_t MType = XELK_MapPlanar;
uint32_t MAxis = XELK_MapAxisX;
float MSizeX = 1.0f, MSizeY = 1.0f, MSizeZ = 1.0f;
float MCenterX = 0.0f, MCenterY = 0.0f, MCenterZ = 0.0f;
float MWrapWidth = 1.0f;
float MWrapHeight = 1.0f;

float safe_acos(double x) {
  if (x <= -1.0) return 3.1415927f;
  if (x >= 1.0) return 0.0f;
  return static_cast<float>(std::acos(x));
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// A corner relative to the centre: across the axis (h), up (k) and along it (a).
struct Local {
  float h, k, a;
};

Local localOf(const Vertex& vertex) {
  const float* p = vertex.Position;
  switch (MAxis) {
    case XELK_MapAxisX:
      return {p[2] - MCenterZ, MCenterY - p[1], p[0] - MCenterX};
    case XELK_MapAxisY:
      return {p[0] - MCenterX, p[2] - MCenterZ, p[1] - MCenterY};
    default:
      return {p[0] - MCenterX, MCenterY - p[1], p[2] - MCenterZ};
  }
}

// The sizes of a texel across, up and along the axis.
Local texelSizes() {
  switch (MAxis) {
    case XELK_MapAxisX:
      return {MSizeZ, MSizeY, MSizeX};
    case XELK_MapAxisY:
      return {MSizeX, MSizeZ, MSizeY};
    default:
      return {MSizeX, MSizeY, MSizeZ};
  }
}

using Corners = std::array<Local, 3>;
using Values = std::array<float, 3>;

float lengthOf(float squares) {
  return static_cast<float>(std::sqrt(static_cast<double>(squares)));
}

// Values of the corners the projection leaves undefined (known[i] false) from the others: the
// mean of two, or a copy of one; all 0 when none is known.
void fillUnknown(const std::array<bool, 3>& known, Values& values) {
  int count = 0;
  for (bool k : known) count += k;
  for (int i = 0; i < 3; ++i) {
    if (known[i]) continue;
    const int next = (i + 1) % 3, last = (i + 2) % 3;
    if (count == 2) {
      values[i] = (values[next] + values[last]) * 0.5f;
    } else if (count == 1) {
      values[i] = known[next] ? values[next] : values[last];
    } else {
      values[i] = 0.0f;
    }
  }
}

// Azimuths around the axis, 0 along +k and positive towards +h. The first corner off the axis
// takes its own; the others follow it by their signed turn from it, so that no face straddles
// the seam at ±π.
Values azimuths(const Corners& c) {
  Values r{}, theta{};
  std::array<bool, 3> known{};
  for (int i = 0; i < 3; ++i) {
    r[i] = lengthOf(c[i].h * c[i].h + c[i].k * c[i].k);
    known[i] = r[i] != 0.0f;
  }
  const auto cross = [&](int i, int j) { return c[i].h * c[j].k - c[j].h * c[i].k; };
  const auto turn = [&](int i, int j, bool negate) {
    const float angle = safe_acos((c[i].k * c[j].k + c[i].h * c[j].h) / (r[i] * r[j]));
    return negate ? -angle : angle;
  };
  int first = 0;
  while (first < 3 && !known[first]) ++first;
  if (first < 3) {
    const float alone = safe_acos(c[first].k / r[first]);
    theta[first] = c[first].h < 0.0f ? -alone : alone;
  }
  if (first == 0) {
    // With all three off the axis, a turn whose cross product is 0 (half a turn or none) goes
    // the way of the other one.
    const bool tieRule = known[1] && known[2];
    for (int j : {1, 2}) {
      if (!known[j]) continue;
      const float own = cross(0, j);
      const bool negate = own != 0.0f || !tieRule ? own > 0.0f : cross(0, 3 - j) > 0.0f;
      theta[j] = theta[0] + turn(0, j, negate);
    }
  } else if (first == 1 && known[2]) {
    theta[2] = theta[1] + turn(1, 2, cross(1, 2) > 0.0f);
  }
  fillUnknown(known, theta);
  return theta;
}

// Latitudes from the +axis pole (0) to the −axis pole (π), each corner on its own.
Values latitudes(const Corners& c) {
  Values phi{};
  std::array<bool, 3> known{};
  for (int i = 0; i < 3; ++i) {
    const float radius = lengthOf(c[i].h * c[i].h + c[i].k * c[i].k + c[i].a * c[i].a);
    known[i] = radius != 0.0f;
    if (known[i]) phi[i] = safe_acos(c[i].a / radius);
  }
  fillUnknown(known, phi);
  return phi;
}

float columnOf(float azimuth) {
  return static_cast<float>(-static_cast<double>(azimuth) *
                            (static_cast<double>(MWrapWidth) * 256.0) * (1.0 / (2.0 * kPi)));
}

float rowOf(float latitude) {
  return static_cast<float>(-static_cast<double>(latitude) *
                            (static_cast<double>(MWrapHeight) * 256.0) * (1.0 / kPi));
}

// The float a tag points at, or the default when the tag (or its address) is absent.
float floatTag(uint32_t tag, float defaultValue, const TagItem* tags) {
  const auto* value = reinterpret_cast<const float*>(GetTagData(tag, 0, tags));
  return value ? *value : defaultValue;
}

}  // namespace

void XELK_MapFace(Face* face) {
  if (!face || MType > XELK_MapSpherical || MAxis > XELK_MapAxisZ) return;
  Corners c;
  for (int i = 0; i < 3; ++i) c[i] = localOf(*face->Vert[i]);
  const Local size = texelSizes();
  Values rows{}, columns{};
  if (MType == XELK_MapPlanar) {
    for (int i = 0; i < 3; ++i) {
      columns[i] = c[i].h / size.h;
      rows[i] = -c[i].k / size.k;
    }
  } else {
    const Values theta = azimuths(c);
    for (int i = 0; i < 3; ++i) columns[i] = columnOf(theta[i]);
    if (MType == XELK_MapCylindrical) {
      for (int i = 0; i < 3; ++i) rows[i] = c[i].a / size.a;
    } else {
      const Values phi = latitudes(c);
      for (int i = 0; i < 3; ++i) rows[i] = rowOf(phi[i]);
    }
  }
  for (int i = 0; i < 3; ++i) {
    face->TexCoord[2 * i] = rows[i];
    face->TexCoord[2 * i + 1] = columns[i];
  }
}

void XELK_MapObjectA(Entity* entity, const TagItem* tags) {
  MType = static_cast<uint32_t>(GetTagData(XELKT_MapType, XELK_MapPlanar, tags));
  MAxis = static_cast<uint32_t>(GetTagData(XELKT_MapAxis, XELK_MapAxisX, tags));
  MSizeX = floatTag(XELKT_MapSizeX, 1.0f, tags);
  MSizeY = floatTag(XELKT_MapSizeY, 1.0f, tags);
  MSizeZ = floatTag(XELKT_MapSizeZ, 1.0f, tags);
  MCenterX = floatTag(XELKT_MapCenterX, 0.0f, tags);
  MCenterY = floatTag(XELKT_MapCenterY, 0.0f, tags);
  MCenterZ = floatTag(XELKT_MapCenterZ, 0.0f, tags);
  MWrapWidth = floatTag(XELKT_MapWrapWidth, 1.0f, tags);
  MWrapHeight = floatTag(XELKT_MapWrapHeight, 1.0f, tags);
  if (!entity || (entity->Kind != XELK_KindObject && entity->Kind != XELK_KindMorph)) return;
  auto* object = static_cast<ObjectEntity*>(entity);
  for (uint32_t f = 0; f < object->FaceCount; ++f) XELK_MapFace(&object->Faces[f]);
}
