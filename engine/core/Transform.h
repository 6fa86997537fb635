#pragma once
// Placement of a scene object: local position, rotation and scale relative to
// its parent, and the world placement derived from them (cached, recomputed
// when the object or one of its parents moved).

#include "engine/math/Math.h"

namespace hush {

class SceneObject;

enum class Space { Local, World };

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}

  SceneObject& object() const { return *owner_; }

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(math::euler(degrees)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& degrees) { setRotation(math::euler(degrees)); }
  void setPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 right() const { return rotation() * math::kRight; }
  Vec3 up() const { return rotation() * math::kUp; }

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const;  // rotation only
  Vec3 inverseTransformDirection(const Vec3& d) const;

  void translate(const Vec3& delta, Space space = Space::Local);
  void rotate(const Vec3& eulerDegrees, Space space = Space::Local);
  void lookAt(const Vec3& target, const Vec3& up = math::kUp);

  // Bumped on every change of this transform or of a parent's, so systems can
  // tell whether a world placement moved since they last looked.
  unsigned long long version() const;

 private:
  friend class SceneObject;
  void markDirty();
  void refresh() const;

  SceneObject* owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};

  mutable bool dirty_ = true;
  mutable Mat4 world_{1.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable unsigned long long version_ = 1;
};

}  // namespace hush
