#pragma once
// Capsule character controller: collide-and-slide built on convex sweeps,
// not a simulated body. The capsule stays upright whatever the object's
// rotation and keeps skinWidth away from what it touches. Other bodies, rays
// and overlaps see it as a solid collider on its object's layer; disabling
// the component takes it out of the world, and move() then just translates.

#include <string>

#include "engine/physics/Collider.h"

namespace hush {

enum CollisionFlags : unsigned {
  CollisionNone = 0,
  CollisionSides = 1,
  CollisionAbove = 2,
  CollisionBelow = 4,
};

// One collider hit during a move.
struct ControllerHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;  // the hit collider's object
  std::string tag;
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};         // surface normal at the hit, towards the controller
  Vec3 moveDirection{0, 0, 0};  // unit direction of the move that hit it
  float moveLength = 0.0f;      // length of that move
};

// Components on the controller's object that want the hits of move()
// derive from this as well; they are called after each move, once per hit.
class ControllerHitReceiver {
 public:
  virtual ~ControllerHitReceiver() = default;
  virtual void onControllerHit(const ControllerHit& hit) = 0;
};

class CharacterController : public Collider {
 public:
  float height = 2.0f;  // total, both caps included
  float radius = 0.5f;
  float slopeLimit = 45.0f;  // degrees; steeper surfaces are walls
  float stepOffset = 0.3f;   // highest ledge stepped onto
  float skinWidth = 0.08f;   // gap kept to what it touches

  // Moves by displacement, sliding along what it hits. Returns where it was
  // touched (CollisionFlags).
  unsigned move(const Vec3& displacement);

  // Whether the last move touched something below the capsule.
  bool isGrounded() const { return (flags_ & CollisionBelow) != 0; }
  unsigned collisionFlags() const { return flags_; }
  // Displacement of the last move divided by the frame time.
  Vec3 velocity() const { return velocity_; }

  // Capsule dimensions in the world, after the object's scale.
  float worldRadius() const;
  float worldHeight() const;
  Vec3 worldCenter() const;

  Bounds bounds() const override;
  ColliderShape shape() const override;

 private:
  friend class PhysicsSystem;
  unsigned flags_ = CollisionNone;
  Vec3 velocity_{0, 0, 0};
};

}  // namespace hush
