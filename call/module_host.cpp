#include "xelk/module_host.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

namespace xelk {

std::string modulePath(const std::string& fileName) {
  if (const char* directory = std::getenv("XELK_MODULE_DIR")) {
    return std::string(directory) + "/" + fileName;
  }
  // The modules are built and installed beside the kernel library the host runs with.
  Dl_info kernel;
  if (dladdr(reinterpret_cast<void*>(&PPCLoadObject), &kernel) == 0 || kernel.dli_fname == nullptr) {
    return fileName;
  }
  const std::string library = kernel.dli_fname;
  const size_t slash = library.find_last_of('/');
  return slash == std::string::npos ? fileName : library.substr(0, slash + 1) + fileName;
}

namespace {

PPCObject* load(const std::string& path) {
  PPCObject* object = PPCLoadObject(path.c_str());
  if (object == nullptr) throw std::runtime_error(PPCGetLoadError());
  return object;
}

PPCPort* startServer(PPCObject* object, PPCMessage* startup, uintptr_t* data) {
  data[0] = reinterpret_cast<uintptr_t>(object);
  const TagItem tags[] = {
      {PPCTASKTAG_STARTUP_MSG, reinterpret_cast<uintptr_t>(startup)},
      {PPCTASKTAG_STARTUP_MSGDATA, reinterpret_cast<uintptr_t>(data)},
      {PPCTASKTAG_STARTUP_MSGLENGTH, sizeof(uintptr_t)},
      {PPCTASKTAG_MSGPORT, 1},
      {PPCTASKTAG_NAME, reinterpret_cast<uintptr_t>("module server")},
      {TAG_DONE, 0},
  };
  PPCTask* task = PPCCreateTask(object, tags);
  return task ? PPCGetTaskPort(task) : nullptr;
}

}  // namespace

ModuleHost::ModuleHost(const std::string& path)
    : object_(load(path)),
      startupReplies_(PPCCreatePort()),
      startup_(PPCCreateMessage(startupReplies_, sizeof startupData_)),
      serverPort_(startServer(object_, startup_, startupData_)),
      channel_(serverPort_) {
  if (serverPort_ == nullptr) {
    PPCDeleteMessage(startup_);
    PPCDeletePort(startupReplies_);
    PPCUnLoadObject(object_);
    throw std::runtime_error(path + ": cannot start the module's task");
  }
  running_ = true;
}

void ModuleHost::quit() {
  if (!running_) return;
  running_ = false;
  // The server may have been told to quit already (this quit is then answered unserved, or
  // refused once the server is gone). It ends after answering its running asynchronous calls;
  // its task has ended once its start-up message is back. The quit call waits for its answer.
  Call quitCall(0, {});
  channel_.send(quitCall, kQuit);
  while (PPCGetMessage(startupReplies_) != startup_) PPCWaitPort(startupReplies_);
}

ModuleHost::~ModuleHost() {
  quit();
  PPCDeleteMessage(startup_);
  PPCDeletePort(startupReplies_);
  PPCUnLoadObject(object_);
}

}  // namespace xelk
