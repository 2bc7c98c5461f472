// What the main pass collects for the after-passes, one drawn face or light at a time: the
// light-effect points that show (their pixels saved and marked) and the faces of glowing objects.
#pragma once

#include "pipeline/post_entries.h"
#include "xelk/mesh.h"
#include "xelk/scene.h"

// After the face is drawn: each corner of a light-effect object is tested once per frame
// (visible on the screen and its normal within the object's effect angle of the camera's z
// axis); a corner that passes is marked and collected, and marked again after each later face
// of the object drawn over it. A face of a glowing object is collected.
void collectFace(Face& face, PostEntries& post);

// Whether collectFace collects anything of the face's object.
bool collectsFace(const Face& face);

// A light of the depth list with a light effect: its point marked and the entry collected.
void collectLight(const DeepEntry& entry, PostEntries& post);
