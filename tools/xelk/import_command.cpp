// SPDX-License-Identifier: GPL-2.0-or-later
// `xelk import`: a 3D model of any format assimp reads made into a scene file, its texture
// pictures into ILBM maps beside it. Nothing is written unless all of it can be: a failure
// leaves no scene file nor map behind.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/command_error.h"
#include "toolkit/engine_module.h"
#include "toolkit/model_import.h"
#include "toolkit/output_file.h"
#include "tools/xelk/command.h"

namespace xelk::tools {

namespace {

struct ImportCommandOptions {
  std::string model;
  std::string output;
  std::string projection = "planar";
  std::string axis;
  ImportOptions import;
};

// Writes every file, or when one fails removes those written before it.
void writeAll(const std::vector<std::pair<std::string, const std::vector<uint8_t>*>>& files) {
  std::vector<std::string> written;
  try {
    for (const auto& [path, bytes] : files) {
      OutputFile file(path);
      written.push_back(path);
      if (std::fwrite(bytes->data(), 1, bytes->size(), file.stream()) != bytes->size()) {
        throw CommandError(path, "cannot be written");
      }
      file.close();
    }
  } catch (const CommandError&) {
    for (const std::string& path : written) {
      if (!isStandardOutput(path)) std::remove(path.c_str());
    }
    throw;
  }
}

int importScene(const ImportCommandOptions& options) {
  refuseOutputOverInput(options.model, options.output);
  const ModelFile model(options.model);
  const bool toStandardOutput = isStandardOutput(options.output);
  const std::filesystem::path output(toStandardOutput ? "scene.xelk" : options.output);
  std::unique_ptr<ModuleHost> engine = startEngine();
  const ImportedScene scene = importModel(*engine, model, output.stem().string(), options.import);
  for (const std::string& what : scene.dropped) {
    std::fprintf(stderr, "xelk: %s: warning: dropped %s, which the engine has no notion of\n",
                 printable(options.model).c_str(), what.c_str());
  }
  // The maps beside the scene file, or in the current folder for standard output.
  const std::filesystem::path folder = toStandardOutput ? "" : output.parent_path();
  std::vector<std::pair<std::string, const std::vector<uint8_t>*>> files;
  for (const MapPicture& map : scene.maps)
    files.push_back({(folder / map.name).string(), &map.bytes});
  files.push_back({options.output, &scene.image});
  writeAll(files);
  // Each file told as written, the maps on standard error when the scene takes standard output.
  for (const MapPicture& map : scene.maps) {
    const std::string path = (folder / map.name).string();
    if (!toStandardOutput) {
      reportWritten(path);
    } else {
      std::fprintf(stderr, "%s\n", printable(std::filesystem::absolute(path).string()).c_str());
    }
  }
  reportWritten(options.output);
  return 0;
}

}  // namespace

void addImportCommand(CLI::App& app, CommandAction& action) {
  auto options = std::make_shared<ImportCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "import",
      "make a 3D model (OBJ, 3DS, LWO, glTF, FBX, Collada, PLY, STL, X, MS3D, ...) into a "
      "scene file, its textures into ILBM maps beside it");
  command->add_option("MODEL", options->model, "the model file")->required();
  command->add_option("-o,--output", options->output, "the scene file SCENE.xelk")->required();
  command
      ->add_option("--map", options->projection,
                   "how a textured mesh without texture coordinates is mapped")
      ->check(CLI::IsMember({"planar", "cylindrical", "spherical"}))
      ->capture_default_str();
  command
      ->add_option(
          "--axis", options->axis,
          "the axis of that mapping (default: the mesh's longest side; for planar, its shortest)")
      ->check(CLI::IsMember({"x", "y", "z"}));
  command->add_option("--scale", options->import.scale, "every length times this")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  command->add_flag("--center", options->import.center,
                    "move the middle of the model to the origin");
  command->add_flag(
      "--frames", options->import.everyFrame,
      "resample the animation: a motion key at every frame of 25 a second, not only at "
      "the model's keys");
  command->callback([options, &action] {
    const std::string projections[] = {"planar", "cylindrical", "spherical"};
    for (uint32_t p = 0; p < 3; ++p) {
      if (options->projection == projections[p]) options->import.projection = p;
    }
    if (!options->axis.empty()) options->import.axis = uint32_t(options->axis[0] - 'x');
    action = {options->model, [options] { return importScene(*options); }};
  });
}

}  // namespace xelk::tools
