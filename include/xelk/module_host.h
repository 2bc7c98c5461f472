// A host's hold on one module: the loaded object, its running server task and a call channel
// for the thread that started it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "xelk/call_channel.h"
#include "xelk/module_files.h"
#include "xelk/ppc.h"

namespace xelk {

// Where a module lives: $XELK_MODULE_DIR, else the folder of the kernel library libxelkppc
// the program runs with (the build's lib/, an installed lib/<multiarch>/, a copied tree's).
// Modules are opened by their sonames, XELK_ENGINE_MODULE_FILE and XELK_VIDEO_MODULE_FILE
// (xelk/module_files.h).
std::string modulePath(const std::string& fileName);

class ModuleHost {
 public:
  // Loads the module and starts its server task; throws std::runtime_error naming the reason.
  explicit ModuleHost(const std::string& path);
  // Quits the server if it still runs, waits for its task to end, unloads the module (the
  // kernel keeps it loaded while a task started from it still runs).
  ~ModuleHost();
  ModuleHost(const ModuleHost&) = delete;
  ModuleHost& operator=(const ModuleHost&) = delete;

  PPCObject* object() const { return object_; }
  PPCPort* serverPort() const { return serverPort_; }
  CallChannel& channel() { return channel_; }

  uintptr_t call(uint32_t function, std::initializer_list<uintptr_t> arguments = {},
                 CallStatus* status = nullptr) {
    return channel_.call(function, arguments, status);
  }

  // Sends quit, waits for its answer and for the server task's end, which comes once every
  // asynchronous call still running has been answered (on whichever channel sent it).
  void quit();

 private:
  PPCObject* object_;
  PPCPort* startupReplies_;
  PPCMessage* startup_ = nullptr;
  uintptr_t startupData_[1];
  PPCPort* serverPort_ = nullptr;
  CallChannel channel_;
  bool running_ = false;
};

}  // namespace xelk
