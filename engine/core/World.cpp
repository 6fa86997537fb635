/*
 * Owns the objects of a scene, takes their components from creation to destruction, and runs the
 * systems around them. The objects belong to objects_, while roots_, children_, built_ and
 * frameList_ hold raw pointers, so freeObject has to clean these lists as it frees. Activation
 * flows from parent to child and waits while a build is open. Ordinary destroy requests are
 * queued, and step carries them out after the frame's callbacks. Since callbacks may change the
 * scene, many loops walk a copy or a length taken beforehand.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace hush {
namespace {
World* gCurrent = nullptr;
// Constructed on first use: the type registry sets them during static
// initialisation, whatever the order of translation units.
World::CloneFn& cloneFn() {
  static World::CloneFn fn;
  return fn;
}
World::RemapFn& remapFn() {
  static World::RemapFn fn;
  return fn;
}
}  // namespace

World::World() : sequences_(*this) { gCurrent = this; }

// Frees objects without calling onDisable or onDestroy. The systems go last, so component
// destructors can still use them.
World::~World() {
  sequences_.stopAll();
  // Components may reach systems while they are torn down; destroy objects first.
  const std::vector<SceneObject*> roots = std::move(roots_);
  roots_.clear();
  for (SceneObject* r : roots) freeObject(*r, /*unlinkRoot=*/false);
  objects_.clear();
  systems_.clear();
  if (gCurrent == this) gCurrent = nullptr;
}

World* World::current() { return gCurrent; }
void World::makeCurrent() { gCurrent = this; }

// The two functions are shared by all worlds. Until they are set, instantiate copies objects
// without their components and logs an error for each one left out.
void World::setCloneSupport(CloneFn clone, RemapFn remap) {
  cloneFn() = std::move(clone);
  remapFn() = std::move(remap);
}

// --- objects -----------------------------------------------------------------

SceneObject& World::createObject(std::string name, SceneObject* parent) {
  objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
  SceneObject& o = *objects_.back();
  // slot_ is the object's index in objects_, which lets freeObject remove it without a search.
  // Whoever moves an entry must update it.
  o.slot_ = objects_.size() - 1;
  // A parent from another world is ignored, and the object becomes a root here.
  if (parent && parent->world_ == this) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  } else {
    roots_.push_back(&o);
  }
  if (building()) {
    built_.push_back(&o);
  } else {
    enterScene(o);
  }
  return o;
}

void World::enterScene(SceneObject& o) {
  o.inScene_ = true;
  const bool parentActive = !o.parent_ || o.parent_->activeInScene_;
  if (o.activeSelf_ && parentActive && !o.activeInScene_) activateTree(o);
}

void World::beginBuild() { ++buildDepth_; }

// Builds nest, and only the outermost endBuild activates anything.
void World::endBuild() {
  if (buildDepth_ == 0) return;
  if (--buildDepth_ > 0) return;
  // Taking the list out first leaves built_ free for a new build that a lifecycle callback may
  // open.
  auto built = std::move(built_);
  built_.clear();
  // Every object is marked before the first activation, because activateTree turns away objects
  // outside the scene and a parent's walk must reach its children.
  for (SceneObject* o : built) o->inScene_ = true;
  // Activate the topmost built objects; activation walks their subtrees.
  for (SceneObject* o : built) {
    if (o->destroyRequested_) continue;
    const bool parentActive = !o->parent_ || o->parent_->activeInScene_;
    if (o->activeSelf_ && parentActive && !o->activeInScene_) activateTree(*o);
  }
}

// Runs the object's own components before its children. activeInScene_ is set before any callback,
// so a component attached by one is handled at once by componentAttached, although the copied list
// lacks it.
void World::activateTree(SceneObject& o) {
  if (!o.inScene_ || o.destroyRequested_) return;
  o.activeInScene_ = true;
  // Steps may add components, move or deactivate this object: walk copies.
  std::vector<Component*> comps;
  comps.reserve(o.components_.size());
  for (auto& c : o.components_) comps.push_back(c.get());
  for (Component* c : comps) {
    if (!o.activeInScene_) return;
    if (c->destroyRequested_) continue;
    if (!c->created_) createComponent(*c);
    // onCreate may have disabled, destroyed or already enabled the component, so its state is read
    // again; the live_ test prevents a second onEnable.
    if (o.activeInScene_ && c->enabled_ && !c->live_ && !c->destroyRequested_) enableComponent(*c);
  }
  for (SceneObject* child : std::vector(o.children_)) {
    if (!o.activeInScene_) return;
    // An earlier callback may have moved the child to another parent or activated it already.
    if (child->parent_ == &o && child->activeSelf_ && !child->activeInScene_) activateTree(*child);
  }
}

// Works from the leaves up: children are disabled before the object's own components. Clearing the
// flag first makes a nested call return at once.
void World::deactivateTree(SceneObject& o) {
  if (!o.activeInScene_) return;
  o.activeInScene_ = false;
  for (SceneObject* child : std::vector(o.children_)) deactivateTree(*child);
  for (auto& c : o.components_)
    if (c->live_) disableComponent(*c);
  sequences_.stopAllOf(o);
}

void World::createComponent(Component& c) {
  // Set before the callback, so that onCreate can toggle the component's enabled state and
  // componentEnabledChanged will act on it.
  c.created_ = true;
  c.onCreate();
}

void World::enableComponent(Component& c) {
  c.live_ = true;
  // A disabled component keeps its entry until compactFrameList runs, so one that is disabled and
  // enabled again within a frame must not be added twice.
  if (!c.inFrameList_) {
    c.inFrameList_ = true;
    frameList_.push_back(&c);
  }
  c.onEnable();
}

void World::disableComponent(Component& c) {
  c.live_ = false;
  c.onDisable();
}

void World::objectActiveChanged(SceneObject& o) {
  if (!o.inScene_) return;
  const bool parentActive = !o.parent_ || o.parent_->activeInScene_;
  const bool shouldBe = o.activeSelf_ && parentActive;
  if (shouldBe && !o.activeInScene_)
    activateTree(o);
  else if (!shouldBe && o.activeInScene_)
    deactivateTree(o);
}

// On an inactive object, or during a build, nothing happens yet; activateTree creates the
// component later.
void World::componentAttached(Component& c) {
  SceneObject& o = c.object();
  if (!o.inScene_ || !o.activeInScene_) return;
  createComponent(c);
  if (o.activeInScene_ && c.enabled_ && !c.live_ && !c.destroyRequested_) enableComponent(c);
}

void World::componentEnabledChanged(Component& c) {
  SceneObject& o = c.object();
  if (!o.inScene_ || !c.created_ || c.destroyRequested_) return;
  if (c.enabled_ && o.activeInScene_ && !c.live_)
    enableComponent(c);
  else if (!c.enabled_ && c.live_)
    disableComponent(c);
}

// Expects o.parent_ to hold the new parent already. Only a move to or from the root level changes
// roots_; the active state is worked out again in any case.
void World::parentChanged(SceneObject& o, SceneObject* oldParent) {
  if (!oldParent && o.parent_) {
    roots_.erase(std::find(roots_.begin(), roots_.end(), &o));
  } else if (oldParent && !o.parent_) {
    roots_.push_back(&o);
  }
  objectActiveChanged(o);
}

// Only unloadScene heeds this mark; destroy still removes the object.
void World::markPersistent(SceneObject& o) { o.persistent_ = true; }

SceneObject* World::find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const auto slash = path.find('/');
  const std::string_view root = path.substr(0, slash);
  // Roots may share a name. For "/A/B", a root A without a child B is passed over and the next A
  // is tried.
  for (SceneObject* r : roots_) {
    if (r->name_ != root || r->destroyRequested_) continue;
    if (slash == std::string_view::npos) return r;
    if (SceneObject* f = r->findChild(path.substr(slash + 1))) return f;
  }
  return nullptr;
}

// Walks the live lists, so fn must not add, remove or move objects. Without includeInactive, an
// inactive object hides its whole subtree.
void World::forEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    if (!includeInactive && !o.activeInScene_) return;
    fn(o);
    for (SceneObject* c : o.children_) walk(*c);
  };
  for (SceneObject* r : roots_) walk(*r);
}

SceneObject* World::findWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  std::function<bool(SceneObject&)> walk = [&](SceneObject& o) {
    if (!o.activeInScene_) return false;
    if (o.tag_ == tag && !o.destroyRequested_) {
      found = &o;
      return true;
    }
    for (SceneObject* c : o.children_)
      if (walk(*c)) return true;
    return false;
  };
  for (SceneObject* r : roots_)
    if (walk(*r)) break;
  return found;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  forEachObject(
      [&](SceneObject& o) {
        if (o.tag_ == tag && !o.destroyRequested_) out.push_back(&o);
      },
      false);
  return out;
}

// Fills map with original-to-copy pairs for objects and components, which instantiate needs to
// redirect references. It must run inside a build, since activeSelf_ is written directly and no
// callback may see a half-filled copy.
SceneObject& World::cloneTree(const SceneObject& src, SceneObject* parent,
                              std::unordered_map<const Object*, Object*>& map) {
  SceneObject& o = createObject(src.name_, parent);
  map[&src] = &o;
  o.tag_ = src.tag_;
  o.layer_ = src.layer_;
  o.activeSelf_ = src.activeSelf_;
  o.transform_.setLocalPosition(src.transform_.localPosition());
  o.transform_.setLocalRotation(src.transform_.localRotation());
  o.transform_.setLocalScale(src.transform_.localScale());
  for (const auto& c : src.components_) {
    if (c->destroyRequested_) continue;
    std::unique_ptr<Component> copy = cloneFn() ? cloneFn()(*c) : nullptr;
    if (!copy) {
      log::error("Cannot copy a component of object '" + src.name_ + "': its type is not registered.");
      continue;
    }
    map[c.get()] = copy.get();
    o.attach(std::move(copy));
  }
  for (SceneObject* child : src.children_)
    if (!child->destroyRequested_) cloneTree(*child, &o, map);
  return o;
}

// The build stays open until references are remapped, so onCreate already sees the copies. Inside
// an outer build, the callbacks wait for that one to end.
SceneObject& World::instantiate(const SceneObject& original, SceneObject* parent) {
  beginBuild();
  std::unordered_map<const Object*, Object*> map;
  SceneObject& copy = cloneTree(original, parent, map);
  // cloneTree copied local values, which mean something else without the parent. An original at
  // local x = 1 under an unrotated, unscaled parent at x = 5 gives a root copy at x = 6. Scale
  // stays the local one.
  if (!parent) {
    // A root copy keeps the original's world placement.
    copy.transform_.setPosition(original.transform_.position());
    copy.transform_.setRotation(original.transform_.rotation());
  }
  if (remapFn()) {
    for (auto& [from, to] : map)
      if (auto* c = dynamic_cast<Component*>(to)) remapFn()(*c, map);
  }
  endBuild();
  return copy;
}

void World::destroy(SceneObject& o, float delay) {
  if (delay > 0.0f) {
    // With time at 10 and a delay of 2, the entry falls due at 12. Until then the object is not
    // flagged and behaves as usual.
    delayedDestroy_.emplace_back(time_.time + delay, Ref<SceneObject>(&o));
    return;
  }
  if (o.destroyRequested_) return;
  if (!o.inScene_) {  // still being built: nothing has run yet
    o.destroyRequested_ = true;
    pendingDestroy_.emplace_back(&o);
    return;
  }
  o.destroyRequested_ = true;
  pendingDestroy_.emplace_back(&o);
}

void World::destroy(Component& c) {
  if (c.destroyRequested_) return;
  // The flag already keeps the component from being created or enabled; its onDisable and
  // onDestroy wait for processDestruction.
  c.destroyRequested_ = true;
  pendingComponentDestroy_.emplace_back(&c);
}

void World::destroyImmediately(SceneObject& o) {
  if (o.world_ != this) return;
  destroyNow(o);
}

void World::destroyComponentNow(Component& c) {
  if (c.live_) disableComponent(c);
  sequences_.stopAllOf(c);
  if (c.created_) c.onDestroy();
  SceneObject& o = c.object();
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](const auto& p) { return p.get() == &c; });
  if (it == o.components_.end()) return;
  // Holding the component here keeps it alive until frameList_ has dropped its pointer; it is
  // freed on return.
  std::unique_ptr<Component> keep = std::move(*it);
  o.components_.erase(it);
  frameList_.erase(std::remove(frameList_.begin(), frameList_.end(), keep.get()), frameList_.end());
}

// Three passes: disable the subtree, call onDestroy from the leaves up, then free. No object of
// the subtree is freed by this before the last onDestroy has run, so the callbacks can still reach
// one another.
void World::destroyNow(SceneObject& o) {
  o.destroyRequested_ = true;
  deactivateTree(o);
  std::function<void(SceneObject&)> notify = [&](SceneObject& n) {
    n.destroyRequested_ = true;
    for (SceneObject* c : n.children_) notify(*c);
    for (auto& c : n.components_) {
      sequences_.stopAllOf(*c);
      if (c->created_) c->onDestroy();
    }
  };
  notify(o);
  freeObject(o);
}

void World::freeObject(SceneObject& o, bool unlinkRoot) {
  // Remove the subtree from the frame list and the hierarchy, then free it.
  // Each step is one pass, whatever the size of the subtree or the world.
  std::vector<SceneObject*> doomed{&o};
  // The list grows while it is walked, which puts parents before children. A with children B and
  // C, and D under B, gives A, B, C, D; the reverse walk below frees D first.
  for (std::size_t i = 0; i < doomed.size(); ++i) {
    SceneObject* n = doomed[i];
    n->freeing_ = true;
    for (auto& c : n->components_) c->live_ = false;
    doomed.insert(doomed.end(), n->children_.begin(), n->children_.end());
  }
  frameList_.erase(
      std::remove_if(frameList_.begin(), frameList_.end(),
                     [](Component* c) { return c->object().freeing_ || (!c->live_ && c->object().destroyRequested_); }),
      frameList_.end());
  if (o.parent_) {
    o.detachFromParent();
  } else if (unlinkRoot) {
    // Levels are torn down last root first, so look from the back.
    auto it = std::find(roots_.rbegin(), roots_.rend(), &o);
    // A reverse iterator's base() lies one element further on, hence the step by next. For the
    // last of three roots this yields index 2.
    if (it != roots_.rend()) roots_.erase(std::next(it).base());
  }
  built_.erase(std::remove_if(built_.begin(), built_.end(), [](SceneObject* b) { return b->freeing_; }), built_.end());
  // Free children before parents so no pointer outlives its target.
  std::vector<std::unique_ptr<SceneObject>> freed;
  freed.reserve(doomed.size());
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    SceneObject* n = *it;
    if (n->slot_ >= objects_.size() || objects_[n->slot_].get() != n) continue;
    n->children_.clear();
    const std::size_t slot = n->slot_;
    freed.push_back(std::move(objects_[slot]));
    // The last object fills the gap, so removal costs the same at any position. With five objects,
    // freeing slot 1 moves the one from slot 4 there and sets its slot_ to 1.
    if (slot + 1 != objects_.size()) {
      objects_[slot] = std::move(objects_.back());
      objects_[slot]->slot_ = slot;
    }
    objects_.pop_back();
  }
  // All components go before any object of the subtree, so a component's destructor can still
  // reach its object.
  for (auto& f : freed) f->components_.clear();
  freed.clear();
}

void World::unloadScene() {
  // A persistent object survives together with the parents that hold it.
  std::function<bool(const SceneObject&)> keeps = [&](const SceneObject& o) {
    if (o.persistent_) return true;
    for (const SceneObject* c : o.children_)
      if (keeps(*c)) return true;
    return false;
  };
  // A root that is kept keeps its whole tree, including children that are not persistent
  // themselves. The copy is needed because destroyNow edits roots_.
  for (SceneObject* r : std::vector(roots_))
    if (!keeps(*r)) destroyNow(*r);
}

// Due delayed requests join the queue first, then components go, then objects. The while loops
// also take requests of the same kind that callbacks add, but a component request made during the
// object pass waits for the next call.
void World::processDestruction() {
  for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
    if (!it->second) {
      it = delayedDestroy_.erase(it);
    } else if (time_.time + 1e-6 >= it->first) {
      SceneObject* o = it->second.get();
      it = delayedDestroy_.erase(it);
      destroy(*o);
    } else {
      ++it;
    }
  }
  while (!pendingComponentDestroy_.empty()) {
    auto list = std::move(pendingComponentDestroy_);
    pendingComponentDestroy_.clear();
    for (auto& r : list)
      if (Component* c = r.get()) destroyComponentNow(*c);
  }
  while (!pendingDestroy_.empty()) {
    auto list = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& r : list)
      if (SceneObject* o = r.get()) destroyNow(*o);
  }
}

// --- frame -------------------------------------------------------------------

void World::addSystem(std::type_index type, std::unique_ptr<WorldSystem> system) {
  // There is one system per type, so a new one replaces the old. Systems of equal order run in the
  // order they were added, thanks to the stable sort.
  removeSystem(type);
  systemsByType_[type] = system.get();
  systems_.emplace_back(type, std::move(system));
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](const auto& a, const auto& b) { return a.second->order() < b.second->order(); });
}

void World::removeSystem(std::type_index type) {
  systemsByType_.erase(type);
  systems_.erase(std::remove_if(systems_.begin(), systems_.end(), [&](const auto& p) { return p.first == type; }),
                 systems_.end());
}

void World::runStage(FrameStage stage) {
  for (std::size_t i = 0; i < systems_.size(); ++i)
    if (systems_[i].second->runsIn(stage)) systems_[i].second->run(stage, *this);
}

void World::compactFrameList() {
  frameList_.erase(std::remove_if(frameList_.begin(), frameList_.end(),
                                  [](Component* c) {
                                    if (c->live_) return false;
                                    // Cleared so that enableComponent can list the component
                                    // again.
                                    c->inFrameList_ = false;
                                    return true;
                                  }),
                   frameList_.end());
}

// Runs as many fixed steps as fit into the elapsed time and carries the rest over. With a step of
// 0.02, fixedTime at 1.00 and time at 1.05, it steps to 1.02 and 1.04 and leaves 0.01 for later.
void World::runFixedSteps() {
  int steps = 0;
  while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + 1e-9 && steps < 16) {
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    const std::size_t n = frameList_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = frameList_[i];
      // A component gets no fixed step before its onFirstFrame, which comes later in the frame.
      if (c->live_ && c->started_) c->onFixedStep();
    }
    runStage(FrameStage::FixedStep);
    time_.inFixedStep = false;
    ++steps;
  }
  if (steps == 16) time_.fixedTime = time_.time;  // never try to catch up a long stall
}

void World::runFirstFrameSteps() {
  // Components enabled by these callbacks land beyond n and get their first frame in the next
  // step; runFrameSteps skips them through started_.
  const std::size_t n = frameList_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = frameList_[i];
    if (c->live_ && !c->started_) {
      c->started_ = true;
      c->onFirstFrame();
    }
  }
}

void World::runFrameSteps() {
  const std::size_t n = frameList_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = frameList_[i];
    if (c->live_ && c->started_) c->onFrame();
  }
}

void World::step(float dt) {
  if (dt < 0) dt = 0;
  // With the default limit, a stall of 2 seconds advances the world by a third of a second.
  if (dt > maxDeltaTime_) dt = maxDeltaTime_;
  time_.frame += 1;
  time_.deltaTime = dt;
  time_.time += dt;
  // Class-wide services such as Input look up the current world, so it must be this one before any
  // callback runs.
  makeCurrent();

  runStage(FrameStage::Input);
  runFixedSteps();
  runFirstFrameSteps();
  runFrameSteps();
  sequences_.resumeReady();
  runStage(FrameStage::Tweens);
  runStage(FrameStage::Animation);
  // Comes after all component callbacks and before Audio and Render, so those stages no longer
  // meet objects destroyed this frame. Compaction follows here because no loop is indexing
  // frameList_.
  processDestruction();
  compactFrameList();
  runStage(FrameStage::Audio);
  runStage(FrameStage::Render);
}

}  // namespace hush
