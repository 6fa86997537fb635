/*
 * Drains SDL's event queue and turns what the game uses into InputEvents, which go one by one, in
 * arrival order, into InputSystem::apply. On the way it converts window points to bottom-left
 * pixels, gives SDL's fingers small numbers, and decides when the mouse is captured or let go.
 * Between pumps it keeps the open controllers, the finger numbers, and the fingers lifted during
 * the last pump, whose numbers are freed when the next one starts. Window changes are gathered
 * over the whole pump and handed over at its end, together with whether a pad is connected.
 */
#include "engine/input/SdlInputSource.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace hush {

namespace {

// Scancodes name positions on the keyboard, not the letters printed there, so WASD stays in place
// on other layouts. Letters, 1 to 9 and F1 to F12 are consecutive in both enums and map by offset:
// SDL_SCANCODE_D is 3 past A, and Key::A + 3 is Key::D.
Key keyFromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  // SDL puts 0 after 9 while Key has Num0 before Num1, so 0 can't share this offset and has its
  // own case below.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_0:
      return Key::Num0;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Return;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_AC_BACK:
      return Key::Escape;  // the phone's back button
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_DELETE:
      return Key::Delete;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightCtrl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    default:
      return Key::Unknown;
  }
}

// Buttons without a place in GamepadButton give nullopt, and pump drops them.
std::optional<GamepadButton> padButton(Uint8 b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B:
      return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X:
      return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y:
      return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK:
      return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return GamepadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START:
      return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return GamepadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return GamepadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return GamepadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return GamepadButton::DPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return GamepadButton::DPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return GamepadButton::DPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return GamepadButton::DPadRight;
    default:
      return std::nullopt;
  }
}

// Window coordinates (origin top-left, in points) to screen pixels (origin
// bottom-left) of the window's drawable.
struct PixelMapping {
  // For an 800x600 window with a 1600x1200 drawable, sx and sy are 2 and height is 1200, so the
  // point (100, 50) maps to (200, 1100).
  float sx = 1, sy = 1;
  float height = 0;
  Vec2 map(float x, float y) const { return {x * sx, height - y * sy}; }
};

// When the id matches no window, the scale stays 1 and the world's screen height is used to flip
// y.
PixelMapping mappingFor(Uint32 windowId, const World& world) {
  PixelMapping m;
  m.height = static_cast<float>(world.screen().height);
  if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    // Without a usable drawable size the window's own size stands in, which makes the scale 1.
    if (dw <= 0 || dh <= 0) {
      dw = ww;
      dh = wh;
    }
    // Keeps a window of zero size from dividing by zero; the defaults above then remain.
    if (ww > 0 && wh > 0) {
      m.sx = float(dw) / float(ww);
      m.sy = float(dh) / float(wh);
      m.height = float(dh);
    }
  }
  return m;
}

}  // namespace

bool SdlInputSource::videoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Starts the controller subsystem only if nobody has yet, and remembers a successful start so that
// the destructor stops only what was started here. Pads already plugged in are opened at once.
SdlInputSource::SdlInputSource() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
    ownsControllerSubsystem_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  openControllers();
}

// The pads are closed first, while their subsystem is still up.
SdlInputSource::~SdlInputSource() {
  for (auto& [id, c] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
  if (ownsControllerSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Can be called again at any time: pads already open are skipped, so each is opened once and needs
// one close.
void SdlInputSource::openControllers() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    // Keyed by instance id because the index i can shift as pads come and go, and the removal
    // event names the pad by instance id.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (controllers_.count(id)) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) controllers_[id] = c;
  }
}

// Gives the small number that stands for an SDL finger until its entry is erased. With create
// false an unknown finger gets -1 and nothing is stored.
int SdlInputSource::fingerFor(std::int64_t touchId, std::int64_t fingerId, bool create) {
  auto key = std::make_pair(touchId, fingerId);
  if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
  if (!create) return -1;
  // The lowest free number, as phones number their fingers.
  int id = 0;
  // Tries 0, 1, 2... against every number in use. With 0 and 1 taken, the third pass finds 2 free
  // and breaks before ++id can move past it.
  for (bool taken = true; taken; ++id) {
    taken = false;
    for (const auto& [k, v] : fingers_) taken = taken || v == id;
    if (!taken) break;
  }
  fingers_[key] = id;
  return id;
}

// Only marks the finger; its number stays taken until the next pump. A different finger landing
// later in this pump thus gets another number and isn't mixed up with the one that just ended.
void SdlInputSource::releaseFinger(std::int64_t touchId, std::int64_t fingerId) {
  lifted_.emplace_back(touchId, fingerId);
}

void SdlInputSource::pump(InputSystem& input, World& world) {
  for (const auto& key : lifted_) fingers_.erase(key);
  lifted_.clear();
  // Done before the events are read, so that mouse motion in this pump is already handled as
  // positions, not as relative motion.
  if (!input.mouseCaptureAllowed() && SDL_GetRelativeMouseMode()) SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_Event e;
  // Filled by all the events of this pump; after several resizes the last size stands.
  InputSystem::WindowEvents window;
  while (SDL_PollEvent(&e)) {
    for (const auto& [id, fn] : input.rawListeners_)
      if (fn) fn(&e);
    switch (e.type) {
      case SDL_QUIT:
        // Through the event path, so that a recording ends where the player quit.
        input.apply(InputEvent::quit(), world);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // data1 and data2 are in window points, which on a high-density display are fewer than
          // the pixels, so the drawable size replaces them when it is known.
          window.resized = true;
          window.width = e.window.data1;
          window.height = e.window.data2;
          if (SDL_Window* w = SDL_GetWindowFromID(e.window.windowID)) {
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(w, &dw, &dh);
            if (dw > 0 && dh > 0) {
              window.width = dw;
              window.height = dh;
            }
          }
        } else if (e.window.event == SDL_WINDOWEVENT_LEAVE) {
          input.forgetMousePosition();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          window.focusLost = true;
          SDL_SetRelativeMouseMode(SDL_FALSE);
          // Keys held while the player switches away would stay held for ever.
          input.releaseAll(world);
          // Numbering starts again from 0. A late motion or lift of a finger from before finds no
          // entry and is dropped.
          fingers_.clear();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          window.focusGained = true;
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          // SDL adds its own SDL_QUIT only when the last window closes; here closing any window
          // quits.
          input.apply(InputEvent::quit(), world);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // The system's auto-repeat is not a new press.
        if (e.key.repeat) break;
        Key k = keyFromScancode(e.key.keysym.scancode);
        if (k == Key::Unknown) break;
        // Escape frees a captured mouse and is still passed on as a key press below.
        if (k == Key::Escape && e.type == SDL_KEYDOWN && SDL_GetRelativeMouseMode())
          SDL_SetRelativeMouseMode(SDL_FALSE);
        input.apply(e.type == SDL_KEYDOWN ? InputEvent::keyDown(k) : InputEvent::keyUp(k), world);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger, seen as a touch
        // A captured pointer has no useful position, so its motion is sent instead, scaled to
        // pixels with y turned up: yrel -5 at sy 2 becomes +10.
        if (SDL_GetRelativeMouseMode()) {
          auto m = mappingFor(e.motion.windowID, world);
          input.apply(InputEvent::mouseDelta({e.motion.xrel * m.sx, -e.motion.yrel * m.sy}), world);
        } else {
          input.apply(
              InputEvent::mouseMove(mappingFor(e.motion.windowID, world).map(float(e.motion.x), float(e.motion.y))),
              world);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // SDL also makes mouse clicks out of touches; without this a tap would count twice.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        MouseButton b;
        // Other buttons, such as the side ones, have no MouseButton and leave the case before b is
        // read.
        if (e.button.button == SDL_BUTTON_LEFT)
          b = MouseButton::Left;
        else if (e.button.button == SDL_BUTTON_RIGHT)
          b = MouseButton::Right;
        else if (e.button.button == SDL_BUTTON_MIDDLE)
          b = MouseButton::Middle;
        else
          break;
        // A click in the window captures the mouse for looking around, as
        // first-person games do on a desktop; Escape lets it go. In touch
        // mode the mouse is a finger and stays free.
        // A click on an on-screen control (a lock's wheel, an inventory
        // slot) works the control and leaves the mouse free.
        Vec2 at = mappingFor(e.button.windowID, world).map(float(e.button.x), float(e.button.y));
        // Only a left press can capture. The same click still reaches the game as a mouse press
        // below.
        if (e.type == SDL_MOUSEBUTTONDOWN && b == MouseButton::Left && !input.touchEmulation() &&
            input.mouseCaptureAllowed() && !SDL_GetRelativeMouseMode() && !input.controlAt(at))
          SDL_SetRelativeMouseMode(SDL_TRUE);
        // Make sure the press happens where the button was pressed.
        if (at != input.mousePosition()) input.apply(InputEvent::mouseMove(at), world);
        input.apply(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::mouseDown(b) : InputEvent::mouseUp(b), world);
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        InputEvent w;
        w.type = InputEvent::Type::MouseWheel;
        // preciseY keeps the fractions of a step that touchpads send. A flipped direction means
        // the system has reversed the sign, so it is turned back.
        float y = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        w.delta = {0, y};
        input.apply(w, world);
        break;
      }
      // On a 1000x500 screen a finger at (0.25, 0.2) lands on pixel (250, 400).
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger coordinates are 0..1 over the window, origin top-left.
        Vec2 p{e.tfinger.x * float(world.screen().width), (1.0f - e.tfinger.y) * float(world.screen().height)};
        bool down = e.type == SDL_FINGERDOWN;
        // Only a touch-down may create a number, so motion or lifts of unknown fingers give -1 and
        // are skipped.
        int id = fingerFor(e.tfinger.touchId, e.tfinger.fingerId, down);
        if (id < 0) break;
        InputEvent::Type t = down                     ? InputEvent::Type::TouchDown
                             : e.type == SDL_FINGERUP ? InputEvent::Type::TouchUp
                                                      : InputEvent::Type::TouchMove;
        input.apply(InputEvent::touch(t, id, p), world);
        // Comes after apply, as the lift must still carry the finger's number.
        if (e.type == SDL_FINGERUP) releaseFinger(e.tfinger.touchId, e.tfinger.fingerId);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // Scans all devices again instead of using the event's index; the pads already open are
        // passed over.
        openControllers();
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        // A pad that was never opened here is ignored.
        if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
          SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
          controllers_.erase(it);
          // Let go of everything the pad held.
          for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
            if (input.gamepadButton(static_cast<GamepadButton>(b)))
              input.apply(InputEvent::padUp(static_cast<GamepadButton>(b)), world);
          // A stick pushed at the moment of unplugging sends no return to centre, so each axis off
          // zero is set back here.
          for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a)
            if (input.gamepadAxis(static_cast<GamepadAxis>(a)) != 0.0f)
              input.apply(InputEvent::padAxisValue(static_cast<GamepadAxis>(a), 0.0f), world);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (auto b = padButton(e.cbutton.button))
          input.apply(e.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::padDown(*b) : InputEvent::padUp(*b), world);
        break;
      case SDL_CONTROLLERAXISMOTION: {
        // The raw range is -32768 to 32767, so full negative would come out just below -1 and is
        // clamped. Triggers run from 0 and give 0 to 1. No dead zone is applied at this point.
        float v = std::max(-1.0f, float(e.caxis.value) / 32767.0f);
        GamepadAxis a;
        switch (e.caxis.axis) {
          case SDL_CONTROLLER_AXIS_LEFTX:
            a = GamepadAxis::LeftX;
            break;
          case SDL_CONTROLLER_AXIS_LEFTY:
            a = GamepadAxis::LeftY;
            // SDL counts stick Y downwards, while GamepadAxis has +Y up; the right stick is
            // flipped the same way.
            v = -v;
            break;
          case SDL_CONTROLLER_AXIS_RIGHTX:
            a = GamepadAxis::RightX;
            break;
          case SDL_CONTROLLER_AXIS_RIGHTY:
            a = GamepadAxis::RightY;
            v = -v;
            break;
          case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            a = GamepadAxis::LeftTrigger;
            break;
          case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            a = GamepadAxis::RightTrigger;
            break;
          default:
            // Goes straight on to the next event. A break would only leave the inner switch, and a
            // would be used without a value.
            continue;
        }
        input.apply(InputEvent::padAxisValue(a, v), world);
        break;
      }
      default:
        break;
    }
  }
  // Set after the loop, so a pad swapped for another within one pump still counts as connected.
  input.setPadConnected(!controllers_.empty());
  // Handed over on every pump, also when nothing happened to the window and all flags are false.
  input.noteWindowEvents(window);
}

}  // namespace hush
