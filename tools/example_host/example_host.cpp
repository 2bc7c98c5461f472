// A host that shows the call protocol end to end: it loads the engine module, starts its task,
// makes a synchronous and an asynchronous call and quits.
#include <cstdio>
#include <exception>

#include "xelk/color_model.h"
#include "xelk/module_host.h"
#include "xelk/typed_call.h"

int main() {
  try {
    xelk::ModuleHost engine(xelk::modulePath(XELK_ENGINE_MODULE_FILE));
    XELK_CALL(engine, XELK_SetRenderColorModel, XELK_RGB15);
    std::printf("synchronous:  colour model %u\n", XELK_CALL(engine, XELK_GetRenderColorModel));

    auto pixelSize = XELK_CALL_ASYNC(engine, XELK_GetPixelSize);
    std::printf("asynchronous: pixel size %u bytes\n", pixelSize.wait());

    engine.quit();
    std::printf("quit: the engine's task has ended\n");
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "xelk-example-host: %s\n", failure.what());
    return 1;
  }
}
