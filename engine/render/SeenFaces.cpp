#include "engine/render/SeenFaces.h"

#include "engine/level/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SceneView.h"

namespace hush::render {
namespace {

// Within this distance of a face's plane a point counts as in front of it,
// so rounding never drops a light that could touch a pixel, nor a face the
// rasteriser may still draw edge-on.
constexpr float kSlack = 1e-3f;

}  // namespace

SeenFaces::SeenFaces(const DrawItem& item, const Vec3& eye) {
  const MeshRenderer* r = item.renderer;
  if (!r || r->mesh || !item.mesh) return;
  const bool box = r->primitive == primitives::Shape::Box;
  if (!box && r->primitive != primitives::Shape::Plane) return;
  flat_ = true;
  const Mat4& m = item.model;
  const Vec3 centre = Vec3(m * Vec4(item.mesh->center, 1.0f));
  const Vec3 axis[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
  // A plane is the box's top face alone; a box has two faces on each axis.
  for (int k = box ? 0 : 1; k < (box ? 3 : 2); ++k) {
    // The face's normal is across its two edges (any shear or mirror in the
    // placement included), turned to point away from the centre.
    Vec3 n = glm::cross(axis[(k + 1) % 3], axis[(k + 2) % 3]);
    const float len = glm::length(n);
    if (len < 1e-12f || glm::length(axis[k]) < 1e-12f) {
      flat_ = false;  // squashed flat: nothing safe to say
      return;
    }
    n /= len;
    if (glm::dot(n, axis[k]) < 0.0f) n = -n;
    for (int side = box ? -1 : 1; side <= 1; side += 2) {
      const Vec3 outward = n * static_cast<float>(side);
      const Vec3 point = centre + axis[k] * (item.mesh->halfSize[k] * static_cast<float>(side));
      if (glm::dot(eye - point, outward) > -kSlack) faces_[count_++] = {point, outward};
    }
  }
}

bool SeenFaces::lightable(const FrameLight& light) const {
  if (!flat_) return true;
  for (int i = 0; i < count_; ++i) {
    const Face& f = faces_[i];
    const float inFront = light.type == FrameLight::Directional ? -glm::dot(light.direction, f.normal)
                                                                : glm::dot(light.position - f.point, f.normal);
    if (inFront > -kSlack) return true;
  }
  return false;
}

}  // namespace hush::render
