// The engine module loaded and its server task started, for the subcommands that use it.
#pragma once

#include <memory>

#include "xelk/module_host.h"

namespace xelk::tools {

// Throws CommandError naming the module file when it cannot be loaded or started.
std::unique_ptr<ModuleHost> startEngine();

}  // namespace xelk::tools
