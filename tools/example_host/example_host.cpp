// A host that shows the call protocol end to end: it loads the engine module, starts its task,
// makes a synchronous and an asynchronous call and quits.
#include <cstdio>
#include <exception>

#include "xelk/color_model.h"
#include "xelk/module_host.h"

namespace {
enum EngineFunction : uint32_t {
  kSetRenderColorModel = 68,
  kGetRenderColorModel = 69,
  kGetPixelSize = 70,
};
}

int main() {
  try {
    xelk::ModuleHost engine(xelk::modulePath("libxelkengine.so"));
    engine.call(kSetRenderColorModel, {XELK_RGB15});
    std::printf("synchronous:  colour model %lu\n",
                static_cast<unsigned long>(engine.call(kGetRenderColorModel)));

    xelk::Call pixelSize(kGetPixelSize, {});
    engine.channel().send(pixelSize, xelk::kAsynchronousCall);
    engine.channel().wait(pixelSize);
    std::printf("asynchronous: pixel size %lu bytes\n",
                static_cast<unsigned long>(pixelSize.result()));

    engine.quit();
    std::printf("quit: the engine's task has ended\n");
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "xelk-example-host: %s\n", failure.what());
    return 1;
  }
}
