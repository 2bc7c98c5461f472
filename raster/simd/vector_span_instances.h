// Every vector span loop of both families for one lanes type, instantiated by the source compiled
// for its instruction set.
#pragma once

#include "raster/clut8/clut8_vector_stages.h"
#include "raster/rgb15/rgb15_vector_stages.h"

#define XELK_INSTANTIATE_VECTOR_SPANS(LanesType)                  \
  namespace {                                                     \
  using Lanes = LanesType;                                        \
  }                                                               \
  XELK_CLUT8_VECTOR_MEMBERS(XELK_INSTANTIATE_CLUT8_VECTOR_SPAN)  \
  XELK_RGB15_VECTOR_MEMBERS(XELK_INSTANTIATE_RGB15_VECTOR_SPAN)
