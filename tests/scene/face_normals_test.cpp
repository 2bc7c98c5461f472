#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "xelk/entity.h"
#include "xelk/scene_ops.h"

namespace {

using Vec = std::array<float, 3>;

// A mesh held by the test: vertices at the given positions, faces by corner indices.
template <typename Record>
struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<Face> faces;
  Record entity{};

  Mesh(uint32_t kind, const std::vector<Vec>& positions,
       const std::vector<std::array<int, 3>>& corners)
      : vertices(positions.size()), faces(corners.size()) {
    for (size_t v = 0; v < positions.size(); ++v) {
      for (int i = 0; i < 3; ++i) vertices[v].Position[i] = positions[v][i];
      vertices[v].Normal[0] = 99.0f;  // stale values must be replaced
    }
    for (size_t f = 0; f < corners.size(); ++f) {
      for (int i = 0; i < 3; ++i) faces[f].Vert[i] = &vertices[corners[f][i]];
    }
    entity.Kind = kind;
    entity.VertexCount = static_cast<uint32_t>(vertices.size());
    entity.Vertices = vertices.data();
    entity.FaceCount = static_cast<uint32_t>(faces.size());
    entity.Faces = faces.data();
  }
};

Vec vec(const float* v) { return {v[0], v[1], v[2]}; }

// The unit square in z = 0, counter-clockwise seen from +z, and a fifth vertex no face uses.
const std::vector<Vec> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}};
const std::vector<std::array<int, 3>> kSquareFaces = {{0, 1, 2}, {0, 2, 3}};

TEST(FaceNormals, AFlatSquareFacesUpAndItsVerticesPointDown) {
  Mesh<ObjectEntity> mesh(XELK_KindObject, kSquare, kSquareFaces);
  XELK_CalcFacesNormal(&mesh.entity);
  for (const Face& face : mesh.faces) EXPECT_EQ(vec(face.Normal), (Vec{0, 0, 1}));
  for (int v = 0; v < 4; ++v) EXPECT_EQ(vec(mesh.vertices[v].Normal), (Vec{0, 0, -127})) << v;
  EXPECT_EQ(vec(mesh.vertices[4].Normal), (Vec{0, 0, 0}));
}

TEST(FaceNormals, FaceNormalsHaveUnitLengthAndVertexNormalsAreAveragesScaledBy127) {
  struct Case {
    std::vector<Vec> positions;
    Vec faceNormal;
  };
  const float h = static_cast<float>(1.0 / std::sqrt(2.0));
  const Case cases[] = {
      {{{0, 0, 0}, {2, 0, 0}, {0, 3, 0}}, {0, 0, 1}},
      {{{0, 0, 0}, {0, 3, 0}, {2, 0, 0}}, {0, 0, -1}},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 1}}, {0, -h, h}},
      {{{1, 1, 1}, {1, 1, 1}, {4, 0, 2}}, {0, 0, 0}},  // two equal corners
  };
  for (const Case& c : cases) {
    Mesh<ObjectEntity> mesh(XELK_KindObject, c.positions, {{0, 1, 2}});
    XELK_CalcFacesNormal(&mesh.entity);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(mesh.faces[0].Normal[i], c.faceNormal[i]);
      EXPECT_FLOAT_EQ(mesh.vertices[1].Normal[i], -127.0f * c.faceNormal[i]);
    }
  }
}

TEST(FaceNormals, DegenerateFacesStillCountForTheirCorners) {
  // Vertex 0 is used twice by the degenerate face, so it averages over four normals, two zero.
  Mesh<ObjectEntity> mesh(XELK_KindObject, kSquare, {{0, 1, 2}, {0, 2, 3}, {0, 0, 1}});
  XELK_CalcFacesNormal(&mesh.entity);
  EXPECT_EQ(vec(mesh.faces[2].Normal), (Vec{0, 0, 0}));
  EXPECT_EQ(vec(mesh.vertices[0].Normal), (Vec{0, 0, -63.5f}));
  EXPECT_EQ(vec(mesh.vertices[1].Normal), (Vec{0, 0, -63.5f}));
  EXPECT_EQ(vec(mesh.vertices[2].Normal), (Vec{0, 0, -127}));
}

// Two forms of the square: the first as it is, the second mirrored in x, so it faces down.
struct MorphSquare : Mesh<MorphEntity> {
  std::array<float, 5 * 6> up{}, down{};
  MorphForm second{nullptr, nullptr, down.data()};
  MorphForm first{&second, nullptr, up.data()};

  MorphSquare()
      : Mesh(XELK_KindMorph, {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}},
             kSquareFaces) {
    for (size_t v = 0; v < kSquare.size(); ++v) {
      for (int i = 0; i < 3; ++i) {
        up[6 * v + i] = kSquare[v][i];
        down[6 * v + i] = i == 0 ? -kSquare[v][i] : kSquare[v][i];
      }
    }
    entity.Forms = &first;
    entity.FormCount = 2;
  }
  Vec formNormal(const std::array<float, 30>& data, int v) const {
    return {data[6 * v + 3], data[6 * v + 4], data[6 * v + 5]};
  }
};

TEST(FaceNormals, EachMorphFormGetsItsOwnNormalsAndTheLastStaysInTheMesh) {
  MorphSquare morph;
  XELK_CalcFacesNormal(&morph.entity);
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(morph.formNormal(morph.up, v), (Vec{0, 0, -127})) << v;
    EXPECT_EQ(morph.formNormal(morph.down, v), (Vec{0, 0, 127})) << v;
    EXPECT_EQ(vec(morph.vertices[v].Normal), (Vec{0, 0, 127}));
    EXPECT_EQ(vec(morph.vertices[v].Position), (Vec{-kSquare[v][0], kSquare[v][1], 0}));
  }
  // The unused vertex gets no normal in either form; the sums start afresh for each form.
  EXPECT_EQ(morph.formNormal(morph.up, 4), (Vec{0, 0, 0}));
  EXPECT_EQ(morph.formNormal(morph.down, 4), (Vec{0, 0, 0}));
  EXPECT_EQ(vec(morph.faces[0].Normal), (Vec{0, 0, -1}));
}

TEST(FaceNormals, AMorphObjectMakesFormCountPasses) {
  MorphSquare morph;
  morph.entity.FormCount = 1;
  XELK_CalcFacesNormal(&morph.entity);
  EXPECT_EQ(morph.formNormal(morph.up, 0), (Vec{0, 0, -127}));
  EXPECT_EQ(morph.formNormal(morph.down, 0), (Vec{0, 0, 0}));  // untouched
  EXPECT_EQ(vec(morph.vertices[0].Normal), (Vec{0, 0, -127}));
}

}  // namespace
