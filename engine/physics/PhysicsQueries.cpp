// Ray and overlap queries of PhysicsSystem, and the Physics facade.

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace hush {

namespace {

using Impl = PhysicsSystem::Impl;
// Longest ray handed to Bullet. An infinite maxDistance would make the end point infinite, or NaN
// along any axis where the direction is 0, so both ray queries clamp to this first.
constexpr float kLongestRay = 10000.0f;

// UseGlobal takes the system-wide setting, Collide includes triggers, and every other value leaves
// them out.
bool wantsTriggers(QueryTriggers q, bool global) {
  return q == QueryTriggers::UseGlobal ? global : q == QueryTriggers::Collide;
}

// The exact test, made on the one collider that was hit, after acceptsHandle has let the whole
// object through.
bool acceptsEntry(const ColliderEntry& e, LayerMask mask, bool triggers) {
  return (physics::layerBit(e.layer) & mask) && (triggers || !e.trigger);
}

// A coarse test made before any shape is looked at. For a body, h->layers is the union of its
// children's layers, so passing here does not mean the child that is hit lies on a wanted layer.
// acceptsEntry settles that later.
bool acceptsHandle(const Handle* h, LayerMask mask, bool triggers) {
  if (!h || !(h->layers & mask)) return false;
  return triggers || !h->trigger;
}

// For a compound, Bullet stores the child's index in m_triangleIndex; for a mesh it is the
// triangle. A convex shape used directly has no local info and gives -1, which Impl::resolve takes
// as the first child.
int childIndexOf(const btCollisionWorld::LocalRayResult& r) {
  return r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
}

// Where the ray from `from` to `to` enters one convex shape, as a fraction
// of the ray: 0 when it starts inside; nothing when it misses. Only the
// shapes colliders are made of are known; others answer "inside".
std::optional<float> entersShape(const btCollisionShape* s, const btTransform& t, const btVector3& from,
                                 const btVector3& to, btVector3& normal) {
  // The ray is moved into the shape's own space. The direction keeps its length, so the parameter
  // found below runs from 0 at `from` to 1 at `to` and is the same fraction in world space.
  const btTransform inv = t.inverse();
  const btVector3 a = inv * from, d = inv.getBasis() * (to - from);
  if (const auto* box = dynamic_cast<const btBoxShape*>(s)) {
    // Bullet keeps the margin out of a box's stored extents; adding it back gives the size the box
    // was created with.
    const btVector3 h = box->getHalfExtentsWithMargin();
    float tEnter = 0.0f, tExit = 1.0f;
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
      // A ray parallel to this pair of faces would divide by almost zero. It misses if it lies
      // outside them, and otherwise they put no limit on it.
      if (std::abs(d[i]) < 1e-12f) {
        if (a[i] < -h[i] || a[i] > h[i]) return std::nullopt;
        continue;
      }
      // Where the ray crosses the two faces of this axis. With h = 1, a = -3 and d = 4, t0 = (-1 +
      // 3) / 4 = 0.5 and t1 = (1 + 3) / 4 = 1, so it enters halfway through the -1 face and the
      // normal's sign is -1.
      float t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
      const float enterSign = t0 < t1 ? -1.0f : 1.0f;
      if (t0 > t1) std::swap(t0, t1);
      // The latest entry over the three axes is the real one. tEnter begins at 0 and the test is
      // strict, so a start inside the box, or on its face, leaves axis at -1. A box behind the ray
      // gives a negative tExit and is a miss.
      if (t0 > tEnter) {
        tEnter = t0;
        axis = i;
        sign = enterSign;
      }
      tExit = std::min(tExit, t1);
      if (tEnter > tExit) return std::nullopt;
    }
    if (axis < 0) return 0.0f;  // the start is inside the box
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    normal = t.getBasis() * n;
    return tEnter;
  }
  if (const auto* sphere = dynamic_cast<const btSphereShape*>(s)) {
    const float r = sphere->getRadius();
    // Solves dd*t*t + 2*b*t + c = 0 for the surface. With radius 1, a = (-3,0,0) and d = (4,0,0):
    // dd = 16, b = -12, c = 8, disc = 16, and hit = (12 - 4) / 16 = 0.5, the point x = -1.
    const float dd = d.length2(), b = a.dot(d), c = a.length2() - r * r;
    if (c <= 0.0f) return 0.0f;
    const float disc = b * b - dd * c;
    if (disc < 0.0f || dd < 1e-12f) return std::nullopt;
    const float hit = (-b - std::sqrt(disc)) / dd;
    // Below 0 the sphere lies behind the start, above 1 it lies past the end of the ray.
    if (hit < 0.0f || hit > 1.0f) return std::nullopt;
    normal = t.getBasis() * (a + d * hit).normalized();
    return hit;
  }
  return 0.0f;
}

// Bullet's convex ray test reports a ray that starts within a shape's
// collision margin (4 cm round a box) at fraction 0, as if it started
// inside. Tell the two apart with the real shape: a ray that truly starts
// inside a convex collider does not hit it; one that starts in the margin
// hits where it really meets the surface. Returns false to skip the hit.
bool resolveStart(const btCollisionObject* o, int childIndex, const btVector3& from, const btVector3& to,
                  float& fraction, btVector3& normal) {
  // Only hits at practically zero are in doubt; any later fraction is kept as Bullet reported it.
  if (fraction > 1e-6f) return true;
  const btCollisionShape* s = o->getCollisionShape();
  // A triangle mesh has no inside to start from, so its hit stands.
  if (!s || !(s->isConvex() || s->isCompound())) return true;
  const btTransform& t = o->getWorldTransform();
  std::optional<float> enter;
  if (const auto* compound = dynamic_cast<const btCompoundShape*>(s)) {
    // Without a valid child index there is no single shape to measure against, so the hit is
    // dropped.
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return false;
    enter = entersShape(compound->getChildShape(childIndex), t * compound->getChildTransform(childIndex), from, to,
                        normal);
  } else {
    enter = entersShape(s, t, from, to, normal);
  }
  // No value means the ray began in the margin and left without meeting the shape; 0 means it
  // really began inside. Neither counts as a hit.
  if (!enter || *enter <= 0.0f) return false;
  fraction = *enter;
  return true;
}

// Keeps the nearest accepted hit of one ray. Bullet narrows its search to the fraction
// addSingleResult returns, so a rejected hit returns the current closest fraction unchanged and
// whatever lies behind it can still be found. A null entry after the test means nothing was hit.
struct ClosestRay : btCollisionWorld::RayResultCallback {
  LayerMask mask;
  bool triggers;
  btVector3 from, to;
  ColliderEntry* entry = nullptr;
  btVector3 normal{0, 0, 0};

  ClosestRay(LayerMask m, bool t, const btVector3& f, const btVector3& e) : mask(m), triggers(t), from(f), to(e) {
    // Selects Bullet's GJK cast for convex shapes in place of its default subsimplex cast.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return acceptsHandle(Impl::handleOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    ColliderEntry* e = Impl::resolve(r.m_collisionObject, childIndexOf(r));
    if (!e || !acceptsEntry(*e, mask, triggers)) return m_closestHitFraction;
    float fraction = r.m_hitFraction;
    // Bullet gives the normal in the object's space or in world space depending on the flag;
    // callers get world space.
    btVector3 n =
        normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The fraction is compared again because resolveStart may have raised it. A hit reported at 0
    // can really lie at 0.3, behind one already kept at 0.2.
    if (!resolveStart(r.m_collisionObject, childIndexOf(r), from, to, fraction, n) || fraction >= m_closestHitFraction)
      return m_closestHitFraction;
    m_closestHitFraction = fraction;
    m_collisionObject = r.m_collisionObject;
    entry = e;
    normal = n;
    return fraction;
  }
};

// Collects every accepted collider along one ray. Each path returns 1, so Bullet never shortens
// the ray and goes on to colliders behind the ones already found. The hits stay in the order
// Bullet visits them until raycastAll sorts them.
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

  btVector3 to;
  AllRay(LayerMask m, bool t, const btVector3& f, const btVector3& e) : mask(m), triggers(t), from(f), to(e) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return acceptsHandle(Impl::handleOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask, triggers);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    ColliderEntry* e = Impl::resolve(r.m_collisionObject, childIndexOf(r));
    if (!e || !acceptsEntry(*e, mask, triggers)) return 1.0f;
    btVector3 n =
        normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    float fraction = r.m_hitFraction;
    if (!resolveStart(r.m_collisionObject, childIndexOf(r), from, to, fraction, n)) return 1.0f;
    // Stores the corrected fraction, so the comparison and the stored hit below do not use the 0
    // reported from the margin.
    r.m_hitFraction = fraction;
    // One hit per collider, the nearest.
    for (Hit& h : hits)
      if (h.entry == e) {
        // A mesh can be hit on several triangles; the nearest one replaces both the fraction and
        // the normal, which belong together.
        if (r.m_hitFraction < h.fraction) h = {e, r.m_hitFraction, n};
        return 1.0f;
      }
    hits.push_back({e, r.m_hitFraction, n});
    m_collisionObject = r.m_collisionObject;
    return 1.0f;
  }
};

// Gathers the colliders touching a probe object, each one once, however many contact points it
// yields.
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
    // Bullet also reports points that are close but still apart. A gap of up to 0.0001 counts as
    // touching.
    if (cp.getDistance() > 1e-4f) return 0;
    // The probe may be on either side of the pair, so the other object is found by comparing with
    // self.
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
    // For a compound, the wrapper's m_index is the child's index, which resolve needs to find the
    // right collider.
    ColliderEntry* e = Impl::resolve(other->getCollisionObject(), other->m_index);
    if (e && acceptsEntry(*e, mask, triggers) && std::find(found.begin(), found.end(), e) == found.end())
      found.push_back(e);
    return 0;
  }
};

// Expects a unit dir and a distance in world units, so the point is simply from + dir * distance.
RaycastHit makeHit(ColliderEntry& e, const btVector3& from, const btVector3& dir, float distance,
                   const btVector3& normal) {
  RaycastHit hit;
  hit.collider = e.collider;
  hit.object = &e.collider->object();
  hit.rigidBody = e.attachedBody;
  hit.distance = distance;
  hit.point = toVec(from + dir * distance);
  const float len = normal.length();
  // A zero normal stays zero; dividing by its length would give NaN.
  hit.normal = len > 0 ? toVec(normal / len) : Vec3(0);
  return hit;
}

}  // namespace

// Nearest hit along the ray. The result is cleared first, so after a return of false it holds no
// data from an earlier query.
bool PhysicsSystem::raycast(World& world, const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                            QueryTriggers triggers, RaycastHit& hit) {
  hit = RaycastHit{};
  const float len = glm::length(direction);
  // Written as negated comparisons so that NaN is refused along with zero and negative values.
  if (!(len > 0.0f) || !(maxDistance > 0.0f)) return false;
  // Brings in settings and added or removed components, but does not push every moved transform;
  // step and syncTransforms do that.
  impl_->ensureSynced(world);
  const float dist = std::min(maxDistance, kLongestRay);
  const btVector3 dir = toBt(direction / len);
  const btVector3 from = toBt(origin);
  const btVector3 to = from + dir * dist;
  ClosestRay cb(impl_->rayMask(mask), wantsTriggers(triggers, queriesHitTriggers), from, to);
  impl_->world.rayTest(from, to, cb);
  if (!cb.entry) return false;
  // Fractions are relative to the clamped length: at a maxDistance of 50, a fraction of 0.2 is a
  // distance of 10.
  hit = makeHit(*cb.entry, from, dir, cb.m_closestHitFraction * dist, cb.normal);
  return true;
}

// One hit per collider, nearest first; empty when the direction or distance is unusable.
std::vector<RaycastHit> PhysicsSystem::raycastAll(World& world, const Vec3& origin, const Vec3& direction,
                                                  float maxDistance, LayerMask mask, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  const float len = glm::length(direction);
  if (!(len > 0.0f) || !(maxDistance > 0.0f)) return out;
  impl_->ensureSynced(world);
  const float dist = std::min(maxDistance, kLongestRay);
  const btVector3 dir = toBt(direction / len);
  const btVector3 from = toBt(origin);
  AllRay cb(impl_->rayMask(mask), wantsTriggers(triggers, queriesHitTriggers), from, from + dir * dist);
  impl_->world.rayTest(from, from + dir * dist, cb);
  std::sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
  for (const auto& h : cb.hits) out.push_back(makeHit(*h.entry, from, dir, h.fraction * dist, h.normal));
  return out;
}

// Finds colliders that touch the sphere, in no set order. The mask is used as given, without the
// rayMask step of the ray queries.
std::vector<Collider*> PhysicsSystem::overlapSphere(World& world, const Vec3& center, float radius, LayerMask mask,
                                                    QueryTriggers triggers) {
  std::vector<Collider*> out;
  // Zero passes and is raised to a tiny sphere below, while negative and NaN radii give an empty
  // result.
  if (!(radius >= 0.0f)) return out;
  impl_->ensureSynced(world);
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe is never added to the world; it and its shape only have to outlive the contactTest
  // call.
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
  // Cleared here as well, because a world without a physics system never reaches the system's own
  // reset.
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
  // A world without a physics system gives an empty list, the same answer as finding nothing.
  PhysicsSystem* s = world.system<PhysicsSystem>();
  return s ? s->raycastAll(world, origin, direction, maxDistance, mask, triggers) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::overlapSphere(World& world, const Vec3& center, float radius, LayerMask mask,
                                              QueryTriggers triggers) {
  PhysicsSystem* s = world.system<PhysicsSystem>();
  return s ? s->overlapSphere(world, center, radius, mask, triggers) : std::vector<Collider*>{};
}

}  // namespace hush
