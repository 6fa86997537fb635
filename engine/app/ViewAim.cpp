#include "engine/app/ViewAim.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"

namespace hush::app {
namespace {

// Share of the remaining turn asked for in one frame, and the most in one
// frame: fast, yet never past the target while earlier turns still play.
constexpr float kGain = 0.5f;
constexpr float kMaxStep = 12.0f;
// The finger that looks around in touch mode; the mouse is finger 0.
constexpr int kLookFinger = 7;
// The longest drag of one frame, the shortest worth making, and how close
// to the screen's edge a finger goes (pixels).
constexpr float kDragReach = 200.0f;
constexpr float kLeastDrag = 2.0f;
constexpr float kEdge = 8.0f;
// Learning the look's scale: what is kept of the fit from frame to frame,
// and its bounds.
constexpr float kForget = 0.97f;
constexpr float kMinScale = 0.2f, kMaxScale = 8.0f;

float share(double now, double since) {
  return static_cast<float>(std::clamp((now - since) / ViewAim::kLookSmoothing, 0.0, 1.0));
}

}  // namespace

float wrapDegrees(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees - 180.0f;
}

Heading Heading::of(const Vec3& d) {
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  return {glm::degrees(std::atan2(d.x, d.z)), glm::degrees(std::atan2(-d.y, flat))};
}

Heading ViewAim::pendingTurn(double now) const {
  Heading h;
  for (const Turn& t : turns_) {
    const float left = 1.0f - share(now, t.time);
    h.yaw += t.yaw * left * scale_;
    h.pitch += t.pitch * left * scale_;
  }
  return h;
}

// Compares the view's turn since the last frame with what the turns asked
// for should have given: a least-squares fit over the recent frames, as the
// look's easing makes single frames uneven. Only the yaw: its turns add up,
// where each new pitch replaces the one before.
void ViewAim::learn(const Heading& current, double now) {
  if (watched_) {
    float due = 0.0f;
    for (const Turn& t : turns_) due += t.yaw * (share(now, t.time) - share(lastTime_, t.time));
    const float seen = wrapDegrees(current.yaw - last_.yaw);
    seenTimesDue_ = seenTimesDue_ * kForget + seen * due;
    dueSquared_ = dueSquared_ * kForget + due * due;
    scale_ = std::clamp(seenTimesDue_ / dueSquared_, kMinScale, kMaxScale);
  }
  watched_ = true;
  last_ = current;
  lastTime_ = now;
}

float ViewAim::pending(double now) const {
  const Heading h = pendingTurn(now);
  return std::max(std::abs(h.yaw), std::abs(h.pitch));
}

float ViewAim::steer(World& world, const Camera& view, Heading target, std::vector<InputEvent>& out) {
  const double now = world.time().time;
  const Heading current = Heading::of(view.object().transform().forward());
  learn(current, now);
  while (!turns_.empty() && now - turns_.front().time >= kLookSmoothing) turns_.pop_front();
  const Heading coming = pendingTurn(now);
  const float yawOff = wrapDegrees(target.yaw - current.yaw);
  const float pitchOff = target.pitch - current.pitch;
  // Asked in the look's own degrees: what the view should turn over the scale.
  const float yaw = std::clamp(wrapDegrees(yawOff - coming.yaw) * kGain, -kMaxStep, kMaxStep) / scale_;
  const float pitch = std::clamp((pitchOff - coming.pitch) * kGain, -kMaxStep, kMaxStep) / scale_;
  // The look turns by a tenth of a degree per pixel; up is +y, pitch is down.
  const float perDegree = 1.0f / InputSystem::kMouseAxisPerPixel;
  if (std::abs(yaw) > 0.01f || std::abs(pitch) > 0.01f)
    if (const float part = look(world, yaw * perDegree, -pitch * perDegree, out); part > 0.0f)
      turns_.push_back({now, yaw * part, pitch * part});
  return std::max(std::abs(yawOff), std::abs(pitchOff));
}

// Whether a finger there looks around: on the screen, over no control (a
// finger that slides onto one lets go of the view).
bool ViewAim::openScreen(World& world, Vec2 p) const {
  const World::Screen& s = world.screen();
  if (p.x < kEdge || p.y < kEdge || p.x > s.width - kEdge || p.y > s.height - kEdge) return false;
  ui::UiSystem* ui = world.system<ui::UiSystem>();
  return !ui || !ui->raycast(world, p);
}

float ViewAim::look(World& world, float dx, float dy, std::vector<InputEvent>& out) {
  const InputSystem* input = world.system<InputSystem>();
  if (!input || !input->isMobile()) {
    out.push_back(InputEvent::mouseDelta({dx, dy}));
    return 1.0f;
  }
  // A finger takes the view only in the frame it comes down, over open
  // screen; it turns the view from its next move on.
  if (!fingerDown_) {
    const World::Screen& s = world.screen();
    for (Vec2 at : {Vec2(0.6f, 0.6f), Vec2(0.5f, 0.5f), Vec2(0.65f, 0.4f), Vec2(0.45f, 0.75f)}) {
      finger_ = {s.width * at.x, s.height * at.y};
      if (openScreen(world, finger_)) break;
    }
    fingerDown_ = true;
    out.push_back(InputEvent::touch(InputEvent::Type::TouchDown, kLookFinger, finger_));
    return 0.0f;
  }
  // As much of the drag as open screen allows; none: lift the finger, to put
  // it down again where there is room.
  float part = std::min(1.0f, kDragReach / std::max(glm::length(Vec2(dx, dy)), 1e-3f));
  while (part * glm::length(Vec2(dx, dy)) >= kLeastDrag && !openScreen(world, finger_ + Vec2(dx, dy) * part))
    part *= 0.5f;
  if (part * glm::length(Vec2(dx, dy)) < kLeastDrag) {
    out.push_back(InputEvent::touch(InputEvent::Type::TouchUp, kLookFinger, finger_));
    fingerDown_ = false;
    return 0.0f;
  }
  finger_ += Vec2(dx, dy) * part;
  out.push_back(InputEvent::touch(InputEvent::Type::TouchMove, kLookFinger, finger_));
  return part;
}

void ViewAim::release(std::vector<InputEvent>& out) {
  if (fingerDown_) out.push_back(InputEvent::touch(InputEvent::Type::TouchUp, kLookFinger, finger_));
  fingerDown_ = false;
  turns_.clear();
  watched_ = false;
}

}  // namespace hush::app
