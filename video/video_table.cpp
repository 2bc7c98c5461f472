// SPDX-License-Identifier: GPL-2.0-or-later
// The video module's function table.
#include "call/module_table.h"
#include "xelk/divx.h"

namespace {

constexpr std::array kVideoEntries = {
    XELK_BUILT(divx_init),
    XELK_BUILT(divx_deinit),
    XELK_BUILT(divx_decode),
};

}  // namespace

XELK_DEFINE_MODULE(kVideoEntries, 1)
