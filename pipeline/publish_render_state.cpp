/*
 * Fills the global render state for one frame and derives projection, ambient and fog values from
 * it. The buffer width and field of view give the camera distance, which divided by the near and
 * far distances gives the perspective parameters, so those steps must keep their order.
 * XELK_TransformScene runs this before it transforms any entity, and drawing later checks the
 * pixel size published here.
 */
#include "pipeline/publish_render_state.h"

#include <cmath>

#include "numeric/fixed_point.h"
#include "scene/render_state.h"
#include "xelk/entity.h"
#include "xelk/fog.h"
#include "xelk/lut.h"
#include "xelk/scene.h"
#include "xelk/xview.h"

namespace {

// The projection distance over a near or far distance, or 100 for a distance of 0 or less.
float perspectiveParam(float distance) {
  return distance > 0.0f ? XELK_CameraDist / distance : 100.0f;
}

}  // namespace

uint32_t XELK_ChunkyPixelSize = 0;

bool chunkyFitsColorModel() { return XELK_PixelSize != 0 && XELK_ChunkyPixelSize == XELK_PixelSize; }

void XELK_PublishRenderState(Scene* scene, const CameraEntity* camera, const XView* view) {
  const bool fogOn = (scene->Flags & SceneFogModeMask) != 0;

  XELK_ChunkyWidth = static_cast<int32_t>(view->Width);
  XELK_ChunkyHeight = static_cast<int32_t>(view->Height);
  XELK_ChunkyWidth2 = static_cast<int32_t>(view->Width >> 1);
  XELK_ChunkyHeight2 = static_cast<int32_t>(view->Height >> 1);
  XELK_FieldOfView = camera->FieldOfView;

  // In blend mode the frame is drawn into Buffer2, which XELK_RenderScene then mixes into the
  // displayed Buffer1.
  XELK_Chunky = (view->Flags & XViewBlend) ? view->Buffer2 : view->Chunky;
  XELK_Chunky16 = static_cast<uint16_t*>(XELK_Chunky);
  XELK_Chunky8 = static_cast<uint8_t*>(XELK_Chunky);
  XELK_ChunkyPixelSize = view->PixelSize;

  XELK_FogIndexTable = scene->FogIndexTable;
  // A scene whose fog table could not be made keeps the previous table, as fog off does.
  if (fogOn && scene->FogLUT != nullptr) XELK_FogLUTdata = scene->FogLUT->Table;

  XELK_GlobalAmbientScale = scene->AmbientScale;
  const int32_t bright = truncToInt32(scene->AmbientBrightness * 255.0f);
  const auto b = static_cast<uint32_t>(bright);
  XELK_GlobalAmbientBright = bright;
  // The same level fills all three channels: a brightness of 1.0 gives 255 and so 0xFFFFFF.
  XELK_GlobalAmbientColor = (b << 16) + (b << 8) + b;
  scene->AmbientColor = XELK_GlobalAmbientColor;
  XELK_GlobalAmbientR = static_cast<int32_t>((XELK_GlobalAmbientColor >> 16) & 0xFF);
  XELK_GlobalAmbientG = static_cast<int32_t>((XELK_GlobalAmbientColor >> 8) & 0xFF);
  XELK_GlobalAmbientB = static_cast<int32_t>(XELK_GlobalAmbientColor & 0xFF);
  XELK_GouraudShadeLUT = scene->GouraudShadeLUT;

  // Half the width over the tangent of half the angle, given in degrees: 640 pixels at 90 degrees
  // give 320.
  XELK_CameraDist = static_cast<float>((XELK_ChunkyWidth * 0.5) /
                                       std::tan(XELK_FieldOfView * 3.14159265358979323846 / 360.0));

  XELK_NearPlaneDistance1 = scene->NearPlane;
  XELK_FarPlaneDistance1 = fogOn && (scene->Flags & SceneFogFlagB)
                               ? static_cast<float>(scene->FogMaxDistance)
                               : scene->FarPlane;
  // With fog or its flag off this equals the near plane, and XELK_RenderFace then finds no
  // distance to split faces at.
  XELK_NearPlaneDistance2 = fogOn && (scene->Flags & SceneFogFlagA)
                                ? static_cast<float>(scene->FogMinDistance)
                                : scene->NearPlane;
  XELK_NearPerspectiveParam1 = perspectiveParam(XELK_NearPlaneDistance1);
  XELK_FarPerspectiveParam1 = perspectiveParam(XELK_FarPlaneDistance1);
  XELK_NearPerspectiveParam2 = perspectiveParam(XELK_NearPlaneDistance2);

  // The working copies start each frame at the first pair, and XELK_RenderFace puts them back to
  // it after a split face.
  XELK_NearPlaneDistance = XELK_NearPlaneDistance1;
  XELK_FarPlaneDistance = XELK_FarPlaneDistance1;
  XELK_NearPerspectiveParam = XELK_NearPerspectiveParam1;
  XELK_FarPerspectiveParam = XELK_FarPerspectiveParam1;
  XELK_FogColor = scene->FogColor;
  XELK_MinFogDistance = static_cast<float>(scene->FogMinDistance);
  XELK_MaxFogDistance = static_cast<float>(scene->FogMaxDistance);
  // Scales a level of 65536 to 255, so 32768 becomes 127.5.
  XELK_MinFogLevel = static_cast<float>(scene->FogMinLevel) * 255.0f / 65536.0f;
  XELK_MaxFogLevel = static_cast<float>(scene->FogMaxLevel) * 255.0f / 65536.0f;
  XELK_EnvCorrection = -200.0f / static_cast<float>(XELK_ChunkyWidth);
}
