// SPDX-License-Identifier: GPL-2.0-or-later
// The subcommands of the xelk tool. Each adds itself to the application; the one that is
// parsed leaves its work in `action`, which returns the exit code (failures are thrown as
// tools::CommandError).
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

namespace xelk::tools {

struct CommandAction {
  // The file the subcommand works on: failures that come without a file of their own (memory
  // running out) are reported against it.
  std::string file;
  std::function<int()> run;
};

void addVideoCommand(CLI::App& app, CommandAction& action);
void addMapCommand(CLI::App& app, CommandAction& action);
void addDemoCommand(CLI::App& app, CommandAction& action);
void addInfoCommand(CLI::App& app, CommandAction& action);
void addRenderCommand(CLI::App& app, CommandAction& action);
void addPlayCommand(CLI::App& app, CommandAction& action);
void addImportCommand(CLI::App& app, CommandAction& action);
// `video play`, added to the `video` subcommand.
void addVideoPlayCommand(CLI::App& video, CommandAction& action);

}  // namespace xelk::tools
