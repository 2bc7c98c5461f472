// The passes of a frame, as XELK_RenderPhase names them.
#pragma once

#include <cstdint>

enum : uint32_t {
  XELK_PhaseShadowDepth = 0,    // shadow mask pass 1: faces write their inverse depth
  XELK_PhaseShadowStencil = 1,  // shadow mask pass 2: shadow volume faces count in the stencil
  XELK_PhaseMain = 2,           // every face of the depth list, far to near
  XELK_PhaseCollected = 3,      // the entries collected during the main pass (glow stamping)
  XELK_PhaseShadowApply = 4,    // the shadow mask and the light-effect pictures
  XELK_PhaseGlowTint = 5,       // the glow tint of the frame
};
