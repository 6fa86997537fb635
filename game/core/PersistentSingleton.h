#pragma once
// Base of every game-wide service: one component of each service class lives
// in the level, everything else reaches it through the class, and it
// survives the loading of another scene.

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

template <class T>
class PersistentSingleton : public hush::Component {
 public:
  // When set, the service's object moves to the scene root at creation.
  bool AutoUnparentOnCreate = true;

  // The registered service of this class. Never cleared by this code; it reads
  // as empty once the engine has destroyed the component.
  static inline hush::Ref<T> instance;

  // The registered service; finds an active one in the scene or creates one.
  // Throws std::logic_error when no world is current to hold it.
  static T& Instance() {
    if (HasInstance()) return *instance.get();
    hush::World* world = hush::World::current();
    if (!world) throw std::logic_error(shortName() + ": the service was asked for while no world is current");
    instance = world->findComponent<T>();
    if (!HasInstance()) {
      hush::SceneObject& o = world->createObject(shortName() + " Auto-Generated");
      // Adding the component runs its creation step, which registers it.
      T& added = o.addComponent<T>();
      instance = &added;
    }
    return *instance.get();
  }

  static T* TryGetInstance() { return HasInstance() ? instance.get() : nullptr; }
  static bool HasInstance() { return instance.alive(); }

 protected:
  PersistentSingleton() = default;

  void onCreate() override { InitializeSingleton(); }

  virtual void InitializeSingleton() {
    if (!world().isPlaying()) return;
    if (AutoUnparentOnCreate) object().setParent(nullptr, true);
    if (!HasInstance()) {
      instance = static_cast<T*>(this);
      world().markPersistent(object());
      return;
    }
    if (instance.get() != static_cast<T*>(this)) world().destroy(object());
  }

 private:
  static std::string shortName() {
    if (const auto* t = hush::reflect::TypeRegistry::global().find(std::type_index(typeid(T)))) {
      const std::string& n = t->name;
      const auto colon = n.rfind("::");
      return colon == std::string::npos ? n : n.substr(colon + 2);
    }
    return "Service";
  }
};

// Registers the field every service shares.
template <class T>
void registerSingletonFields(hush::reflect::TypeBuilder<T>& builder) {
  builder.field("AutoUnparentOnCreate", &PersistentSingleton<T>::AutoUnparentOnCreate);
}
