/*
 * Keeps the scene tree consistent: a node's parent pointer and its place in the parent's child
 * list change together, and the world is told of changes to the active flag, the parent and the
 * components. Children are plain pointers, while components are owned by their node. Roots have no
 * parent, so their order comes from the world's list.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/World.h"

namespace hush {

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::isDying(const Component& c) { return c.destroyRequested_; }

void SceneObject::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->objectActiveChanged(*this);
}

// Walks down one name per round. Empty parts are skipped, so "/A//B" finds the same child as
// "A/B"; a path with no names in it gives null, not this object. Where siblings share a name, the
// first one not being destroyed wins.
SceneObject* SceneObject::findChild(std::string_view path) const {
  const SceneObject* cur = this;
  while (!path.empty() && cur) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const SceneObject* next = nullptr;
    for (SceneObject* c : cur->children_)
      if (c->name_ == part && !c->destroyRequested_) {
        next = c;
        break;
      }
    cur = next;
  }
  return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

void SceneObject::detachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  parent_ = nullptr;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPlacement) {
  if (parent == parent_) return;
  if (parent && (parent == this || parent->isDescendantOf(*this))) return;  // no cycles
  if (parent && parent->world_ != world_) return;
  // The world placement must be read before the parent changes, as it is computed through the
  // parent.
  const Vec3 pos = transform_.position();
  const Quat rot = transform_.rotation();
  const Vec3 scale = transform_.lossyScale();
  SceneObject* old = parent_;
  detachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // Told only once both child lists are up to date, and given the old parent for comparison.
  world_->parentChanged(*this, old);
  transform_.dirty_ = false;
  transform_.markDirty();
  if (keepWorldPlacement) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
    Vec3 ps = parent_ ? parent_->transform_.lossyScale() : Vec3(1.0f);
    // Under a parent scaled by 2, a world scale of 6 becomes a local 3. A parent scale near zero
    // can't be divided out, so the world value is used as it is.
    auto safeDiv = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
    transform_.setLocalScale({safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)});
  }
}

std::size_t SceneObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world_->roots();
  return static_cast<std::size_t>(std::find(list.begin(), list.end(), this) - list.begin());
}

void SceneObject::setSiblingIndex(std::size_t index) {
  if (!parent_) return;  // roots keep their load order
  auto& list = parent_->children_;
  list.erase(std::find(list.begin(), list.end(), this));
  // The index counts the list without this object: in A, B, C, moving A to 1 gives B, A, C. Larger
  // values put it last.
  index = std::min(index, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
}

bool SceneObject::isDescendantOf(const SceneObject& other) const {
  for (const SceneObject* p = parent_; p; p = p->parent_)
    if (p == &other) return true;
  return false;
}

std::string SceneObject::path() const {
  std::string p;
  for (const SceneObject* o = this; o; o = o->parent_) p = "/" + o->name_ + p;
  return p;
}

Component& SceneObject::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  // The world hears of the component only after it has its owner and its place in the list.
  world_->componentAttached(c);
  return c;
}

}  // namespace hush
