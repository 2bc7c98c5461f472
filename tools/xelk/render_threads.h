// --threads N of the subcommands that draw frames: how many threads the engine draws each frame
// with, by default one for every processor of the machine.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>

#include "xelk/module_host.h"

namespace xelk::tools {

// Adds the option to `command`; `threads` holds the default until the option gives a count.
void addThreadsOption(CLI::App& command, uint32_t& threads);

// Has the engine draw its frames with `threads` threads.
void useRenderThreads(ModuleHost& engine, uint32_t threads);

}  // namespace xelk::tools
