#pragma once
// The physics server of a world: owns the Bullet world, mirrors colliders,
// rigid bodies and character controllers into it, steps it once per fixed
// step and delivers contact events.
//
// Contact events (onCollisionBegin/End, onTriggerBegin/End) go to every
// component of both objects, and to the components of the rigid body's
// object when the collider sits on a child; a component that is only
// disabled still hears them, one on an inactive object does not. They are
// sent after the step, once when a pair starts touching and once when it
// separates; a collider that is switched off or destroyed leaves its pairs
// without an end event. Which pairs report:
//   - solid against solid: when at least one side is a dynamic rigid body
//     (a bullet hitting the kinematic enemy reports; a kinematic body
//     resting on the floor does not);
//   - a trigger against anything: when at least one side moves on its own
//     account (a rigid body of either kind, or a character controller).
// Hits of a character controller's own moves are reported to its object
// through ControllerHitReceiver, not as contact events.

#include <memory>

#include "engine/core/WorldSystem.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

namespace hush {

class CharacterController;

class PhysicsSystem : public WorldSystem {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;

  bool runsIn(FrameStage stage) const override { return stage == FrameStage::FixedStep; }
  void run(FrameStage stage, World& world) override;

  // One physics step of dt seconds (the world calls it with its fixed step).
  void step(World& world, float dt);
  // Brings the Bullet world up to date with the scene without stepping:
  // new and removed colliders, moved objects.
  void syncTransforms(World& world);

  Vec3 gravity() const;
  void setGravity(const Vec3& g);
  // Whether queries report trigger volumes when they do not say.
  bool queriesHitTriggers = true;

  // Layer collision matrix: by default every layer meets every layer.
  void setLayerCollision(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;

  // Queries (see Physics.h).
  bool raycast(World& world, const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
               QueryTriggers triggers, RaycastHit& hit);
  std::vector<RaycastHit> raycastAll(World& world, const Vec3& origin, const Vec3& direction, float maxDistance,
                                     LayerMask mask, QueryTriggers triggers);
  std::vector<Collider*> overlapSphere(World& world, const Vec3& center, float radius, LayerMask mask,
                                       QueryTriggers triggers);

  // Bullet's own closest-hit ray on the same world, no filtering: the
  // baseline that the benchmark compares raycast() against.
  // gjk: the convex cast that the engine's rays use (exact near surfaces).
  bool rawBulletRaycast(const Vec3& from, const Vec3& to, Vec3& point, bool gjk = false) const;

  struct Impl;

 private:
  friend class Collider;
  friend class RigidBody;
  friend class CharacterController;
  void colliderEnabled(Collider& c);
  void colliderDisabled(Collider& c);
  void bodyEnabled(RigidBody& b);
  void bodyDisabled(RigidBody& b);
  unsigned moveController(CharacterController& cc, const Vec3& displacement);

  std::unique_ptr<Impl> impl_;
  std::shared_ptr<PhysicsSystem*> self_;
};

}  // namespace hush
