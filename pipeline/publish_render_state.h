// The first step of a scene transform: the frame's render state from the scene, the camera and
// the view, set in the order in which each value may build on the ones before it.
#pragma once

struct Scene;
struct CameraEntity;
struct XView;

void XELK_PublishRenderState(Scene* scene, const CameraEntity* camera, const XView* view);
