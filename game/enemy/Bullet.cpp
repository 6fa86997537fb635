/*
 * Gives a rigid body one impulse and turns its first contact into a hit or a dud. Active carries
 * that verdict: once a miss clears it, a later touch on the enemy does nothing.
 */
#include "game/enemy/Bullet.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/enemy/Agent.h"

using namespace hush;

void Bullet::onFirstFrame() {
  Active = true;
  rb = object().getComponent<RigidBody>();
  if (rb) rb->addForce(transform().forward() * force, ForceMode::Impulse);
  if (maxLifetime > 0.0f) world().destroy(object(), maxLifetime);
}

void Bullet::onCollisionBegin(const Contact& contact) {
  SceneObject* hit = contact.otherBodyObject ? contact.otherBodyObject.get() : contact.otherObject.get();
  // Contact without any object counts as a miss too.
  if (!hit || hit->tag() != "Enemy") {
    Active = false;
  } else if (Active) {
    if (auto* enemy = hit->getComponent<Agent>()) enemy->Die();
    // Made kinematic, so forces no longer move the spent bullet.
    if (rb) rb->isKinematic = true;
    world().destroy(object());
  }
  world().destroy(object(), kRemoveAfterContact);
}

HUSH_REGISTER_TYPES(registerBullet) {
  registry.component<Bullet>("Bullet").field("force", &Bullet::force).field("maxLifetime", &Bullet::maxLifetime);
}
