/*
 * Plays keyframed clips on an object and its children, choosing the clip through states,
 * transitions and parameters. onEnable prepares the clips, enters a first state and joins the
 * animation system, which then calls advance; that moves the clocks, takes at most one transition
 * and ends in applyPose. current_ holds what plays and previous_ what fades out, each as an index
 * into states plus bindings that point straight at tracks inside clips. The states and clips
 * vectors must therefore stay as they are once a state has been entered.
 */
#include "engine/anim/AnimationStateMachine.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush {

// Runs once, from whichever of onEnable and play comes first. takeSource goes before the sort
// because it can supply the tracks to be sorted, and both go before any bind, since bindings keep
// pointers to these tracks.
void AnimationStateMachine::prepare() {
  if (prepared_) return;
  prepared_ = true;
  for (auto& clip : clips) clip.takeSource();
  // The sort is stable, so keys with equal times keep their written order.
  for (auto& clip : clips)
    for (auto& track : clip.tracks)
      std::stable_sort(track.keys.begin(), track.keys.end(),
                       [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
  // A value set before this point wins over the default, because its name is already in values_.
  for (const auto& p : parameters)
    if (!values_.count(p.name)) values_[p.name] = p.defaultValue;
}

void AnimationStateMachine::onEnable() {
  prepare();
  // Without a state yet, the machine enters defaultState, or the first state if that name is
  // unknown. One that has a state, from play or an earlier enabling, keeps its place in the clip
  // and only looks up its targets again.
  if (current_.state < 0) {
    int s = findState(defaultState);
    if (s < 0 && !states.empty()) s = 0;
    if (s >= 0) enter(s, 0.0f, 0.0f);
  } else {
    bind(current_);
  }
  if (auto* sys = world().system<AnimationSystem>()) sys->add(*this);
}

void AnimationStateMachine::onDisable() {
  if (auto* sys = world().system<AnimationSystem>()) sys->remove(*this);
}

void AnimationStateMachine::setFloat(const std::string& name, float value) { values_[name] = value; }
// Falls back to the declared default, so a read before prepare gives the right value, and to 0 for
// an undeclared name. Bools share the same map as 1 and 0, which is why getBool can go through
// here.
float AnimationStateMachine::getFloat(const std::string& name) const {
  auto it = values_.find(name);
  if (it != values_.end()) return it->second;
  for (const auto& p : parameters)
    if (p.name == name) return p.defaultValue;
  return 0.0f;
}
void AnimationStateMachine::setBool(const std::string& name, bool value) { values_[name] = value ? 1.0f : 0.0f; }
bool AnimationStateMachine::getBool(const std::string& name) const { return getFloat(name) != 0.0f; }

// The first match wins when names repeat; -1 is also the index that marks a Playing as empty.
int AnimationStateMachine::findState(const std::string& name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// Null for an index out of range or a clip name that matches nothing; callers treat such a state
// as one that moves no parts.
const AnimationClip* AnimationStateMachine::clipOf(int state) const {
  if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
  for (const auto& c : clips)
    if (c.name == states[static_cast<std::size_t>(state)].clip) return &c;
  return nullptr;
}

// Not wrapped for loops: 5 seconds into a 2 second clip gives 2.5. A clip of almost no length
// gives 0 instead of a division by zero, so an exitTime above 0 is never reached in it.
float AnimationStateMachine::normalizedTime(const Playing& p) const {
  const AnimationClip* c = clipOf(p.state);
  if (!c || c->length <= 1e-6f) return 0.0f;
  return p.time / c->length;
}

void AnimationStateMachine::bind(Playing& p) {
  p.bindings.clear();
  const AnimationClip* c = clipOf(p.state);
  if (!c) return;
  for (const auto& track : c->tracks) {
    SceneObject* target = track.path.empty() ? &object() : object().findChild(track.path);
    if (!target) continue;  // a model without that part simply is not animated there
    p.bindings.push_back({target, &track});
  }
}

// With a fade, the outgoing playback moves to previous_ together with its bindings, and must be
// copied before current_ is reset. A fade already under way loses its older state, so no more than
// two clips mix. Without a fade, or from no state, previous_ is cleared and the new state shows in
// full.
void AnimationStateMachine::enter(int state, float normalized, float fade) {
  if (fade > 0.0f && current_.state >= 0) {
    previous_ = current_;
    fade_ = 0.0f;
    fadeLength_ = fade;
  } else {
    previous_ = Playing{};
    fadeLength_ = 0.0f;
  }
  current_ = Playing{};
  current_.state = state;
  const AnimationClip* c = clipOf(state);
  current_.time = c ? normalized * c->length : 0.0f;
  bind(current_);
}

void AnimationStateMachine::play(const std::string& state, float normalized) {
  prepare();
  const int s = findState(state);
  if (s < 0) {
    log::warning("Animation state '" + state + "' does not exist on '" + object().name() + "'.");
    return;
  }
  enter(s, normalized, 0.0f);
  // Poses the parts now, without waiting for the next advance.
  applyPose();
}

AnimationStateMachine::StateInfo AnimationStateMachine::currentState(int) const {
  StateInfo info;
  if (current_.state < 0) return info;
  info.name = states[static_cast<std::size_t>(current_.state)].name;
  info.normalizedTime = normalizedTime(current_);
  if (const AnimationClip* c = clipOf(current_.state)) {
    info.length = c->length;
    info.loop = c->loop;
  }
  return info;
}

bool AnimationStateMachine::conditionsHold(const AnimationTransition& t) const {
  // An empty list holds at once, so a transition can depend on exitTime alone. IsTrue and IsFalse
  // compare with 0 and ignore the threshold.
  for (const auto& c : t.conditions) {
    const float v = getFloat(c.parameter);
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::Greater: ok = v > c.threshold; break;
      case ConditionMode::Less: ok = v < c.threshold; break;
      case ConditionMode::Equals: ok = v == c.threshold; break;
      case ConditionMode::NotEqual: ok = v != c.threshold; break;
      case ConditionMode::IsTrue: ok = v != 0.0f; break;
      case ConditionMode::IsFalse: ok = v == 0.0f; break;
    }
    if (!ok) return false;
  }
  return true;
}

void AnimationStateMachine::advance(float dt) {
  if (current_.state < 0) return;
  const float speed = states[static_cast<std::size_t>(current_.state)].speed;
  current_.time += dt * speed;
  if (previous_.state >= 0) {
    // The outgoing clip keeps moving at its own state's speed, while fade_ counts plain dt, so a
    // cross-fade lasts its duration in seconds whatever the speeds are.
    previous_.time += dt * states[static_cast<std::size_t>(previous_.state)].speed;
    fade_ += dt;
    if (fade_ >= fadeLength_) previous_ = Playing{};
  }
  // One transition a frame; from the current state first, then from any state.
  const std::string& currentName = states[static_cast<std::size_t>(current_.state)].name;
  // Within a pass the list order decides: the first transition with an existing target, a reached
  // exit time and fulfilled conditions wins.
  for (int pass = 0; pass < 2; ++pass) {
    bool moved = false;
    for (const auto& t : transitions) {
      const bool fromAny = t.from == "Any";
      if (pass == 0 ? t.from != currentName : !fromAny) continue;
      const int to = findState(t.to);
      if (to < 0) continue;
      // Otherwise an "Any" transition whose conditions stay true would restart its own target
      // every frame.
      if (fromAny && to == current_.state && !t.canTransitionToSelf) continue;
      // With exitTime 0.9 and a 2 second clip, the transition waits until 1.8 seconds have played.
      // Since repeats count, it stays open in later passes.
      if (t.exitTime >= 0.0f && normalizedTime(current_) < t.exitTime) continue;
      if (!conditionsHold(t)) continue;
      enter(to, 0.0f, t.duration);
      moved = true;
      break;
    }
    if (moved) break;
  }
  applyPose();
}

void AnimationStateMachine::applyPose() {
  const AnimationClip* clip = clipOf(current_.state);
  if (!clip) return;
  const float t = clip->localTime(current_.time);
  const AnimationClip* prevClip = previous_.state >= 0 ? clipOf(previous_.state) : nullptr;
  // The share of the new clip: 0.025 seconds into a 0.1 second fade gives 0.25. On the frame of
  // the transition it is 0, so parts that both clips animate still show the old pose. If the old
  // state has no clip, the new one applies in full.
  const float blend = prevClip && fadeLength_ > 0.0f ? std::clamp(fade_ / fadeLength_, 0.0f, 1.0f) : 1.0f;
  // Matches by part and property, as two clips may list their tracks in different orders. A part
  // that the old clip does not animate gets null here and takes the new value unblended.
  auto find = [](const Playing& p, const SceneObject* target, AnimatedProperty prop) -> const AnimationTrack* {
    for (const auto& b : p.bindings)
      if (b.target.get() == target && b.track->property == prop) return b.track;
    return nullptr;
  };
  for (const auto& b : current_.bindings) {
    SceneObject* part = b.target.get();
    if (!part) continue;
    Transform& target = part->transform();
    const AnimationTrack& track = *b.track;
    const AnimationTrack* old = blend < 1.0f ? find(previous_, part, track.property) : nullptr;
    const float pt = old ? prevClip->localTime(previous_.time) : 0.0f;
    switch (track.property) {
      case AnimatedProperty::Position: {
        Vec3 v = track.sampleVector(t);
        if (old) v = glm::mix(old->sampleVector(pt), v, blend);
        target.setLocalPosition(v);
        break;
      }
      case AnimatedProperty::Scale: {
        Vec3 v = track.sampleVector(t);
        if (old) v = glm::mix(old->sampleVector(pt), v, blend);
        target.setLocalScale(v);
        break;
      }
      case AnimatedProperty::Rotation: {
        Quat q = track.sampleRotation(t);
        if (old) q = math::slerp(old->sampleRotation(pt), q, blend);
        target.setLocalRotation(q);
        break;
      }
    }
  }
}

// The strings are the keys that level data uses, so renaming one breaks the levels that contain
// it.
HUSH_REGISTER_TYPES(registerAnimationTypes) {
  using namespace reflect;
  record<AnimationKey>("AnimationKey").field("time", &AnimationKey::time).field("value", &AnimationKey::value);
  record<AnimationTrack>("AnimationTrack")
      .field("path", &AnimationTrack::path)
      .field("property", &AnimationTrack::property)
      .field("keys", &AnimationTrack::keys);
  record<AnimationClip>("AnimationClip")
      .field("name", &AnimationClip::name)
      .field("length", &AnimationClip::length)
      .field("loop", &AnimationClip::loop)
      .field("tracks", &AnimationClip::tracks)
      .field("source", &AnimationClip::source);
  record<AnimationParameter>("AnimationParameter")
      .field("name", &AnimationParameter::name)
      .field("type", &AnimationParameter::type)
      .field("default", &AnimationParameter::defaultValue);
  record<AnimationState>("AnimationState")
      .field("name", &AnimationState::name)
      .field("clip", &AnimationState::clip)
      .field("speed", &AnimationState::speed);
  record<AnimationCondition>("AnimationCondition")
      .field("parameter", &AnimationCondition::parameter)
      .field("mode", &AnimationCondition::mode)
      .field("threshold", &AnimationCondition::threshold);
  record<AnimationTransition>("AnimationTransition")
      .field("from", &AnimationTransition::from)
      .field("to", &AnimationTransition::to)
      .field("conditions", &AnimationTransition::conditions)
      .field("exitTime", &AnimationTransition::exitTime)
      .field("duration", &AnimationTransition::duration)
      .field("canTransitionToSelf", &AnimationTransition::canTransitionToSelf);
  registry.component<AnimationStateMachine>("AnimationStateMachine")
      .field("parameters", &AnimationStateMachine::parameters)
      .field("clips", &AnimationStateMachine::clips)
      .field("states", &AnimationStateMachine::states)
      .field("transitions", &AnimationStateMachine::transitions)
      .field("defaultState", &AnimationStateMachine::defaultState)
      .call<std::string>("Play", [](AnimationStateMachine& m, const std::string& s) { m.play(s); });
}

}  // namespace hush
