// Physics component types for level data, and the physics system for every
// world the program plays.

#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush {

// Collider is registered first, and the collider types after it name it as their base instead of
// repeating isTrigger and center.
HUSH_REGISTER_TYPES(registerPhysicsTypes) {
  registry.component<Collider>("Collider").field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
  registry.component<BoxCollider, Collider>("BoxCollider").field("size", &BoxCollider::size);
  registry.component<SphereCollider, Collider>("SphereCollider").field("radius", &SphereCollider::radius);
  // The limits given with direction match the axis range in buildShape, where 0 builds a capsule
  // along X, 2 along Z and 1 along Y.
  registry.component<CapsuleCollider, Collider>("CapsuleCollider")
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction, 0, 2);
  registry.component<MeshCollider, Collider>("MeshCollider").field("mesh", &MeshCollider::mesh);
  registry.component<CharacterController, Collider>("CharacterController")
      .field("height", &CharacterController::height)
      .field("radius", &CharacterController::radius)
      .field("slopeLimit", &CharacterController::slopeLimit, 0, 90)
      .field("stepOffset", &CharacterController::stepOffset)
      .field("skinWidth", &CharacterController::skinWidth);
  // Writing these fields directly is enough to take effect: syncBodies compares mass, drag,
  // gravity use and the kinematic flag with its own copies on every sync.
  registry.component<RigidBody>("RigidBody")
      .field("mass", &RigidBody::mass)
      .field("drag", &RigidBody::drag)
      .field("angularDrag", &RigidBody::angularDrag)
      .field("useGravity", &RigidBody::useGravity)
      .field("isKinematic", &RigidBody::isKinematic)
      .op("SetKinematic", &RigidBody::SetKinematic)
      .op("SetUseGravity", &RigidBody::SetUseGravity);
}

// The Physics facade looks this system up in the world on each query, and finds nothing to hit
// where it was not added.
HUSH_INSTALL_SYSTEMS(installPhysics, 100) { world.addSystem<PhysicsSystem>(); }

}  // namespace hush
