/* What the C side of the C interface test gives the C++ side. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

/* Sizes, field offsets and field sizes in the order of record_fields.h. */
extern const size_t kCRecordLayout[];
extern const size_t kCRecordLayoutCount;
/* XELK_SetRenderColorModel, then XELK_GetPixelSize, called from C. */
uint32_t cPixelSizeOfModel(uint32_t model);
/* A message sent to a new port and taken back, through the kernel's C names: 1 when it works. */
int cPortRoundTrip(void);

XELK_END_C_DECLS
