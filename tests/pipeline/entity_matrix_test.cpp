#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "pipeline/matrix.h"
#include "xelk/entity.h"
#include "xelk/memory.h"
#include "xelk/scene.h"
#include "xelk/transform.h"

namespace {

using Point = std::array<float, 3>;

Point transformPoint(const float (&m)[4][4], const Point& p) {
  return {p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0],
          p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1],
          p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2]};
}

void expectNear(const Point& got, const Point& want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "component " << i;
}

// A scene as a host builds one: records from the engine heap, an identity-posed camera.
class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_ = static_cast<Scene*>(XELK_calloc(1, sizeof(Scene)));
    camera_ = static_cast<CameraEntity*>(XELK_calloc(1, sizeof(CameraEntity)));
    camera_->Kind = XELK_KindCamera;
  }
  void TearDown() override {
    for (Entity* e : made_) XELK_free(e);
    XELK_free(camera_);
    XELK_free(scene_);
  }
  // A unit-scaled entity at the head or tail of the scene list.
  Entity* add(bool atTail = true) {
    auto* e = static_cast<Entity*>(XELK_calloc(1, sizeof(Entity)));
    e->Kind = 0;
    e->Scale[0] = e->Scale[1] = e->Scale[2] = 1.0f;
    made_.push_back(e);
    if (!atTail || scene_->Entities == nullptr) {
      e->Next = scene_->Entities;
      scene_->Entities = e;
    } else {
      Entity* last = scene_->Entities;
      while (last->Next != nullptr) last = last->Next;
      last->Next = e;
    }
    return e;
  }
  void transform() { XELK_CalcTransMatrices(scene_, camera_); }

  Scene* scene_ = nullptr;
  CameraEntity* camera_ = nullptr;
  std::vector<Entity*> made_;
};

TEST(MatrixHelpers, ElementaryMatricesMoveAPointTheDocumentedWay) {
  struct Case {
    const char* name;
    void (*make)(Matrix4, double);
    Point in, out;
  };
  const double quarter = 3.14159265358979323846 / 2;
  const Case cases[] = {
      {"heading turns +z to +x", CreateHRotMatrix, {0, 0, 1}, {1, 0, 0}},
      {"heading turns +x to -z", CreateHRotMatrix, {1, 0, 0}, {0, 0, -1}},
      {"pitch turns +y to +z", CreatePRotMatrix, {0, 1, 0}, {0, 0, 1}},
      {"bank turns +x to +y", CreateBRotMatrix, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float m[4][4];
    c.make(m, quarter);
    expectNear(transformPoint(m, c.in), c.out);
  }
}

TEST(MatrixHelpers, ProductAppliesTheLeftMatrixFirst) {
  float a[4][4], b[4][4];
  CreateScalingMatrix(a, 2, 3, 4);
  CreateTranslationMatrix(b, 1, 1, 1);
  MulMatrix(a, b);  // scale, then move
  expectNear(transformPoint(a, {1, 1, 1}), {3, 4, 5});
  MulMatrix(a, a);  // the product may be taken in place of its own factor
  expectNear(transformPoint(a, {0, 0, 0}), {3, 4, 5});
}

TEST_F(Frame, WorldMatricesFollowPivotScaleRotationAndPosition) {
  struct Case {
    const char* name;
    Point pivot, scale, rotation, position, in, out;
  };
  const Case cases[] = {
      {"pivot then scale then move", {1, 0, 0}, {2, 2, 2}, {0, 0, 0}, {0, 0, 10}, {1, 0, 0}, {0, 0, 10}},
      {"heading 90", {0, 0, 0}, {1, 1, 1}, {90, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
      {"pitch 90 tilts +y to -z", {0, 0, 0}, {1, 1, 1}, {0, 90, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {"bank 90 turns +x to -y", {0, 0, 0}, {1, 1, 1}, {0, 0, 90}, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}},
      // Pitch acts before heading: +y tilts to -z, then heading carries -z to -x.
      {"pitch before heading", {0, 0, 0}, {1, 1, 1}, {90, 90, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
      // Bank acts before pitch: +x banks to -y, then pitch tilts -y to +z.
      {"bank before pitch", {0, 0, 0}, {1, 1, 1}, {0, 90, 90}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
      {"scale about the pivot", {0, 1, 0}, {1, 3, 1}, {0, 0, 0}, {5, 0, 0}, {0, 2, 0}, {5, 3, 0}},
  };
  Entity* e = add();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 3; ++i) {
      e->Pivot[i] = c.pivot[i];
      e->Scale[i] = c.scale[i];
      e->Rotation[i] = c.rotation[i];
      e->Position[i] = c.position[i];
    }
    transform();
    expectNear(transformPoint(e->Matrix, c.in), c.out);
    EXPECT_TRUE(e->Flags & EFMatrixDone);
  }
}

TEST_F(Frame, ChildrenUseTheirParentsMatrixOfTheSameFrameWhateverTheListOrder) {
  Entity* child = add();
  Entity* grandchild = add(false);  // head of the list, before its parent
  Entity* parent = add();           // tail: after its child
  child->Parent = parent;
  grandchild->Parent = child;
  child->Position[0] = 1;
  grandchild->Position[1] = 1;
  for (float x : {10.0f, 20.0f}) {  // two frames: the second must not reuse the first
    parent->Position[2] = x;
    transform();
    expectNear(transformPoint(child->Matrix, {0, 0, 0}), {1, 0, x});
    expectNear(transformPoint(grandchild->Matrix, {0, 0, 0}), {1, 1, x});
  }
}

TEST_F(Frame, ALoopOfParentsIsCutAtTheEntityThatClosesIt) {
  struct Case {
    const char* name;
    int loopLength;
  };
  for (const Case& c : {Case{"own parent", 1}, Case{"two", 2}, Case{"three", 3}}) {
    SCOPED_TRACE(c.name);
    scene_->Entities = nullptr;
    std::vector<Entity*> loop;
    for (int i = 0; i < c.loopLength; ++i) {
      Entity* e = add();
      e->Position[0] = static_cast<float>(1 << i);
      loop.push_back(e);
    }
    for (int i = 0; i < c.loopLength; ++i) loop[i]->Parent = loop[(i + 1) % c.loopLength];
    transform();
    // Walking from the first entity, the last one of the loop closes it: it stands alone and
    // every other entity adds its own offset to its parent's.
    float expected = 0;
    for (int i = c.loopLength - 1; i >= 0; --i) {
      expected += static_cast<float>(1 << i);
      expectNear(transformPoint(loop[i]->Matrix, {0, 0, 0}), {expected, 0, 0});
    }
  }
}

TEST_F(Frame, TheViewMatrixUndoesTheCameraPoseAndIsAppliedToEveryEntity) {
  Entity* hidden = add();  // no EFVisible: it still gets its matrices
  hidden->Position[2] = 5;
  camera_->Position[2] = -10;
  camera_->Rotation[0] = 90;  // the view turns by +heading: world -x comes to lie ahead (+z)
  camera_->Pivot[0] = 7;      // pivot and scale of the camera are not used
  camera_->Scale[0] = 3;
  transform();
  expectNear(transformPoint(camera_->Matrix, {0, 0, -10}), {0, 0, 0});
  expectNear(transformPoint(camera_->Matrix, {-1, 0, -10}), {0, 0, 1});
  expectNear(transformPoint(hidden->Matrix, {0, 0, 0}), {15, 0, 0});
}

TEST_F(Frame, NormalMatrixRowsAreTheRotationRowsScaledToUnitLength) {
  Entity* e = add();
  e->Scale[0] = 2;
  e->Scale[1] = 0.5f;
  e->Scale[2] = 1;
  e->Rotation[0] = 30;
  e->Position[0] = 9;
  transform();
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const float* n = e->NormalMatrix[row];
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0f, 1e-6f);
    const float* m = e->Matrix[row];  // same direction: no cross product, positive dot
    EXPECT_NEAR(m[1] * n[2] - m[2] * n[1], 0.0f, 1e-6f);
    EXPECT_NEAR(m[2] * n[0] - m[0] * n[2], 0.0f, 1e-6f);
    EXPECT_NEAR(m[0] * n[1] - m[1] * n[0], 0.0f, 1e-6f);
    EXPECT_GT(m[0] * n[0] + m[1] * n[1] + m[2] * n[2], 0.0f);
  }
  // A row of exactly unit length is copied bit for bit.
  e->Scale[0] = e->Scale[1] = e->Scale[2] = 1;
  e->Rotation[0] = 0;
  transform();
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) EXPECT_EQ(e->NormalMatrix[row][col], e->Matrix[row][col]);
  }
}

}  // namespace
