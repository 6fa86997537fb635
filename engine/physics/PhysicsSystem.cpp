/*
 * Mirrors the scene's colliders and rigid bodies into a Bullet world, steps that world and carries
 * the results back. A fixed step runs in strict order: settings and structure, changed shapes,
 * body state and forces, the Bullet step, the write-back, then contact events. Solid non-mesh
 * colliders under a body become children of that body's compound, while triggers, meshes,
 * controllers and bodiless colliders get a collision object of their own. Dirty flags put off
 * rebuilding until the next sync, and saved transform versions separate moves made by the scene
 * from those written here. Events go out last because their handlers may change the scene.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/level/Mesh.h"
#include "engine/physics/PhysicsImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace hush {

namespace {

// Bullet's damping is a fraction lost per second; ours follows v' = v / (1 + drag dt).
float dampingFor(float drag, float dt) {
  if (drag <= 0.0f) return 0.0f;
  // The share of speed left after one second of steps. With drag 1 and dt 0.02, each step keeps
  // 1/1.02, and 50 steps keep about 0.37, so the damping is about 0.63. Bullet raises the kept
  // share to the power dt, which gives 1/1.02 per step again. dt must be above zero.
  const float keep = std::pow(1.0f / (1.0f + dt * drag), 1.0f / dt);
  return std::clamp(1.0f - keep, 0.0f, 1.0f);
}

// Mirrored objects have negative scales, while box, sphere and capsule sizes must be positive.
Vec3 absVec(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Contact points count as touching within this distance; a pair then stays
// touching until Bullet drops its last point.
constexpr float kTouchDistance = 0.005f;

}  // namespace

// --- Impl -----------------------------------------------------------------------

PhysicsSystem::Impl::Impl() {
  // Every layer meets every other until settings are adopted or setLayerCollision changes a pair.
  matrix.fill(physics::kAllLayers);
  filter.impl = this;
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.setGravity(toBt(gravity));
  // Bullet then refreshes bounds only for active objects, so code that moves an object calls
  // updateSingleAabb itself.
  world.setForceUpdateAllAabbs(false);
}

// Bullet holds plain pointers to objects the entries own, so they must leave the world before the
// entries are destroyed.
PhysicsSystem::Impl::~Impl() {
  for (auto& [rb, b] : bodies) removeFromWorld(*b);
  for (auto& [c, e] : colliders) removeFromWorld(*e);
}

// Bullet asks this when the bounds of two objects begin to overlap and keeps the answer while they
// do. A later change of rules therefore needs refilterPairs.
bool PhysicsSystem::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const Handle* a = handleOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const Handle* b = handleOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return false;
  return impl->pairWanted(*a, *b);
}

// Decides whether Bullet should compute contacts for two objects at all. Pairs refused here never
// reach processContacts, so they produce no events either.
bool PhysicsSystem::Impl::pairWanted(const Handle& a, const Handle& b) const {
  // Keeps a body's own triggers and meshes from meeting the body. The null check stops two
  // bodiless objects from matching each other.
  if (a.ownerBody && a.ownerBody == b.ownerBody) return false;
  // A body without children has only a placeholder shape, which must not touch anything.
  if ((a.body && a.body->children.empty()) || (b.body && b.body->children.empty())) return false;
  if (!layersCollide(a.layer, b.layer)) return false;
  // A controller ignores what its own object carries (the camera's body).
  if (a.controller && b.object && (b.object == a.object || b.object->isDescendantOf(*a.object))) return false;
  if (b.controller && a.object && (a.object == b.object || a.object->isDescendantOf(*b.object))) return false;
  // A trigger pair needs one side that can move, a solid pair one side that the solver can push.
  // Two static objects, or a kinematic body against a wall, are refused.
  if (a.trigger || b.trigger) return a.moving || b.moving;
  return a.dynamic || b.dynamic;
}

// Whether an object stands in a controller's way. Unlike pairWanted it does not ask for a dynamic
// side, so static and kinematic objects block too.
bool PhysicsSystem::Impl::blocksController(const Handle& h, const CharacterController& cc) const {
  if (h.trigger || h.controller == &cc) return false;
  if (!layersCollide(h.layer, cc.object().layer())) return false;
  if (h.object && (h.object == &cc.object() || h.object->isDescendantOf(cc.object()))) return false;
  return true;
}

// Maps a Bullet object and child index back to the collider. This relies on rebuildBody adding
// compound children in the order of the children list.
ColliderEntry* PhysicsSystem::Impl::resolve(const btCollisionObject* o, int childIndex) {
  Handle* h = handleOf(o);
  if (!h) return nullptr;
  if (h->standalone) return h->standalone;
  if (!h->body || h->body->children.empty()) return nullptr;
  // When a lone collider's shape is used without its compound, Bullet has no child index to give,
  // and the first child is the right answer.
  if (childIndex < 0 || childIndex >= int(h->body->children.size())) return h->body->children.front();
  return h->body->children[std::size_t(childIndex)];
}

// Walks from the collider's own object up through its parents, so the nearest body wins. Only
// bodies registered here count; without one the result is null.
RigidBody* PhysicsSystem::Impl::findBody(const Collider& c) const {
  for (const SceneObject* o = &c.object(); o; o = o->parent())
    for (RigidBody* rb : o->getComponents<RigidBody>())
      if (bodies.count(rb)) return rb;
  return nullptr;
}

// Runs once, to pick up components that were enabled before the first sync. After it,
// colliderEnabled and bodyEnabled register newcomers one by one.
void PhysicsSystem::Impl::scan(World& w) {
  scanned = true;
  for (RigidBody* rb : w.findComponents<RigidBody>())
    if (rb->activeAndEnabled()) addBody(*rb);
  for (Collider* c : w.findComponents<Collider>())
    if (c->activeAndEnabled()) addCollider(*c);
}

// Cheap when nothing changed, so every query can call it. Settings come first so that objects
// placed below already meet the current layer matrix and gravity.
void PhysicsSystem::Impl::ensureSynced(World& w) {
  if (w.physicsSettingsRevision() != settingsRevision) {
    settingsRevision = w.physicsSettingsRevision();
    adoptSettings(w.physicsSettings());
  }
  if (!scanned) scan(w);
  if (structureDirty) syncStructure();
}

void PhysicsSystem::Impl::adoptSettings(const PhysicsSettings& s) {
  owner->queriesHitTriggers = s.queriesHitTriggers;
  ignoreRayLayer = s.ignoreRayLayer;
  owner->setGravity(s.gravity);
  // Refiltering takes objects out of the world and wakes sleeping bodies near them, so it is
  // skipped when the matrix is the same.
  if (std::equal(matrix.begin(), matrix.end(), s.collides.begin())) return;
  std::copy(s.collides.begin(), s.collides.end(), matrix.begin());
  refilterPairs();
}

// Taking an object out and putting it back makes Bullet ask the filter again about everything it
// overlaps. Bodies are only marked, since their rebuild does the same at the next sync.
void PhysicsSystem::Impl::refilterPairs() {
  for (auto& [c, e] : colliders)
    if (e->inWorld) {
      removeFromWorld(*e);
      addToWorld(*e);
    }
  for (auto& [rb, b] : bodies)
    if (b->inWorld) b->dirty = true;
}

// Only records the collider; a second call for the same one does nothing. Placing waits for
// syncStructure, when bodies enabled in the same batch are registered and findBody can see them.
void PhysicsSystem::Impl::addCollider(Collider& c) {
  auto& slot = colliders[&c];
  if (slot) return;
  slot = std::make_unique<ColliderEntry>();
  slot->collider = &c;
  slot->controller = dynamic_cast<CharacterController*>(&c);
  structureDirty = true;
}

void PhysicsSystem::Impl::removeCollider(const Collider& c) {
  auto it = colliders.find(&c);
  if (it == colliders.end()) return;
  ColliderEntry& e = *it->second;
  unplace(e);
  // Pairs hold plain pointers to entries, so they must go before the entry does. No end event is
  // sent for contacts dropped this way.
  dropPairsOf(&e);
  colliders.erase(it);
}

void PhysicsSystem::Impl::addBody(RigidBody& rb) {
  auto& slot = bodies[&rb];
  if (slot) return;
  slot = std::make_unique<BodyEntry>();
  slot->rb = &rb;
  // Colliders already placed on their own may belong to the new body; syncStructure notices that
  // findBody now answers differently.
  structureDirty = true;
}

// Releases the body and its children. A child has no object of its own, so once its body link is
// cleared it counts as unplaced, and the next syncStructure gives it a new home, perhaps under a
// body further up.
void PhysicsSystem::Impl::removeBody(const RigidBody& rb) {
  auto it = bodies.find(&rb);
  if (it == bodies.end()) return;
  BodyEntry& b = *it->second;
  removeFromWorld(b);
  for (ColliderEntry* e : std::vector(b.children)) {
    e->body = nullptr;
    e->attachedBody = nullptr;
  }
  // Triggers and meshes that named this body keep their own objects.
  for (auto& [c, e] : colliders)
    if (e->attachedBody == &rb) e->attachedBody = nullptr;
  b.children.clear();
  bodies.erase(it);
  structureDirty = true;
}

void PhysicsSystem::Impl::dropPairsOf(const ColliderEntry* e) {
  for (auto it = pairs.begin(); it != pairs.end();)
    it = (it->first.a == e || it->first.b == e) ? pairs.erase(it) : std::next(it);
}

// Builds the Bullet shape from the entry's saved description and scale. A mesh without triangles
// leaves the shape null, which place has to check.
void PhysicsSystem::Impl::buildShape(ColliderEntry& e) {
  const ColliderShape& d = e.desc;
  const Vec3 s = absVec(e.scale);
  // The shape goes first because a scaled mesh shape points into the shared mesh data released
  // next.
  e.shape.reset();
  e.mesh.reset();
  switch (d.kind) {
    case ColliderShape::Kind::Box:
      // Bullet takes half extents: a size of 2 at scale -3 gives 3. The lower limit keeps flat
      // boxes from having zero thickness.
      e.shape = std::make_unique<btBoxShape>(toBt(glm::max(absVec(d.size) * s * 0.5f, Vec3(0.001f))));
      break;
    case ColliderShape::Kind::Sphere:
      // A sphere cannot be stretched, so the largest axis scale applies to the whole of it.
      e.shape = std::make_unique<btSphereShape>(std::max(0.001f, d.radius * std::max({s.x, s.y, s.z})));
      break;
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(d.axis, 0, 2);
      const float along = s[axis];
      // The radius follows the larger scale of the two axes across the capsule; the length follows
      // the scale along it.
      const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      const float r = std::max(0.001f, d.radius * across);
      // Bullet measures a capsule between the centres of its caps. At scale 1, height 2 and radius
      // 0.5 leave 1; a height below the diameter gives 0, which is a sphere.
      const float h = std::max(0.0f, d.height * along - 2.0f * r);
      if (axis == 0)
        e.shape = std::make_unique<btCapsuleShapeX>(r, h);
      else if (axis == 2)
        e.shape = std::make_unique<btCapsuleShapeZ>(r, h);
      else
        e.shape = std::make_unique<btCapsuleShape>(r, h);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      const Mesh* m = d.mesh;
      if (!m || m->triangleCount() == 0) break;
      // Colliders using the same mesh share its triangles and search tree. The cache holds only a
      // weak reference, so the data goes away with the last collider that uses it.
      auto& cached = meshCache[m->id()];
      e.mesh = cached.lock();
      if (!e.mesh) {
        e.mesh = std::make_shared<MeshData>();
        // The bound skips one or two leftover indices that do not make a full triangle.
        for (std::size_t i = 0; i + 2 < m->indices.size(); i += 3)
          e.mesh->triangles.addTriangle(toBt(m->positions[m->indices[i]]), toBt(m->positions[m->indices[i + 1]]),
                                        toBt(m->positions[m->indices[i + 2]]), false);
        e.mesh->shape = std::make_unique<btBvhTriangleMeshShape>(&e.mesh->triangles, true);
        cached = e.mesh;
      }
      // The shared tree stays unscaled and each collider adds its own scale around it. The signed
      // scale is used here, so a mirrored object gets a mirrored mesh.
      e.shape = std::make_unique<btScaledBvhTriangleMeshShape>(e.mesh->shape.get(), toBt(e.scale));
      break;
    }
  }
}

btTransform PhysicsSystem::Impl::colliderWorld(const ColliderEntry& e) const {
  const Transform& t = e.collider->transform();
  // Controllers stay upright whatever the rotation of their object.
  if (e.controller) return btTransform(btQuaternion::getIdentity(), toBt(e.controller->worldCenter()));
  const Quat r = t.rotation();
  // The centre is an offset in the object's space: scaled first, then rotated. A centre of (0,1,0)
  // at scale 2 lies 2 units along the object's own up axis.
  const Vec3 p = t.position() + r * (e.collider->center * e.scale);
  return btTransform(toBt(r), toBt(p));
}

// Starts from an empty handle so no value of an earlier placement survives. A standalone object is
// never dynamic; it counts as moving when it is a controller or rides on a body.
void PhysicsSystem::Impl::refreshHandle(ColliderEntry& e) {
  Handle& h = e.handle;
  h = Handle{};
  h.standalone = &e;
  h.layer = e.layer;
  h.layers = physics::layerBit(e.layer);
  h.trigger = e.trigger;
  h.controller = e.controller;
  h.ownerBody = e.attachedBody;
  h.object = &e.collider->object();
  h.moving = e.controller || e.attachedBody;
  h.dynamic = false;
}

// Carries two notions of layer: `layer`, that of the body's object, is used with the collision
// matrix, while `layers` joins those of all children and serves the queries.
void PhysicsSystem::Impl::refreshHandle(BodyEntry& b) {
  Handle& h = b.handle;
  h = Handle{};
  h.body = &b;
  h.layer = b.rb->object().layer();
  for (ColliderEntry* c : b.children) h.layers |= physics::layerBit(c->layer);
  h.moving = true;
  h.dynamic = !b.kinematic;
  h.ownerBody = b.rb;
  h.object = &b.rb->object();
}

void PhysicsSystem::Impl::addToWorld(ColliderEntry& e) {
  if (e.inWorld || !e.object) return;
  // Bullet's own groups are left wide open, because the layer rules are applied by Filter.
  world.addCollisionObject(e.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  e.inWorld = true;
}

void PhysicsSystem::Impl::removeFromWorld(ColliderEntry& e) {
  if (!e.inWorld) return;
  // A sleeping body resting on this object would otherwise hang in the air once it is gone.
  wakeBodiesNear(*e.object);
  world.removeCollisionObject(e.object.get());
  e.inWorld = false;
}

// Wakes sleeping dynamic bodies whose bounds come near the object's. The padding catches bodies
// that rest on it with a small gap.
void PhysicsSystem::Impl::wakeBodiesNear(const btCollisionObject& o) {
  btVector3 lo, hi;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
  const btVector3 pad(0.05f, 0.05f, 0.05f);
  lo -= pad;
  hi += pad;
  for (auto& [rb, b] : bodies) {
    if (!b->body || b->kinematic || b->body->isActive()) continue;
    btVector3 blo, bhi;
    b->body->getAabb(blo, bhi);
    if (TestAabbAgainstAabb2(lo, hi, blo, bhi)) b->body->activate(true);
  }
}

void PhysicsSystem::Impl::addToWorld(BodyEntry& b) {
  if (b.inWorld || !b.body) return;
  world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  b.inWorld = true;
}

void PhysicsSystem::Impl::removeFromWorld(BodyEntry& b) {
  if (!b.inWorld) return;
  world.removeRigidBody(b.body.get());
  b.inWorld = false;
}

// Undoes place: afterwards the entry is in no compound and owns no object. The entry itself stays
// registered, so place can run again.
void PhysicsSystem::Impl::unplace(ColliderEntry& e) {
  if (e.body) {
    BodyEntry& b = *e.body;
    b.children.erase(std::remove(b.children.begin(), b.children.end(), &e), b.children.end());
    e.body = nullptr;
    // The compound must not keep a shape that is about to go.
    rebuildBody(b);
  }
  removeFromWorld(e);
  e.object.reset();
}

// Expects an entry that is not placed. The shape, layer, trigger flag, scale and version saved
// here are what syncShapes later compares with the live component.
void PhysicsSystem::Impl::place(ColliderEntry& e) {
  Collider& c = *e.collider;
  e.desc = c.shape();
  e.layer = c.object().layer();
  // A controller stays solid even with isTrigger set, and its scale is taken as 1.
  e.trigger = c.isTrigger && !e.controller;
  e.scale = e.controller ? Vec3(1) : c.transform().lossyScale();
  e.version = c.transform().version();
  buildShape(e);
  RigidBody* rb = e.controller ? nullptr : findBody(c);
  e.attachedBody = rb;
  if (!e.shape) return;  // a mesh collider without triangles
  // Bullet's no-response flag covers a whole object, so a trigger inside the compound would
  // disable its solid siblings. Bullet's triangle mesh shape is not meant for dynamic bodies.
  const bool compoundChild = rb && !e.trigger && e.desc.kind != ColliderShape::Kind::Mesh;
  if (compoundChild) {
    BodyEntry& b = *bodies.at(rb);
    e.body = &b;
    b.children.push_back(&e);
    // The body is rebuilt later in the same sync, once for however many colliders were placed
    // under it.
    b.dirty = true;
    return;
  }
  e.object = std::make_unique<btCollisionObject>();
  e.object->setCollisionShape(e.shape.get());
  refreshHandle(e);
  // Points into the entry, which lives on the heap and keeps its address when the map grows.
  e.object->setUserPointer(&e.handle);
  int flags = 0;
  if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // An object that rides on a body or is a controller is kinematic and never sleeps; the rest are
  // static.
  if (e.handle.moving) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    e.object->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
  }
  e.object->setCollisionFlags(flags);
  // Set before the object enters the world, so its first bounds and overlaps are computed at the
  // right place.
  e.object->setWorldTransform(colliderWorld(e));
  addToWorld(e);
}

// Brings shape, mass, flags and placement of the Bullet body in line with the component and the
// current children. The btRigidBody itself is reused, so a dynamic body keeps its velocity across
// a rebuild.
void PhysicsSystem::Impl::rebuildBody(BodyEntry& b) {
  RigidBody& rb = *b.rb;
  // The body stays out of the world while its shape is replaced, since the old compound is
  // destroyed before the body gets the new one. Adding it again also filters its pairs anew.
  removeFromWorld(b);
  b.kinematic = rb.isKinematic;
  b.gravity = rb.useGravity;
  b.mass = std::max(rb.mass, 1e-4f);
  const Transform& t = rb.transform();
  const Quat bodyRot = t.rotation();
  const Vec3 bodyPos = t.position();
  b.compound = std::make_unique<btCompoundShape>(false, int(b.children.size()));
  for (ColliderEntry* c : b.children) {
    const Transform& ct = c->collider->transform();
    const Quat cr = ct.rotation();
    const Vec3 cp = ct.position() + cr * (c->collider->center * c->scale);
    // Child placement relative to the body. With no rotation, a body at x = 10 and a child at x =
    // 12 give an offset of 2. Scale is not undone here, as it is already built into the child's
    // shape.
    const Quat inv = glm::inverse(bodyRot);
    b.compound->addChildShape(btTransform(toBt(inv * cr), toBt(inv * (cp - bodyPos))), c->shape.get());
  }
  btCollisionShape* shape = b.compound.get();
  // A lone centred collider is used as it is: Bullet sweeps only convex
  // bodies for continuous collision, and fast bullets need that.
  if (b.children.size() == 1) {
    const btTransform& local = b.compound->getChildTransform(0);
    const btQuaternion q = local.getRotation();
    // The child must have no offset and no rotation. q and -q are the same rotation, hence the
    // absolute value of w.
    if (local.getOrigin().length2() < 1e-10f && std::fabs(std::fabs(q.w()) - 1.0f) < 1e-6f)
      shape = b.children[0]->shape.get();
  }
  if (b.children.empty()) {
    // A Bullet body needs some shape, and a dynamic one needs inertia from it. The placeholder
    // gives both, and contact response is switched off below.
    if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
    shape = b.placeholder.get();
  }
  btVector3 inertia(0, 0, 0);
  // Bullet treats zero mass as immovable, which a kinematic body must be for the solver.
  const float mass = b.kinematic ? 0.0f : b.mass;
  if (!b.kinematic) shape->calculateLocalInertia(mass, inertia);
  const btTransform xf(toBt(bodyRot), toBt(bodyPos));
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = xf;
    b.body = std::make_unique<btRigidBody>(info);
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
    b.body->setCenterOfMassTransform(xf);
  }
  refreshHandle(b);
  b.body->setUserPointer(&b.handle);
  // The flags are cleared first because a reused body may have been kinematic or childless before.
  int flags = b.body->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.children.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.body->setCollisionFlags(flags);
  // Without this flag, adding the body to the world would overwrite its gravity with the world's,
  // and useGravity = false would have no effect.
  b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.body->setGravity(b.gravity ? toBt(gravity) : btVector3(0, 0, 0));
  b.body->updateInertiaTensor();
  if (b.kinematic) {
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->setActivationState(DISABLE_DEACTIVATION);
    rb.velocity_ = Vec3(0);
    rb.angularVelocity_ = Vec3(0);
  } else {
    // A plain state change does not leave DISABLE_DEACTIVATION, so a body that was kinematic has
    // to be forced back or it could never sleep.
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->activate(true);
  }
  // Small fast bodies (bullets) are swept so that they cannot pass through.
  if (!b.kinematic && !b.children.empty()) {
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 ext = hi - lo;
    // With a smallest extent of 0.1, sweeping starts once the body moves more than 0.05 in a step,
    // using a sphere of radius 0.04 that fits inside it.
    const float smallest = std::max(0.001f, std::min({ext.x(), ext.y(), ext.z()}));
    b.body->setCcdMotionThreshold(smallest * 0.5f);
    b.body->setCcdSweptSphereRadius(smallest * 0.4f);
  } else {
    // Zero switches sweeping off, also on a body that had it before.
    b.body->setCcdMotionThreshold(0);
  }
  // Marks the current transform as already applied, so syncBodies does not push it a second time.
  b.writtenVersion = t.version();
  b.dirty = false;
  addToWorld(b);
}

void PhysicsSystem::Impl::syncStructure() {
  structureDirty = false;
  for (auto& [c, e] : colliders) {
    const RigidBody* want = e->controller ? nullptr : findBody(*e->collider);
    const bool placed = e->object || e->body;
    // Covers new colliders, those whose body was removed, and those whose nearest body changed
    // through a new body or a new parent.
    if (!placed || want != e->attachedBody) {
      unplace(*e);
      place(*e);
    }
  }
  // Runs after all colliders are placed, because place only adds children and marks the body.
  for (auto& [rb, b] : bodies)
    if (b->dirty || !b->body) rebuildBody(*b);
}

// Moves a collider's own object to where the scene has it. An unchanged transform version ends the
// call early unless force is set.
void PhysicsSystem::Impl::syncStandalone(ColliderEntry& e, bool force) {
  if (!e.object) return;
  const unsigned long long v = e.collider->transform().version();
  if (!force && v == e.version) return;
  e.version = v;
  // When static ground moves, bodies sleeping on it must wake. It is done at the old place here
  // and again at the new one below.
  if (e.inWorld && !e.handle.moving) wakeBodiesNear(*e.object);
  e.object->setWorldTransform(colliderWorld(e));
  if (e.inWorld) {
    world.updateSingleAabb(e.object.get());
    if (!e.handle.moving) wakeBodiesNear(*e.object);
  }
}

// Finds edited colliders by comparing each live component with the copy taken in place, so plain
// field writes are noticed without any notification.
void PhysicsSystem::Impl::syncShapes() {
  std::vector<ColliderEntry*> changed;
  for (auto& [c, e] : colliders) {
    Collider& col = *e->collider;
    const unsigned long long v = col.transform().version();
    const bool trigger = col.isTrigger && !e->controller;
    bool differs = col.shape() != e->desc || trigger != e->trigger || col.object().layer() != e->layer;
    // Scale can only differ if the transform version did, so it is read only then. Controllers
    // ignore scale.
    if (!differs && v != e->version && !e->controller) differs = col.transform().lossyScale() != e->scale;
    if (differs) {
      changed.push_back(e.get());
    } else if (e->body && v != e->version) {
      // Moved relative to its body? The body's own moves bump it as well.
      e->version = v;
      // An unchanged body version means the child moved alone, and its offset in the compound is
      // out of date.
      e->body->dirty = e->body->dirty || e->body->rb->transform().version() == e->body->writtenVersion;
    } else {
      syncStandalone(*e, false);
    }
  }
  for (ColliderEntry* e : changed) {
    // The old contacts are forgotten without an end event, so a changed collider that still
    // touches something reports a new begin.
    dropPairsOf(e);
    unplace(*e);
    place(*e);
  }
}

// Hands what scripts asked for since the last sync to Bullet, then clears it so that nothing is
// applied twice.
void PhysicsSystem::Impl::flushForces(BodyEntry& b) {
  RigidBody& rb = *b.rb;
  btRigidBody& body = *b.body;
  // Requests made to a kinematic body are discarded; kept, they would all fire at once when it
  // turned dynamic.
  if (b.kinematic) {
    rb.pendingForce_ = rb.pendingDeltaV_ = rb.pendingTorque_ = rb.pendingAngularImpulse_ = Vec3(0);
    rb.velocitySet_ = rb.angularVelocitySet_ = false;
    return;
  }
  bool wake = false;
  // A set velocity goes in before the change is added, so setting 5 and adding 2 gives 7.
  if (rb.velocitySet_) body.setLinearVelocity(toBt(rb.velocity_)), wake = true;
  if (rb.angularVelocitySet_) body.setAngularVelocity(toBt(rb.angularVelocity_)), wake = true;
  if (rb.pendingDeltaV_ != Vec3(0)) {
    body.setLinearVelocity(body.getLinearVelocity() + toBt(rb.pendingDeltaV_));
    wake = true;
  }
  if (rb.pendingForce_ != Vec3(0)) body.applyCentralForce(toBt(rb.pendingForce_)), wake = true;
  if (rb.pendingTorque_ != Vec3(0)) body.applyTorque(toBt(rb.pendingTorque_)), wake = true;
  if (rb.pendingAngularImpulse_ != Vec3(0)) body.applyTorqueImpulse(toBt(rb.pendingAngularImpulse_)), wake = true;
  rb.pendingForce_ = rb.pendingDeltaV_ = rb.pendingTorque_ = rb.pendingAngularImpulse_ = Vec3(0);
  rb.velocitySet_ = rb.angularVelocitySet_ = false;
  // Bullet does not move sleeping bodies. Waking only on a real request lets idle bodies stay
  // asleep.
  if (wake) body.activate(true);
}

// Pushes component changes into the Bullet bodies before a step. The order matters: a rebuild
// comes first, because everything after it works on the resulting body.
void PhysicsSystem::Impl::syncBodies(float dt) {
  for (auto& [key, bp] : bodies) {
    BodyEntry& b = *bp;
    RigidBody& rb = *b.rb;
    // The mass is compared after the same lower limit as in rebuildBody; otherwise a mass of 0
    // would differ each time and rebuild the body on every sync.
    if (rb.isKinematic != b.kinematic || std::max(rb.mass, 1e-4f) != b.mass || rb.object().layer() != b.handle.layer)
      b.dirty = true;
    if (b.dirty) rebuildBody(b);
    if (rb.useGravity != b.gravity) {
      b.gravity = rb.useGravity;
      b.body->setGravity(b.gravity ? toBt(gravity) : btVector3(0, 0, 0));
      b.body->activate(true);
    }
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
      b.drag = rb.drag;
      b.angularDrag = rb.angularDrag;
      b.body->setDamping(dampingFor(rb.drag, dt), dampingFor(rb.angularDrag, dt));
    }
    const Transform& t = rb.transform();
    const unsigned long long v = t.version();
    // A different version means the scene moved the object since the last write-back, so it is
    // placed there directly. A dynamic body keeps its velocity.
    if (v != b.writtenVersion) {
      const btTransform xf(toBt(t.rotation()), toBt(t.position()));
      if (b.kinematic) {
        // Bullet derives the kinematic velocity from the last two placements.
        b.body->setWorldTransform(xf);
      } else {
        b.body->setCenterOfMassTransform(xf);
        b.body->activate(true);
      }
      b.writtenVersion = v;
      world.updateSingleAabb(b.body.get());
    }
    flushForces(b);
    // Taken after the forces and before the solver changes anything, so that contact events can
    // report the speed of the impact instead of the speed after it.
    b.preVelocity = toVec(b.body->getLinearVelocity());
  }
}

// Copies the simulated state to the components. Kinematic bodies get only velocities, since the
// scene decides where they are.
void PhysicsSystem::Impl::writeBack() {
  for (auto& [key, bp] : bodies) {
    BodyEntry& b = *bp;
    RigidBody& rb = *b.rb;
    if (b.kinematic) {
      rb.velocity_ = b.preVelocity = toVec(b.body->getLinearVelocity());
      rb.angularVelocity_ = toVec(b.body->getAngularVelocity());
      continue;
    }
    const btTransform& xf = b.body->getWorldTransform();
    Transform& t = rb.transform();
    t.setPositionAndRotation(toVec(xf.getOrigin()), glm::normalize(toQuat(xf.getRotation())));
    // Saved after the write, so that the next syncBodies does not take this move for one made by
    // the scene.
    b.writtenVersion = t.version();
    rb.velocity_ = toVec(b.body->getLinearVelocity());
    rb.angularVelocity_ = toVec(b.body->getAngularVelocity());
    // A fraction below 1 means the sweep stopped the body short of its full move. The contact may
    // show up only in the next step, when the speed is already lost, so the earlier velocity is
    // kept for this round of contacts and the next.
    if (b.body->getHitFraction() < 1.0f) {
      b.impactVelocity = b.preVelocity;
      b.impactSteps = 2;
    }
    // The children moved along with the body; without this, syncShapes would take that for a
    // change.
    for (ColliderEntry* c : b.children) c->version = c->collider->transform().version();
  }
  // Triggers riding on dynamic bodies follow them at once.
  for (auto& [c, e] : colliders)
    if (e->object && e->attachedBody) syncStandalone(*e, false);
}

// --- contacts -------------------------------------------------------------------

namespace {

// One side's view of a contact, kept until all pairs are processed. It holds Refs instead of entry
// pointers, because handlers that run earlier may destroy what it names.
struct PendingEvent {
  enum Kind { CollisionBegin, CollisionEnd, TriggerBegin, TriggerEnd } kind;
  std::vector<Ref<SceneObject>> recipients;
  Contact contact;
};

// Builds the event for `self` only; emit calls it once for each side, with the normal and velocity
// reversed.
void makeEvents(std::vector<PendingEvent>& out, bool begin, bool trigger, const ColliderEntry& self,
                const ColliderEntry& other, const Vec3& point, const Vec3& normal, const Vec3& relativeVelocity) {
  PendingEvent ev;
  ev.kind = trigger ? (begin ? PendingEvent::TriggerBegin : PendingEvent::TriggerEnd)
                    : (begin ? PendingEvent::CollisionBegin : PendingEvent::CollisionEnd);
  SceneObject& mine = self.collider->object();
  ev.recipients.emplace_back(&mine);
  // The body's object is told too, unless the collider sits on that same object, which would then
  // hear of it twice.
  if (self.attachedBody && &self.attachedBody->object() != &mine)
    ev.recipients.emplace_back(&self.attachedBody->object());
  Contact& k = ev.contact;
  k.otherCollider = Ref<Component>(other.collider);
  k.otherObject = Ref<SceneObject>(&other.collider->object());
  if (other.attachedBody) k.otherBodyObject = Ref<SceneObject>(&other.attachedBody->object());
  k.otherTag = other.collider->object().tag();
  k.point = point;
  k.normal = normal;
  k.relativeVelocity = relativeVelocity;
  out.push_back(std::move(ev));
}

void deliver(const PendingEvent& ev) {
  for (const Ref<SceneObject>& r : ev.recipients) {
    SceneObject* o = r.get();
    if (!o || !o->activeInScene() || o->destroyed()) continue;
    // Handlers may add or remove components, so the loop runs over a copy.
    std::vector<Ref<Component>> comps;
    for (const auto& c : o->components()) comps.emplace_back(c.get());
    for (const Ref<Component>& rc : comps) {
      Component* c = rc.get();
      // Checked again before each call, since the previous handler may have destroyed this
      // component or switched off the object.
      if (!c || !c->created() || c->destroyed() || !o->activeInScene()) continue;
      switch (ev.kind) {
        case PendingEvent::CollisionBegin:
          ContactDispatch::collisionBegin(*c, ev.contact);
          break;
        case PendingEvent::CollisionEnd:
          ContactDispatch::collisionEnd(*c, ev.contact);
          break;
        case PendingEvent::TriggerBegin:
          ContactDispatch::triggerBegin(*c, ev.contact);
          break;
        case PendingEvent::TriggerEnd:
          ContactDispatch::triggerEnd(*c, ev.contact);
          break;
      }
    }
  }
}

}  // namespace

// Compares the pairs touching now with those of the last step and sends begin and end events for
// the difference. A pair is two colliders, not two Bullet objects, so children of one compound
// report separately.
void PhysicsSystem::Impl::processContacts() {
  std::unordered_map<PairKey, PairState, PairKeyHash> now;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      ColliderEntry* a = resolve(m->getBody0(), pt.m_index0);
      ColliderEntry* b = resolve(m->getBody1(), pt.m_index1);
      if (!a || !b || a == b) continue;
      Vec3 normalOnB = toVec(pt.m_normalWorldOnB);
      // Ordering by address gives a pair one key whichever way round Bullet lists it. The normal
      // is flipped along with the swap so that it still points from b to a.
      if (a > b) {
        std::swap(a, b);
        normalOnB = -normalOnB;
      }
      PairState& s = now[PairKey{a, b}];
      const bool close = pt.getDistance() <= kTouchDistance;
      // A point within touching distance replaces a more distant one, but not the other way round.
      if (close || !s.strict) {
        s.point = toVec(pt.getPositionWorldOnB());
        s.normalOnB = normalOnB;
      }
      s.strict = s.strict || close;
    }
  }
  std::vector<PendingEvent> events;
  // Speed just before the step, or the kept impact speed while impactSteps is running. Triggers
  // and meshes use the body they ride on, and things without a body or controller count as still.
  auto velocityOf = [&](const ColliderEntry& e) {
    auto of = [](const BodyEntry& b) { return b.impactSteps > 0 ? b.impactVelocity : b.preVelocity; };
    if (e.body) return of(*e.body);
    if (e.attachedBody)
      if (auto it = bodies.find(e.attachedBody); it != bodies.end()) return of(*it->second);
    if (e.controller) return e.controller->velocity();
    return Vec3(0);
  };
  auto emit = [&](bool begin, const ColliderEntry& a, const ColliderEntry& b, const PairState& s) {
    const bool trigger = a.trigger || b.trigger;
    const Vec3 rel = velocityOf(a) - velocityOf(b);
    makeEvents(events, begin, trigger, a, b, s.point, s.normalOnB, rel);
    makeEvents(events, begin, trigger, b, a, s.point, -s.normalOnB, -rel);
  };
  auto reportable = [](const ColliderEntry& a, const ColliderEntry& b) {
    // The handle of a compound child is not filled in, so membership of a body is tested
    // separately. Solid pairs need a dynamic body on at least one side.
    if (a.trigger || b.trigger) return a.handle.moving || b.handle.moving || a.body || b.body;
    const bool aDyn = a.body && !a.body->kinematic;
    const bool bDyn = b.body && !b.body->kinematic;
    return aDyn || bDyn;
  };
  for (auto& [key, s] : now) {
    auto it = pairs.find(key);
    const bool was = it != pairs.end() && it->second.reported;
    // Starting takes a point within kTouchDistance, while staying takes any point at all. A gap of
    // 0.01 starts nothing but keeps a running contact alive, so small jitter does not cause
    // repeated begin and end events.
    if (!was && !s.strict) continue;
    if (was) {
      s.reported = true;
      continue;
    }
    const ColliderEntry& a = *key.a;
    const ColliderEntry& b = *key.b;
    if (!reportable(a, b)) continue;
    s.reported = true;
    emit(true, a, b, s);
  }
  // Pairs reported earlier and no longer present have ended; they are reported with the last point
  // and normal saved for them.
  for (auto& [key, s] : pairs) {
    if (!s.reported) continue;
    auto it = now.find(key);
    if (it != now.end() && it->second.reported) continue;
    emit(false, *key.a, *key.b, s);
  }
  // Pairs that were not reported are dropped, so they can still begin in a later step.
  for (auto it = now.begin(); it != now.end();) it = it->second.reported ? std::next(it) : now.erase(it);
  // The new state must be in place before any handler runs, because disabling a collider there
  // removes its pairs from this map.
  pairs = std::move(now);
  for (auto& [rb, b] : bodies)
    if (b->impactSteps > 0) --b->impactSteps;
  for (const PendingEvent& ev : events) deliver(ev);
}

// --- PhysicsSystem ---------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>()), self_(std::make_shared<PhysicsSystem*>(this)) {
  impl_->owner = this;
}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::run(FrameStage stage, World& world) {
  if (stage == FrameStage::FixedStep) step(world, world.time().fixedDeltaTime);
}

// Pushes scene changes into Bullet without stepping, so that queries see objects where they are
// now. Forces flushed here wait in the Bullet body for the next step.
void PhysicsSystem::syncTransforms(World& world) {
  impl_->ensureSynced(world);
  impl_->syncShapes();
  if (impl_->structureDirty) impl_->syncStructure();
  impl_->syncBodies(impl_->lastDt);
}

void PhysicsSystem::step(World& world, float dt) {
  // A step without time would move nothing, and the damping formula divides by dt.
  if (dt <= 0.0f) return;
  impl_->lastDt = dt;
  impl_->ensureSynced(world);
  impl_->syncShapes();
  if (impl_->structureDirty) impl_->syncStructure();
  impl_->syncBodies(dt);
  // With 0 substeps Bullet advances once by exactly dt, without splitting or interpolating, since
  // the caller already runs at a fixed rate.
  impl_->world.stepSimulation(dt, 0, dt);
  impl_->writeBack();
  impl_->processContacts();
}

Vec3 PhysicsSystem::gravity() const { return impl_->gravity; }

// Bodies do not follow the world's gravity, so each one that uses gravity is updated and woken; a
// sleeping body would not notice the change.
void PhysicsSystem::setGravity(const Vec3& g) {
  impl_->gravity = g;
  impl_->world.setGravity(toBt(g));
  for (auto& [rb, b] : impl_->bodies)
    if (b->body && b->gravity) {
      b->body->setGravity(toBt(g));
      b->body->activate(true);
    }
}

void PhysicsSystem::setLayerCollision(int a, int b, bool collide) {
  // Layer numbers wrap into 0 to 31, so 33 means layer 1. Both directions are written to keep the
  // matrix symmetric.
  a &= 31;
  b &= 31;
  auto set = [&](int x, int y) {
    if (collide)
      impl_->matrix[x] |= physics::layerBit(y);
    else
      impl_->matrix[x] &= ~physics::layerBit(y);
  };
  set(a, b);
  set(b, a);
  impl_->refilterPairs();
}

bool PhysicsSystem::layersCollide(int a, int b) const { return impl_->layersCollide(a, b); }

// Plain Bullet answer, without layer masks, trigger rules, the margin correction of resolveStart
// or a sync beforehand. On a miss, point is left as it was.
bool PhysicsSystem::rawBulletRaycast(const Vec3& from, const Vec3& to, Vec3& point, bool gjk) const {
  btCollisionWorld::ClosestRayResultCallback cb(toBt(from), toBt(to));
  if (gjk) cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  impl_->world.rayTest(toBt(from), toBt(to), cb);
  if (cb.hasHit()) point = toVec(cb.m_hitPointWorld);
  return cb.hasHit();
}

// Before the first scan only the link back to this system is set, since scan will find every
// active collider itself.
void PhysicsSystem::colliderEnabled(Collider& c) {
  c.system_ = self_;
  if (impl_->scanned) impl_->addCollider(c);
}
void PhysicsSystem::colliderDisabled(Collider& c) { impl_->removeCollider(c); }
void PhysicsSystem::bodyEnabled(RigidBody& b) {
  b.system_ = self_;
  if (impl_->scanned) impl_->addBody(b);
}
void PhysicsSystem::bodyDisabled(RigidBody& b) { impl_->removeBody(b); }

}  // namespace hush
