/*
 * Collects what game code asks of a body until the physics system picks it up: velocity setters
 * overwrite the value and raise a flag, while forces and torques add up in pending sums.
 */
#include "engine/physics/RigidBody.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace hush {

void RigidBody::setVelocity(const Vec3& v) {
  velocity_ = v;
  velocitySet_ = true;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  angularVelocitySet_ = true;
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) {
  // The floor keeps the Impulse division finite when mass is zero; an impulse of 6 on mass 2 adds
  // 3 to the pending velocity change.
  const float m = std::max(mass, 1e-4f);
  switch (mode) {
    case ForceMode::Force:
      pendingForce_ += force;
      break;
    case ForceMode::Acceleration:
      pendingForce_ += force * m;
      break;
    case ForceMode::Impulse:
      pendingDeltaV_ += force / m;
      break;
    case ForceMode::VelocityChange:
      pendingDeltaV_ += force;
      break;
  }
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
  // Torques in the mass-independent modes are taken as given: the inertia
  // tensor lives in Bullet.
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration:
      pendingTorque_ += torque;
      break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange:
      pendingAngularImpulse_ += torque;
      break;
  }
}

void RigidBody::onEnable() {
  if (PhysicsSystem* s = world().system<PhysicsSystem>()) s->bodyEnabled(*this);
}

void RigidBody::onDisable() {
  if (auto s = system_.lock()) (*s)->bodyDisabled(*this);
}

RigidBody::~RigidBody() {
  // Covers a body destroyed without a prior onDisable; lock() yields null once the system's shared
  // handle is gone.
  if (auto s = system_.lock()) (*s)->bodyDisabled(*this);
}

}  // namespace hush
