/*
 * Keeps local placement as the source of truth and derives the world placement from it on demand.
 * Setters end in markDirty, which flags the object and its descendants; world getters go through
 * refresh, which first brings the parents up to date. World-space setters convert to local values
 * and use the local setters.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"

namespace hush {

// Relies on a dirty object having only dirty descendants, which holds because refreshing a child
// refreshes its parents first.
void Transform::markDirty() {
  if (dirty_) return;  // its children are dirty already
  dirty_ = true;
  ++version_;
  for (SceneObject* c : owner_->children()) c->transform_.markDirty();
}

void Transform::refresh() const {
  if (!dirty_) return;
  const Mat4 local = math::trs(localPosition_, localRotation_, localScale_);
  if (SceneObject* p = owner_->parent()) {
    const Transform& pt = p->transform_;
    world_ = pt.localToWorld() * local;
    // Normalised so that rounding errors do not build up along a deep hierarchy.
    worldRotation_ = glm::normalize(pt.rotation() * localRotation_);
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

// Refreshing first clears the flag; otherwise markDirty would return early on the next change and
// the number would stay the same.
unsigned long long Transform::version() const {
  refresh();
  return version_;
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  dirty_ = false;  // force propagation even if a stale flag was set
  markDirty();
}

void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  dirty_ = false;
  markDirty();
}

void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  dirty_ = false;
  markDirty();
}

const Mat4& Transform::localToWorld() const {
  refresh();
  return world_;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
  refresh();
  return worldRotation_;
}

// Multiplies the local scales per axis and ignores rotations, so it is only approximate when a
// rotated child sits under an unevenly scaled parent.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (SceneObject* p = owner_->parent(); p; p = p->parent()) s *= p->transform_.localScale_;
  return s;
}

void Transform::setPosition(const Vec3& p) {
  if (SceneObject* parent = owner_->parent())
    setLocalPosition(Vec3(parent->transform_.worldToLocal() * Vec4(p, 1.0f)));
  else
    setLocalPosition(p);
}

void Transform::setRotation(const Quat& q) {
  if (SceneObject* parent = owner_->parent())
    setLocalRotation(glm::inverse(parent->transform_.rotation()) * q);
  else
    setLocalRotation(q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }
Vec3 Transform::transformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

void Transform::translate(const Vec3& delta, Space space) {
  // A local delta is turned by the rotation but not scaled.
  setPosition(position() + (space == Space::Local ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  const Quat r = math::euler(eulerDegrees);
  if (space == Space::Local)
    setLocalRotation(localRotation_ * r);
  else
    setRotation(r * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& up) {
  const Vec3 d = target - position();
  // A target at the object's own position gives no direction, so the rotation is kept.
  if (glm::length(d) > math::kEpsilon) setRotation(math::lookRotation(d, up));
}

}  // namespace hush
