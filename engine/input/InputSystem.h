#pragma once
// The input server of a world (FrameStage::Input, first of the stage). Each
// frame it gathers the events of the frame from the window (when SDL's video
// is up), from an input script, and from code (tests, bots), and turns them
// into the state game code reads: named axes, keys that went down, are held
// or went up this frame, the mouse, touches, and the gamepad.
//
// On a desktop in touch mode the left mouse button drives touch finger 0, so
// the phone's path can be played and tested without a phone.

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputTypes.h"

namespace hush {

class SdlInputSource;

class InputSystem : public WorldSystem {
 public:
  static constexpr int kOrder = -1000;
  // "Mouse X" / "Mouse Y" per pixel of mouse motion: 10 pixels read as 1.
  static constexpr float kMouseAxisPerPixel = 0.1f;
  // The right stick held fully over, in "Mouse X" units per second.
  static constexpr float kStickLookPerSecond = 150.0f;
  static constexpr float kStickDeadZone = 0.2f;

  InputSystem();
  ~InputSystem() override;

  // The world's input system; one is added if the world has none yet.
  static InputSystem& of(World& world);

  bool runsIn(FrameStage stage) const override { return stage == FrameStage::Input; }
  void run(FrameStage stage, World& world) override;
  int order() const override { return kOrder; }

  // --- sources -----------------------------------------------------------------
  // Queued events apply at the start of the next Input stage, in order.
  void queue(const InputEvent& e) { queued_.push_back(e); }
  void playScript(const InputScript& script) {
    player_ = std::make_unique<InputScriptPlayer>(script);
    player_->setVerbRunner(verbRunner_);
  }
  bool scriptFinished() const { return !player_ || player_->finished(); }
  // The script being played, if any, and its line playing or due next.
  const InputScript* script() const { return player_ ? &player_->script() : nullptr; }
  const TimedInputEvent* scriptLine() const { return player_ ? player_->current() : nullptr; }
  // Plays the verbs of scripts (goto, expect...); the program sets it.
  void setVerbRunner(ScriptVerbRunner* runner) {
    verbRunner_ = runner;
    if (player_) player_->setVerbRunner(runner);
  }
  // Writes every event this system applies to an input script file; false
  // (and an error in the log) when the file cannot be opened.
  bool startRecording(const std::string& path);
  void stopRecording();

  // Whether an on-screen control lies at a screen point; a click there works
  // the control instead of capturing the mouse for looking. The UI system
  // sets it.
  void setControlTest(std::function<bool(Vec2)> test) { controlTest_ = std::move(test); }
  bool controlAt(Vec2 screenPoint) const { return controlTest_ && controlTest_(screenPoint); }

  void setTouchEmulation(bool on) { touchEmulation_ = on; }
  bool touchEmulation() const { return touchEmulation_; }
  // True on Android and iOS builds, and on a desktop in touch mode.
  bool isMobile() const;
  static bool isMobilePlatform();

  // --- the window ----------------------------------------------------------------
  // Whether the window's events are read (SDL's video subsystem is up).
  bool windowInput() const { return sdl_ != nullptr; }
  struct WindowEvents {
    bool quit = false;     // the window was asked to close (the world's quit flag is set too)
    bool resized = false;  // the drawable size changed to width x height pixels
    int width = 0, height = 0;
    bool focusLost = false, focusGained = false;
  };
  // This frame's window events.
  const WindowEvents& windowEvents() const { return window_; }
  // Whether a click may capture the mouse for looking around. A screen that
  // needs the pointer (a menu) turns it off, which also frees a captured mouse.
  void setMouseCaptureAllowed(bool allowed) { mouseCaptureAllowed_ = allowed; }
  bool mouseCaptureAllowed() const { return mouseCaptureAllowed_ && pointerHolds_ == 0; }
  // Panels whose controls want the pointer (a lock's wheels) hold it free
  // while shown, each for itself, whatever the screens above allow.
  void holdPointerFree(bool hold) {
    pointerHolds_ = hold ? pointerHolds_ + 1 : (pointerHolds_ > 0 ? pointerHolds_ - 1 : 0);
  }
  // Sees every SDL_Event (as const SDL_Event*) before this system does, for
  // the developer overlay; returns an id for removeRawEventListener.
  using RawEventListener = std::function<void(const void* sdlEvent)>;
  int addRawEventListener(RawEventListener fn);
  void removeRawEventListener(int id);

  // --- queries -----------------------------------------------------------------
  // "Horizontal", "Vertical": -1..1 from WASD, arrows and the left stick (each
  // axis on its own, so diagonals are longer than 1). "Mouse X", "Mouse Y":
  // this frame's mouse motion (+y up) times kMouseAxisPerPixel, plus the
  // right stick. "Mouse ScrollWheel": wheel steps this frame. Unknown: 0.
  float axis(std::string_view name) const;

  bool keyDown(Key k) const { return keys_[idx(k)].down; }  // went down this frame
  bool key(Key k) const { return keys_[idx(k)].held; }
  bool keyUp(Key k) const { return keys_[idx(k)].up; }  // went up this frame
  bool anyKeyDown() const;

  Vec2 mousePosition() const { return mousePosition_; }
  Vec2 mouseDelta() const { return mouseDelta_; }  // pixels this frame
  bool mouseButtonDown(MouseButton b) const { return mouse_[idx(b)].down; }
  bool mouseButton(MouseButton b) const { return mouse_[idx(b)].held; }
  bool mouseButtonUp(MouseButton b) const { return mouse_[idx(b)].up; }
  // Whether a mouse pointer takes part (it moved or clicked at least once,
  // and the mouse is not standing in for a finger).
  bool mousePresent() const { return mousePresent_ && !touchEmulation_; }

  // In the order the fingers touched down.
  const std::vector<Touch>& touches() const { return touchList_; }
  int touchCount() const { return static_cast<int>(touchList_.size()); }
  const Touch* touchByFinger(int fingerId) const;
  // Whether the finger's touch began in this frame (also when it already
  // ended in the same frame, a quick tap).
  bool touchBeganThisFrame(int fingerId) const;

  // A controller is plugged in (or, without a window, a script drives one).
  bool gamepadConnected() const { return padConnected_ || (!sdl_ && padTouched_); }
  bool gamepadButtonDown(GamepadButton b) const { return pad_[idx(b)].down; }
  bool gamepadButton(GamepadButton b) const { return pad_[idx(b)].held; }
  bool gamepadButtonUp(GamepadButton b) const { return pad_[idx(b)].up; }
  float gamepadAxis(GamepadAxis a) const { return padAxes_[idx(a)]; }
  // The key a gamepad button stands in for (Unknown for none):
  // south -> Space, west -> E, north -> F, left stick / left shoulder -> LeftShift, start -> Escape.
  static Key keyForGamepadButton(GamepadButton b);

  // Called by the SDL source.
  void setPadConnected(bool connected) { padConnected_ = connected; }
  void noteWindowEvents(const WindowEvents& w);
  // The pointer left the window: its next position is no motion.
  void forgetMousePosition() { mousePositionKnown_ = false; }

 private:
  struct ButtonState {
    bool source = false;  // held by its own device (for keys: the keyboard)
    bool held = false, down = false, up = false;
    bool heldAtStart = false;
    bool pressEvent = false, releaseEvent = false;
  };
  struct TouchRecord {
    Touch touch;
    bool beganThisFrame = false;
  };
  template <class E>
  static std::size_t idx(E e) {
    return static_cast<std::size_t>(e);
  }

  void beginFrame();
  void apply(const InputEvent& e, World& world);
  void finishFrame(float dt);
  static void press(ButtonState& b);
  static void release(ButtonState& b);
  static void settle(ButtonState& b, bool held);
  void touchEvent(InputEvent::Type type, int finger, Vec2 position);
  // Lets go of every key, button and finger (the window lost the focus, so
  // their releases will never arrive).
  void releaseAll(World& world);
  void record(const InputEvent& e, const World& world);

  std::array<ButtonState, static_cast<std::size_t>(Key::Count)> keys_{};
  std::array<ButtonState, static_cast<std::size_t>(MouseButton::Count)> mouse_{};
  std::array<ButtonState, static_cast<std::size_t>(GamepadButton::Count)> pad_{};
  std::array<float, static_cast<std::size_t>(GamepadAxis::Count)> padAxes_{};
  std::vector<std::pair<std::string, float>> heldAxes_;

  Vec2 mousePosition_{0, 0};
  bool mousePositionKnown_ = false;
  Vec2 mouseDelta_{0, 0};
  float wheel_ = 0.0f;
  bool mousePresent_ = false;
  bool touchEmulation_ = false;
  std::function<bool(Vec2)> controlTest_;
  bool mouseCaptureAllowed_ = true;
  int pointerHolds_ = 0;
  bool padConnected_ = false;
  bool padTouched_ = false;  // a script or test drove the pad
  float lookX_ = 0.0f, lookY_ = 0.0f;

  std::vector<TouchRecord> touches_;
  std::vector<Touch> touchList_;

  std::vector<InputEvent> queued_;
  std::unique_ptr<InputScriptPlayer> player_;
  ScriptVerbRunner* verbRunner_ = nullptr;
  std::unique_ptr<std::ofstream> recording_;
  std::string recordingPath_;
  std::uint64_t lastRecordedFrame_ = 0;

  std::unique_ptr<SdlInputSource> sdl_;
  WindowEvents window_;
  std::vector<std::pair<int, RawEventListener>> rawListeners_;
  int nextListenerId_ = 1;

  friend class SdlInputSource;
};

}  // namespace hush
