/*
 * Builds the concrete tweens and registers them with the TweenSystem of the target's world. Each
 * factory makes a Tween subclass; addTo() sets its duration and adds it under a target, by which
 * kill(), complete() and isTweening() find it later. Subclasses that need a start value read it in
 * begin(), not in the constructor, and apply() then writes the value for eased progress e.
 * Transform tweens hold plain references, so they rely on the system dropping a tween whose target
 * is gone.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/RichTextReveal.h"
#include "engine/tween/TweenSystem.h"

namespace hush::tween {
namespace {

// Also works for e outside 0..1: from 0 to 10, e = 1.1 gives 11, so a curve that overshoots
// carries the value past its end.
template <class T>
T blend(const T& a, const T& b, float e) {
  // Exact at both ends, so a finished tween sits on its end value.
  return a * (1.0f - e) + b * e;
}

Color blend(const Color& a, const Color& b, float e) { return Color::fromVec(blend(a.vec(), b.vec(), e)); }

// Writes an absolute position at each step, so a move made by other code since the last step is
// lost.
class PositionTween : public Tween {
 public:
  PositionTween(Transform& t, const Vec3& end, bool world) : t_(t), end_(end), world_(world) {}

 protected:
  void begin() override { start_ = world_ ? t_.position() : t_.localPosition(); }
  void apply(float e) override {
    const Vec3 p = blend(start_, end_, e);
    if (world_)
      t_.setPosition(p);
    else
      t_.setLocalPosition(p);
  }

 private:
  Transform& t_;
  Vec3 start_{0.0f}, end_;
  bool world_;
};

// One component of the local position or scale; the others are left to
// whoever else writes them.
class AxisTween : public Tween {
 public:
  enum Kind { LocalPosition, Scale };
  // An axis outside 0..2 is clamped, so -1 means x and 3 means z, and the indexing below stays in
  // range.
  AxisTween(Transform& t, Kind kind, int axis, float end)
      : t_(t), kind_(kind), axis_(std::clamp(axis, 0, 2)), end_(end) {}

 protected:
  void begin() override { start_ = read()[axis_]; }
  void apply(float e) override {
    // Read again at each step, so that an x tween and a y tween on one object keep each other's
    // changes.
    Vec3 v = read();
    v[axis_] = blend(start_, end_, e);
    if (kind_ == LocalPosition)
      t_.setLocalPosition(v);
    else
      t_.setLocalScale(v);
  }

 private:
  Vec3 read() const { return kind_ == LocalPosition ? t_.localPosition() : t_.localScale(); }
  Transform& t_;
  Kind kind_;
  int axis_;
  float start_ = 0.0f, end_;
};

class ScaleTween : public Tween {
 public:
  ScaleTween(Transform& t, const Vec3& end) : t_(t), end_(end) {}

 protected:
  void begin() override { start_ = t_.localScale(); }
  void apply(float e) override { t_.setLocalScale(blend(start_, end_, e)); }

 private:
  Transform& t_;
  Vec3 start_{1.0f}, end_;
};

// Relative tweens apply only the change since their last step, so they add
// up with each other and with any other code moving the object.
class MoveByTween : public Tween {
 public:
  MoveByTween(Transform& t, const Vec3& delta) : t_(t), delta_(delta) {}

 protected:
  // Adds the share of delta_ between two values of e. With a delta of 10, steps at e = 0.3 and 0.5
  // add 3 and then 2. If e falls back the share is negative, so the sum at e = 1 is still delta_.
  void apply(float e) override {
    t_.setLocalPosition(t_.localPosition() + delta_ * (e - applied_));
    applied_ = e;
  }
  // Lets a new pass add the whole delta again. With applied_ left at 1, a step at e = 0.1 would
  // move the object back by 0.9 of delta_.
  void restartLoop() override { applied_ = 0.0f; }

 private:
  Transform& t_;
  Vec3 delta_;
  float applied_ = 0.0f;
};

class RotateByTween : public Tween {
 public:
  RotateByTween(Transform& t, const Vec3& axis, float degrees, Space space)
      : t_(t), axis_(glm::length(axis) > 1e-9f ? glm::normalize(axis) : math::kUp), degrees_(degrees), space_(space) {}

 protected:
  // For 90 degrees, going from e = 0.5 to 0.75 turns by 22.5. Multiplying on the right turns about
  // the object's own axes, on the left about the world's.
  void apply(float e) override {
    const float step = degrees_ * (e - applied_);
    applied_ = e;
    if (step == 0.0f) return;
    const Quat turn = math::angleAxis(step, axis_);
    // setLocalRotation normalises; a root object's world rotation is its local one.
    if (space_ == Space::Local)
      t_.setLocalRotation(t_.localRotation() * turn);
    else if (!t_.object().parent())
      t_.setLocalRotation(turn * t_.localRotation());
    else
      t_.setRotation(turn * t_.rotation());
  }
  void restartLoop() override { applied_ = 0.0f; }

 private:
  Transform& t_;
  Vec3 axis_;
  float degrees_;
  Space space_;
  float applied_ = 0.0f;
};

class RotateToTween : public Tween {
 public:
  RotateToTween(Transform& t, const Vec3& euler, bool world, RotateMode mode)
      : t_(t), endEuler_(euler), end_(math::euler(euler)), world_(world), mode_(mode) {}

 protected:
  void begin() override {
    start_ = world_ ? t_.rotation() : t_.localRotation();
    startEuler_ = math::eulerAngles(start_);
  }
  // FullTurns mixes the angles as numbers: from y 0 to 360, e = 0.5 gives 180, while Shortest sees
  // the same orientation at both ends. From e = 1 on, both modes use end_ itself, so an
  // overshooting curve does not turn past it.
  void apply(float e) override {
    Quat q;
    if (mode_ == RotateMode::FullTurns)
      q = e >= 1.0f ? end_ : math::euler(blend(startEuler_, endEuler_, e));
    else
      q = e >= 1.0f ? end_ : (e <= 0.0f ? start_ : math::slerpUnclamped(start_, end_, e));
    if (world_)
      t_.setRotation(q);
    else
      t_.setLocalRotation(q);
  }

 private:
  Transform& t_;
  Vec3 endEuler_;
  Quat end_;
  Quat start_{1, 0, 0, 0};
  Vec3 startEuler_{0.0f};
  bool world_;
  RotateMode mode_;
};

// A path of offsets from zero through one point per swing back to zero;
// each swing heads roughly opposite the last one.
class ShakeTween : public Tween {
 public:
  ShakeTween(Transform& t, const ShakeSettings& s, bool rotation) : t_(t), s_(s), rotation_(rotation) {}

 protected:
  void begin() override {
    if (rotation_)
      startRotation_ = t_.localRotation();
    else
      startPosition_ = t_.localPosition();
    buildPath();
  }
  void apply(float e) override {
    // Clamped because offsetAt() turns e into a path index and needs it in 0..1.
    const Vec3 offset = offsetAt(std::clamp(e, 0.0f, 1.0f));
    if (rotation_) {
      t_.setLocalRotation(glm::normalize(startRotation_ * math::euler(offset)));
    } else {
      Vec3 p = startPosition_ + offset;
      if (s_.snapping) p = glm::round(p);
      t_.setLocalPosition(p);
    }
  }

 private:
  void buildPath() {
    Random fallback;  // only for a system never bound to a world
    Random& rng = hasWorld() ? world().random() : fallback;
    // Vibrato 10 over 1 second gives 10 swings: a path of zero, nine points and zero again. The
    // minimum of two leaves even the shortest shake a point between the zeros.
    const int swings = std::max(2, static_cast<int>(std::lround(static_cast<double>(s_.vibrato) * s_.duration)));
    const float randomness = std::clamp(s_.randomness, 0.0f, 180.0f);
    const float spread = s_.mode == ShakeRandomness::Harmonic ? randomness * 0.25f : randomness;
    path_.assign(1, Vec3(0.0f));
    Vec3 dir = randomDirection(rng);
    for (int i = 1; i < swings; ++i) {
      // The first point keeps its random direction; each later one heads back from the last and
      // strays by up to spread degrees. Randomness 90 gives a spread of 90 in Full and 22.5 in
      // Harmonic.
      if (i > 1) dir = deviate(-dir, rng.range(0.0f, spread), rng);
      float strength = s_.strength;
      // Of 10 swings, point 1 gets 10/10 of the strength, point 5 gets 6/10 and point 9 gets 2/10.
      if (s_.fadeOut) strength *= static_cast<float>(swings - i + 1) / static_cast<float>(swings);
      if (s_.mode == ShakeRandomness::Harmonic && (i % 2) == 0) strength *= 0.75f;
      path_.push_back(dir * std::abs(strength));
    }
    path_.push_back(Vec3(0.0f));
  }
  // Draws again when the point is within 0.01 of the centre (1e-4 is the squared length), too
  // short to give a reliable direction. After 16 tries a fixed direction ends the loop.
  static Vec3 randomDirection(Random& rng) {
    for (int i = 0; i < 16; ++i) {
      const Vec3 p = rng.insideUnitSphere();
      if (glm::dot(p, p) > 1e-4f) return glm::normalize(p);
    }
    return math::kRight;
  }
  // The cross product gives an axis at right angles to base. When the random vector lies almost
  // along base the product is near zero, so up takes its place, or right if base is itself nearly
  // vertical.
  static Vec3 deviate(const Vec3& base, float degrees, Random& rng) {
    Vec3 axis = glm::cross(base, randomDirection(rng));
    if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(base, std::abs(base.y) < 0.9f ? math::kUp : math::kRight);
    return glm::normalize(math::angleAxis(degrees, axis) * base);
  }
  Vec3 offsetAt(float e) const {
    const float segments = static_cast<float>(path_.size() - 1);
    const float f = e * segments;
    // With 10 segments, e = 0.25 gives f = 2.5, halfway from point 2 to point 3. At e = 1, f is
    // 10; the cap holds i at 9 and local becomes 1, which yields the final zero.
    const std::size_t i = std::min(static_cast<std::size_t>(f), path_.size() - 2);
    const float local = std::clamp(f - static_cast<float>(i), 0.0f, 1.0f);
    // Eased within each swing: a blend of two points inside the strength
    // stays inside it.
    const float w = 0.5f - 0.5f * std::cos(local * math::kPi);
    return blend(path_[i], path_[i + 1], w);
  }

  Transform& t_;
  ShakeSettings s_;
  bool rotation_;
  Vec3 startPosition_{0.0f};
  Quat startRotation_{1, 0, 0, 0};
  std::vector<Vec3> path_;
};

template <class T, class Setter>
class ValueTween : public Tween {
 public:
  ValueTween(std::function<T()> get, Setter set, const T& end)
      : get_(std::move(get)), set_(std::move(set)), end_(end) {}

 protected:
  // Without a getter the start is the end value, so the setter receives the end value from the
  // first step on.
  void begin() override { start_ = get_ ? get_() : end_; }
  void apply(float e) override {
    if (set_) set_(blend(start_, end_, e));
  }

 private:
  std::function<T()> get_;
  Setter set_;
  T start_{}, end_;
};

class TextTween : public Tween {
 public:
  TextTween(std::function<void(const std::string&)> set, std::string_view end) : set_(std::move(set)), reveal_(end) {}

 protected:
  void apply(float e) override {
    const std::size_t n = revealedCount(e, reveal_.visibleCount());
    if (n == shown_) return;
    shown_ = n;
    if (set_) set_(reveal_.prefix(n));
  }

 private:
  std::function<void(const std::string&)> set_;
  RichTextReveal reveal_;
  // No real count equals this, so the first step runs the setter even when nothing is revealed
  // yet.
  std::size_t shown_ = static_cast<std::size_t>(-1);
};

TweenHandle addTo(World* world, std::shared_ptr<Tween> t, float duration, Object* target) {
  if (!world) {
    log::error("Tween requested with no world to run it.");
    return {};
  }
  t->duration = duration;
  return TweenSystem::of(*world).add(std::move(t), target);
}

TweenHandle addTransform(Transform& tr, std::shared_ptr<Tween> t, float duration) {
  SceneObject& o = tr.object();
  return addTo(&o.world(), std::move(t), duration, &o);
}

// Looks the system up without adding one, so a kill or a query in a world with no tweens changes
// nothing there.
TweenSystem* systemOf(Object* target) {
  World* w = worldOf(target);
  return w ? w->system<TweenSystem>() : nullptr;
}

}  // namespace

// The target must be null or alive, since dynamic_cast inspects the object. Null and other kinds
// of Object fall through to the current world; addTo() and systemOf() both handle a null result.
World* worldOf(Object* target) {
  if (auto* o = dynamic_cast<SceneObject*>(target)) return &o->world();
  if (auto* c = dynamic_cast<Component*>(target)) return &c->world();
  return World::current();
}

TweenHandle moveTo(Transform& t, const Vec3& position, float duration) {
  return addTransform(t, std::make_shared<PositionTween>(t, position, true), duration);
}
TweenHandle localMoveTo(Transform& t, const Vec3& localPosition, float duration) {
  return addTransform(t, std::make_shared<PositionTween>(t, localPosition, false), duration);
}
TweenHandle localMoveAxisTo(Transform& t, int axis, float value, float duration) {
  return addTransform(t, std::make_shared<AxisTween>(t, AxisTween::LocalPosition, axis, value), duration);
}
TweenHandle localMoveBy(Transform& t, const Vec3& delta, float duration) {
  return addTransform(t, std::make_shared<MoveByTween>(t, delta), duration);
}
TweenHandle rotateTo(Transform& t, const Vec3& eulerDegrees, float duration, RotateMode mode) {
  return addTransform(t, std::make_shared<RotateToTween>(t, eulerDegrees, true, mode), duration);
}
TweenHandle localRotateTo(Transform& t, const Vec3& eulerDegrees, float duration, RotateMode mode) {
  return addTransform(t, std::make_shared<RotateToTween>(t, eulerDegrees, false, mode), duration);
}
TweenHandle rotateBy(Transform& t, const Vec3& axis, float degrees, float duration, Space space) {
  return addTransform(t, std::make_shared<RotateByTween>(t, axis, degrees, space), duration);
}
TweenHandle scaleTo(Transform& t, float uniform, float duration) { return scaleTo(t, Vec3(uniform), duration); }
TweenHandle scaleTo(Transform& t, const Vec3& scale, float duration) {
  return addTransform(t, std::make_shared<ScaleTween>(t, scale), duration);
}
TweenHandle scaleAxisTo(Transform& t, int axis, float value, float duration) {
  return addTransform(t, std::make_shared<AxisTween>(t, AxisTween::Scale, axis, value), duration);
}

TweenHandle shakeLocalPosition(Transform& t, const ShakeSettings& settings) {
  auto h = addTransform(t, std::make_shared<ShakeTween>(t, settings, false), settings.duration);
  return h.setEase(Ease::Linear);
}
TweenHandle shakeLocalRotation(Transform& t, const ShakeSettings& settings) {
  auto h = addTransform(t, std::make_shared<ShakeTween>(t, settings, true), settings.duration);
  return h.setEase(Ease::Linear);
}

// With a null target there is no object whose loss would end the tween, so whatever get and set
// capture must outlive it.
TweenHandle to(Object* target, std::function<float()> get, std::function<void(float)> set, float end, float duration) {
  using T = ValueTween<float, std::function<void(float)>>;
  return addTo(worldOf(target), std::make_shared<T>(std::move(get), std::move(set), end), duration, target);
}
TweenHandle to(Object* target, std::function<Vec2()> get, std::function<void(const Vec2&)> set, const Vec2& end,
               float duration) {
  using T = ValueTween<Vec2, std::function<void(const Vec2&)>>;
  return addTo(worldOf(target), std::make_shared<T>(std::move(get), std::move(set), end), duration, target);
}
TweenHandle to(Object* target, std::function<Vec3()> get, std::function<void(const Vec3&)> set, const Vec3& end,
               float duration) {
  using T = ValueTween<Vec3, std::function<void(const Vec3&)>>;
  return addTo(worldOf(target), std::make_shared<T>(std::move(get), std::move(set), end), duration, target);
}
TweenHandle to(Object* target, std::function<Color()> get, std::function<void(const Color&)> set, const Color& end,
               float duration) {
  using T = ValueTween<Color, std::function<void(const Color&)>>;
  return addTo(worldOf(target), std::make_shared<T>(std::move(get), std::move(set), end), duration, target);
}

// Rounds down: 7 characters at e = 0.5 give 3. The explicit test for 1 makes the last character
// certain to appear.
std::size_t revealedCount(float e, std::size_t total) {
  if (e >= 1.0f) return total;
  if (e <= 0.0f) return 0;
  return std::min(total, static_cast<std::size_t>(e * static_cast<float>(total)));
}

TweenHandle text(Object* target, std::function<void(const std::string&)> set, std::string end, float duration) {
  return addTo(worldOf(target), std::make_shared<TextTween>(std::move(set), end), duration, target);
}

int kill(Object* target, bool complete, bool runCompletions) {
  TweenSystem* s = systemOf(target);
  return s ? s->kill(target, complete, runCompletions) : 0;
}
int kill(Transform& t, bool complete, bool runCompletions) { return kill(&t.object(), complete, runCompletions); }
int complete(Object* target, bool runCompletions) {
  TweenSystem* s = systemOf(target);
  return s ? s->complete(target, runCompletions) : 0;
}
int complete(Transform& t, bool runCompletions) { return complete(&t.object(), runCompletions); }
bool isTweening(Object* target) {
  TweenSystem* s = systemOf(target);
  return s && s->isTweening(target);
}
bool isTweening(Transform& t) { return isTweening(&t.object()); }

}  // namespace hush::tween
