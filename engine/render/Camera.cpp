#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush {

namespace {

// The live (active and enabled) cameras of every world: a handful, so that
// the main and view cameras are found every frame without walking the scene.
std::vector<Camera*>& liveCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

// An object's place in scene order: its and its parents' indices among their
// siblings, from the root down.
std::vector<std::size_t> sceneOrder(const SceneObject& object) {
  std::vector<std::size_t> key;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    const auto& siblings = o->parent() ? o->parent()->children() : o->world().roots();
    key.push_back(static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), o) - siblings.begin()));
  }
  std::reverse(key.begin(), key.end());
  return key;
}

// The world's live cameras in scene order.
std::vector<Camera*> camerasOf(const World& world) {
  std::vector<Camera*> out;
  for (Camera* c : liveCameras())
    if (&c->world() == &world && !c->destroyed()) out.push_back(c);
  if (out.size() < 2) return out;
  // Each camera's place is found once, not at every comparison.
  std::vector<std::pair<std::vector<std::size_t>, Camera*>> keyed;
  keyed.reserve(out.size());
  for (Camera* c : out) keyed.emplace_back(sceneOrder(c->object()), c);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) out[i] = keyed[i].second;
  return out;
}

// The one marked main, or else the first in scene order.
Camera* mainAmong(const std::vector<Camera*>& cameras) {
  for (Camera* c : cameras)
    if (c->main) return c;
  return cameras.empty() ? nullptr : cameras.front();
}

void forget(Camera* camera) {
  auto& cameras = liveCameras();
  cameras.erase(std::remove(cameras.begin(), cameras.end(), camera), cameras.end());
}

}  // namespace

Camera::~Camera() { forget(this); }  // a world torn down does not disable its components

void Camera::onEnable() {
  forget(this);
  liveCameras().push_back(this);
}

void Camera::onDisable() { forget(this); }

Camera* Camera::mainCamera(const World& world) { return mainAmong(camerasOf(world)); }

Camera* Camera::viewCamera(const World& world) {
  const std::vector<Camera*> cameras = camerasOf(world);
  Camera* best = mainAmong(cameras);
  for (Camera* c : cameras)
    if (best && c->depth > best->depth) best = c;
  return best;
}

float Camera::aspect() const {
  const auto& s = world().screen();
  return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

Mat4 Camera::viewMatrix() const {
  // The view ignores scale: a camera under a scaled parent still sees true sizes.
  const Transform& t = transform();
  return glm::inverse(math::trs(t.position(), t.rotation(), Vec3(1)));
}

Mat4 Camera::projectionMatrix() const {
  // View space looks along +Z, so the left-handed projection keeps x right, y up.
  return glm::perspectiveLH_NO(fieldOfView * math::kDegToRad, aspect(), nearClip, farClip);
}

Ray Camera::viewportPointToRay(const Vec3& p) const {
  const float tanHalf = std::tan(0.5f * fieldOfView * math::kDegToRad);
  const Vec3 onNear{(2.0f * p.x - 1.0f) * tanHalf * aspect() * nearClip, (2.0f * p.y - 1.0f) * tanHalf * nearClip,
                    nearClip};
  const Transform& t = transform();
  Ray r;
  r.origin = t.position() + t.rotation() * onNear;
  r.direction = glm::normalize(t.rotation() * onNear);
  return r;
}

Ray Camera::screenPointToRay(const Vec3& p) const {
  const auto& s = world().screen();
  return viewportPointToRay({p.x / std::max(1, s.width), p.y / std::max(1, s.height), p.z});
}

Vec3 Camera::worldToViewportPoint(const Vec3& w) const {
  const Vec4 clip = projectionMatrix() * viewMatrix() * Vec4(w, 1.0f);
  const float depth = Vec3(viewMatrix() * Vec4(w, 1.0f)).z;
  if (std::abs(clip.w) < 1e-9f) return {0.5f, 0.5f, depth};
  return {0.5f + 0.5f * clip.x / clip.w, 0.5f + 0.5f * clip.y / clip.w, depth};
}

Vec3 Camera::worldToScreenPoint(const Vec3& w) const {
  const Vec3 v = worldToViewportPoint(w);
  const auto& s = world().screen();
  return {v.x * s.width, v.y * s.height, v.z};
}

HUSH_REGISTER_TYPES(registerCameraTypes) {
  registry.component<Camera>("Camera")
      .field("fieldOfView", &Camera::fieldOfView, 1.0f, 179.0f)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("main", &Camera::main)
      .field("depth", &Camera::depth)
      .field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace hush
