// The capsule character controller: collide-and-slide on Bullet convex sweeps.
//
// A move runs in three phases, as is usual for such controllers: up by the
// step offset (only when walking on the ground), the horizontal slide, and
// down again by the amount climbed plus any downward part of the move. A step
// that lands on a surface steeper than the slope limit, or on a ledge higher
// than the step offset above the ground, is undone and the move is run again
// without stepping. A long move on the ground is cut into stretches shorter
// than the capsule's radius, each with its own step, so that a long frame
// climbs stairs as fast as short ones; after each stretch the capsule snaps
// down to ground within the step offset, so that walking down stairs or off a
// low ledge stays on the ground. The capsule is held skinWidth away from
// whatever it touches, so that sweeps never start in contact; a depenetration
// pass first pushes it out of anything that moved into it.

#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/PhysicsImpl.h"

namespace hush {

float CharacterController::worldRadius() const {
  const Vec3 s = glm::abs(transform().lossyScale());
  return std::max(0.01f, radius * std::max(s.x, s.z));
}

float CharacterController::worldHeight() const {
  const Vec3 s = glm::abs(transform().lossyScale());
  return std::max(height * s.y, 2.0f * worldRadius());
}

Vec3 CharacterController::worldCenter() const { return transform().position() + center * transform().lossyScale(); }

Bounds CharacterController::bounds() const {
  const Vec3 c = worldCenter();
  const float r = worldRadius();
  const Vec3 half{r, worldHeight() * 0.5f, r};
  return {c - half, c + half};
}

ColliderShape CharacterController::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.radius = worldRadius();
  s.height = worldHeight();
  s.axis = 1;
  return s;
}

unsigned CharacterController::move(const Vec3& displacement) {
  if (activeAndEnabled())
    if (PhysicsSystem* s = world().system<PhysicsSystem>()) return s->moveController(*this, displacement);
  // Switched off: no collisions at all.
  transform().setPosition(transform().position() + displacement);
  flags_ = CollisionNone;
  const float dt = deltaTime();
  velocity_ = dt > 0 ? displacement / dt : Vec3(0);
  return flags_;
}

namespace {

using Impl = PhysicsSystem::Impl;

struct SweepHit {
  bool hit = false;
  float fraction = 1.0f;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
  ColliderEntry* entry = nullptr;
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const Impl& impl;
  const CharacterController& cc;
  btVector3 dir;
  SweepHit best;

  SweepCallback(const Impl& i, const CharacterController& c, const btVector3& d) : impl(i), cc(c), dir(d) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Handle* h = Impl::handleOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return h && impl.blocksController(*h, cc);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() < 1e-12f) return m_closestHitFraction;
    n.normalize();
    // Surfaces we move away from or along do not stop us.
    if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
    ColliderEntry* e =
        Impl::resolve(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    if (!e || e->trigger || !impl.layersCollide(e->layer, cc.object().layer())) return m_closestHitFraction;
    if (r.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = r.m_hitFraction;
      best = {true, r.m_hitFraction, n, r.m_hitPointLocal, e};
    }
    return r.m_hitFraction;
  }
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  const Impl& impl;
  const CharacterController& cc;
  const btCollisionObject* self;
  btVector3 push{0, 0, 0};
  bool any = false;

  PenetrationCallback(const Impl& i, const CharacterController& c, const btCollisionObject* s)
      : impl(i), cc(c), self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Handle* h = Impl::handleOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return h && impl.blocksController(*h, cc);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    const float d = cp.getDistance();
    if (d >= -1e-4f) return 0;
    const bool weAreA = w0->getCollisionObject() == self;
    const btCollisionObjectWrapper* other = weAreA ? w1 : w0;
    ColliderEntry* e = Impl::resolve(other->getCollisionObject(), other->m_index);
    if (!e || e->trigger) return 0;
    const btVector3 n = weAreA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    push += n * -d;
    any = true;
    return 0;
  }
};

struct Mover {
  Impl& impl;
  CharacterController& cc;
  const btConvexShape* shape;
  float skin;
  float cosLimit;
  std::vector<ControllerHit> hits;
  unsigned flags = CollisionNone;

  SweepHit sweep(const btVector3& from, const btVector3& delta) const {
    const float len = delta.length();
    if (len < 1e-7f) return {};
    SweepCallback cb(impl, cc, delta / len);
    const btTransform a(btQuaternion::getIdentity(), from);
    const btTransform b(btQuaternion::getIdentity(), from + delta);
    impl.world.convexSweepTest(shape, a, b, cb, 0.0f);
    return cb.best;
  }

  void recover(btVector3& pos) const {
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btConvexShape*>(shape));
    for (int i = 0; i < 4; ++i) {
      probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
      PenetrationCallback cb(impl, cc, &probe);
      impl.world.contactTest(&probe, cb);
      if (!cb.any) return;
      // A little beyond the contact, so that the next sweep starts apart.
      const float len = cb.push.length();
      pos += cb.push + (len > 0 ? cb.push / len * (skin * 0.5f) : btVector3(0, 0, 0));
    }
  }

  void record(const SweepHit& h, const btVector3& dir, float len) {
    const float ny = h.normal.y();
    if (ny > 0.05f)
      flags |= CollisionBelow;
    else if (ny < -0.05f)
      flags |= CollisionAbove;
    else
      flags |= CollisionSides;
    ControllerHit hit;
    hit.collider = h.entry->collider;
    hit.object = &h.entry->collider->object();
    hit.tag = hit.object->tag();
    hit.point = toVec(h.point);
    hit.normal = toVec(h.normal);
    hit.moveDirection = toVec(dir);
    hit.moveLength = len;
    hits.push_back(std::move(hit));
  }

  // The capsule meets a ledge's edge with a slanted normal; what matters for
  // standing is the surface just past the edge, under the contact.
  bool surfaceBelowWalkable(const btVector3& point, const btVector3& centre) const {
    btVector3 out(point.x() - centre.x(), 0, point.z() - centre.z());
    if (out.length2() > 1e-8f) out = out.normalized() * 0.02f;
    const btVector3 from = point + out + btVector3(0, 0.1f, 0);
    const btVector3 to = from - btVector3(0, 0.25f, 0);
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
      const Impl& impl;
      const CharacterController& cc;
      Ray(const btVector3& a, const btVector3& b, const Impl& i, const CharacterController& c)
          : ClosestRayResultCallback(a, b), impl(i), cc(c) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Handle* h = Impl::handleOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return h && impl.blocksController(*h, cc);
      }
    } ray(from, to, impl, cc);
    impl.world.rayTest(from, to, ray);
    return ray.hasHit() && ray.m_hitNormalWorld.normalized().y() >= cosLimit;
  }

  enum class Phase { Side, Down };

  // Returns whether a downward phase ended on a surface too steep to stand on.
  bool slide(btVector3& pos, const btVector3& motion, Phase phase, float climbLimitY = 1e30f) {
    const float total = motion.length();
    if (total < 1e-6f) return false;
    const btVector3 motionDir = motion / total;
    btVector3 remaining = motion;
    btVector3 planes[4];
    int planeCount = 0;
    bool steep = false;
    for (int iter = 0; iter < 5; ++iter) {
      const float len = remaining.length();
      if (len < 1e-6f) break;
      const btVector3 dir = remaining / len;
      const SweepHit h = sweep(pos, dir * (len + skin));
      if (!h.hit) {
        pos += remaining;
        break;
      }
      const float t = h.fraction * (len + skin);
      const float facing = std::max(-dir.dot(h.normal), 0.2f);
      const float travel = std::clamp(t - skin / facing, 0.0f, len);
      pos += dir * travel;
      record(h, motionDir, total);
      bool walkable = h.normal.y() >= cosLimit || (phase == Phase::Down && h.normal.y() > 0.05f &&
                                                   h.point.y() <= climbLimitY && surfaceBelowWalkable(h.point, pos));
      // An edge above the step height is a wall, however the capsule meets it.
      if (phase == Phase::Side && h.point.y() > climbLimitY) walkable = false;
      if (phase == Phase::Down) {
        if (walkable) {
          // Landed on a ledge higher than a step: the step is undone.
          steep = h.point.y() > climbLimitY;
          break;  // standing: no creeping down a slope it may stand on
        }
        steep = true;
      }
      const float rest = len - travel;
      if (rest < 1e-6f) break;
      btVector3 n = h.normal;
      if (phase == Phase::Side && !walkable && motion.y() <= 0.0f) {
        // Too steep to climb: a wall, whatever its tilt.
        btVector3 flat(n.x(), 0, n.z());
        if (flat.length2() > 1e-8f) n = flat.normalized();
      }
      btVector3 next = dir * rest;
      next -= n * next.dot(n);
      for (int p = 0; p < planeCount; ++p) {
        if (next.dot(planes[p]) >= -1e-6f) continue;
        // Caught in a crease: move along it, or not at all.
        btVector3 crease = planes[p].cross(n);
        if (crease.length2() < 1e-8f) {
          next.setZero();
          break;
        }
        crease.normalize();
        next = crease * next.dot(crease);
      }
      if (planeCount < 4) planes[planeCount++] = n;
      if (next.dot(motionDir) <= 1e-6f) break;
      remaining = next;
    }
    return steep;
  }

  btVector3 run(btVector3 pos, const Vec3& motion, bool stepUp) {
    const btVector3 horizontal(motion.x, 0, motion.z);
    const float vertical = motion.y;
    // The ground is a skin below the capsule: steps are measured from it.
    const float groundY = pos.y() - cc.worldHeight() * 0.5f - skin;
    const float climbLimitY = groundY + cc.stepOffset + 1e-3f;
    float climbed = 0.0f;
    if (stepUp) {
      const float up = cc.stepOffset;
      const SweepHit h = sweep(pos, btVector3(0, up + skin, 0));
      climbed = h.hit ? std::clamp(h.fraction * (up + skin) - skin, 0.0f, up) : up;
      pos.setY(pos.y() + climbed);
    }
    btVector3 side = horizontal;
    if (vertical > 0) side.setY(vertical);
    slide(pos, side, Phase::Side, climbLimitY);
    const float down = climbed + (vertical < 0 ? -vertical : 0.0f);
    if (down > 0) {
      // Without a step, a downward move may land anywhere below.
      landedSteep = slide(pos, btVector3(0, -down, 0), Phase::Down, stepUp ? climbLimitY : 1e30f);
    }
    return pos;
  }
  bool landedSteep = false;

  // Down onto ground within `distance` that it may stand on; elsewhere (a
  // drop deeper than a step, a steep slope) it stays where it is.
  void snapDown(btVector3& pos, float distance) {
    const btVector3 down(0, -1, 0);
    const SweepHit h = sweep(pos, down * (distance + skin));
    if (!h.hit) return;
    const bool walkable = h.normal.y() >= cosLimit || (h.normal.y() > 0.05f && surfaceBelowWalkable(h.point, pos));
    if (!walkable) return;
    const float t = h.fraction * (distance + skin);
    pos.setY(pos.y() - std::clamp(t - skin / std::max(h.normal.y(), 0.2f), 0.0f, distance));
    record(h, down, distance);
  }
};

// One stretch of a move, from `pos`: stepped when it starts on the ground,
// then snapped down to the ground again. Adds its hits and flags to `m`;
// returns the end and whether the stretch ended on the ground.
btVector3 stretch(Mover& m, const btVector3& pos, const Vec3& motion, bool grounded, bool& groundedAfter) {
  CharacterController& cc = m.cc;
  const bool stepUp = cc.stepOffset > 0 && grounded && (motion.x != 0 || motion.z != 0);
  Mover part{m.impl, cc, m.shape, m.skin, m.cosLimit, {}, CollisionNone};
  btVector3 end = part.run(pos, motion, stepUp);
  if (stepUp && part.landedSteep) {
    // The step put us on a slope too steep or a ledge too high: walk without stepping.
    part.hits.clear();
    part.flags = CollisionNone;
    part.landedSteep = false;
    end = part.run(pos, motion, false);
  } else if (stepUp) {
    // Raised by the step offset, the capsule can catch a lintel or a low
    // beam that it passes under when it walks flat: when the stepped walk
    // fell short, keep whichever got farther.
    const btVector3 wanted(motion.x, 0, motion.z);
    auto progress = [&](const btVector3& p) {
      btVector3 d = p - pos;
      d.setY(0);
      return d.dot(wanted);
    };
    if (progress(end) < 0.999f * wanted.length2()) {
      Mover flat{m.impl, cc, m.shape, m.skin, m.cosLimit, {}, CollisionNone};
      const btVector3 flatEnd = flat.run(pos, motion, false);
      if (!flat.landedSteep && progress(flatEnd) > progress(end) + 1e-6f) {
        end = flatEnd;
        part.hits = std::move(flat.hits);
        part.flags = flat.flags;
      }
    }
  }
  if (grounded && motion.y <= 0 && cc.stepOffset > 0 && !(part.flags & CollisionBelow))
    part.snapDown(end, cc.stepOffset);
  groundedAfter = (part.flags & CollisionBelow) != 0;
  m.flags = (m.flags & ~CollisionBelow) | part.flags;
  for (ControllerHit& h : part.hits) m.hits.push_back(std::move(h));
  return end;
}

}  // namespace

unsigned PhysicsSystem::moveController(CharacterController& cc, const Vec3& displacement) {
  Impl& I = *impl_;
  I.ensureSynced(cc.world());
  auto it = I.colliders.find(&cc);
  const float dt = cc.deltaTime();
  if (it == I.colliders.end()) {
    cc.transform().setPosition(cc.transform().position() + displacement);
    cc.flags_ = CollisionNone;
    cc.velocity_ = dt > 0 ? displacement / dt : Vec3(0);
    return cc.flags_;
  }
  ColliderEntry& e = *it->second;
  if (cc.shape() != e.desc || cc.object().layer() != e.layer || !e.object) {
    I.dropPairsOf(&e);
    I.unplace(e);
    I.place(e);
  }
  const Vec3 offset = cc.center * cc.transform().lossyScale();
  const Vec3 startCentre = cc.worldCenter();
  btVector3 pos = toBt(startCentre);

  Mover m{I,
          cc,
          static_cast<const btConvexShape*>(e.shape.get()),
          std::max(cc.skinWidth, 0.001f),
          std::cos(glm::radians(std::clamp(cc.slopeLimit, 0.0f, 90.0f))) - 1e-4f,
          {},
          CollisionNone};
  m.recover(pos);
  bool grounded = (cc.flags_ & CollisionBelow) != 0;
  // On the ground, stretches shorter than half the radius: each climbs at
  // most one tread, however long the frame.
  const float horizontal = glm::length(Vec3(displacement.x, 0, displacement.z));
  const float longest = std::max(0.5f * cc.worldRadius(), 0.02f);
  const int stretches = grounded ? std::clamp(static_cast<int>(std::ceil(horizontal / longest)), 1, 64) : 1;
  btVector3 end = pos;
  for (int i = 0; i < stretches; ++i) end = stretch(m, end, displacement / float(stretches), grounded, grounded);

  const Vec3 endCentre = toVec(end);
  cc.transform().setPosition(endCentre - offset);
  e.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), end));
  if (e.inWorld) I.world.updateSingleAabb(e.object.get());
  e.version = cc.transform().version();
  cc.flags_ = m.flags;
  cc.velocity_ = dt > 0 ? (endCentre - startCentre) / dt : Vec3(0);

  if (!m.hits.empty()) {
    std::vector<Ref<Component>> receivers;
    for (const auto& c : cc.object().components())
      if (dynamic_cast<ControllerHitReceiver*>(c.get())) receivers.emplace_back(c.get());
    for (const ControllerHit& h : m.hits)
      for (const Ref<Component>& r : receivers)
        if (Component* c = r.get(); c && c->created() && !c->destroyed())
          dynamic_cast<ControllerHitReceiver*>(c)->onControllerHit(h);
  }
  return cc.flags_;
}

}  // namespace hush
