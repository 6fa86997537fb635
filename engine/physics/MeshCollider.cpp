/*
 * Gives the physics system a mesh's world box and shape description.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/SceneObject.h"

namespace hush {

Bounds MeshCollider::bounds() const {
  const Vec3 p = transform().position();
  // With no vertices the box collapses to the object's position.
  if (!mesh || mesh->positions.empty()) return {p, p};
  const MeshBounds b = mesh->bounds();
  return Bounds::ofBox(transform().localToWorld(), b.min, b.max);
}

ColliderShape MeshCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  // Non-owning; the collider's shared_ptr holds the mesh.
  s.mesh = mesh.get();
  return s;
}

}  // namespace hush
