// Poses taken from matrices give back the same matrices when the engine builds its own from
// them: an entity's world matrix, and the camera's view as the inverse of its place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pipeline/entity_matrix.h"
#include "toolkit/model_pose.h"
#include "xelk/entity.h"
#include "xelk/scene.h"
#include "xelk/transform.h"

namespace {

using xelk::tools::Matrix4;
using xelk::tools::Pose;

struct PoseCase {
  const char* name;
  Pose pose;
};

void PrintTo(const PoseCase& c, std::ostream* out) { *out << c.name; }

void expectNear(const Matrix4& a, const Matrix4& b, double tolerance) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(a[i][j], b[i][j], tolerance) << "element " << i << ", " << j;
  }
}

class Poses : public testing::TestWithParam<PoseCase> {};

// The pose's matrix as the engine computes it for an entity, and the pose read back from it.
TEST_P(Poses, GiveTheEnginesMatrixAndBack) {
  const Pose& pose = GetParam().pose;
  Entity entity{};
  for (int i = 0; i < 3; ++i) {
    entity.Position[i] = pose.position[i];
    entity.Rotation[i] = pose.rotation[i];
    entity.Scale[i] = pose.scale[i];
  }
  XELK_CalcEntityTransMatrix(&entity);
  Matrix4 engine;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) engine[i][j] = entity.Matrix[i][j];
  }
  expectNear(xelk::tools::entityMatrix(pose), engine, 1e-4);
  expectNear(xelk::tools::entityMatrix(xelk::tools::entityPose(engine)), engine, 1e-4);
}

// The camera's view from the pose, as the engine makes it, undoes the camera's place.
TEST_P(Poses, OfTheCameraGiveTheInverseOfItsView) {
  Pose pose = GetParam().pose;
  pose.scale = {1, 1, 1};
  const Matrix4 place = xelk::tools::cameraMatrix(pose);
  const Pose back = xelk::tools::cameraPose(place);
  Scene scene{};
  CameraEntity camera{};
  for (int i = 0; i < 3; ++i) {
    camera.Position[i] = back.position[i];
    camera.Rotation[i] = back.rotation[i];
  }
  XELK_CalcTransMatrices(&scene, &camera);
  Matrix4 view;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) view[i][j] = camera.Matrix[i][j];
  }
  expectNear(xelk::tools::product(place, view), xelk::tools::identityMatrix4(), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Poses,
    testing::Values(PoseCase{"Rest", {}}, PoseCase{"Moved", {{3, -4, 5}, {0, 0, 0}, {1, 1, 1}}},
                    PoseCase{"Turned", {{1, 2, 3}, {30, -20, 75}, {1, 1, 1}}},
                    PoseCase{"ScaledUnevenly", {{0, 0, 0}, {-120, 45, 10}, {2, 0.5f, 3}}},
                    PoseCase{"Mirrored", {{0, 1, 0}, {10, 20, 30}, {-1, 2, 1}}},
                    PoseCase{"LookingStraightDown", {{0, 0, 0}, {40, 90, 0}, {1, 1, 1}}},
                    PoseCase{"LookingStraightUp", {{5, 0, 0}, {-70, -90, 0}, {1, 1, 1}}},
                    PoseCase{"HalfTurned", {{0, 0, 0}, {180, 0, 180}, {1, 1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NearestTurn, MovesAnAngleByWholeTurnsToTheShortWay) {
  EXPECT_FLOAT_EQ(xelk::tools::nearestTurn(170, -170), 190);
  EXPECT_FLOAT_EQ(xelk::tools::nearestTurn(-170, 170), -190);
  EXPECT_FLOAT_EQ(xelk::tools::nearestTurn(725, 10), 730);
  EXPECT_FLOAT_EQ(xelk::tools::nearestTurn(10, 20), 20);
}

}  // namespace
