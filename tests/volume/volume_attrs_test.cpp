/*
 * Checks how setting attributes on a volume entity builds its three stacks of slice quads, its
 * noise maps and its packed colour, and how one stack is picked and made current. Tests change the
 * fixture's volume through set(), whose result is the number of tags taken, and then read the
 * entity's fields directly. Several call set() more than once, since what is kept or rebuilt
 * depends on the state the earlier call left. At the end, chooseVolumeStack picks a stack from the
 * matrix, and useVolumeStack points the entity at a stack's arrays and sets its addressing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "raster/volume/volume_offset.h"
#include "tests/volume/volume_fixture.h"
#include "xelk/entity.h"
#include "xelk/volume.h"

namespace {

using VolumeAttrs = VolumeFixture;

TEST_F(VolumeAttrs, ANewVolumeHasOneSliceAStackAndNothingElse) {
  VolumeEntity& v = volume();
  EXPECT_STREQ(v.Name, "volume");
  EXPECT_EQ(v.Flags, uint32_t{EFVisible});
  EXPECT_EQ(v.SurfaceFlags, 0x80000100u);
  EXPECT_EQ(v.VolumeFlags, 0u);
  EXPECT_EQ(v.VolumeColor, 0u);
  EXPECT_EQ(v.VolumeColorMap, nullptr);
  EXPECT_EQ(v.VolumeTransMap, nullptr);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(v.VolumeRes[axis], 1u);
    EXPECT_EQ(v.VolumeSize[axis], 0.0f);
    ASSERT_NE(v.SliceVertices[axis], nullptr);
    ASSERT_NE(v.SliceFaces[axis], nullptr);
    // A slice is four vertices and two triangles; the second triangle ends at vertex 3, which
    // closes the quad.
    EXPECT_EQ(v.SliceFaces[axis][1].Vert[2], &v.SliceVertices[axis][3]);
  }
}

// The 4 x 2 x 8 box of the slice table, sizes 4, 2 and 8: every corner's position and voxel
// coordinates, and every slice's offset into the map.
TEST_F(VolumeAttrs, SlicesSpanTheBoxWithVoxelCornersAndMapOffsets) {
  set({{XELKT_VolumeSizeX, floatTag(4)}, {XELKT_VolumeSizeY, floatTag(2)},
       {XELKT_VolumeSizeZ, floatTag(8)}, {XELKT_VolumeResX, 4}, {XELKT_VolumeResY, 2},
       {XELKT_VolumeResZ, 8}});
  const VolumeEntity& v = volume();
  struct Expected {
    uint32_t slices;
    std::array<std::array<float, 3>, 4> cornerSigns;  // 0 marks the slice axis
    std::array<float, 4> rows, cols;
    uint32_t offsetStride;
  };
  // Rows and columns run along y and z in the x stack, z and x in the y stack, and y and x in the
  // z stack, from 0 to the resolution less one. The last number is the map distance between
  // neighbouring slices: 1, then 4 voxels of x, then 4 * 2 = 8 for a whole xy layer.
  const Expected stacks[3] = {
      {4, {{{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}}}, {0, 1, 1, 0}, {0, 0, 7, 7}, 1},
      {2, {{{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}}, {0, 0, 7, 7}, {0, 3, 3, 0}, 4},
      {8, {{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}}, {0, 0, 1, 1}, {0, 3, 3, 0}, 8},
  };
  const float half[3] = {2, 1, 4};
  for (uint32_t s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    const Expected& e = stacks[s];
    for (uint32_t k = 0; k < e.slices; ++k) {
      // Slices start on the box's negative side and stop one step short of the positive one: size
      // 4 in 4 slices gives -2, -1, 0 and 1. These sizes and counts are powers of two, so the
      // floats compare exactly.
      const float at = (v.VolumeSize[s] / e.slices) * k - v.VolumeSize[s] * 0.5f;
      for (int c = 0; c < 4; ++c) {
        const Vertex& corner = v.SliceVertices[s][4 * k + c];
        for (int axis = 0; axis < 3; ++axis) {
          const float want = axis == int(s) ? at : e.cornerSigns[c][axis] * half[axis];
          EXPECT_EQ(corner.Position[axis], want) << "slice " << k << " corner " << c;
        }
        EXPECT_EQ(corner.TexRow, e.rows[c]);
        EXPECT_EQ(corner.TexCol, e.cols[c]);
      }
      for (int f = 0; f < 2; ++f) {
        const Face& face = v.SliceFaces[s][2 * k + f];
        EXPECT_EQ(face.Owner, &v);
        EXPECT_EQ(volumeOffsetOf(face), k * e.offsetStride);
      }
    }
    EXPECT_EQ(v.VolumeLog2[s], uint32_t(__builtin_ctz(e.slices)));
    EXPECT_EQ(v.VolumeMask[s], e.slices - 1);
  }
}

TEST_F(VolumeAttrs, TheNoiseMapIsClearAtRowZeroAndBelowTEverywhere) {
  set({{XELKT_VolumeResX, 4}, {XELKT_VolumeResY, 2}, {XELKT_VolumeResZ, 8},
       {XELKT_VolumeTransMap, 1}, {XELKT_VolumeColor, 0xC0102030}});
  ASSERT_NE(volume().VolumeTransMap, nullptr);
  EXPECT_EQ(volume().VolumeFlags, uint32_t{VFTransMap});
  bool anyOpaque = false;
  for (uint32_t z = 0; z < 8; ++z) {
    for (uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(voxel(x, 0, z), 0);
      EXPECT_LT(voxel(x, 1, z), 0xC0);
      anyOpaque |= voxel(x, 1, z) != 0;
    }
  }
  // An all-zero map would pass the checks in the loop, so at least one voxel must be non-zero.
  EXPECT_TRUE(anyOpaque);
}

TEST_F(VolumeAttrs, ByteTagsOverrideTheColourWhateverTheirPlaceInTheList) {
  EXPECT_EQ(set({{XELKT_VolumeTrans, 0x11}, {XELKT_VolumeBlue, 0x22},
                 {XELKT_VolumeColor, 0xAABBCCDD}}),
            3u);
  // The colour packs transparency, red, green and blue from the top byte down: 0xAABBCCDD with its
  // top byte set to 0x11 and its lowest to 0x22.
  EXPECT_EQ(volume().VolumeColor, 0x11BBCC22u);
  EXPECT_EQ(set({{XELKT_VolumeRed, 0}, {XELKT_VolumeGreen, 0xFF}}), 2u);
  // The bytes not named in this call keep their values from the one before: 0x11 on top and 0x22
  // at the bottom.
  EXPECT_EQ(volume().VolumeColor, 0x1100FF22u);
}

TEST_F(VolumeAttrs, BooleanTagsReadOnlyTheLow16Bits) {
  set({{XELKT_VolumeTransMap, 0x10000}, {XELKT_VolumeColorMap, 0x10001}});
  EXPECT_EQ(volume().VolumeTransMap, nullptr);
  EXPECT_NE(volume().VolumeColorMap, nullptr);
  EXPECT_EQ(volume().VolumeFlags, uint32_t{VFColorMap});
}

TEST_F(VolumeAttrs, TheResultCountsEveryTagFoundEvenUnchangedOnes) {
  EXPECT_EQ(set({}), 0u);
  // Four tags give 3: the bare number 0x803D0F0D is not counted, while the others are, although
  // they repeat the values already in place.
  EXPECT_EQ(set({{XELKT_VolumeResX, 1}, {XELKT_VolumeSizeY, floatTag(0)}, {0x803D0F0D, 1},
                 {XELKT_VolumeColorMap, 0}}),
            3u);
  // Looked up once each: a second copy of a tag is not counted.
  EXPECT_EQ(set({{XELKT_VolumeRed, 1}, {XELKT_VolumeRed, 2}}), 1u);
  // The first copy of a repeated tag is the one used: red is 1, not 2.
  EXPECT_EQ(volume().VolumeColor, 0x00010000u);
}

// A word no rebuild keeps: the stacks' arrays are made zero-filled, so it survives only where
// the arrays stayed.
void markStacks(VolumeEntity& v) {
  // Reads through all three stacks, so no resolution may be zero when this is called: an empty
  // stack has a null array.
  for (Vertex* vertices : v.SliceVertices) vertices[0].CamPos[0] = 1234;
}

bool stacksKept(const VolumeEntity& v) {
  // True only if all three marks survive, so a single rebuilt stack is enough to make it false.
  return std::all_of(std::begin(v.SliceVertices), std::end(v.SliceVertices),
                     [](const Vertex* vertices) { return vertices[0].CamPos[0] == 1234; });
}

TEST_F(VolumeAttrs, WithBothMapsOnlyNewResolutionsRebuildButEveryCallDrawsNewNoise) {
  set({{XELKT_VolumeResX, 16}, {XELKT_VolumeResY, 16}, {XELKT_VolumeResZ, 16},
       {XELKT_VolumeColorMap, 1}, {XELKT_VolumeTransMap, 1}, {XELKT_VolumeTrans, 255}});
  markStacks(volume());
  const uint8_t* map = volume().VolumeTransMap;
  // A copy is needed because the next call writes its noise into the same memory.
  const std::vector<uint8_t> before(map, map + 16 * 16 * 16);
  set({{XELKT_VolumeColor, 0x10000000}});
  EXPECT_TRUE(stacksKept(volume()));
  EXPECT_EQ(volume().VolumeTransMap, map);
  const std::vector<uint8_t> after(map, map + 16 * 16 * 16);
  EXPECT_NE(after, before);
  // The new colour's top byte, 0x10, replaces the transparency of 255 and bounds the new noise.
  EXPECT_LT(*std::max_element(after.begin(), after.end()), 0x10);
  set({{XELKT_VolumeResZ, 8}});
  EXPECT_FALSE(stacksKept(volume()));
}

TEST_F(VolumeAttrs, WithoutBothMapsEveryCallRebuildsAllStacks) {
  set({{XELKT_VolumeResX, 4}, {XELKT_VolumeTransMap, 1}});
  markStacks(volume());
  set({{XELKT_VolumeResX, 4}});
  // The resolution is the same as before; with no colour map present, even that call rebuilds.
  EXPECT_FALSE(stacksKept(volume()));
  ASSERT_NE(volume().VolumeTransMap, nullptr);  // the request stays from the flags
}

TEST_F(VolumeAttrs, ASizeTagMovesTheCornersOfKeptStacks) {
  set({{XELKT_VolumeColorMap, 1}, {XELKT_VolumeTransMap, 1}});
  markStacks(volume());
  set({{XELKT_VolumeSizeZ, floatTag(6)}});
  ASSERT_TRUE(stacksKept(volume()));
  // At resolution 1 the only z slice lies at -6 / 2 = -3, while corner 2 of the x stack is on the
  // positive z side, at +3. Both moved although the arrays stayed.
  EXPECT_EQ(volume().SliceVertices[XELK_VolumeStackZ][0].Position[2], -3.0f);
  EXPECT_EQ(volume().SliceVertices[XELK_VolumeStackX][2].Position[2], 3.0f);
}

TEST_F(VolumeAttrs, AnyCallLeavesExactlyVolumeAndTwoSided) {
  volume().SurfaceFlags |= SFGlow | SFCastShadows | SFTxt;
  set({});
  // Even an empty tag list, which counts 0 tags, resets these flags.
  EXPECT_EQ(volume().SurfaceFlags, 0x80000100u);
}

TEST_F(VolumeAttrs, AResolutionOfZeroLeavesItsStackEmptyAndMakesNoMaps) {
  set({{XELKT_VolumeResY, 0}, {XELKT_VolumeColorMap, 1}, {XELKT_VolumeTransMap, 1}});
  EXPECT_EQ(volume().SliceVertices[XELK_VolumeStackY], nullptr);
  EXPECT_EQ(volume().SliceFaces[XELK_VolumeStackY], nullptr);
  EXPECT_NE(volume().SliceVertices[XELK_VolumeStackX], nullptr);
  // One zero resolution leaves 4 * 0 = 0 voxels' worth of map at any other size, so both requests
  // go unmet, while the x stack still has its slice.
  EXPECT_EQ(volume().VolumeColorMap, nullptr);
  EXPECT_EQ(volume().VolumeTransMap, nullptr);
}

// Resolutions the voxel addressing cannot reach are refused whole: nothing changes.
TEST_F(VolumeAttrs, UnaddressableResolutionsAreRefused) {
  // 3 and 6 are not powers of two; 512 and 65536 are, but are still refused. The voxel count alone
  // does not decide: 512 x 256 x 1 and the 256 x 256 x 2 accepted below both come to 131072.
  const std::array<std::array<uint32_t, 3>, 4> refused = {{
      {3, 1, 1}, {512, 256, 1}, {1, 1, 65536}, {1, 6, 4}}};
  for (const auto& r : refused) {
    EXPECT_EQ(set({{XELKT_VolumeResX, r[0]}, {XELKT_VolumeResY, r[1]}, {XELKT_VolumeResZ, r[2]},
                   {XELKT_VolumeTrans, 9}}),
              0u);
    // The same volume goes through all the cases, so a change let through by one would also show
    // in the next. The transparency tag, valid by itself, is dropped with the rest.
    EXPECT_EQ(volume().VolumeRes[0] * volume().VolumeRes[1] * volume().VolumeRes[2], 1u);
    EXPECT_EQ(volume().VolumeColor, 0u);
  }
  EXPECT_EQ(set({{XELKT_VolumeResX, 256}, {XELKT_VolumeResY, 256}, {XELKT_VolumeResZ, 2}}), 3u);
}

TEST_F(VolumeAttrs, GetVolumeAttrsReadsAndWritesNothing) {
  uint32_t probe = 77;
  const TagItem tags[] = {{XELKT_VolumeResX, reinterpret_cast<uintptr_t>(&probe)}, {TAG_DONE, 0}};
  EXPECT_EQ(XELK_GetVolumeAttrsA(&volume(), tags), 0u);
  EXPECT_EQ(probe, 77u);
}

// The stack drawn follows the third column of the entity's matrix; ties go to the later axis.
TEST_F(VolumeAttrs, TheStackFacingTheCameraIsChosenTiesToTheLaterAxis) {
  struct Case {
    std::array<float, 3> column;
    uint32_t stack;
  };
  // Magnitudes are compared, not signs: -0.7 beats 0.4 and picks y, and -0.4 ties with 0.4, which
  // goes to z.
  const Case cases[] = {
      {{0.9f, 0.1f, -0.2f}, XELK_VolumeStackX}, {{0.5f, 0.5f, 0.2f}, XELK_VolumeStackY},
      {{0.3f, 0.3f, 0.3f}, XELK_VolumeStackZ},  {{0.1f, -0.4f, 0.4f}, XELK_VolumeStackZ},
      {{-0.6f, 0.6f, 0.6f}, XELK_VolumeStackZ}, {{0.1f, -0.7f, 0.4f}, XELK_VolumeStackY},
  };
  for (const Case& c : cases) {
    for (int row = 0; row < 3; ++row) volume().Matrix[row][2] = c.column[row];
    EXPECT_EQ(chooseVolumeStack(volume()), c.stack)
        << c.column[0] << " " << c.column[1] << " " << c.column[2];
  }
}

// X = 4, Y = 8, Z = 16: lx = 2, ly = 3.
TEST_F(VolumeAttrs, EachStackGetsItsAddressingAndItsSlices) {
  set({{XELKT_VolumeResX, 4}, {XELKT_VolumeResY, 8}, {XELKT_VolumeResZ, 16}});
  struct Expected {
    uint32_t rowShift, rowMask, colShift, colMask, slices;
  };
  // A voxel's index is z << 5 | y << 2 | x. Each shift moves a coordinate whose whole part starts
  // at bit 16 straight to its field, and the mask wraps it: y has shift 16 - 2 = 14, so y = 3
  // gives 0x30000 >> 14 = 12, which is 3 rows of 4 voxels.
  const Expected stacks[3] = {
      {14, 7u << 2, 11, 15u << 5, 4}, {11, 15u << 5, 16, 3, 8}, {14, 7u << 2, 16, 3, 16}};
  for (uint32_t s = 0; s < 3; ++s) {
    useVolumeStack(volume(), s);
    const VolumeEntity& v = volume();
    EXPECT_EQ(v.VolumeRowShift, stacks[s].rowShift) << s;
    EXPECT_EQ(v.VolumeRowMask, stacks[s].rowMask) << s;
    EXPECT_EQ(v.VolumeColShift, stacks[s].colShift) << s;
    EXPECT_EQ(v.VolumeColMask, stacks[s].colMask) << s;
    // The pointers themselves are compared: the entity shares the stack's arrays and holds no copy
    // of them.
    EXPECT_EQ(v.Vertices, v.SliceVertices[s]);
    EXPECT_EQ(v.Faces, v.SliceFaces[s]);
    EXPECT_EQ(v.VertexCount, 4 * stacks[s].slices);
    EXPECT_EQ(v.FaceCount, 2 * stacks[s].slices);
  }
}

}  // namespace
