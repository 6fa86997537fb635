#pragma once
// A node of the scene: name, tag, layer, its own active flag, a transform,
// its children in order, and the components it owns.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace hush {

class Component;
class World;

class SceneObject : public Object {
 public:
  SceneObject(World& world, std::string name);
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);  // clamped to 0..31

  bool activeSelf() const { return activeSelf_; }
  // Active itself and through all its parents.
  bool activeInScene() const { return activeInScene_; }
  void setActive(bool active);

  // Hierarchy. setParent(nullptr) makes it a root object.
  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  SceneObject* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  // Direct child by name, or a path of names separated by '/'.
  SceneObject* findChild(std::string_view path) const;
  void setParent(SceneObject* parent, bool keepWorldPlacement = true);
  std::size_t siblingIndex() const;
  void setSiblingIndex(std::size_t index);
  bool isDescendantOf(const SceneObject& other) const;
  // "/Root/Child/Grandchild"
  std::string path() const;

  // Components.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  Component& attach(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* getComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !isDying(*c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !isDying(*c)) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first; inactive objects are
  // skipped unless includeInactive.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInScene_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (SceneObject* c : children_)
      if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren(out, includeInactive);
    return out;
  }
  // This object first, then its parents.
  template <class T>
  T* getComponentInParent(bool includeInactive = false) const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (includeInactive || o->activeInScene_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
  }

  // Survives the loading of another level.
  bool persistent() const { return persistent_; }
  bool destroyed() const { return destroyRequested_; }

 private:
  friend class World;
  friend class Transform;

  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInScene_) return;
    for (T* t : getComponents<T>()) out.push_back(t);
    for (SceneObject* c : children_) c->collectInChildren(out, includeInactive);
  }
  static bool isDying(const Component& c);
  void detachFromParent();

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInScene_ = false;  // set by the world when it enters the scene
  bool persistent_ = false;
  bool destroyRequested_ = false;
  bool inScene_ = false;  // lifecycle runs for it (false while a level is being built)
  bool freeing_ = false;  // its subtree is being freed
  std::size_t slot_ = 0;  // where the world keeps it, for freeing without a search
  Transform transform_;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace hush

#include "engine/core/Component.h"
