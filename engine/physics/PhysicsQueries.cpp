// Ray and overlap queries of PhysicsSystem, and the Physics facade.

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsImpl.h"

namespace hush {

namespace {

using Impl = PhysicsSystem::Impl;
constexpr float kLongestRay = 10000.0f;

bool wantsTriggers(QueryTriggers q, bool global) {
  return q == QueryTriggers::UseGlobal ? global : q == QueryTriggers::Collide;
}

bool acceptsEntry(const ColliderEntry& e, LayerMask mask, bool triggers) {
  return (physics::layerBit(e.layer) & mask) && (triggers || !e.trigger);
}

bool acceptsHandle(const Handle* h, LayerMask mask, bool triggers) {
  if (!h || !(h->layers & mask)) return false;
  return triggers || !h->trigger;
}

int childIndexOf(const btCollisionWorld::LocalRayResult& r) {
  return r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
}

// A ray that starts inside a convex collider does not hit it.
bool startsInside(const btCollisionObject* o, float fraction) {
  if (fraction > 1e-6f) return false;
  const btCollisionShape* s = o->getCollisionShape();
  return s && (s->isConvex() || s->isCompound());
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
  LayerMask mask;
  bool triggers;
  btVector3 from;
  ColliderEntry* entry = nullptr;
  btVector3 normal{0, 0, 0};

  ClosestRay(LayerMask m, bool t, const btVector3& f) : mask(m), triggers(t), from(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return acceptsHandle(Impl::handleOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    ColliderEntry* e = Impl::resolve(r.m_collisionObject, childIndexOf(r));
    if (!e || !acceptsEntry(*e, mask, triggers) || startsInside(r.m_collisionObject, r.m_hitFraction))
      return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    entry = e;
    normal =
        normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

struct AllRay : btCollisionWorld::RayResultCallback {
  LayerMask mask;
  bool triggers;
  btVector3 from;
  struct Hit {
    ColliderEntry* entry;
    float fraction;
    btVector3 normal;
  };
  std::vector<Hit> hits;

  AllRay(LayerMask m, bool t, const btVector3& f) : mask(m), triggers(t), from(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return acceptsHandle(Impl::handleOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    ColliderEntry* e = Impl::resolve(r.m_collisionObject, childIndexOf(r));
    if (!e || !acceptsEntry(*e, mask, triggers) || startsInside(r.m_collisionObject, r.m_hitFraction)) return 1.0f;
    const btVector3 n =
        normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // One hit per collider, the nearest.
    for (Hit& h : hits)
      if (h.entry == e) {
        if (r.m_hitFraction < h.fraction) h = {e, r.m_hitFraction, n};
        return 1.0f;
      }
    hits.push_back({e, r.m_hitFraction, n});
    m_collisionObject = r.m_collisionObject;
    return 1.0f;
  }
};

struct SphereOverlap : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  LayerMask mask;
  bool triggers;
  std::vector<ColliderEntry*> found;

  SphereOverlap(const btCollisionObject* s, LayerMask m, bool t) : self(s), mask(m), triggers(t) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return acceptsHandle(Impl::handleOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask, triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 1e-4f) return 0;
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
    ColliderEntry* e = Impl::resolve(other->getCollisionObject(), other->m_index);
    if (e && acceptsEntry(*e, mask, triggers) && std::find(found.begin(), found.end(), e) == found.end())
      found.push_back(e);
    return 0;
  }
};

RaycastHit makeHit(ColliderEntry& e, const btVector3& from, const btVector3& dir, float distance,
                   const btVector3& normal) {
  RaycastHit hit;
  hit.collider = e.collider;
  hit.object = &e.collider->object();
  hit.rigidBody = e.attachedBody;
  hit.distance = distance;
  hit.point = toVec(from + dir * distance);
  const float len = normal.length();
  hit.normal = len > 0 ? toVec(normal / len) : Vec3(0);
  return hit;
}

}  // namespace

bool PhysicsSystem::raycast(World& world, const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                            QueryTriggers triggers, RaycastHit& hit) {
  hit = RaycastHit{};
  const float len = glm::length(direction);
  if (!(len > 0.0f) || !(maxDistance > 0.0f)) return false;
  impl_->ensureSynced(world);
  const float dist = std::min(maxDistance, kLongestRay);
  const btVector3 dir = toBt(direction / len);
  const btVector3 from = toBt(origin);
  const btVector3 to = from + dir * dist;
  ClosestRay cb(mask, wantsTriggers(triggers, queriesHitTriggers), from);
  impl_->world.rayTest(from, to, cb);
  if (!cb.entry) return false;
  hit = makeHit(*cb.entry, from, dir, cb.m_closestHitFraction * dist, cb.normal);
  return true;
}

std::vector<RaycastHit> PhysicsSystem::raycastAll(World& world, const Vec3& origin, const Vec3& direction,
                                                  float maxDistance, LayerMask mask, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  const float len = glm::length(direction);
  if (!(len > 0.0f) || !(maxDistance > 0.0f)) return out;
  impl_->ensureSynced(world);
  const float dist = std::min(maxDistance, kLongestRay);
  const btVector3 dir = toBt(direction / len);
  const btVector3 from = toBt(origin);
  AllRay cb(mask, wantsTriggers(triggers, queriesHitTriggers), from);
  impl_->world.rayTest(from, from + dir * dist, cb);
  std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
  for (const auto& h : cb.hits) out.push_back(makeHit(*h.entry, from, dir, h.fraction * dist, h.normal));
  return out;
}

std::vector<Collider*> PhysicsSystem::overlapSphere(World& world, const Vec3& center, float radius, LayerMask mask,
                                                    QueryTriggers triggers) {
  std::vector<Collider*> out;
  if (!(radius >= 0.0f)) return out;
  impl_->ensureSynced(world);
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
  SphereOverlap cb(&probe, mask, wantsTriggers(triggers, queriesHitTriggers));
  impl_->world.contactTest(&probe, cb);
  for (ColliderEntry* e : cb.found) out.push_back(e->collider);
  return out;
}

// --- facade ------------------------------------------------------------------------

bool Physics::raycast(World& world, const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      LayerMask mask, QueryTriggers triggers) {
  hit = RaycastHit{};
  PhysicsSystem* s = world.system<PhysicsSystem>();
  return s && s->raycast(world, origin, direction, maxDistance, mask, triggers, hit);
}

bool Physics::raycast(World& world, const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
  return raycast(world, ray.origin, ray.direction, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(World& world, const Vec3& origin, const Vec3& direction, float maxDistance,
                                            LayerMask mask, QueryTriggers triggers) {
  PhysicsSystem* s = world.system<PhysicsSystem>();
  return s ? s->raycastAll(world, origin, direction, maxDistance, mask, triggers) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::overlapSphere(World& world, const Vec3& center, float radius, LayerMask mask,
                                              QueryTriggers triggers) {
  PhysicsSystem* s = world.system<PhysicsSystem>();
  return s ? s->overlapSphere(world, center, radius, mask, triggers) : std::vector<Collider*>{};
}

}  // namespace hush
