// The face set-up of XELK_RenderFace for faces set up on several threads at once.
#pragma once

#include "xelk/mesh.h"

// What XELK_RenderFace draws or keeps of the face, with nothing written outside the calling
// thread: the texture coordinates go into copies of the corners instead of the vertices, and a
// face split at the fog distance is clipped from copies with its pieces' codes, to distances
// given to the clipper rather than set as the working ones. Of the corners it reads only what it
// sets up from, never their flags or saved pixels.
void setUpFaceApart(Face& face);
