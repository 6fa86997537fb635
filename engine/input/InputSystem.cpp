/*
 * Turns raw input events into per-frame key, button, pointer, touch and axis state that game code
 * can query. Once per frame, in the Input stage, run() clears the one-frame results, feeds in the
 * device, the script player and the queued events in that order, then derives the final state.
 * Script and queued events pass through apply(), which also writes them to a running recording.
 * Queries read what finishFrame() settled, so events applied after it show up in held, down and up
 * only at the next finishFrame().
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/SdlInputSource.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace hush {

namespace {
constexpr std::string_view kHorizontal = "Horizontal";
constexpr std::string_view kVertical = "Vertical";
constexpr std::string_view kMouseX = "Mouse X";
constexpr std::string_view kMouseY = "Mouse Y";
constexpr std::string_view kWheel = "Mouse ScrollWheel";

// The dead zone is radial, so the stick's direction is kept and the output grows from 0 at the
// edge instead of jumping. With dz 0.2, (0.6, 0) has length 0.6, scales to 0.4 / 0.8 = 0.5 and
// returns (0.5, 0). Lengths past 1, as in a stick's corners, are cut to 1. The second test in the
// early return avoids dividing by a zero length when dz is 0.
Vec2 deadZoned(Vec2 v, float dz) {
  float m = glm::length(v);
  if (m <= dz || m <= 0.0f) return {0, 0};
  float scaled = std::min(1.0f, (m - dz) / (1.0f - dz));
  return v * (scaled / m);
}
}  // namespace

InputSystem::InputSystem() = default;
InputSystem::~InputSystem() = default;

// Adds the system to the world on first use, so callers need not care who asks first.
InputSystem& InputSystem::of(World& world) {
  if (auto* s = world.system<InputSystem>()) return *s;
  return world.addSystem<InputSystem>();
}

bool InputSystem::isMobilePlatform() {
#if defined(__ANDROID__) || (defined(__APPLE__) && TARGET_OS_IPHONE)
  return true;
#else
  return false;
#endif
}

bool InputSystem::isMobile() const { return isMobilePlatform() || touchEmulation_; }

// Several buttons may share one key (LeftStick and LeftShoulder are both LeftShift), so a key's
// held state has to be worked out from all pad buttons, as finishFrame() does. Key::Unknown means
// the button stands for no key.
Key InputSystem::keyForGamepadButton(GamepadButton b) {
  switch (b) {
    case GamepadButton::South:
      return Key::Space;
    case GamepadButton::West:
      return Key::E;
    case GamepadButton::North:
      return Key::F;
    case GamepadButton::LeftStick:
    case GamepadButton::LeftShoulder:
      return Key::LeftShift;
    case GamepadButton::Start:
      return Key::Escape;
    default:
      return Key::Unknown;
  }
}

// --- recording -----------------------------------------------------------------

bool InputSystem::startRecording(const std::string& path) {
  // The new file is opened before recording_ is replaced, so a failed open leaves a recording
  // already running untouched.
  auto out = std::make_unique<std::ofstream>(path, std::ios::trunc);
  if (!*out) {
    log::error("Cannot write the input recording " + path);
    return false;
  }
  *out << "# Input recorded by hush; play it back with --input (and --touch if it was on).\n"
       << "# Times are game seconds; mouse and touch positions are pixels from the bottom-left.\n";
  out->flush();
  recording_ = std::move(out);
  recordingPath_ = path;
  return true;
}

void InputSystem::stopRecording() { recording_.reset(); }

void InputSystem::record(const InputEvent& e, const World& world) {
  if (!recording_) return;
  // Rounded down, so that playback lands in this same frame and not the next.
  char when[32];
  // For example, 1.23456 s is written as 1.2345s; rounding to nearest would give 1.2346s, which
  // this frame has not reached.
  std::snprintf(when, sizeof when, "%.4fs", std::floor(world.time().time * 10000.0) / 10000.0);
  *recording_ << when << ' ' << InputScript::format(e);
  // The frame number goes only on the first event of a frame, behind a '#', so the script parser
  // skips it and playback relies on the time alone.
  if (world.time().frame != lastRecordedFrame_) {
    *recording_ << "  # f" << world.time().frame;
    lastRecordedFrame_ = world.time().frame;
  }
  *recording_ << '\n';
}

// --- listeners -------------------------------------------------------------------

int InputSystem::addRawEventListener(RawEventListener fn) {
  int id = nextListenerId_++;
  rawListeners_.emplace_back(id, std::move(fn));
  return id;
}

void InputSystem::removeRawEventListener(int id) {
  std::erase_if(rawListeners_, [id](const auto& p) { return p.first == id; });
}

// Merges into what the frame has gathered so far: flags stay set until beginFrame(), and the last
// resize wins.
void InputSystem::noteWindowEvents(const WindowEvents& w) {
  window_.quit = window_.quit || w.quit;
  if (w.resized) {
    window_.resized = true;
    window_.width = w.width;
    window_.height = w.height;
  }
  window_.focusLost = window_.focusLost || w.focusLost;
  window_.focusGained = window_.focusGained || w.focusGained;
}

// --- the frame ---------------------------------------------------------------------

void InputSystem::run(FrameStage stage, World& world) {
  if (stage != FrameStage::Input) return;
  beginFrame();

  if (SdlInputSource::videoUp()) {
    if (!sdl_) sdl_ = std::make_unique<SdlInputSource>();
    sdl_->pump(*this, world);
  } else if (sdl_) {
    // The source is dropped when video goes down and built anew if it comes back.
    sdl_.reset();
  }

  if (player_)
    for (const InputEvent& e : player_->take(world.time().frame, world.time().time)) apply(e, world);

  // The queue is emptied before its events are applied, so anything queued while they run waits
  // for the next frame and cannot disturb this loop.
  auto queued = std::move(queued_);
  queued_.clear();
  for (const InputEvent& e : queued) apply(e, world);

  finishFrame(world.time().deltaTime);
  // A recording must survive a crash: it is what the bug report needs.
  if (recording_ && lastRecordedFrame_ == world.time().frame) recording_->flush();
}

// Only the one-frame results are cleared. source and the pad axes carry over, because devices
// report changes and not what is still held.
void InputSystem::beginFrame() {
  window_ = {};
  auto reset = [](auto& arr) {
    for (ButtonState& b : arr) {
      b.heldAtStart = b.held;
      b.down = b.up = b.pressEvent = b.releaseEvent = false;
    }
  };
  reset(keys_);
  reset(mouse_);
  reset(pad_);
  mouseDelta_ = {0, 0};
  wheel_ = 0.0f;

  // Touches that ended last frame are gone; the rest stand still until moved.
  std::erase_if(touches_, [](const TouchRecord& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Cancelled;
  });
  for (TouchRecord& t : touches_) {
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaPosition = {0, 0};
    t.beganThisFrame = false;
  }
}

// A repeated press without a release between, such as key repeat, is ignored and makes no second
// down.
void InputSystem::press(ButtonState& b) {
  if (b.source) return;
  b.source = true;
  b.pressEvent = true;
}

void InputSystem::release(ButtonState& b) {
  if (!b.source) return;
  b.source = false;
  b.releaseEvent = true;
}

// Down needs the button to have been up at the start of the frame, and up needs it to be free at
// the end. A held key released and pressed again within one frame therefore reports neither, and a
// second source pressing an already held key gives no new down.
void InputSystem::settle(ButtonState& b, bool held) {
  b.held = held;
  b.down = b.pressEvent && !b.heldAtStart;
  b.up = b.releaseEvent && !held;
  // A press and release within one frame still went down and up.
}

void InputSystem::touchEvent(InputEvent::Type type, int finger, Vec2 position) {
  auto it =
      std::find_if(touches_.begin(), touches_.end(), [&](const TouchRecord& t) { return t.touch.fingerId == finger; });
  if (type == InputEvent::Type::TouchDown) {
    if (it != touches_.end()) {
      // A finger id reused before its end was seen: the old touch ends now.
      touches_.erase(it);
    }
    TouchRecord r;
    r.touch.fingerId = finger;
    r.touch.phase = TouchPhase::Began;
    r.touch.position = position;
    r.beganThisFrame = true;
    touches_.push_back(r);
    return;
  }
  if (it == touches_.end()) return;  // no such finger down: nothing to move or end
  Touch& t = it->touch;
  // An ended touch stays listed until the next beginFrame() so that queries can see its end; later
  // events for it in the same frame are dropped.
  if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) return;
  // A touch that began this frame reports no motion yet.
  if (t.phase != TouchPhase::Began) t.deltaPosition += position - t.position;
  t.position = position;
  if (type == InputEvent::Type::TouchMove) {
    if (t.phase != TouchPhase::Began && (t.deltaPosition.x != 0 || t.deltaPosition.y != 0)) t.phase = TouchPhase::Moved;
  } else {
    // A touch that begins and ends in one frame shows only its end phase, which is why
    // beganThisFrame is kept apart from the phase.
    t.phase = type == InputEvent::Type::TouchUp ? TouchPhase::Ended : TouchPhase::Cancelled;
  }
}

void InputSystem::apply(const InputEvent& e, World& world) {
  using T = InputEvent::Type;
  // Emulated touches go straight to touchEvent() and are not recorded; playing back the mouse
  // events with emulation on makes them again.
  record(e, world);
  switch (e.type) {
    case T::KeyDown:
      press(keys_[idx(e.key)]);
      break;
    case T::KeyUp:
      release(keys_[idx(e.key)]);
      break;
    case T::MouseMove:
      mousePresent_ = true;
      // The first position seen (at start, or after the pointer left the
      // window) is no motion: counting it would jerk the view round.
      if (mousePositionKnown_) mouseDelta_ += e.position - mousePosition_;
      mousePositionKnown_ = true;
      mousePosition_ = e.position;
      if (touchEmulation_ && mouse_[idx(MouseButton::Left)].source) touchEvent(T::TouchMove, 0, mousePosition_);
      break;
    case T::MouseDelta:
      mousePresent_ = true;
      mouseDelta_ += e.delta;
      break;
    case T::MouseDown:
      mousePresent_ = true;
      // Tests source before press() sets it, so a repeated mouse down does not restart the
      // emulated touch.
      if (touchEmulation_ && e.mouseButton == MouseButton::Left && !mouse_[idx(e.mouseButton)].source)
        touchEvent(T::TouchDown, 0, mousePosition_);
      press(mouse_[idx(e.mouseButton)]);
      break;
    case T::MouseUp:
      if (touchEmulation_ && e.mouseButton == MouseButton::Left && mouse_[idx(e.mouseButton)].source)
        touchEvent(T::TouchUp, 0, mousePosition_);
      release(mouse_[idx(e.mouseButton)]);
      break;
    case T::MouseWheel:
      wheel_ += e.delta.y;
      break;
    case T::TouchDown:
    case T::TouchMove:
    case T::TouchUp:
    case T::TouchCancel:
      touchEvent(e.type, e.finger, e.position);
      break;
    case T::PadDown:
      padTouched_ = true;
      press(pad_[idx(e.padButton)]);
      // Sets the key's event but not its source, which belongs to the keyboard. Otherwise letting
      // go of the pad button would also release a key still held down there.
      if (Key k = keyForGamepadButton(e.padButton); k != Key::Unknown) keys_[idx(k)].pressEvent = true;
      break;
    case T::PadUp:
      release(pad_[idx(e.padButton)]);
      if (Key k = keyForGamepadButton(e.padButton); k != Key::Unknown) keys_[idx(k)].releaseEvent = true;
      break;
    case T::PadAxis:
      padTouched_ = true;
      padAxes_[idx(e.padAxis)] = e.value;
      break;
    case T::Axis: {
      auto it = std::find_if(heldAxes_.begin(), heldAxes_.end(), [&](const auto& p) { return p.first == e.axis; });
      // A zero removes the entry, so the list holds only axes that are being pushed.
      if (e.value == 0.0f) {
        if (it != heldAxes_.end()) heldAxes_.erase(it);
      } else if (it != heldAxes_.end()) {
        it->second = e.value;
      } else {
        heldAxes_.emplace_back(e.axis, e.value);
      }
      break;
    }
    case T::Quit:
      window_.quit = true;
      world.requestQuit();
      break;
  }
}

// Releases go through apply(), so a recording contains them too. Touches come after the mouse:
// with emulation on, the mouse up has by then ended finger 0, and the loop skips it.
void InputSystem::releaseAll(World& world) {
  mousePositionKnown_ = false;
  for (std::size_t k = 0; k < keys_.size(); ++k)
    if (keys_[k].source) apply(InputEvent::keyUp(static_cast<Key>(k)), world);
  for (std::size_t b = 0; b < mouse_.size(); ++b)
    if (mouse_[b].source) apply(InputEvent::mouseUp(static_cast<MouseButton>(b)), world);
  for (const TouchRecord& t : std::vector<TouchRecord>(touches_))
    if (t.touch.phase != TouchPhase::Ended && t.touch.phase != TouchPhase::Cancelled)
      apply(InputEvent::touch(InputEvent::Type::TouchCancel, t.touch.fingerId, t.touch.position), world);
}

void InputSystem::finishFrame(float dt) {
  for (std::size_t b = 0; b < mouse_.size(); ++b) settle(mouse_[b], mouse_[b].source);
  for (std::size_t b = 0; b < pad_.size(); ++b) settle(pad_[b], pad_[b].source);
  // A key is held while its own source or a pad button mapped to it is down. With E and West both
  // down, letting go of one keeps E held and reports no up.
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    bool held = keys_[k].source;
    for (std::size_t b = 0; b < pad_.size() && !held; ++b)
      held = pad_[b].source && idx(keyForGamepadButton(static_cast<GamepadButton>(b))) == k;
    settle(keys_[k], held);
  }

  Vec2 right = deadZoned({padAxes_[idx(GamepadAxis::RightX)], padAxes_[idx(GamepadAxis::RightY)]}, kStickDeadZone);
  // A stick gives a rate, so it is scaled by the frame time; mouse motion is already a per-frame
  // amount and is not.
  lookX_ = right.x * kStickLookPerSecond * dt;
  lookY_ = right.y * kStickLookPerSecond * dt;

  touchList_.clear();
  for (const TouchRecord& t : touches_) touchList_.push_back(t.touch);
}

// --- queries ---------------------------------------------------------------------------

float InputSystem::axis(std::string_view name) const {
  float held = 0.0f;
  for (const auto& [n, v] : heldAxes_)
    if (n == name) held = v;
  auto k = [this](Key key) { return keys_[idx(key)].held ? 1.0f : 0.0f; };
  auto p = [this](GamepadButton b) { return pad_[idx(b)].held ? 1.0f : 0.0f; };
  Vec2 left = deadZoned({padAxes_[idx(GamepadAxis::LeftX)], padAxes_[idx(GamepadAxis::LeftY)]}, kStickDeadZone);
  if (name == kHorizontal) {
    float keys = std::clamp(k(Key::D) + k(Key::Right) - k(Key::A) - k(Key::Left), -1.0f, 1.0f);
    float dpad = p(GamepadButton::DPadRight) - p(GamepadButton::DPadLeft);
    return std::clamp(keys + dpad + left.x + held, -1.0f, 1.0f);
  }
  if (name == kVertical) {
    float keys = std::clamp(k(Key::W) + k(Key::Up) - k(Key::S) - k(Key::Down), -1.0f, 1.0f);
    float dpad = p(GamepadButton::DPadUp) - p(GamepadButton::DPadDown);
    return std::clamp(keys + dpad + left.y + held, -1.0f, 1.0f);
  }
  if (name == kMouseX) return mouseDelta_.x * kMouseAxisPerPixel + lookX_ + held;
  if (name == kMouseY) return mouseDelta_.y * kMouseAxisPerPixel + lookY_ + held;
  if (name == kWheel) return wheel_ + held;
  return held;
}

// Pad buttons count only through the key they map to: South counts as Space, while East has no key
// and does not.
bool InputSystem::anyKeyDown() const {
  return std::any_of(keys_.begin(), keys_.end(), [](const ButtonState& b) { return b.down; }) ||
         std::any_of(mouse_.begin(), mouse_.end(), [](const ButtonState& b) { return b.down; });
}

// The pointer refers into touchList_, which finishFrame() rebuilds, so do not keep it beyond the
// frame.
const Touch* InputSystem::touchByFinger(int fingerId) const {
  for (const Touch& t : touchList_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

bool InputSystem::touchBeganThisFrame(int fingerId) const {
  for (const TouchRecord& t : touches_)
    if (t.touch.fingerId == fingerId) return t.beganThisFrame;
  return false;
}

}  // namespace hush
