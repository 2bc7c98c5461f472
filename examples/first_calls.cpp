// A host that shows the call protocol end to end: it loads the engine module, starts its task,
// makes a synchronous and an asynchronous call and quits.
#include <cstdio>
#include <exception>

#include "xelk/color_model.h"
#include "xelk/module_host.h"
#include "xelk/typed_call.h"

int main() {
  try {
    // guide: begin load-module
    // The module is opened by its soname beside the kernel library (libxelkppc) the program
    // runs with; the constructor loads it and starts its server task.
    xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
    // guide: end load-module

    // guide: begin synchronous-call
    XELK_CALL(engine, XELK_SetRenderColorModel, XELK_RGB15);
    std::printf("synchronous:  colour model %u\n", XELK_CALL(engine, XELK_GetRenderColorModel));
    // guide: end synchronous-call

    // guide: begin asynchronous-call
    // The function runs in a task of its own; the host may go on and collect the answer later.
    auto pixelSize = XELK_CALL_ASYNC(engine, XELK_GetPixelSize);
    std::printf("asynchronous: pixel size %u bytes\n", pixelSize.wait());
    // guide: end asynchronous-call

    // guide: begin quit
    engine.quit();
    std::printf("quit: the engine's task has ended\n");
    // guide: end quit
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "first_calls: %s\n", failure.what());
    return 1;
  }
}
