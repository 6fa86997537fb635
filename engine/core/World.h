#pragma once
// The scene and its frame loop. A world owns every scene object, runs the
// lifecycle of their components, resumes sequences, and calls its systems at
// their frame stages.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/PhysicsSettings.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Sequence.h"
#include "engine/core/Time.h"
#include "engine/core/WorldSystem.h"

namespace hush {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that the program is playing: the last one created that still
  // lives. Class-wide services find the scene through it.
  static World* current();
  void makeCurrent();

  // False in the editor's edit mode; the program itself always plays.
  bool isPlaying() const { return playing_; }
  void setPlaying(bool playing) { playing_ = playing; }

  // --- objects -------------------------------------------------------------
  SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
  // Deep copy of an object, its children, components and field values.
  // References inside the copied subtree are pointed at the copies.
  SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  // Destruction happens at the end of the frame (or after delay seconds).
  void destroy(SceneObject& object, float delay = 0.0f);
  void destroy(Component& component);
  // Destroys at once, without waiting for the end of the frame: a refused
  // level discards what it built before anyone sees it.
  void destroyImmediately(SceneObject& object);
  // Keeps the object, with the parents that hold it, through unloadScene.
  void markPersistent(SceneObject& object);
  // Destroys, at once, every root object that holds nothing persistent.
  void unloadScene();

  const std::vector<SceneObject*>& roots() const { return roots_; }
  // "/A/B/C" from the roots (a leading '/' is optional).
  SceneObject* find(std::string_view path) const;
  // Active objects only.
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  // Every object in tree order (roots in order, each depth first).
  void forEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive = true) const;

  template <class T>
  T* findComponent(bool includeInactive = false) const {
    for (SceneObject* r : roots_)
      if (T* t = r->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (SceneObject* r : roots_) {
      auto v = r->getComponentsInChildren<T>(includeInactive);
      out.insert(out.end(), v.begin(), v.end());
    }
    return out;
  }

  // While building (a level, a copy), new objects and components get no
  // lifecycle steps; endBuild runs them for everything built, in tree order.
  void beginBuild();
  void endBuild();
  bool building() const { return buildDepth_ > 0; }

  // --- time and frame ------------------------------------------------------
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  void setFixedDeltaTime(float dt) { time_.fixedDeltaTime = dt; }
  // Frames longer than this are shortened (a stalled window, a debugger).
  void setMaxDeltaTime(float dt) { maxDeltaTime_ = dt; }

  // Runs one frame of length dt seconds.
  void step(float dt);

  SequenceScheduler& sequences() { return sequences_; }

  // Size of the screen (or offscreen target) in pixels; the window keeps it
  // current, headless runs keep the configured size.
  struct Screen {
    int width = 1280;
    int height = 720;
    float dpi = 96.0f;
  };
  const Screen& screen() const { return screen_; }
  void setScreen(const Screen& s) { screen_ = s; }

  // The level's physics settings; the revision grows with every change, so
  // that the physics system knows when to follow them.
  const PhysicsSettings& physicsSettings() const { return physicsSettings_; }
  void setPhysicsSettings(const PhysicsSettings& s) {
    physicsSettings_ = s;
    ++physicsSettingsRevision_;
  }
  unsigned physicsSettingsRevision() const { return physicsSettingsRevision_; }

  // Set by the window or a script; the main loop ends after this frame.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // --- systems ---------------------------------------------------------------
  template <class T, class... Args>
  T& addSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    addSystem(std::type_index(typeid(T)), std::move(s));
    return ref;
  }
  void addSystem(std::type_index type, std::unique_ptr<WorldSystem> system);
  template <class T>
  T* system() const {
    auto it = systemsByType_.find(std::type_index(typeid(T)));
    return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <class T>
  void removeSystem() {
    removeSystem(std::type_index(typeid(T)));
  }
  void removeSystem(std::type_index type);

  // Component copying comes from the type registry, which sits above the core.
  using CloneFn = std::function<std::unique_ptr<Component>(const Component&)>;
  using RemapFn = std::function<void(Component&, const std::unordered_map<const Object*, Object*>&)>;
  static void setCloneSupport(CloneFn clone, RemapFn remap);

  // Called by SceneObject and Component.
  void objectActiveChanged(SceneObject& object);
  void componentAttached(Component& component);
  void componentEnabledChanged(Component& component);
  void parentChanged(SceneObject& object, SceneObject* oldParent);

  std::size_t objectCount() const { return objects_.size(); }

 private:
  void runStage(FrameStage stage);
  void activateTree(SceneObject& object);
  void deactivateTree(SceneObject& object);
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void createComponent(Component& c);
  void runFirstFrameSteps();
  void runFrameSteps();
  void runFixedSteps();
  void processDestruction();
  void destroyNow(SceneObject& object);
  void destroyComponentNow(Component& c);
  void freeObject(SceneObject& object, bool unlinkRoot = true);
  void compactFrameList();
  void enterScene(SceneObject& object);
  SceneObject& cloneTree(const SceneObject& src, SceneObject* parent,
                         std::unordered_map<const Object*, Object*>& map);

  bool playing_ = true;
  Time time_;
  float maxDeltaTime_ = 1.0f / 3.0f;
  Random random_;
  SequenceScheduler sequences_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  std::vector<Component*> frameList_;
  std::vector<Ref<SceneObject>> pendingDestroy_;
  std::vector<Ref<Component>> pendingComponentDestroy_;
  std::vector<std::pair<double, Ref<SceneObject>>> delayedDestroy_;
  int buildDepth_ = 0;
  std::vector<SceneObject*> built_;
  std::vector<std::pair<std::type_index, std::unique_ptr<WorldSystem>>> systems_;
  std::unordered_map<std::type_index, WorldSystem*> systemsByType_;
  bool inFrameStep_ = false;
  bool quitRequested_ = false;
  Screen screen_;
  PhysicsSettings physicsSettings_;
  unsigned physicsSettingsRevision_ = 0;
};

}  // namespace hush
