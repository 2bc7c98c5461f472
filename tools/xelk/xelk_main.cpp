// SPDX-License-Identifier: GPL-2.0-or-later
// The xelk command-line host: one subcommand per job. Exit code 0 on success, 1 on a failure
// (one line on standard error naming the file and the reason), 2 on a usage error.
#include <cstdio>
#include <exception>

#include "toolkit/command_error.h"
#include "tools/xelk/command.h"

int main(int argc, char** argv) {
  CLI::App app{"xelk: the XELK engine and video module from the command line"};
  app.require_subcommand(1);
  xelk::tools::CommandAction action;
  xelk::tools::addVideoCommand(app, action);
  xelk::tools::addDemoCommand(app, action);
  xelk::tools::addMapCommand(app, action);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& usage) {
    app.exit(usage);
    return 2;
  }
  try {
    return action();
  } catch (const xelk::tools::CommandError& failure) {
    std::fprintf(stderr, "xelk: %s: %s\n", failure.file().c_str(), failure.what());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "xelk: %s\n", failure.what());
  }
  return 1;
}
