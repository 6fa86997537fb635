/*
 * Poses a mesh on the processor by blending up to four joint matrices per vertex, and returns the
 * result as a new mesh while the bind pose stays untouched.
 */
#include "engine/anim/Skinning.h"

namespace hush {

std::shared_ptr<Mesh> skinMesh(const Mesh& bind, const std::vector<Mat4>& palette) {
  auto out = std::make_shared<Mesh>();
  out->name = bind.name;
  out->uvs = bind.uvs;
  out->indices = bind.indices;
  out->submeshes = bind.submeshes;
  out->materials = bind.materials;
  out->positions.resize(bind.positions.size());
  out->normals.resize(bind.normals.size());
  // Without a joint and weight entry for each position, every vertex gets the identity matrix and
  // keeps its bind pose.
  const bool skinned = bind.joints.size() == bind.positions.size() && bind.weights.size() == bind.positions.size();
  for (std::size_t i = 0; i < bind.positions.size(); ++i) {
    Mat4 m(0.0f);
    float total = 0.0f;
    if (skinned) {
      for (int k = 0; k < 4; ++k) {
        const float w = bind.weights[i][k];
        const auto j = static_cast<std::size_t>(bind.joints[i][k]);
        if (w <= 0.0f || j >= palette.size()) continue;
        m += palette[j] * w;
        total += w;
      }
    }
    // Unweighted vertices, and weights that do not add up, stay in or return
    // to proportion rather than collapse to the origin.
    if (total <= 1e-6f)
      m = Mat4(1.0f);
    else
      m /= total;
    out->positions[i] = Vec3(m * Vec4(bind.positions[i], 1.0f));
    if (i < bind.normals.size()) {
      // Only the linear part applies, as a normal has no place to move; one that collapses to no
      // length keeps its bind value.
      const Vec3 n = glm::mat3(m) * bind.normals[i];
      const float len = glm::length(n);
      out->normals[i] = len > 1e-8f ? n / len : bind.normals[i];
    }
  }
  return out;
}

}  // namespace hush
