// SPDX-License-Identifier: GPL-2.0-or-later
// The xelk command-line host: one subcommand per job. Exit code 0 on success, 1 on a failure
// (one line on standard error naming the file and the reason), 2 on a usage error (one line
// on standard error).
#include <SDL_version.h>
#include <assimp/version.h>
#include <png.h>

#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "toolkit/command_error.h"
#include "tools/xelk/command.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswscale/swscale.h>
}

namespace {

using xelk::tools::printable;

// The subcommands `level` offers, as "a, b, c".
std::string subcommandList(CLI::App& level) {
  std::string names;
  for (const CLI::App* sub : level.get_subcommands([](const CLI::App*) { return true; })) {
    names += (names.empty() ? "" : ", ") + sub->get_name();
  }
  return names;
}

// Follows the words of the command line that are not options down the levels of subcommands;
// tells when one of them names no subcommand, or when a level that needs one is left without.
std::optional<std::string> subcommandMistake(CLI::App& app, int argc, char** argv) {
  CLI::App* level = &app;
  std::string where;
  for (int i = 1; i < argc && !subcommandList(*level).empty(); ++i) {
    const std::string word = argv[i];
    if (word.starts_with("-")) continue;
    CLI::App* next = nullptr;
    for (CLI::App* sub : level->get_subcommands([](CLI::App*) { return true; })) {
      if (sub->check_name(word)) next = sub;
    }
    if (next == nullptr) {
      return "'" + word + "' is not a subcommand" + (where.empty() ? "" : " of" + where) +
             "; the subcommands are " + subcommandList(*level);
    }
    level = next;
    where += " " + level->get_name();
  }
  if (subcommandList(*level).empty()) return std::nullopt;
  return (where.empty() ? std::string("a subcommand is needed") : where.substr(1) + " needs a subcommand") +
         ": " + subcommandList(*level);
}

// "major.minor.micro" of a library version number as FFmpeg's libraries report it.
std::string ffmpegLibraryVersion(const char* name, unsigned version) {
  return std::string(name) + " " + std::to_string(AV_VERSION_MAJOR(version)) + "." +
         std::to_string(AV_VERSION_MINOR(version)) + "." + std::to_string(AV_VERSION_MICRO(version));
}

// Assimp's version as the library in use reports it.
std::string assimpVersion() {
  return std::to_string(aiGetVersionMajor()) + "." + std::to_string(aiGetVersionMinor()) + "." +
         std::to_string(aiGetVersionPatch());
}

// SDL's version as the library in use reports it.
std::string sdlVersion() {
  SDL_version version;
  SDL_GetVersion(&version);
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

// The tool's version and those of the libraries it runs with (asked at run time, so they are
// the installed ones, not the headers').
std::string versionText() {
  return "xelk " XELK_VERSION "\nFFmpeg " + std::string(av_version_info()) + ": " +
         ffmpegLibraryVersion("libavformat", avformat_version()) + ", " +
         ffmpegLibraryVersion("libavcodec", avcodec_version()) + ", " +
         ffmpegLibraryVersion("libavutil", avutil_version()) + ", " +
         ffmpegLibraryVersion("libswscale", swscale_version()) + "\nlibpng " +
         png_get_libpng_ver(nullptr) + "\nSDL " + sdlVersion() + "\nassimp " + assimpVersion();
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "xelk: %s (see --help)\n", printable(message).c_str());
  return 2;
}

int failure(const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "xelk: %s: %s\n", printable(file).c_str(), printable(reason).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"xelk: the XELK engine and video module from the command line"};
  app.set_version_flag("--version", versionText, "Display the versions of xelk and its libraries and exit");
  app.require_subcommand(1);
  xelk::tools::CommandAction action;
  xelk::tools::addVideoCommand(app, action);
  xelk::tools::addDemoCommand(app, action);
  xelk::tools::addMapCommand(app, action);
  xelk::tools::addRenderCommand(app, action);
  xelk::tools::addInfoCommand(app, action);
  xelk::tools::addPlayCommand(app, action);
  xelk::tools::addImportCommand(app, action);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {  // --help, --help-all, --version
    return app.exit(done);
  } catch (const CLI::ParseError& usage) {
    return usageError(subcommandMistake(app, argc, argv).value_or(usage.what()));
  }
  try {
    return action.run();
  } catch (const xelk::tools::CommandError& error) {
    return failure(error.file(), error.what());
  } catch (const std::bad_alloc&) {
    return failure(action.file, "out of memory");
  } catch (const std::exception& error) {
    return failure(action.file, error.what());
  }
}
