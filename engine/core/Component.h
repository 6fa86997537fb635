#pragma once
// Base of every component. A component belongs to one scene object and is
// driven by the world through its lifecycle steps:
//   onCreate      once, when its object is first active in the scene
//   onEnable      on every activation and every enable
//   onFirstFrame  once, before its first per-frame step
//   onFrame       every frame while enabled and active
//   onFixedStep   every physics step while enabled and active
//   onDisable     on every deactivation and disable
//   onDestroy     when it is destroyed (only if onCreate ran)
// plus contact events from the physics module.

#include <string>
#include <vector>

#include "engine/core/Contact.h"
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace hush {

class SceneObject;
class Transform;
class World;
struct Time;

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  ~Component() override;

  SceneObject& object() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  const Time& time() const;
  float deltaTime() const;
  double gameTime() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled, and its object active in the scene.
  bool activeAndEnabled() const;

  // Starts a sequence owned by this component; its first step runs now.
  // Refused (with an error in the log) while the object is inactive.
  SequenceHandle startSequence(Sequence sequence);
  void stopAllSequences();

  template <class T>
  T* getComponent() const;

  // Lifecycle state, for the world and for tests.
  bool created() const { return created_; }
  bool destroyed() const { return destroyRequested_; }

 protected:
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onFirstFrame() {}
  virtual void onFrame() {}
  virtual void onFixedStep() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onCollisionBegin(const Contact&) {}
  virtual void onCollisionEnd(const Contact&) {}
  virtual void onTriggerBegin(const Contact&) {}
  virtual void onTriggerEnd(const Contact&) {}

 private:
  friend class World;
  friend class SceneObject;
  friend class ContactDispatch;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // onEnable ran and onDisable has not
  bool started_ = false;
  bool destroyRequested_ = false;
  bool inFrameList_ = false;
};

// Lets the physics module deliver contact events without being a friend of
// every component.
class ContactDispatch {
 public:
  static void collisionBegin(Component& c, const Contact& k) { c.onCollisionBegin(k); }
  static void collisionEnd(Component& c, const Contact& k) { c.onCollisionEnd(k); }
  static void triggerBegin(Component& c, const Contact& k) { c.onTriggerBegin(k); }
  static void triggerEnd(Component& c, const Contact& k) { c.onTriggerEnd(k); }
};

}  // namespace hush

#include "engine/core/SceneObject.h"

namespace hush {
template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}
}  // namespace hush
