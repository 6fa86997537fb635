/*
 * Provides the fixture the physics tests share: a world with a PhysicsSystem, and helpers that
 * fill it with boxes, bodies and a character controller. Objects are placed first and then
 * advanced by steps, which runs the simulation, or by walk, which moves a controller directly
 * without stepping the world.
 */
#pragma once
// Small scenes built in code on a real Bullet world.

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace hush::test {

class PhysicsTest : public ::testing::Test {
 protected:
  World world;
  // Initialised from world, so world has to stay declared above it.
  PhysicsSystem& physics = world.addSystem<PhysicsSystem>();

  PhysicsTest() { world.setFixedDeltaTime(0.02f); }

  SceneObject& box(const std::string& name, const Vec3& pos, const Vec3& size, const Vec3& eulerDeg = Vec3(0)) {
    SceneObject& o = world.createObject(name);
    o.transform().setPosition(pos);
    o.transform().setEulerAngles(eulerDeg);
    o.addComponent<BoxCollider>().size = size;
    return o;
  }
  // y is the height of the top face: for 0 the 1 m thick box is centred at -0.5.
  SceneObject& floor(float y = 0.0f) { return box("Floor", {0, y - 0.5f, 0}, {40, 1, 40}); }

  SceneObject& dynamicBox(const std::string& name, const Vec3& pos, const Vec3& size = Vec3(0.5f), float mass = 1.0f) {
    SceneObject& o = box(name, pos, size);
    o.addComponent<RigidBody>().mass = mass;
    return o;
  }

  // A player-sized controller standing with its feet at `feet`.
  CharacterController& controller(const Vec3& feet, const std::string& tag = "Player") {
    SceneObject& o = world.createObject("Player");
    o.setTag(tag);
    o.transform().setPosition(feet);
    auto& cc = o.addComponent<CharacterController>();
    cc.center = {0, 1.0f + cc.skinWidth, 0};
    return cc;
  }
  static Vec3 feet(const CharacterController& cc) { return cc.transform().position(); }

  // One physics step per frame.
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step(0.02f);
  }
  // Moves as the player does each frame: walk, then fall.
  void walk(CharacterController& cc, const Vec3& perFrame, int frames, float* verticalVelocity = nullptr) {
    float vv = verticalVelocity ? *verticalVelocity : 0.0f;
    for (int i = 0; i < frames; ++i) {
      // On the ground the fall speed is reset to a small downward value, so it doesn't build up
      // while the controller keeps being pressed onto the floor.
      if (cc.isGrounded() && vv < 0) vv = -2.0f;
      cc.move(perFrame);
      vv += -19.62f * (1.0f / 60.0f);
      cc.move({0, vv / 60.0f, 0});
    }
    // Hands the speed back so that a later call can carry on the same fall.
    if (verticalVelocity) *verticalVelocity = vv;
  }
};

}  // namespace hush::test
