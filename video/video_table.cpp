// SPDX-License-Identifier: GPL-2.0-or-later
// The video module's function table. Entries are named by their functions; the check below
// keeps them in the fixed order.
#include "call/module_table.h"
#include "xelk/divx.h"
#include "xelk/video_functions.h"

namespace {

constexpr std::array kVideoEntries = {
    XELK_BUILT(divx_init),
    XELK_BUILT(divx_deinit),
    XELK_BUILT(divx_decode),
};

static_assert(xelk::call::namesMatch(kVideoEntries, xelk::kVideoFunctionNames),
              "video table out of order");

}  // namespace

XELK_DEFINE_MODULE(kVideoEntries, 1)
