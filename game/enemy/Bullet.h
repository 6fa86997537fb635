#pragma once
// A shot: launched along its forward axis on its first frame. Its first
// contact decides: the enemy, while the bullet is still live, dies; anything
// else makes the bullet inert. It is removed 3 s after its first contact,
// and in any case once it has flown for maxLifetime without touching anything.

#include "engine/core/Component.h"
#include "engine/physics/RigidBody.h"

class Bullet : public hush::Component {
 public:
  float force = 0.0f;
  hush::Ref<hush::RigidBody> rb;
  bool Active = true;
  // A bullet that flies out of the level would otherwise stay for ever.
  float maxLifetime = 10.0f;

  static constexpr float kRemoveAfterContact = 3.0f;

 protected:
  void onFirstFrame() override;
  void onCollisionBegin(const hush::Contact& contact) override;
};
