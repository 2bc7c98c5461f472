// Object mapping: corners projected onto a plane, a cylinder or a sphere become the faces'
// rows and columns, in texels, by the mapping that the tags set.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "maps/object_mapping.h"
#include "xelk/entity.h"
#include "xelk/object_mapping.h"

namespace {

using Point = std::array<float, 3>;

// One face and the texels its corners must reach. Every table entry gives the members up to
// columns; the later ones default to values that neither scale nor shift, so an entry names them
// only when it tests them. Entries are filled by position: one that sets wrapWidth has to spell
// out sizes and centre first, and a member added in the middle would shift the values after it.
struct MappingCase {
  const char* name;
  uint32_t type, axis;
  std::array<Point, 3> corners;
  // Expected texels are signed and not folded into one turn, so -128.4 and 128 are both proper
  // results.
  std::array<float, 3> rows, columns;
  Point sizes = {1, 1, 1};
  Point centre = {0, 0, 0};
  float wrapWidth = 1, wrapHeight = 1;
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// raw bytes of the struct, so it has to stay in the namespace of MappingCase.
void PrintTo(const MappingCase& c, std::ostream* out) { *out << c.name; }

// One object of one face, mapped through the entry with every tag given.
class Mapping : public testing::TestWithParam<MappingCase> {};

// Builds the smallest object that can be mapped, one face on three vertices of its own, and reads
// the result back from the face, since the mapping writes there and not into the vertices.
TEST_P(Mapping, GivesEachCornerItsRowAndColumn) {
  const MappingCase& c = GetParam();
  std::array<Vertex, 3> vertices{};
  Face face{};
  for (int i = 0; i < 3; ++i) {
    for (int axis = 0; axis < 3; ++axis) vertices[i].Position[axis] = c.corners[i][axis];
    // The face holds pointers to its corners, so the vertices must stay in place until the mapping
    // has run.
    face.Vert[i] = &vertices[i];
  }
  ObjectEntity object{};
  object.Kind = XELK_KindObject;
  object.FaceCount = 1;
  object.Faces = &face;
  // Float tags carry the address of the value, not the value. Taking the parameter by reference
  // matters: by value, each address would be that of a copy gone before the call.
  const auto address = [](const float& value) { return reinterpret_cast<uintptr_t>(&value); };
  // Type and axis travel as plain integers and the eight floats by address; TAG_DONE ends the
  // list.
  const TagItem tags[] = {{XELKT_MapType, c.type},
                          {XELKT_MapAxis, c.axis},
                          {XELKT_MapSizeX, address(c.sizes[0])},
                          {XELKT_MapSizeY, address(c.sizes[1])},
                          {XELKT_MapSizeZ, address(c.sizes[2])},
                          {XELKT_MapCenterX, address(c.centre[0])},
                          {XELKT_MapCenterY, address(c.centre[1])},
                          {XELKT_MapCenterZ, address(c.centre[2])},
                          {XELKT_MapWrapWidth, address(c.wrapWidth)},
                          {XELKT_MapWrapHeight, address(c.wrapHeight)},
                          {TAG_DONE, 0}};
  XELK_MapObjectA(&object, tags);
  for (int i = 0; i < 3; ++i) {
    // TexCoord interleaves the corners as row, column, row, column, so corner 2 is at indices 4
    // and 5.
    EXPECT_NEAR(face.TexCoord[2 * i], c.rows[i], 1e-3) << "row of corner " << i;
    EXPECT_NEAR(face.TexCoord[2 * i + 1], c.columns[i], 1e-3) << "column of corner " << i;
  }
}

// Serves the seam case. kNearSeam comes to about -127.593. The corner across the seam would have
// +127.593 from its own azimuth, but is expected one turn of 256 lower, at -128.407, which keeps
// the face 0.8 texel wide instead of stretching it round the whole map.
constexpr float kPi = 3.14159265358979f;
// A turn of 1/100 radian to either side of the seam behind the axis (+k is 0, ±π behind).
const float kNearSeam = (kPi - 0.01f) * -128.0f / kPi;

// On a cylinder or sphere the column is the azimuth times -128/π times wrapWidth: π/2 gives -64,
// or -128 when wrapped twice. A sphere's row is the angle from the positive axis times -256/π
// times wrapHeight, so the equator at wrapHeight 2 gives -256. A corner on the axis has no
// azimuth: it is expected at the mean of the other two columns (-64 and 0 give -32), at the one
// known column, or at 0 if none is known. A corner at a sphere's centre is expected halfway
// between the other rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mapping,
    testing::Values(
        MappingCase{"PlanarZ",
                    XELK_MapPlanar,
                    XELK_MapAxisZ,
                    {{{3, 5, 7}, {0, 0, 0}, {-2, -1, 9}}},
                    {5, 0, -1},
                    {3, 0, -2}},
        MappingCase{"PlanarY",
                    XELK_MapPlanar,
                    XELK_MapAxisY,
                    {{{2, 9, 4}, {0, 0, 0}, {-1, 3, -6}}},
                    {-4, 0, 6},
                    {2, 0, -1}},
        // Across the X axis runs z, up runs −y; each divided by its own axis's size.
        MappingCase{"PlanarXCentredAndSized",
                    XELK_MapPlanar,
                    XELK_MapAxisX,
                    {{{5, 10, 19}, {1, 2, 3}, {0, -2, -5}}},
                    {2, 0, -1},
                    {2, 0, -1},
                    {2, 4, 8},
                    {1, 2, 3}},
        // h = x, k = z: azimuths π/2, 0, −π/2; rows are the height along y over its size.
        MappingCase{"CylinderAzimuths",
                    XELK_MapCylindrical,
                    XELK_MapAxisY,
                    {{{1, 2, 0}, {0, 4, 1}, {-1, 6, 0}}},
                    {1, 2, 3},
                    {-64, 0, 64},
                    {1, 2, 1}},
        MappingCase{"CylinderWrapsTwice",
                    XELK_MapCylindrical,
                    XELK_MapAxisY,
                    {{{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}}},
                    {0, 0, 0},
                    {-128, 0, 128},
                    {1, 1, 1},
                    {0, 0, 0},
                    2},
        // Just below +π and just above −π: the later corner follows the first past the seam.
        MappingCase{"CylinderSeam",
                    XELK_MapCylindrical,
                    XELK_MapAxisY,
                    {{{std::sin(0.01f), 0, -std::cos(0.01f)},
                      {-std::sin(0.01f), 0, -std::cos(0.01f)},
                      {std::sin(0.01f), 1, -std::cos(0.01f)}}},
                    {0, 0, 1},
                    {kNearSeam, kNearSeam - 2 * 0.01f * 128 / kPi, kNearSeam}},
        MappingCase{"CylinderSecondCornerOnTheAxis",
                    XELK_MapCylindrical,
                    XELK_MapAxisY,
                    {{{1, 0, 0}, {0, 5, 0}, {0, 0, 1}}},
                    {0, 5, 0},
                    {-64, -32, 0}},
        MappingCase{"CylinderFirstCornerOnTheAxis",
                    XELK_MapCylindrical,
                    XELK_MapAxisY,
                    {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}},
                    {0, 0, 0},
                    {-32, -64, 0}},
        MappingCase{"CylinderTwoCornersOnTheAxis",
                    XELK_MapCylindrical,
                    XELK_MapAxisY,
                    {{{0, 1, 0}, {0, 2, 0}, {1, 0, 0}}},
                    {1, 2, 0},
                    {-64, -64, -64}},
        MappingCase{"CylinderAllOnTheAxis",
                    XELK_MapCylindrical,
                    XELK_MapAxisY,
                    {{{0, 1, 0}, {0, 2, 0}, {0, 3, 0}}},
                    {1, 2, 3},
                    {0, 0, 0}},
        // On axis Z, up is −y: a corner at −y lies at azimuth 0, one at +x at π/2.
        MappingCase{"CylinderAxisZ",
                    XELK_MapCylindrical,
                    XELK_MapAxisZ,
                    {{{0, -1, 0}, {1, 0, 3}, {0, 1, 0}}},
                    {0, 3, 0},
                    {0, -64, -128}},
        MappingCase{"SpherePoles",
                    XELK_MapSpherical,
                    XELK_MapAxisZ,
                    {{{0, 0, 5}, {0, 0, -5}, {1, 0, 0}}},
                    {0, -512, -256},
                    {-64, -64, -64},
                    {1, 1, 1},
                    {0, 0, 0},
                    1,
                    2},
        MappingCase{"SphereCornerAtTheCentre",
                    XELK_MapSpherical,
                    XELK_MapAxisZ,
                    {{{0, 0, 2}, {0, 0, 0}, {1, 0, 0}}},
                    {0, -64, -128},
                    {-64, -64, -64}},
        MappingCase{"SphereCentredOffTheOrigin",
                    XELK_MapSpherical,
                    XELK_MapAxisX,
                    {{{13, 5, 5}, {10, 5, 5}, {10, 5, 6}}},
                    {0, -64, -128},
                    {-64, -64, -64},
                    {1, 1, 1},
                    {10, 5, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

// std::acos gives NaN outside -1 to 1, and NaN equals nothing, so these exact comparisons also
// show that the argument is limited first.
TEST(SafeArcCosine, ClampsOutsideMinusOneToOne) {
  EXPECT_EQ(safe_acos(-1.0), 3.1415927f);
  EXPECT_EQ(safe_acos(-7.5), 3.1415927f);
  EXPECT_EQ(safe_acos(1.0), 0.0f);
  // A cosine computed by division can end up this little above 1 through rounding alone.
  EXPECT_EQ(safe_acos(1.0000001), 0.0f);
  EXPECT_EQ(safe_acos(0.25), static_cast<float>(std::acos(0.25)));
}

// A square of two faces sharing two corners, mapped planar on Z.
struct Square {
  // Everything starts zeroed, so the square lies in the plane z = 0 and its texture coordinates
  // begin at 0.
  std::array<Vertex, 4> vertices{};
  std::array<Face, 2> faces{};
  ObjectEntity object{};
  // The faces point into this object's own vertices, and object.Faces into its own faces. A copied
  // Square would still point into its source, so build each one where it is used.
  Square() {
    const float corners[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int i = 0; i < 4; ++i) {
      vertices[i].Position[0] = corners[i][0];
      vertices[i].Position[1] = corners[i][1];
    }
    // Both faces start at corner 0 and share the diagonal from corner 0 to corner 2.
    const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f) {
      for (int i = 0; i < 3; ++i) faces[f].Vert[i] = &vertices[order[f][i]];
    }
    object.Kind = XELK_KindObject;
    object.FaceCount = 2;
    object.Faces = faces.data();
  }
};

// The mapping settings are globals that keep their values after a call. The first call therefore
// moves some of them off their defaults, and the second must bring them back.
TEST(MapObject, AbsentTagsSetTheirDefaults) {
  Square square;
  const float size = 2, centre = 1;
  const TagItem sized[] = {{XELKT_MapType, XELK_MapCylindrical},
                           {XELKT_MapAxis, XELK_MapAxisZ},
                           {XELKT_MapSizeX, reinterpret_cast<uintptr_t>(&size)},
                           {XELKT_MapCenterY, reinterpret_cast<uintptr_t>(&centre)},
                           {TAG_DONE, 0}};
  XELK_MapObjectA(&square.object, sized);
  EXPECT_EQ(MType, XELK_MapCylindrical);
  EXPECT_EQ(MSizeX, 2.0f);
  EXPECT_EQ(MCenterY, 1.0f);
  const TagItem none[] = {{TAG_DONE, 0}};
  // A list holding only the end tag still maps the object, with every setting at its default.
  XELK_MapObjectA(&square.object, none);
  EXPECT_EQ(MType, XELK_MapPlanar);
  EXPECT_EQ(MAxis, XELK_MapAxisX);
  for (float value : {MSizeX, MSizeY, MSizeZ, MWrapWidth, MWrapHeight}) EXPECT_EQ(value, 1.0f);
  for (float value : {MCenterX, MCenterY, MCenterZ}) EXPECT_EQ(value, 0.0f);
  // Planar on X: column z, row y; both faces are mapped.
  EXPECT_EQ(square.faces[1].TexCoord[2], 4.0f);
  // Index 4 is the row of the second face's third corner, vertex 3 at (0, 4, 0): (4 - 0) / 1 = 4.
  // The centre of 1 left from the first call would give 3.
  EXPECT_EQ(square.faces[1].TexCoord[4], 4.0f);
}

TEST(MapObject, AProjectionOrAxisOutOfRangeLeavesTheFacesAsTheyAre) {
  // Each pair puts the value 3 in one setting and 0 in the other, so either one alone has to stop
  // the mapping.
  for (const auto& [type, axis] : {std::pair{3u, 0u}, std::pair{0u, 3u}}) {
    Square square;
    // Corner 0 of both faces is the origin, whose planar row is 0, so a 7 that survives shows that
    // nothing was written.
    for (Face& face : square.faces) face.TexCoord[0] = 7.0f;
    const TagItem tags[] = {{XELKT_MapType, type}, {XELKT_MapAxis, axis}, {TAG_DONE, 0}};
    XELK_MapObjectA(&square.object, tags);
    for (const Face& face : square.faces) {
      EXPECT_EQ(face.TexCoord[0], 7.0f);
      EXPECT_EQ(face.TexCoord[1], 0.0f);
    }
  }
}

}  // namespace
