#pragma once
// What a component learns when its object's collider starts touching
// another. The physics module fills it in; the core only carries it.

#include <string>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace hush {

class Component;
class SceneObject;

struct Contact {
  Ref<Component> otherCollider;       // the other side's collider component
  Ref<SceneObject> otherObject;       // the object that carries it
  Ref<SceneObject> otherBodyObject;   // the object of its rigid body, if any
  std::string otherTag;               // tag of otherObject
  Vec3 point{0, 0, 0};                // a contact point in world space
  Vec3 normal{0, 0, 0};               // pointing from the other side to us
  Vec3 relativeVelocity{0, 0, 0};
};

}  // namespace hush
