// The engine's heap: every record is made zero-filled here and freed here, by the engine and by
// the host alike, so records made on one side can be freed on the other.
#pragma once

#include <stdint.h>

#include "xelk/c_declarations.h"

XELK_BEGIN_C_DECLS

void* XELK_malloc(uint32_t size);
// Null when count × size does not fit in 32 bits.
void* XELK_calloc(uint32_t count, uint32_t size);
void XELK_free(void* block);
// Both return the address of the last byte written (destination + n - 1).
void* XELK_memcpy(void* destination, const void* source, uint32_t n);
void* XELK_memset(void* destination, uint32_t value, uint32_t n);

XELK_END_C_DECLS
