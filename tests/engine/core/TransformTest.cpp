/*
 * Fixes the conventions of the math helpers, the behaviour of transforms in a parent tree, and the
 * repeatability of Random. Rotations are checked by applying them to the axis constants or by
 * comparing quaternions, and transforms by moving objects in a World and reading back world and
 * local values. Together the cases settle the signs of yaw and pitch and the order of Euler
 * rotations.
 */
#include <gtest/gtest.h>

#include "support/ExpectNear.h"

#include "engine/core/World.h"
#include "engine/math/Math.h"

using namespace hush;

namespace {

using hush::testing::expectNear;

TEST(MathConventions, PositiveYawTurnsForwardToTheRightAndPositivePitchLooksDown) {
  expectNear(math::euler(0, 90, 0) * math::kForward, {1, 0, 0});
  expectNear(math::euler(90, 0, 0) * math::kForward, {0, -1, 0});
  // Z first, then X, then Y: a rolled then pitched then yawed forward axis.
  const Quat q = math::euler(30, 45, 60);
  // A quaternion product acts from right to left, so the roll about forward stands last.
  const Quat manual = math::angleAxis(45, math::kUp) * math::angleAxis(30, math::kRight) * math::angleAxis(60, math::kForward);
  // q and -q are the same rotation, so the dot product may be 1 or -1.
  EXPECT_NEAR(std::abs(glm::dot(q, manual)), 1.0f, 1e-6f);
}

TEST(MathConventions, EulerAnglesRoundTrip) {
  const Vec3 cases[] = {{10, 0, 0}, {0, 270, 0}, {6, 170, 0}, {350, 20, 5}, {45, 45, 45}};
  for (const Vec3& e : cases) {
    const Vec3 back = math::eulerAngles(math::euler(e));
    // Compares rotations, not angles, because different triples can describe the same rotation.
    const Quat a = math::euler(e), b = math::euler(back);
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
  }
  // A yaw of -190 comes back as -190 + 360 = 170.
  expectNear(math::eulerAngles(math::euler(6, -190, 0)), {6, 170, 0}, 1e-3f);
}

TEST(MathConventions, LookRotationPointsForwardAlongTheDirection) {
  expectNear(math::lookRotation({1, 0, 0}) * math::kForward, {1, 0, 0});
  // Looking backward must be a half turn about the up axis, not a flip that leaves up pointing
  // down.
  expectNear(math::lookRotation({0, 0, -1}) * math::kUp, {0, 1, 0});
  EXPECT_NEAR(math::angle(Vec3{1, 0, 0}, Vec3{0, 0, 1}), 90.0f, 1e-4f);
}

TEST(TransformTest, WorldPlacementFollowsParents) {
  World w;
  SceneObject& p = w.createObject("P");
  SceneObject& c = w.createObject("C", &p);
  p.transform().setPosition({1, 0, 0});
  p.transform().setRotation(math::euler(0, 90, 0));
  p.transform().setLocalScale({2, 2, 2});
  c.transform().setLocalPosition({0, 0, 1});
  // The local offset (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and moved by
  // the parent's (1, 0, 0).
  expectNear(c.transform().position(), {3, 0, 0});
  expectNear(c.transform().forward(), {1, 0, 0});
  c.transform().setPosition({1, 1, 0});
  // The world offset from the parent is (0, 1, 0). The yaw leaves Y alone and the scale of 2
  // halves it to 0.5.
  expectNear(c.transform().localPosition(), {0, 0.5f, 0});
}

TEST(TransformTest, ReparentingKeepsWorldPlacement) {
  World w;
  SceneObject& a = w.createObject("A");
  SceneObject& b = w.createObject("B");
  a.transform().setPosition({5, 0, 0});
  a.transform().setRotation(math::euler(0, 45, 0));
  b.transform().setPosition({1, 2, 3});
  b.setParent(&a);
  expectNear(b.transform().position(), {1, 2, 3});
  b.setParent(nullptr);
  expectNear(b.transform().position(), {1, 2, 3});
  // Detaching makes b a root again beside a.
  EXPECT_EQ(w.roots().size(), 2u);
}

TEST(TransformTest, ChildrenByIndexNameAndPath) {
  World w;
  SceneObject& root = w.createObject("Root");
  SceneObject& a = w.createObject("A", &root);
  SceneObject& b = w.createObject("B", &a);
  EXPECT_EQ(root.child(0), &a);
  EXPECT_EQ(root.child(1), nullptr);
  EXPECT_EQ(root.findChild("A/B"), &b);
  EXPECT_EQ(w.find("/Root/A/B"), &b);
  EXPECT_EQ(b.path(), "/Root/A/B");
  EXPECT_EQ(w.find("/Root/X"), nullptr);
}

TEST(TransformTest, MovingAParentChangesTheChildsVersion) {
  World w;
  SceneObject& p = w.createObject("P");
  SceneObject& c = w.createObject("C", &p);
  const auto v = c.transform().version();
  p.transform().setPosition({0, 1, 0});
  // A changed version tells a reader that the world placement moved, though nothing was set on the
  // child itself.
  EXPECT_NE(c.transform().version(), v);
}

TEST(RandomTest, SameSeedSameSequenceAndRangesHold) {
  Random a(42), b(42);
  bool sawMin = false, sawMaxMinusOne = false;
  for (int i = 0; i < 2000; ++i) {
    const int x = a.range(60, 100);
    EXPECT_EQ(x, b.range(60, 100));
    ASSERT_GE(x, 60);
    ASSERT_LT(x, 100);
    // The range holds 40 values, 60 to 99, so 2000 draws give about 50 each and both ends should
    // appear.
    sawMin |= x == 60;
    sawMaxMinusOne |= x == 99;
    const float f = a.range(-1.0f, 1.0f);
    // The result is dropped, but the draw keeps b in step with a. Without it the next integer
    // comparison would fail.
    b.range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    const Vec3 s = a.insideUnitSphere();
    b.insideUnitSphere();
    ASSERT_LE(glm::length(s), 1.0f + 1e-6f);
  }
  EXPECT_TRUE(sawMin);
  EXPECT_TRUE(sawMaxMinusOne);
  // An empty range returns its lower bound.
  EXPECT_EQ(a.range(5, 5), 5);
}

}  // namespace
