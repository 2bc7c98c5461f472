/*
 * Builds the engine's module host and turns a failure of its constructor into a CommandError
 * carrying the module's path.
 */
#include "toolkit/engine_module.h"

#include <exception>
#include <string>

#include "toolkit/command_error.h"

namespace xelk::tools {

std::unique_ptr<ModuleHost> startEngine() {
  const std::string path = modulePath(XELK_ENGINE_MODULE_FILE);
  try {
    return std::make_unique<ModuleHost>(path);
  } catch (const std::exception& failure) {
    throw CommandError(path, failure.what());
  }
}

}  // namespace xelk::tools
