/*
 * Numbers meshes from an atomic counter as they are constructed and scans positions for bounds, a
 * zero box when empty.
 */
#include "engine/level/Mesh.h"

#include <atomic>

namespace hush {

Mesh::Mesh() {
  static std::atomic<std::uint64_t> next{1};
  id_ = next++;
}

MeshBounds Mesh::bounds() const {
  MeshBounds b;
  if (positions.empty()) return b;
  b.min = b.max = positions.front();
  for (const Vec3& p : positions) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

}  // namespace hush
