/*
 * Holds the CLUT8 and RGB15 face function tables, and the compile-time names of their cells,
 * against two name grids written out by hand. The grids give the expected name of each table
 * index; faceCell gives the member a cell stands for, which decides where the NULL face belongs
 * and which cells must share a function. The tests loop over kTables, so one body serves both
 * models, and failures print the model's label with the index. The last test checks the names of
 * entry points that have no cell in the grids.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "raster/face_member.h"
#include "xelk/face_raster.h"

namespace {

// The grids as the rasterizer families name their members: one row per value of the low four
// bits, columns for +0, +16 (Prs), +32 (Gur), +48, +64 (Fog), +80, +96, +112; "-" has none.
using Grid = std::array<std::array<std::string_view, 8>, 16>;

// Names repeat where a bit makes no difference: +16 changes nothing without Txt, so row 0 has
// "Clr" in columns 0 and 1. Rows 8 to 11 are empty because the Bmp bit needs Env beside it, and
// the rows with both Txt and Env, or with Bmp, have no Gur member.
constexpr Grid kCLUT8Grid{{
    {"Clr", "Clr", "ClrGur", "ClrGur", "ClrFog", "ClrFog", "ClrGurFog", "ClrGurFog"},
    {"Trn", "Trn", "TrnGur", "TrnGur", "TrnFog", "TrnFog", "TrnGurFog", "TrnGurFog"},
    {"Txt_exp", "TxtPrs", "TxtGur", "TxtPrsGur", "TxtFog", "TxtPrsFog", "TxtGurFog",
     "TxtPrsGurFog"},
    {"TrnTxt", "TrnTxtPrs", "TrnTxtGur", "TrnTxtPrsGur", "TrnTxtFog", "TrnTxtPrsFog",
     "TrnTxtGurFog", "TrnTxtPrsGurFog"},
    {"Env", "Env", "EnvGur", "EnvGur", "EnvFog", "EnvFog", "EnvGurFog", "EnvGurFog"},
    {"TrnEnv", "TrnEnv", "TrnEnvGur", "TrnEnvGur", "TrnEnvFog", "TrnEnvFog", "TrnEnvGurFog",
     "TrnEnvGurFog"},
    {"TxtEnv", "TxtEnvPrs", "-", "-", "TxtEnvFog", "TxtEnvPrsFog", "-", "-"},
    {"TrnTxtEnv", "TrnTxtEnvPrs", "-", "-", "TrnTxtEnvFog", "TrnTxtEnvPrsFog", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"EnvBmp", "EnvBmpPrs", "-", "-", "EnvBmpFog", "EnvBmpPrsFog", "-", "-"},
    {"TrnEnvBmp", "TrnEnvBmpPrs", "-", "-", "TrnEnvBmpFog", "TrnEnvBmpPrsFog", "-", "-"},
    {"TxtEnvBmp", "TxtEnvBmpPrs", "-", "-", "TxtEnvBmpFog", "TxtEnvBmpPrsFog", "-", "-"},
    {"TrnTxtEnvBmp", "TrnTxtEnvBmpPrs", "-", "-", "TrnTxtEnvBmpFog", "TrnTxtEnvBmpPrsFog", "-",
     "-"},
}};

// Each empty row has to be written out: a row left off the end of the grid would hold empty
// strings instead of "-", and gridName would turn those into "XELK_RGB15Face".
constexpr std::array<std::string_view, 8> kNone{"-", "-", "-", "-", "-", "-", "-", "-"};
// Gur and Fog exist here only for the opaque Clr and Txt rows and never together, so columns 6 and
// 7 are empty throughout.
constexpr Grid kRGB15Grid{{
    {"Clr", "Clr", "ClrGur", "ClrGur", "ClrFog", "ClrFog", "-", "-"},
    {"Trn", "Trn", "-", "-", "-", "-", "-", "-"},
    {"Txt", "TxtPrs", "TxtGur", "TxtPrsGur", "TxtFog", "TxtPrsFog", "-", "-"},
    {"TrnTxt", "TrnTxtPrs", "-", "-", "-", "-", "-", "-"},
    {"Env", "Env", "-", "-", "-", "-", "-", "-"},
    {"TrnEnv", "TrnEnv", "-", "-", "-", "-", "-", "-"},
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
    kNone,
}};

std::string gridName(std::string_view model, std::string_view cell) {
  const std::string prefix = "XELK_" + std::string(model);
  if (cell == "-") return prefix + "NULLFace";
  // The suffix follows "Face"; the general rule below would give "XELK_CLUT8Txt_expFace".
  if (cell == "Txt_exp") return prefix + "TxtFace_exp";
  return prefix + std::string(cell) + "Face";
}

// The arrays are held by reference, so they must outlive the case; names and table share one
// index.
struct TableCase {
  const char* label;
  uint32_t model;
  std::string_view modelName;
  const Grid& grid;
  const std::array<FaceName, XELK_RenderTypeCount>& names;
  const std::array<XELK_FaceFunc, XELK_RenderTypeCount>& table;
  XELK_FaceFunc nullFace;
};

const TableCase kTables[] = {
    {"CLUT8", XELK_CLUT8, "CLUT8", kCLUT8Grid, kFaceCellNames<XELK_CLUT8>, XELK_RCLUT8FFuncTable,
     &XELK_CLUT8NULLFace},
    {"RGB15", XELK_RGB15, "RGB15", kRGB15Grid, kFaceCellNames<XELK_RGB15>, XELK_RRGB15FFuncTable,
     &XELK_RGB15NULLFace},
};

TEST(FaceDispatchTables, EveryCellNamesTheMemberOfItsGrid) {
  for (const TableCase& t : kTables) {
    for (uint32_t index = 0; index < XELK_RenderTypeCount; ++index) {
      // Index 37 is row 5, column 2: "TrnEnvGur" for CLUT8, "-" for RGB15. The column stays inside
      // the grid only while XELK_RenderTypeCount is at most 128.
      const std::string_view cell = t.grid[index & 15][index >> 4];
      EXPECT_EQ(t.names[index].view(), gridName(t.modelName, cell))
          << t.label << " index " << index;
    }
  }
}

TEST(FaceDispatchTables, CellsWithoutAMemberHoldTheirModelsNullFace) {
  for (const TableCase& t : kTables) {
    for (uint32_t index = 0; index < XELK_RenderTypeCount; ++index) {
      // Goes by the member's kind and not by the grid, and checks one direction only: a cell with
      // a member that holds the NULL face passes here.
      if (faceCell(t.model, index).kind != FaceKind::Null) continue;
      EXPECT_EQ(t.table[index], t.nullFace) << t.label << " index " << index;
    }
  }
}

// Cells that name the same member must hold the same function, and a cell can only hold a
// function of its own model's family or the NULL face.
TEST(FaceDispatchTables, CellsOfOneMemberShareOneFunction) {
  for (const TableCase& t : kTables) {
    for (uint32_t a = 0; a < XELK_RenderTypeCount; ++a) {
      for (uint32_t b = a + 1; b < XELK_RenderTypeCount; ++b) {
        // Pairs with different members are skipped, so two members may share a function without
        // failing.
        if (faceCell(t.model, a) == faceCell(t.model, b)) {
          EXPECT_EQ(t.table[a], t.table[b]) << t.label << " " << a << " and " << b;
        }
      }
    }
  }
}

TEST(FaceDispatchTables, SpecialEntryPointsKeepTheirNames) {
  // The shadow names carry no colour model, so they can't be built from a table's modelName as the
  // grid names are.
  const std::pair<FaceMember, std::string_view> cases[] = {
      {kShadow1Face, "XELK_Shadow1Face"},     {kShadow2Face, "XELK_Shadow2Face"},
      {kCLUT8GlowFace, "XELK_CLUT8GlowFace"}, {kRGB15GlowFace, "XELK_RGB15GlowFace"},
      {kRGB15VolFace, "XELK_RGB15VolFace"},
  };
  for (const auto& [member, name] : cases) EXPECT_EQ(faceMemberName(member).view(), name);
}

}  // namespace
