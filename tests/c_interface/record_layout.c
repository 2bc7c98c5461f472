/* The layout of the interface's records as C sees them, and calls into the kernel and the
   engine from C by their unmangled names. */
#include "tests/c_interface/record_layout.h"

#include <stddef.h>

#include "tests/c_interface/c_records.h"
#include "xelk/color_model.h"

#define RECORD_SIZE(record) sizeof(record),
#define RECORD_FIELD(record, field) offsetof(record, field), sizeof(((record*)0)->field),
const size_t kCRecordLayout[] = {
#include "tests/c_interface/record_fields.h"
};
#undef RECORD_SIZE
#undef RECORD_FIELD
const size_t kCRecordLayoutCount = sizeof kCRecordLayout / sizeof kCRecordLayout[0];

uint32_t cPixelSizeOfModel(uint32_t model) {
  XELK_SetRenderColorModel(model);
  return XELK_GetPixelSize();
}

int cPortRoundTrip(void) {
  PPCPort* port = PPCCreatePort();
  PPCMessage* message = PPCCreateMessage(port, 4);
  static uint32_t data = 0x12345678;
  int fine = port != NULL && message != NULL && PPCSendMessage(port, message, &data, 4, 1) &&
             PPCGetMessage(port) == message && PPCGetMessageAttr(message, PPCMSGATTR_DATA) == (uintptr_t)&data;
  PPCDeleteMessage(message);
  return fine && PPCDeletePort(port);
}
