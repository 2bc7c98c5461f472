// The two dispatch tables, each cell filled at compile time with the function of the member that
// the composition rules give it (raster/face_families.h).
#include <utility>

#include "raster/face_families.h"
#include "xelk/face_raster.h"

namespace {

template <uint32_t Model, size_t... Index>
constexpr std::array<XELK_FaceFunc, XELK_RenderTypeCount> buildTable(
    std::index_sequence<Index...>) {
  return {faceMemberFunction<faceCell(Model, Index)>()...};
}

template <uint32_t Model>
constexpr auto kTable = buildTable<Model>(std::make_index_sequence<XELK_RenderTypeCount>{});

}  // namespace

constinit std::array<XELK_FaceFunc, XELK_RenderTypeCount> XELK_RCLUT8FFuncTable =
    kTable<XELK_CLUT8>;
constinit std::array<XELK_FaceFunc, XELK_RenderTypeCount> XELK_RRGB15FFuncTable =
    kTable<XELK_RGB15>;
