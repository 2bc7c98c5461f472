// The demo scene's shapes, made by the host: corner positions and triangles with texture
// coordinates in texels. The engine's camera space runs x right, y down, z away from the eye,
// and the demo's world the same way, so "up" is −y. Triangles are wound so that they face
// outwards: seen from outside, their corners run counter-clockwise on the screen, which the
// scene transform keeps.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace xelk::tools {

using Point3 = std::array<float, 3>;

struct MeshTriangle {
  std::array<uint32_t, 3> corner;
  std::array<float, 6> texCoord;  // row and column of each corner, in texels
};

struct Mesh {
  std::vector<Point3> positions;
  std::vector<MeshTriangle> triangles;
};

// A box centred on the origin; each side has corners of its own (so its normals stay flat) and
// carries the whole texture once.
Mesh box(float width, float height, float depth);

// The same box on eight shared corners: a closed surface, as shadow volumes need.
Mesh closedBox(float width, float height, float depth);

// A sphere of `segments` around and `rings` from top to bottom; the texture wraps `repeat`
// times around it.
Mesh sphere(float radius, uint32_t segments, uint32_t rings, float repeat);

// A torus about the y axis: ring radius, tube radius, segments around the ring and the tube.
Mesh torus(float ringRadius, float tubeRadius, uint32_t segments, uint32_t sides);

// A square floor in the plane y = 0 facing up, `cells` × `cells` squares, the texture once
// per square.
Mesh floorGrid(float size, uint32_t cells);

}  // namespace xelk::tools
