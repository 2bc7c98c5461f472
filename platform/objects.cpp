// Module objects: shared objects that export a function table and a task entry.
#include <dlfcn.h>

#include <string>

#include "platform/kernel.h"

namespace {
// One text per thread, so a failure elsewhere cannot replace it. A successful load does not clear
// it.
thread_local std::string loadError;
}

namespace xelk::kernel {

void holdObject(PPCObject* object) {
  if (object != nullptr) ++object->holds;
}

void releaseObject(PPCObject* object) {
  if (object == nullptr) return;
  {
    std::lock_guard held(lock());
    if (--object->holds != 0) return;
  }
  // Runs after the lock is released: dlclose may run the module's destructors, and one that called
  // into the kernel would deadlock on the non-recursive mutex.
  dlclose(object->handle);
  delete object;
}

}  // namespace xelk::kernel

extern "C" {

PPCObject* PPCLoadObject(const char* path) {
  if (path == nullptr) {
    loadError = "no module path given";
    return nullptr;
  }
  // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
  // keeps the modules' equally named exports apart.
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    loadError = dlerror();
    return nullptr;
  }
  auto* table = static_cast<const PPCFunction*>(dlsym(handle, "__PPCFuncTable"));
  auto entry = reinterpret_cast<PPCTaskEntry>(dlsym(handle, "__PPCTaskEntry"));
  if (table == nullptr || entry == nullptr) {
    loadError = std::string(path) + ": not a module (no __PPCFuncTable or __PPCTaskEntry)";
    dlclose(handle);
    return nullptr;
  }
  // The object starts with one hold, which PPCUnLoadObject drops.
  return new PPCObject{handle, table, entry};
}

void PPCUnLoadObject(PPCObject* object) { xelk::kernel::releaseObject(object); }

const PPCFunction* PPCGetObjectFunctionTable(PPCObject* object) {
  return object ? object->functionTable : nullptr;
}

const char* PPCGetLoadError(void) { return loadError.c_str(); }

}  // extern "C"
