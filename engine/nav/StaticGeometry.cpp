/*
 * Walks the world's colliders, drops those that are disabled, triggers, movable or on other
 * layers, and adds the rest to the geometry as boxes or mesh triangles, placed by their object's
 * matrix.
 */
#include "engine/nav/StaticGeometry.h"

#include "engine/core/World.h"
#include "engine/level/Mesh.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"

namespace hush {

void collectStaticGeometry(World& world, NavGeometry& out, int layerMask) {
  for (Collider* c : world.findComponents<Collider>()) {
    if (!c->enabled() || c->isTrigger) continue;
    // Anything with a body moves (doors, pick-ups, the enemy): not ground.
    if (c->attachedRigidBody() || dynamic_cast<CharacterController*>(c)) continue;
    SceneObject& o = c->object();
    // With mask ~(1 << 2), layer 2 gives 0 and is skipped. Agents' own colliders, also on child
    // objects, must not become obstacles in the mesh.
    if (!(layerMask & (1 << o.layer())) || o.getComponentInParent<NavAgent>()) continue;
    const Mat4& world4 = o.transform().localToWorld();
    const ColliderShape s = c->shape();
    switch (s.kind) {
      case ColliderShape::Kind::Box: out.addBox(world4, c->center, s.size * 0.5f); break;
      case ColliderShape::Kind::Sphere: out.addBox(world4, c->center, Vec3(s.radius)); break;
      case ColliderShape::Kind::Capsule: {
        Vec3 half(s.radius);
        // Radius 0.5 and height 2 give a half length of 1; height 0.6 would give 0.3, so the
        // radius wins.
        half[s.axis] = std::max(s.radius, s.height * 0.5f);
        out.addBox(world4, c->center, half);
        break;
      }
      case ColliderShape::Kind::Mesh:
        if (s.mesh) out.addMesh(world4, s.mesh->positions, s.mesh->indices);
        break;
    }
  }
}

}  // namespace hush
