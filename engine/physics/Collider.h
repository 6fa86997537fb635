#pragma once
// Base of every collider. A collider is solid or a trigger volume, sits on
// its object's physics layer and follows its object's transform. A collider
// below a rigid body (on its object or a child) moves with that body.
// Colliders leave the physics world while disabled or inactive.

#include <memory>

#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"

namespace hush {

class Mesh;
class PhysicsSystem;
class RigidBody;

// What the physics system builds a shape from; compared every step so that
// a designer or script can change sizes at run time.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vec3 size{1, 1, 1};   // box: full size
  float radius = 0.5f;  // sphere, capsule
  float height = 2.0f;  // capsule: total height, caps included
  int axis = 1;         // capsule: 0 = X, 1 = Y, 2 = Z
  const Mesh* mesh = nullptr;
  friend bool operator==(const ColliderShape&, const ColliderShape&) = default;
};

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0, 0, 0};  // in the object's local space

  // World-space box around the collider as it stands now.
  virtual Bounds bounds() const = 0;
  virtual ColliderShape shape() const = 0;

  // The rigid body that carries this collider: the first enabled one on its
  // object or a parent; null for a static collider.
  RigidBody* attachedRigidBody() const;

  ~Collider() override;

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsSystem;
  std::weak_ptr<PhysicsSystem*> system_;
};

}  // namespace hush
