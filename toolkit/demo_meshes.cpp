#include "toolkit/demo_meshes.h"

#include <cmath>
#include <cstdint>

namespace xelk::tools {

namespace {

constexpr float kTexels = 256.0f;
constexpr double kPi = 3.14159265358979323846;

Point3 minus(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

float dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Point3 cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

struct TexPoint {
  uint32_t index;
  float row, col;
};

// Adds the triangle turned so that its normal (b − a) × (c − a) points along `outward`.
void addTriangle(Mesh& mesh, TexPoint a, TexPoint b, TexPoint c, const Point3& outward) {
  const Point3& pa = mesh.positions[a.index];
  const Point3 normal = cross(minus(mesh.positions[b.index], pa), minus(mesh.positions[c.index], pa));
  if (dot(normal, outward) < 0.0f) std::swap(b, c);
  mesh.triangles.push_back({{a.index, b.index, c.index}, {a.row, a.col, b.row, b.col, c.row, c.col}});
}

// A quad a b c d (in order around it) as two triangles.
void addQuad(Mesh& mesh, TexPoint a, TexPoint b, TexPoint c, TexPoint d, const Point3& outward) {
  addTriangle(mesh, a, b, c, outward);
  addTriangle(mesh, a, c, d, outward);
}

uint32_t addPoint(Mesh& mesh, const Point3& p) {
  mesh.positions.push_back(p);
  return uint32_t(mesh.positions.size() - 1);
}

// The six sides of a box, each carrying the whole texture once; with shared corners the sides
// meet on eight corners, else each has four of its own.
Mesh boxSides(float width, float height, float depth, bool sharedCorners) {
  Mesh mesh;
  const Point3 half{width / 2, height / 2, depth / 2};
  uint32_t shared[8];
  for (uint32_t& corner : shared) corner = UINT32_MAX;
  // Each side: the axis it faces and its sign.
  for (int axis = 0; axis < 3; ++axis) {
    for (float sign : {-1.0f, 1.0f}) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      uint32_t corners[4];
      const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
      for (int k = 0; k < 4; ++k) {
        Point3 p{};
        p[axis] = sign * half[axis];
        p[u] = su[k] * half[u];
        p[v] = sv[k] * half[v];
        if (!sharedCorners) {
          corners[k] = addPoint(mesh, p);
          continue;
        }
        const uint32_t id = (p[0] > 0 ? 1 : 0) | (p[1] > 0 ? 2 : 0) | (p[2] > 0 ? 4 : 0);
        if (shared[id] == UINT32_MAX) shared[id] = addPoint(mesh, p);
        corners[k] = shared[id];
      }
      Point3 outward{};
      outward[axis] = sign;
      const float last = kTexels - 1.0f;
      addQuad(mesh, {corners[0], 0, 0}, {corners[1], 0, last}, {corners[2], last, last}, {corners[3], last, 0},
              outward);
    }
  }
  return mesh;
}

}  // namespace

Mesh box(float width, float height, float depth) { return boxSides(width, height, depth, false); }

Mesh closedBox(float width, float height, float depth) {
  return boxSides(width, height, depth, true);
}

Mesh sphere(float radius, uint32_t segments, uint32_t rings, float repeat) {
  Mesh mesh;
  // Rows of corners from the top (−y) to the bottom; a seam column repeats the first one so the
  // texture can run on to its end.
  for (uint32_t ring = 0; ring <= rings; ++ring) {
    const double polar = kPi * ring / rings;
    for (uint32_t segment = 0; segment <= segments; ++segment) {
      const double around = 2 * kPi * segment / segments;
      addPoint(mesh, {float(radius * std::sin(polar) * std::cos(around)), float(-radius * std::cos(polar)),
                      float(radius * std::sin(polar) * std::sin(around))});
    }
  }
  const auto at = [&](uint32_t ring, uint32_t segment) {
    return TexPoint{ring * (segments + 1) + segment, kTexels * ring / rings,
                    kTexels * repeat * segment / segments};
  };
  for (uint32_t ring = 0; ring < rings; ++ring) {
    for (uint32_t segment = 0; segment < segments; ++segment) {
      const TexPoint a = at(ring, segment), b = at(ring, segment + 1), c = at(ring + 1, segment + 1),
                     d = at(ring + 1, segment);
      const Point3 outward = mesh.positions[c.index];
      if (ring == 0) {
        addTriangle(mesh, a, c, d, outward);  // the top row's upper corners meet at the pole
      } else if (ring == rings - 1) {
        addTriangle(mesh, a, b, c, outward);
      } else {
        addQuad(mesh, a, b, c, d, outward);
      }
    }
  }
  return mesh;
}

Mesh torus(float ringRadius, float tubeRadius, uint32_t segments, uint32_t sides) {
  Mesh mesh;
  for (uint32_t segment = 0; segment <= segments; ++segment) {
    const double around = 2 * kPi * segment / segments;
    for (uint32_t side = 0; side <= sides; ++side) {
      const double tube = 2 * kPi * side / sides;
      const double reach = ringRadius + tubeRadius * std::cos(tube);
      addPoint(mesh, {float(reach * std::cos(around)), float(tubeRadius * std::sin(tube)),
                      float(reach * std::sin(around))});
    }
  }
  const auto at = [&](uint32_t segment, uint32_t side) {
    return TexPoint{segment * (sides + 1) + side, kTexels * side / sides, 2 * kTexels * segment / segments};
  };
  for (uint32_t segment = 0; segment < segments; ++segment) {
    const double around = 2 * kPi * (segment + 0.5) / segments;
    const Point3 centre{float(ringRadius * std::cos(around)), 0.0f, float(ringRadius * std::sin(around))};
    for (uint32_t side = 0; side < sides; ++side) {
      const TexPoint a = at(segment, side), b = at(segment + 1, side), c = at(segment + 1, side + 1),
                     d = at(segment, side + 1);
      const Point3 mid = mesh.positions[a.index];
      addQuad(mesh, a, b, c, d, minus(mid, centre));
    }
  }
  return mesh;
}

Mesh floorGrid(float size, uint32_t cells) {
  Mesh mesh;
  const float step = size / cells;
  for (uint32_t j = 0; j < cells; ++j) {
    for (uint32_t i = 0; i < cells; ++i) {
      const float x = -size / 2 + i * step, z = -size / 2 + j * step;
      // Corners of their own per square, so each square holds the texture from 0 to 255.
      const uint32_t a = addPoint(mesh, {x, 0, z}), b = addPoint(mesh, {x + step, 0, z}),
                     c = addPoint(mesh, {x + step, 0, z + step}), d = addPoint(mesh, {x, 0, z + step});
      const float last = kTexels - 1.0f;
      addQuad(mesh, {a, 0, 0}, {b, 0, last}, {c, last, last}, {d, last, 0}, {0, -1, 0});
    }
  }
  return mesh;
}

}  // namespace xelk::tools
