// SPDX-License-Identifier: GPL-2.0-or-later
// The subcommands of the xelk tool. Each adds itself to the application; the one that is
// parsed leaves its work in `action`, which returns the exit code (failures are thrown as
// tools::CommandError).
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace xelk::tools {

using CommandAction = std::function<int()>;

void addVideoCommand(CLI::App& app, CommandAction& action);
void addMapCommand(CLI::App& app, CommandAction& action);
void addDemoCommand(CLI::App& app, CommandAction& action);

}  // namespace xelk::tools
