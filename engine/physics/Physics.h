#pragma once
// Queries against the physics world of a scene, for game code:
//
//   RaycastHit hit;
//   if (Physics::raycast(world, origin, direction, hit, 2.0f)) use(hit.collider);
//
// Rays skip the ignore-ray layer unless given another mask; overlaps see every
// layer. Trigger volumes are reported as the physics system's
// queriesHitTriggers setting says, unless the call overrides it. A world
// without a PhysicsSystem answers every query with nothing.

#include <limits>
#include <vector>

#include "engine/math/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLayers.h"

namespace hush {

class World;

struct RaycastHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;   // the collider's object
  RigidBody* rigidBody = nullptr;  // the body that carries the collider, if any
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0.0f;
  explicit operator bool() const { return collider != nullptr; }
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  // Closest hit along the ray. direction need not be unit length.
  static bool raycast(World& world, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, LayerMask mask = physics::kDefaultRayLayers,
                      QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool raycast(World& world, const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      LayerMask mask = physics::kDefaultRayLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> raycastAll(World& world, const Vec3& origin, const Vec3& direction,
                                            float maxDistance = kInfinity, LayerMask mask = physics::kDefaultRayLayers,
                                            QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Every collider touching or inside the sphere, in no set order.
  static std::vector<Collider*> overlapSphere(World& world, const Vec3& center, float radius,
                                              LayerMask mask = physics::kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::UseGlobal);
};

}  // namespace hush
