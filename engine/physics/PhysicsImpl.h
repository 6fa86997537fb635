#pragma once
// Private to the physics module: the Bullet mirror of the scene. Included only
// by this module's .cpp files.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace hush {

struct ColliderEntry;
struct BodyEntry;

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// User pointer of every Bullet object we add; what the filters read.
struct Handle {
  ColliderEntry* standalone = nullptr;  // a collider with its own Bullet object
  BodyEntry* body = nullptr;            // a rigid body's compound
  int layer = 0;
  LayerMask layers = 0;  // every layer found on this object (a body's children)
  bool trigger = false;
  bool dynamic = false;
  bool moving = false;  // a rigid body of either kind, or a controller
  const CharacterController* controller = nullptr;
  const RigidBody* ownerBody = nullptr;  // the body this object belongs to
  SceneObject* object = nullptr;
};

struct MeshData {
  btTriangleMesh triangles;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct ColliderEntry {
  Collider* collider = nullptr;
  CharacterController* controller = nullptr;
  ColliderShape desc;
  Vec3 scale{1, 1, 1};
  int layer = 0;
  bool trigger = false;
  std::shared_ptr<MeshData> mesh;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // when standalone
  Handle handle;
  BodyEntry* body = nullptr;  // when a child of a body's compound
  RigidBody* attachedBody = nullptr;
  unsigned long long version = 0;
  bool inWorld = false;
};

struct BodyEntry {
  RigidBody* rb = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // a body with no solid collider
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderEntry*> children;
  Handle handle;
  unsigned long long writtenVersion = 0;
  Vec3 preVelocity{0, 0, 0};  // before the solver ran: what contacts report
  // A swept body stopped short reports its speed of approach on the next
  // step, when its contact forms.
  Vec3 impactVelocity{0, 0, 0};
  int impactSteps = 0;
  bool kinematic = false;
  bool gravity = true;
  float mass = 1.0f;
  float drag = -1.0f;
  float angularDrag = -1.0f;
  bool dirty = true;  // compound or mass properties to rebuild
  bool inWorld = false;
};

struct PairKey {
  const ColliderEntry* a;
  const ColliderEntry* b;
  friend bool operator==(const PairKey&, const PairKey&) = default;
};
struct PairKeyHash {
  std::size_t operator()(const PairKey& k) const {
    return std::hash<const void*>()(k.a) * 31u ^ std::hash<const void*>()(k.b);
  }
};
struct PairState {
  Vec3 point{0, 0, 0};
  Vec3 normalOnB{0, 0, 0};  // from b towards a
  bool strict = false;      // some point at or inside contact distance
  bool reported = false;
};

// Bullet's default pools are made for 4,096 contact pairs (4 MB held from
// the start); a level has a few hundred at most, and past its pools Bullet
// allocates as it goes.
inline btDefaultCollisionConstructionInfo collisionPools() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

struct PhysicsSystem::Impl {
  Impl();
  ~Impl();

  btDefaultCollisionConfiguration config{collisionPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  struct Filter : btOverlapFilterCallback {
    Impl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  } filter;

  PhysicsSystem* owner = nullptr;
  Vec3 gravity{0, -9.81f, 0};
  std::array<LayerMask, 32> matrix;
  int ignoreRayLayer = physics::kIgnoreRayLayer;
  unsigned settingsRevision = 0;  // of the world's physics settings last followed
  float lastDt = 0.02f;

  std::unordered_map<const Collider*, std::unique_ptr<ColliderEntry>> colliders;
  std::unordered_map<const RigidBody*, std::unique_ptr<BodyEntry>> bodies;
  std::unordered_map<std::uint64_t, std::weak_ptr<MeshData>> meshCache;
  std::unordered_map<PairKey, PairState, PairKeyHash> pairs;
  bool scanned = false;
  bool structureDirty = true;

  bool layersCollide(int a, int b) const { return (matrix[a & 31] >> (b & 31)) & 1u; }
  bool pairWanted(const Handle& a, const Handle& b) const;
  static Handle* handleOf(const btCollisionObject* o) {
    return o ? static_cast<Handle*>(o->getUserPointer()) : nullptr;
  }
  // The collider behind a Bullet object and, for a compound, its child index.
  static ColliderEntry* resolve(const btCollisionObject* o, int childIndex);

  void ensureSynced(World& world);
  void adoptSettings(const PhysicsSettings& s);
  // Pairs are filtered when they form: after a change of the matrix, let
  // every pair form again.
  void refilterPairs();
  // kDefaultRayLayers stands for "all but the ignore-ray layer".
  LayerMask rayMask(LayerMask mask) const {
    return mask == physics::kDefaultRayLayers ? ~physics::layerBit(ignoreRayLayer) : mask;
  }
  void scan(World& world);
  void syncStructure();
  void syncShapes();
  void syncStandalone(ColliderEntry& e, bool force);
  void syncBodies(float dt);
  void flushForces(BodyEntry& b);
  void writeBack();
  void processContacts();

  void addCollider(Collider& c);
  void removeCollider(const Collider& c);
  void addBody(RigidBody& rb);
  void removeBody(const RigidBody& rb);
  void buildShape(ColliderEntry& e);
  void unplace(ColliderEntry& e);
  void place(ColliderEntry& e);
  void rebuildBody(BodyEntry& b);
  void removeFromWorld(ColliderEntry& e);
  void addToWorld(ColliderEntry& e);
  void removeFromWorld(BodyEntry& b);
  void addToWorld(BodyEntry& b);
  void refreshHandle(ColliderEntry& e);
  void refreshHandle(BodyEntry& b);
  void dropPairsOf(const ColliderEntry* e);
  // Sleeping bodies do not notice that their support moved or went away.
  void wakeBodiesNear(const btCollisionObject& o);
  RigidBody* findBody(const Collider& c) const;
  btTransform colliderWorld(const ColliderEntry& e) const;

  // Filters for sweeps and overlaps of a controller.
  bool blocksController(const Handle& h, const CharacterController& cc) const;
};

}  // namespace hush
