/*
 * Checks which lights can reach a face of an object that the camera sees. Each case builds a draw
 * item from a shape and a model matrix, hands it to SeenFaces together with the eye position, and
 * asks lightable() about one light. Boxes and planes are judged by the faces turned to the eye,
 * while a sphere, a mesh asset and a flattened box accept a lamp that the plain wall refuses.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"
#include "engine/level/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneView.h"
#include "engine/render/SeenFaces.h"

using namespace hush;
using namespace hush::render;

namespace {

class SeenFacesTest : public ::testing::Test {
 protected:
  // A unit primitive (the bounds GpuCache gives a box: centre 0, half size 0.5).
  DrawItem item(primitives::Shape shape, const Mat4& model) {
    MeshRenderer& r = world.createObject("Shape").addComponent<MeshRenderer>();
    r.primitive = shape;
    // The item points at the fixture's mesh and at a renderer owned by the world, so it must not
    // outlive the test. The last value marks a mirrored placement: the determinant of kWall is 4 *
    // 2.8 * 0.1 = 1.12, and negating x makes it -1.12.
    return {&unit,          &r,   model, glm::transpose(glm::inverse(glm::mat3(model))),
            Vec3(model[3]), 1.0f, 0.0f,  glm::determinant(glm::mat3(model)) < 0.0f};
  }
  static FrameLight bulb(const Vec3& at) {
    FrameLight l;
    l.position = at;
    return l;
  }

  World world;
  GpuMesh unit = [] {
    GpuMesh g;
    g.halfSize = Vec3(0.5f);
    return g;
  }();
};

// A wall 4 m wide and 10 cm thick across the z axis, seen from z = -5.
const Mat4 kWall = glm::scale(Mat4(1.0f), Vec3(4.0f, 2.8f, 0.1f));

TEST_F(SeenFacesTest, LightsBehindEveryFaceTheCameraSeesAreLeftOut) {
  struct Case {
    const char* what;
    Mat4 model;
    Vec3 eye, light;
    bool lightable;
  };
  const Mat4 mirrored = glm::scale(kWall, Vec3(-1.0f, 1.0f, 1.0f));
  const Mat4 turned = glm::rotate(Mat4(1.0f), 0.7f, Vec3(0, 1, 0)) * kWall;
  // Eye and lamp turn with the wall, so in its own frame they stay 5 m in front and 3 m behind.
  const Vec3 turnedFront = Vec3(glm::rotate(Mat4(1.0f), 0.7f, Vec3(0, 1, 0)) * Vec4(0, 0, -5, 1));
  const Vec3 turnedBack = Vec3(glm::rotate(Mat4(1.0f), 0.7f, Vec3(0, 1, 0)) * Vec4(0, 0, 3, 1));
  const Case cases[] = {
      {"lamp in the next room", kWall, {0, 1, -5}, {0, 1, 3}, false},
      {"lamp in the camera's room", kWall, {0, 1, -5}, {1, 2, -2}, true},
      {"lamp beyond the wall's end, by its side face", kWall, {3, 1, -5}, {3, 1, 3}, true},
      {"lamp in the wall's own plane", kWall, {0, 1, -5}, {0, 1, -0.05f}, true},
      {"mirrored placement", mirrored, {0, 1, -5}, {0, 1, 3}, false},
      {"mirrored placement, lamp in front", mirrored, {0, 1, -5}, {0, 1, -3}, true},
      {"turned placement", turned, turnedFront, turnedBack, false},
      {"turned placement, camera and lamp on one side", turned, turnedBack, turnedBack * 0.5f, true},
      {"camera inside: no face is drawn", kWall, {0, 0, 0}, {0, 0, 0.02f}, false},
  };
  // The wall's big faces lie at z = -0.05 and 0.05, its ends at x = -2 and 2. From x = 3 the
  // camera also sees the end face at x = 2, and the lamp at x = 3 is in front of that one. A lamp
  // at z = -0.05 is exactly in the front face's plane and still counts.
  for (const Case& c : cases) {
    const DrawItem it = item(primitives::Shape::Box, c.model);
    EXPECT_EQ(SeenFaces(it, c.eye).lightable(bulb(c.light)), c.lightable) << c.what;
  }
}

// The slab fills y = 2.95 to 3.05, so an eye at 4.5 sees its top and an eye at 1.5 its underside.
// The lamp at 2.4 can light only the latter.
TEST_F(SeenFacesTest, FloorsAndPlanesSeenFromAboveTakeNoLightFromBelow) {
  const Mat4 floor = glm::scale(glm::translate(Mat4(1.0f), Vec3(0, 3, 0)), Vec3(5.0f, 0.1f, 5.0f));
  const DrawItem slab = item(primitives::Shape::Box, floor);
  EXPECT_FALSE(SeenFaces(slab, {0, 4.5f, -1}).lightable(bulb({0, 2.4f, 0})));  // the lamp downstairs
  EXPECT_TRUE(SeenFaces(slab, {0, 1.5f, -1}).lightable(bulb({0, 2.4f, 0})));   // seen from downstairs
  FrameLight moon;
  moon.type = FrameLight::Directional;
  moon.direction = glm::normalize(Vec3(0.2f, -1.0f, 0.1f));  // shining down
  EXPECT_TRUE(SeenFaces(slab, {0, 4.5f, -1}).lightable(moon));
  moon.direction = -moon.direction;
  EXPECT_FALSE(SeenFaces(slab, {0, 4.5f, -1}).lightable(moon));

  const DrawItem plane = item(primitives::Shape::Plane, Mat4(1.0f));
  EXPECT_TRUE(SeenFaces(plane, {0, 2, 0}).lightable(bulb({1, 1, 0})));
  EXPECT_FALSE(SeenFaces(plane, {0, 2, 0}).lightable(bulb({1, -1, 0})));
  EXPECT_FALSE(SeenFaces(plane, {0, -2, 0}).lightable(bulb({1, 1, 0})));  // its back is culled
}

TEST_F(SeenFacesTest, CurvedShapesAndMeshAssetsTakeEveryLight) {
  const Vec3 eye{0, 1, -5}, behind{0, 1, 3};
  EXPECT_TRUE(SeenFaces(item(primitives::Shape::Sphere, kWall), eye).lightable(bulb(behind)));
  DrawItem model = item(primitives::Shape::Box, kWall);
  // The item holds its renderer as const, but the component itself is not, so the cast may write
  // to it. With a mesh set, the Box primitive no longer decides the answer.
  const_cast<MeshRenderer*>(model.renderer)->mesh = std::make_shared<Mesh>();
  EXPECT_TRUE(SeenFaces(model, eye).lightable(bulb(behind)));
  // A box squashed to nothing along an axis has no trustworthy faces.
  EXPECT_TRUE(SeenFaces(item(primitives::Shape::Box, glm::scale(kWall, Vec3(1, 1, 0))), eye).lightable(bulb(behind)));
}

}  // namespace
