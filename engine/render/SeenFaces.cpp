#include "engine/render/SeenFaces.h"

#include "engine/level/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PlacedBox.h"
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
  if (!r || !item.mesh) return;
  const bool box = r->drawsPrimitive(primitives::Shape::Box);
  if (!box && !r->drawsPrimitive(primitives::Shape::Plane)) return;
  const PlacedBox placed(item.model, item.mesh->center, item.mesh->halfSize);
  // A plane is the box's top face alone, its outside where its local up
  // points; a box has a face on each side of each axis.
  for (int f = box ? 0 : 3; f < (box ? 6 : 4); ++f) {
    Vec3 n = box ? placed.outwardNormal(f) : placed.edgeNormal(f);
    if (!box && glm::dot(n, Vec3(item.model[1])) < 0.0f) n = -n;
    const float len = glm::length(n);
    if (!(len > 1e-12f)) {
      count_ = 0;  // squashed flat: nothing safe to say
      return;
    }
    n /= len;
    int idx[4];
    PlacedBox::faceCorners(f, idx);
    const Vec3& point = placed.corners[idx[0]];
    if (glm::dot(eye - point, n) > -kSlack) faces_[count_++] = {point, n};
  }
  flat_ = true;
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
