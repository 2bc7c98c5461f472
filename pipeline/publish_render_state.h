// The first step of a scene transform: the frame's render state from the scene, the camera and
// the view, set in the order in which each value may build on the ones before it.
#pragma once

#include <cstdint>

struct Scene;
struct CameraEntity;
struct XView;

void XELK_PublishRenderState(Scene* scene, const CameraEntity* camera, const XView* view);

// Bytes per pixel of the buffer published as XELK_Chunky: the view's PixelSize. Face set-up
// draws only while it is the current colour model's XELK_PixelSize, so a view made in one
// model is never drawn into as the other, even when the model changes after the transform.
extern uint32_t XELK_ChunkyPixelSize;

// Whether the published buffer holds pixels of the current colour model.
bool chunkyFitsColorModel();
