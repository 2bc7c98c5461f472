// The video module's function table.
#include "call/module_table.h"

namespace {

constexpr std::array kVideoEntries = {
    XELK_NOT_BUILT(divx_init),
    XELK_NOT_BUILT(divx_deinit),
    XELK_NOT_BUILT(divx_decode),
};

}  // namespace

XELK_DEFINE_MODULE(kVideoEntries, 1)
