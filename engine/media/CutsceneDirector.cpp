/*
 * Plays a timeline against game time: transform tracks are sampled at the current time, while keys
 * of the other tracks fire once as time passes them. play() notes the starting state of the
 * objects it will move or switch, then applies time zero at once; onFrame() advances from there
 * until the duration is reached. Firing a key can run game code that stops or restarts the same
 * director, so a generation number tells a running loop that its run is over. Dialog keys go to a
 * handler kept per world, shared by its directors.
 */
#include "engine/media/CutsceneDirector.h"

#include <algorithm>

#include "engine/anim/AnimationStateMachine.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace hush::media {

namespace {

// Keys within this of the current time count as reached, so a key at 3 s
// fires on the frame whose summed frame times read 2.9999999.
constexpr double kTimeSlack = 1e-6;

// Holds what the game registers for this world's directors; takes no frame stage.
class CutsceneHooks : public WorldSystem {
 public:
  bool runsIn(FrameStage) const override { return false; }
  void run(FrameStage, World&) override {}
  CutsceneDirector::DialogHandler dialog;
};

// Samples one optional channel. Keys that lack it are skipped, so position and rotation are
// blended between their own neighbours even when they share a track. The keys must be in ascending
// time, since the search ends at the first later one. With keys at 1 s and 3 s and t at 2 s, u is
// 0.5, shaped by the earlier key's ease.
template <class T>
void applyChannel(const std::vector<TimelineKey>& keys, double t, std::optional<T> TimelineKey::*channel,
                  const std::function<void(const T&)>& set) {
  const TimelineKey* before = nullptr;
  const TimelineKey* after = nullptr;
  for (const TimelineKey& k : keys) {
    if (!(k.*channel)) continue;
    if (k.time <= t + kTimeSlack) {
      before = &k;
    } else {
      after = &k;
      break;
    }
  }
  if (!before) return;  // the track has not reached its first key yet
  // Past the last key its value is held.
  if (!after) {
    set(*(before->*channel));
    return;
  }
  // The divisor is above zero, because before lies at or below t plus the slack and after lies
  // beyond it.
  const float u = static_cast<float>((t - before->time) / (after->time - before->time));
  const float e = ease::evaluate(before->ease, u);
  if constexpr (std::is_same_v<T, Quat>)
    set(glm::slerp(*(before->*channel), *(after->*channel), e));
  else
    set(glm::mix(*(before->*channel), *(after->*channel), e));
}

void applyTransform(const TimelineTrack& track, double t) {
  SceneObject* o = track.target.get();
  if (!o) return;
  Transform& tr = o->transform();
  applyChannel<Vec3>(track.keys, t, &TimelineKey::position, [&](const Vec3& p) { tr.setLocalPosition(p); });
  applyChannel<Quat>(track.keys, t, &TimelineKey::rotation, [&](const Quat& q) { tr.setLocalRotation(q); });
}

// The pointers reach into the timeline's own vectors, so tracks and keys must not be added or
// removed while a list of these is in use.
struct Firing {
  double time;
  const TimelineTrack* track;
  const TimelineKey* key;
};

}  // namespace

// A world has one handler: a later call replaces the earlier one for all its directors.
void CutsceneDirector::setDialogHandler(World& world, DialogHandler handler) {
  auto* hooks = world.system<CutsceneHooks>();
  if (!hooks) hooks = &world.addSystem<CutsceneHooks>();
  hooks->dialog = std::move(handler);
}

void CutsceneDirector::play() {
  if (!activeAndEnabled()) {
    log::warning("CutsceneDirector: '" + object().path() + "' is not active; it cannot play.");
    return;
  }
  // A second play() without a rewind records the objects as they are now, so rewind() returns to
  // the state before the latest play.
  beforePlay_.clear();
  for (const TimelineTrack& track : timeline.tracks) {
    SceneObject* o = track.target.get();
    if (!o || (track.kind != TrackKind::Active && track.kind != TrackKind::Transform)) continue;
    // An object with both an Active and a Transform track is noted once, with both kinds of state
    // in the one entry.
    const bool seen = std::any_of(beforePlay_.begin(), beforePlay_.end(), [o](const Held& h) { return h.object == o; });
    if (!seen)
      beforePlay_.push_back({o, o->activeSelf(), o->transform().localPosition(), o->transform().localRotation()});
  }
  ++generation_;
  ++plays_;
  playing_ = true;
  startTime_ = gameTime();
  time_ = 0.0;
  // Lies below zero so that keys at time 0 count as not yet fired.
  applied_ = -1.0;
  advanceTo(0.0);
}

// Leaves the objects as the timeline last set them; rewind() is what puts them back. The new
// generation also ends a firing loop that is still under way.
void CutsceneDirector::stop() {
  ++generation_;
  playing_ = false;
}

void CutsceneDirector::rewind() {
  stop();
  for (const Held& h : beforePlay_) {
    SceneObject* o = h.object.get();
    if (!o) continue;
    o->transform().setLocalPosition(h.position);
    o->transform().setLocalRotation(h.rotation);
    // Comes after the pose, so an object that is switched on is already in its place. Clips and
    // animations started by keys are not undone.
    o->setActive(h.active);
  }
  beforePlay_.clear();
}

void CutsceneDirector::onEnable() {
  if (playOnEnable) play();
}

void CutsceneDirector::onDisable() { stop(); }

void CutsceneDirector::onFrame() {
  if (playing_) advanceTo(gameTime() - startTime_);
}

void CutsceneDirector::advanceTo(double t) {
  const std::uint64_t generation = generation_;
  const bool reachedEnd = t >= duration() - kTimeSlack;
  time_ = reachedEnd ? duration() : t;
  // Poses are set before keys fire, so a signal finds the objects where this moment puts them.
  for (const TimelineTrack& track : timeline.tracks)
    if (track.kind == TrackKind::Transform) applyTransform(track, time_);

  // Keys passed since the last apply fire once each, in time order across tracks.
  std::vector<Firing> due;
  for (const TimelineTrack& track : timeline.tracks) {
    if (track.kind == TrackKind::Transform) continue;
    // The same slack at both ends keeps a key from firing twice: one at 3 s fires when time reads
    // 2.9999999, and on the next frame it no longer lies beyond applied_.
    for (const TimelineKey& key : track.keys)
      if (key.time > applied_ + kTimeSlack && key.time <= time_ + kTimeSlack) due.push_back({key.time, &track, &key});
  }
  // Stable, so keys at the same time fire in the order of their tracks.
  std::stable_sort(due.begin(), due.end(), [](const Firing& a, const Firing& b) { return a.time < b.time; });
  applied_ = time_;

  for (const Firing& f : due) {
    fire(*f.track, *f.key);
    // A signal may stop or restart this director; the new run owns what is left.
    if (generation != generation_) return;
  }
  // Reached after the last keys have fired, so playing_ is still true while they run.
  if (reachedEnd) playing_ = false;
}

void CutsceneDirector::fire(const TimelineTrack& track, const TimelineKey& key) {
  SceneObject* target = track.target.get();
  // The Active, Animation and Audio cases use target unchecked, so trackNeedsTarget must be true
  // for them.
  if (trackNeedsTarget(track.kind) && !target) {
    log::warning("CutsceneDirector: the target of a track of '" + object().path() + "' no longer exists.");
    return;
  }
  switch (track.kind) {
    case TrackKind::Active:
      target->setActive(key.active);
      break;
    case TrackKind::Animation:
      // A target without the component is passed over silently, and so is one without an
      // AudioSource below.
      if (auto* a = target->getComponent<AnimationStateMachine>()) a->play(key.name);
      break;
    case TrackKind::Audio:
      if (auto* s = target->getComponent<AudioSource>()) {
        s->clip = key.clip;
        s->play();
      }
      break;
    case TrackKind::Dialog: {
      auto* hooks = world().system<CutsceneHooks>();
      if (hooks && hooks->dialog)
        hooks->dialog(key.name);
      else
        log::warning("CutsceneDirector: no dialog handler is registered for the key '" + key.name + "'.");
      break;
    }
    case TrackKind::Signal:
      key.events.invoke();
      break;
    // advanceTo() does not queue these keys, as it samples transform tracks itself.
    case TrackKind::Transform:
      break;
  }
}

HUSH_REGISTER_TYPES(registerCutsceneDirector) {
  registry.component<CutsceneDirector>("CutsceneDirector")
      .field("timeline", &CutsceneDirector::timeline)
      .field("playOnEnable", &CutsceneDirector::playOnEnable)
      .op("Play", &CutsceneDirector::play)
      .op("Stop", &CutsceneDirector::stop)
      .op("Rewind", &CutsceneDirector::rewind);
}

}  // namespace hush::media
