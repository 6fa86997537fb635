/*
 * Steps one world's tweens and ends them on time or on request. add() parks a tween in incoming_;
 * run() moves it to active_ once its request frame has passed, advances it and calls its
 * completion. Killing or completing a tween only sets done_; the entry stays in its list until
 * run() sweeps it out, so a completion may kill tweens while the lists are being walked.
 * Completions asked for in the request frame wait in queuedCompletions_ for the next run().
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"

namespace hush {

HUSH_INSTALL_SYSTEMS(installTweens, 200) { world.addSystem<TweenSystem>(world); }

TweenSystem::~TweenSystem() {
  for (auto& t : active_) t->done_ = true;
  for (auto& t : incoming_) t->done_ = true;
}

TweenSystem& TweenSystem::of(World& world) {
  if (TweenSystem* s = world.system<TweenSystem>()) {
    // A system built with the default constructor has no world yet, and frame() would report 0
    // until one is bound here or in run().
    s->world_ = &world;
    return *s;
  }
  return world.addSystem<TweenSystem>(world);
}

std::uint64_t TweenSystem::frame() const { return world_ ? world_->time().frame : 0; }

TweenHandle TweenSystem::add(std::shared_ptr<Tween> tween, Object* target) {
  if (!tween) return {};
  tween->system_ = this;
  tween->world_ = world_;
  tween->target_ = Ref<Object>(target);
  if (!target)
    tween->targetKind_ = Tween::TargetKind::None;
  else if (dynamic_cast<SceneObject*>(target))
    tween->targetKind_ = Tween::TargetKind::SceneObject;
  else if (dynamic_cast<Component*>(target))
    tween->targetKind_ = Tween::TargetKind::Component;
  else
    tween->targetKind_ = Tween::TargetKind::Other;
  tween->requestFrame_ = frame();
  TweenHandle handle{tween};
  incoming_.push_back(std::move(tween));
  return handle;
}

void TweenSystem::run(FrameStage, World& world) {
  world_ = &world;
  const std::uint64_t now = world.time().frame;
  const float dt = world.time().deltaTime;
  stepping_ = true;

  // Completions asked for in the frame of their tween's request.
  if (!queuedCompletions_.empty()) {
    // Moved to a local list first: an action may complete another new tween and push to
    // queuedCompletions_ during this loop, and that one waits for the next run().
    auto queued = std::move(queuedCompletions_);
    queuedCompletions_.clear();
    for (auto& fn : queued) fn();
  }

  // Tweens requested before this frame join; those requested in it wait.
  if (!incoming_.empty()) {
    // Compacts in place and keeps request order. A tween requested in frame 10 stays here while
    // now is 10 and joins active_ when now is 11.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < incoming_.size(); ++i) {
      auto& t = incoming_[i];
      if (t->done_) continue;
      if (t->requestFrame_ < now)
        active_.push_back(std::move(t));
      else
        incoming_[keep++] = std::move(t);
    }
    incoming_.resize(keep);
  }

  // New tweens go to incoming_, so active_ neither grows nor moves here.
  const std::size_t n = active_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Tween& t = *active_[i];
    if (t.done_) continue;
    if (t.targetGone()) {
      t.done_ = true;
      continue;
    }
    t.world_ = &world;
    if (t.advance(dt)) finish(t);
  }
  // remove_if keeps the survivors in order, on which the rule that the newer tween decides a
  // shared value rests.
  active_.erase(std::remove_if(active_.begin(), active_.end(), [](const auto& t) { return t->done_; }), active_.end());
  stepping_ = false;
}

// done_ is set before the action runs, so an action that kills or completes its own target skips
// this tween.
void TweenSystem::finish(Tween& t) {
  t.done_ = true;
  auto fn = std::move(t.onComplete);
  t.onComplete = nullptr;
  if (fn) fn();
}

void TweenSystem::kill(Tween& t) {
  t.done_ = true;
  t.onComplete = nullptr;
}

void TweenSystem::complete(Tween& t, bool runCompletion) {
  if (t.done_) return;
  // Marked first: a setter or completion that kills this target again must
  // not re-enter this tween.
  t.done_ = true;
  if (t.targetGone()) {
    t.onComplete = nullptr;
    return;
  }
  if (!t.world_) t.world_ = world_;
  t.jumpToEnd();
  auto fn = std::move(t.onComplete);
  t.onComplete = nullptr;
  if (!runCompletion || !fn) return;
  // Requested and completed in frame 10, the action is queued; completed in frame 11, it runs
  // right here, inside the caller's call.
  if (t.requestFrame_ >= frame())
    queuedCompletions_.push_back(std::move(fn));
  else
    fn();
}

int TweenSystem::kill(const Object* target, bool completeFirst, bool runCompletions) {
  if (!target) return 0;
  // Collected first: completions may add and kill tweens while we go.
  std::vector<std::shared_ptr<Tween>> hits;
  for (const auto& t : active_)
    if (!t->done_ && t->target() == target) hits.push_back(t);
  for (const auto& t : incoming_)
    if (!t->done_ && t->target() == target) hits.push_back(t);
  int n = 0;
  for (auto& t : hits) {
    // With hits A and B, A's completion may already have ended B; B is then not counted here, so
    // the result is 1.
    if (t->done_) continue;
    ++n;
    if (completeFirst)
      complete(*t, runCompletions);
    else
      kill(*t);
  }
  return n;
}

int TweenSystem::complete(const Object* target, bool runCompletions) { return kill(target, true, runCompletions); }

bool TweenSystem::isTweening(const Object* target) const {
  if (!target) return false;
  // A target asked to be destroyed has lost its tweens already.
  for (const auto& t : active_)
    if (!t->done_ && t->target() == target) return !t->targetGone();
  for (const auto& t : incoming_)
    if (!t->done_ && t->target() == target) return !t->targetGone();
  return false;
}

void TweenSystem::killAll() {
  for (auto& t : active_) kill(*t);
  for (auto& t : incoming_) kill(*t);
}

std::size_t TweenSystem::count() const {
  std::size_t n = 0;
  for (const auto& t : active_) n += t->done_ || t->targetGone() ? 0 : 1;
  for (const auto& t : incoming_) n += t->done_ || t->targetGone() ? 0 : 1;
  return n;
}

}  // namespace hush
