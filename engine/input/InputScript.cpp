// Input script format, one event per line:
//
//   <when> <event...>          # comment to the end of the line
//
// <when> is a frame number "f<N>" (the run's first frame is f1) or a game
// time in seconds "<T>s" (the event is applied in the first frame whose game
// time reaches T); "+<N>f" and "+<T>s" count from the previous line of the
// same clock (from f1 and 0 s at the start). Lines of one clock run in time
// order (a line earlier than the one before it is refused); events due in the
// same frame apply in file order. Events:
//
//   key down <Key>            key up <Key>         Key: A..Z 0..9 Space Return Escape Tab
//                                                  Backspace Delete LeftShift RightShift LeftCtrl
//                                                  RightCtrl LeftAlt RightAlt Up Down Left Right F1..F12
//   mouse move <x> <y>         pointer to a position (pixels, origin bottom-left, +y up)
//   mouse delta <dx> <dy>      motion without moving the pointer
//   mouse down <button>        mouse up <button>    button: left right middle
//   mouse wheel <steps>
//   touch down <finger> <x> <y>
//   touch move <finger> <x> <y>
//   touch up <finger> <x> <y>
//   touch cancel <finger> <x> <y>
//   pad down <button>          pad up <button>      button: south east west north back guide
//                                                  start leftstick rightstick leftshoulder
//                                                  rightshoulder dpadup dpaddown dpadleft dpadright
//   pad axis <axis> <value>    held until changed; axis: leftx lefty rightx righty (-1..1, +y up)
//                              lefttrigger righttrigger (0..1)
//   axis <name> <value>        held value added to a named axis until changed: Horizontal,
//                              Vertical (-1..1), Mouse X, Mouse Y (per frame), Mouse ScrollWheel
//   quit                       ends the run after this frame
//
// Key, button and axis words ignore case. A malformed line stops the run
// before its first frame with "<file>:<line>: <problem>".

#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Printable.h"

namespace hush {

namespace {

const char* const kAxisNames[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"};

std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

bool parseFloat(std::string_view s, float& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}
bool parseDouble(std::string_view s, double& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}
template <class I>
bool parseInt(std::string_view s, I& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

struct LineParser {
  const std::string& source;
  int line;
  std::vector<std::string_view> t;

  [[noreturn]] void fail(const std::string& what) const { throw InputScriptError(source, line, what); }

  void expectCount(std::size_t n, const char* usage) const {
    if (t.size() != n) fail(std::string("expected \"") + usage + "\"");
  }
  float number(std::size_t i) const {
    float v;
    if (!parseFloat(t[i], v)) fail("not a number: '" + std::string(t[i]) + "'");
    return v;
  }
  Vec2 point(std::size_t i) const { return {number(i), number(i + 1)}; }
  bool isWord(std::size_t i, std::string_view w) const { return i < t.size() && t[i] == w; }

  // t[0] is the time; the event starts at t[1].
  InputEvent event() const {
    if (t.size() < 2) fail("missing event after the time");
    std::string_view kind = t[1];
    if (kind == "key") {
      expectCount(4, "key down|up <Key>");
      auto k = keyFromName(t[3]);
      if (!k) fail("unknown key '" + std::string(t[3]) + "'");
      if (t[2] == "down") return InputEvent::keyDown(*k);
      if (t[2] == "up") return InputEvent::keyUp(*k);
      fail("expected down or up after key, got '" + std::string(t[2]) + "'");
    }
    if (kind == "mouse") {
      if (t.size() < 3) fail("expected \"mouse move|delta|down|up|wheel ...\"");
      if (t[2] == "move" || t[2] == "delta") {
        expectCount(5, "mouse move|delta <x> <y>");
        return t[2] == "move" ? InputEvent::mouseMove(point(3)) : InputEvent::mouseDelta(point(3));
      }
      if (t[2] == "down" || t[2] == "up") {
        expectCount(4, "mouse down|up <left|right|middle>");
        auto b = mouseButtonFromName(t[3]);
        if (!b) fail("unknown mouse button '" + std::string(t[3]) + "'");
        return t[2] == "down" ? InputEvent::mouseDown(*b) : InputEvent::mouseUp(*b);
      }
      if (t[2] == "wheel") {
        expectCount(4, "mouse wheel <steps>");
        InputEvent e;
        e.type = InputEvent::Type::MouseWheel;
        e.delta = {0, number(3)};
        return e;
      }
      fail("unknown mouse event '" + std::string(t[2]) + "'");
    }
    if (kind == "touch") {
      expectCount(6, "touch down|move|up|cancel <finger> <x> <y>");
      int finger;
      if (!parseInt(t[3], finger) || finger < 0)
        fail("finger id must be a whole number from 0: '" + std::string(t[3]) + "'");
      InputEvent::Type type;
      if (t[2] == "down")
        type = InputEvent::Type::TouchDown;
      else if (t[2] == "move")
        type = InputEvent::Type::TouchMove;
      else if (t[2] == "up")
        type = InputEvent::Type::TouchUp;
      else if (t[2] == "cancel")
        type = InputEvent::Type::TouchCancel;
      else
        fail("unknown touch event '" + std::string(t[2]) + "'");
      return InputEvent::touch(type, finger, point(4));
    }
    if (kind == "pad") {
      if (isWord(2, "axis")) {
        expectCount(5, "pad axis <axis> <value>");
        auto a = gamepadAxisFromName(t[3]);
        if (!a) fail("unknown gamepad axis '" + std::string(t[3]) + "'");
        float v = number(4);
        const bool trigger = *a == GamepadAxis::LeftTrigger || *a == GamepadAxis::RightTrigger;
        if (trigger && (v < 0.0f || v > 1.0f)) fail("gamepad trigger value outside 0..1: '" + std::string(t[4]) + "'");
        if (v < -1.0f || v > 1.0f) fail("gamepad axis value outside -1..1: '" + std::string(t[4]) + "'");
        return InputEvent::padAxisValue(*a, v);
      }
      expectCount(4, "pad down|up <button>");
      auto b = gamepadButtonFromName(t[3]);
      if (!b) fail("unknown gamepad button '" + std::string(t[3]) + "'");
      if (t[2] == "down") return InputEvent::padDown(*b);
      if (t[2] == "up") return InputEvent::padUp(*b);
      fail("expected down, up or axis after pad, got '" + std::string(t[2]) + "'");
    }
    if (kind == "axis") {
      if (t.size() < 4) fail("expected \"axis <name> <value>\"");
      std::string name;
      for (std::size_t i = 2; i + 1 < t.size(); ++i) {
        if (!name.empty()) name += ' ';
        name += t[i];
      }
      bool known = false;
      for (const char* a : kAxisNames) known = known || name == a;
      if (!known) fail("unknown axis '" + name + "'");
      const float v = number(t.size() - 1);
      // The movement axes are a stick's; the mouse axes are motion and unbounded.
      if ((name == "Horizontal" || name == "Vertical") && (v < -1.0f || v > 1.0f))
        fail("axis value outside -1..1: '" + std::string(t.back()) + "'");
      return InputEvent::axisValue(name, v);
    }
    if (kind == "quit") {
      expectCount(2, "quit");
      return InputEvent::quit();
    }
    fail("unknown event '" + std::string(kind) + "'");
  }
};

}  // namespace

// The problem quotes the script's own words, which may hold any byte.
InputScriptError::InputScriptError(const std::string& source, int line, const std::string& problem)
    : std::runtime_error(printable(source + ":" + std::to_string(line) + ": " + problem)), line_(line) {}

InputScript InputScript::parse(std::string_view text, const std::string& source) {
  InputScript script;
  int lineNo = 0;
  std::uint64_t lastFrame = 0;
  double lastSeconds = 0.0;
  int lastFrameLine = 0, lastSecondsLine = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    LineParser p{source, lineNo, split(line)};
    if (p.t.empty()) continue;

    TimedInputEvent timed;
    timed.line = lineNo;
    std::string_view when = p.t[0];
    // "+" makes the time relative to the previous line of the same clock.
    const bool relative = when.size() > 1 && when[0] == '+';
    if (relative) when.remove_prefix(1);
    if (when.size() > 1 && when[0] == 'f' && !relative) {
      if (!parseInt(when.substr(1), timed.frame) || timed.frame < 1)
        p.fail("bad frame '" + std::string(p.t[0]) + "' (frames count from f1)");
      timed.clock = TimedInputEvent::Clock::Frame;
    } else if (when.size() > 1 && when.back() == 'f' && relative) {
      if (!parseInt(when.substr(0, when.size() - 1), timed.frame))
        p.fail("bad frame step '" + std::string(p.t[0]) + "'");
      const std::uint64_t base = std::max<std::uint64_t>(lastFrame, 1);
      if (timed.frame > std::numeric_limits<std::uint64_t>::max() - base)
        p.fail("frame step '" + std::string(p.t[0]) + "' goes past the last frame number");
      timed.frame += base;
      timed.clock = TimedInputEvent::Clock::Frame;
    } else if (when.size() > 1 && when.back() == 's') {
      if (!parseDouble(when.substr(0, when.size() - 1), timed.seconds) || timed.seconds < 0)
        p.fail("bad time '" + std::string(p.t[0]) + "'");
      if (relative) timed.seconds += lastSeconds;
      if (!std::isfinite(timed.seconds)) p.fail("time step '" + std::string(p.t[0]) + "' goes past any time");
      timed.clock = TimedInputEvent::Clock::Seconds;
    } else {
      p.fail("line must start with a frame (f12, +3f) or a time (0.5s, +0.1s), got '" + std::string(p.t[0]) + "'");
    }
    if (timed.clock == TimedInputEvent::Clock::Frame) {
      if (timed.frame < lastFrame)
        p.fail("out of time order: '" + std::string(p.t[0]) + "' is frame " + std::to_string(timed.frame) +
               ", before frame " + std::to_string(lastFrame) + " on line " + std::to_string(lastFrameLine));
      lastFrame = timed.frame;
      lastFrameLine = lineNo;
    } else {
      if (timed.seconds < lastSeconds)
        p.fail("out of time order: '" + std::string(p.t[0]) + "' is before " + num(static_cast<float>(lastSeconds)) +
               "s on line " + std::to_string(lastSecondsLine));
      lastSeconds = timed.seconds;
      lastSecondsLine = lineNo;
    }
    timed.event = p.event();
    script.events_.push_back(std::move(timed));
  }
  return script;
}

InputScript InputScript::load(const std::filesystem::path& file) {
  std::error_code ec;
  // A folder opens like a file here and reads as an empty script.
  if (std::filesystem::is_directory(file, ec))
    throw InputScriptError(file.string(), 0, "is a folder, not an input script");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputScriptError(file.string(), 0, "cannot read the input script");
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), file.string());
}

std::string InputScript::format(const InputEvent& e) {
  using T = InputEvent::Type;
  auto pt = [](Vec2 p) { return num(p.x) + " " + num(p.y); };
  switch (e.type) {
    case T::KeyDown:
      return "key down " + std::string(keyName(e.key));
    case T::KeyUp:
      return "key up " + std::string(keyName(e.key));
    case T::MouseMove:
      return "mouse move " + pt(e.position);
    case T::MouseDelta:
      return "mouse delta " + pt(e.delta);
    case T::MouseDown:
      return "mouse down " + std::string(mouseButtonName(e.mouseButton));
    case T::MouseUp:
      return "mouse up " + std::string(mouseButtonName(e.mouseButton));
    case T::MouseWheel:
      return "mouse wheel " + num(e.delta.y);
    case T::TouchDown:
      return "touch down " + std::to_string(e.finger) + " " + pt(e.position);
    case T::TouchMove:
      return "touch move " + std::to_string(e.finger) + " " + pt(e.position);
    case T::TouchUp:
      return "touch up " + std::to_string(e.finger) + " " + pt(e.position);
    case T::TouchCancel:
      return "touch cancel " + std::to_string(e.finger) + " " + pt(e.position);
    case T::PadDown:
      return "pad down " + std::string(gamepadButtonName(e.padButton));
    case T::PadUp:
      return "pad up " + std::string(gamepadButtonName(e.padButton));
    case T::PadAxis:
      return "pad axis " + std::string(gamepadAxisName(e.padAxis)) + " " + num(e.value);
    case T::Axis:
      return "axis " + e.axis + " " + num(e.value);
    case T::Quit:
      return "quit";
  }
  return "quit";
}

InputScriptPlayer::InputScriptPlayer(const InputScript& script) {
  for (const auto& e : script.events()) (e.clock == TimedInputEvent::Clock::Frame ? byFrame_ : byTime_).push_back(e);
  std::stable_sort(byFrame_.begin(), byFrame_.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
  std::stable_sort(byTime_.begin(), byTime_.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; });
}

std::vector<InputEvent> InputScriptPlayer::take(std::uint64_t frame, double time) {
  std::vector<InputEvent> out;
  while (nextFrame_ < byFrame_.size() && byFrame_[nextFrame_].frame <= frame)
    out.push_back(byFrame_[nextFrame_++].event);
  // A small tolerance so that "0.5s" lands in the frame at 0.5 despite the
  // sum of float frame times.
  while (nextTime_ < byTime_.size() && byTime_[nextTime_].seconds <= time + 1e-6)
    out.push_back(byTime_[nextTime_++].event);
  return out;
}

}  // namespace hush
