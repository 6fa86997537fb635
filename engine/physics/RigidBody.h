#pragma once
// A body moved by the physics simulation. Its shape is made of the solid
// colliders on its object and on children without a body of their own.
// Kinematic bodies follow their object's transform; dynamic bodies move it
// after every physics step. Fields may be changed at any time: the physics
// system picks them up at its next step.

#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace hush {

class PhysicsSystem;

enum class ForceMode {
  Force,           // newtons, acting over the next physics step
  Acceleration,    // m/s², acting over the next step whatever the mass
  Impulse,         // N·s, an instant change of momentum
  VelocityChange,  // m/s, an instant change of velocity whatever the mass
};

class RigidBody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;          // linear damping per second
  float angularDrag = 0.05f;  // angular damping per second
  bool useGravity = true;
  bool isKinematic = false;

  Vec3 velocity() const { return velocity_; }
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const { return angularVelocity_; }  // radians per second
  void setAngularVelocity(const Vec3& w);

  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

  // Operations offered to level data.
  void SetKinematic(bool kinematic) { isKinematic = kinematic; }
  void SetUseGravity(bool gravity) { useGravity = gravity; }

  ~RigidBody() override;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsSystem;
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
  bool velocitySet_ = false;
  bool angularVelocitySet_ = false;
  Vec3 pendingForce_{0, 0, 0};
  Vec3 pendingDeltaV_{0, 0, 0};
  Vec3 pendingTorque_{0, 0, 0};
  Vec3 pendingAngularImpulse_{0, 0, 0};  // torque impulse, N·m·s
  std::weak_ptr<PhysicsSystem*> system_;
};

}  // namespace hush
