// Input script format, one event or verb per line:
//
//   [<when>] <event or verb...>   # comment to the end of the line
//
// Lines run in file order, each once the line before it has finished (an
// event finishes in the frame it applies, a verb when it is done). <when> is
// a frame number "f<N>" (the run's first frame is f1) or a game time in
// seconds "<T>s": the line runs in the first frame that reaches it. "+<N>f"
// and "+<T>s" count from the previous line: from its time when it is an event
// of the same clock, else from the frame and time it finished (from f1 and 0 s
// at the start). A line without <when> is "+1f" (the first line runs in f1).
// Lines of one clock with known times run in time order (a line earlier than
// the one before it is refused). Events:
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
// Verbs (played by the program's script driver through the same input):
//
//   goto <object path> [within <T>s]         walk there along the navigation mesh
//   face <object path> [within <T>s]         turn the view onto it
//   press <UI object path> [within <T>s]     click (or tap) the element's centre once shown
//   use                                      press the interaction
//   wait until <field> <value> [within <T>s] until a report field holds the value
//   expect <field> <value>                   stop the run (exit 3) unless it holds now
//
// Key, button and axis words ignore case. A malformed line stops the run
// before its first frame with "<file>:<line>: <problem>".

#include "engine/input/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Printable.h"

namespace hush {

namespace {

const char* const kAxisNames[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel"};
const char* const kEventWords[] = {"key", "mouse", "touch", "pad", "axis", "quit"};

struct VerbWord {
  const char* word;
  ScriptVerb::Kind kind;
};
const VerbWord kVerbWords[] = {
    {"goto", ScriptVerb::Kind::Goto}, {"face", ScriptVerb::Kind::Face},      {"press", ScriptVerb::Kind::Press},
    {"use", ScriptVerb::Kind::Use},   {"wait", ScriptVerb::Kind::WaitUntil}, {"expect", ScriptVerb::Kind::Expect},
};

std::optional<ScriptVerb::Kind> verbKind(std::string_view word) {
  for (const VerbWord& v : kVerbWords)
    if (word == v.word) return v.kind;
  return std::nullopt;
}

const char* verbWord(ScriptVerb::Kind kind) {
  for (const VerbWord& v : kVerbWords)
    if (v.kind == kind) return v.word;
  return "use";
}

bool startsLine(std::string_view word) {
  for (const char* w : kEventWords)
    if (word == w) return true;
  return verbKind(word).has_value();
}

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

// The shortest text that reads back as the same float, so that a recording
// plays back exactly what was applied.
std::string num(float v) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

// A verb's time limit is a double: written as a float, a huge limit became
// "inf" and a tiny one "0", neither of which reads back.
std::string num(double v) {
  char text[32];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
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

  // The words from..to joined by single spaces (paths and values may hold spaces).
  std::string words(std::size_t from, std::size_t to) const {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
      if (!out.empty()) out += ' ';
      out += t[i];
    }
    return out;
  }

  // t[1] is the verb's word. A trailing "within <T>s" is its limit.
  ScriptVerb verb(ScriptVerb::Kind kind) const {
    ScriptVerb v;
    v.kind = kind;
    std::size_t end = t.size();
    if (end >= 2 && t[end - 2] == "within") {
      std::string_view limit = t[end - 1];
      if (kind == ScriptVerb::Kind::Use || kind == ScriptVerb::Kind::Expect)
        fail(std::string(verbWord(kind)) + " takes no time limit");
      if (limit.size() < 2 || limit.back() != 's' || !parseDouble(limit.substr(0, limit.size() - 1), v.limit) ||
          v.limit <= 0)
        fail("bad time limit '" + std::string(limit) + "' (write it as seconds: within 30s)");
      end -= 2;
    }
    switch (kind) {
      case ScriptVerb::Kind::Goto:
      case ScriptVerb::Kind::Face:
      case ScriptVerb::Kind::Press:
        if (end < 3) fail(std::string("expected \"") + verbWord(kind) + " <object path>\"");
        v.target = words(2, end);
        break;
      case ScriptVerb::Kind::Use:
        if (end != 2) fail("expected \"use\" alone");
        break;
      case ScriptVerb::Kind::WaitUntil:
        if (end < 5 || t[2] != "until") fail("expected \"wait until <field> <value> [within <T>s]\"");
        v.target = std::string(t[3]);
        v.value = words(4, end);
        break;
      case ScriptVerb::Kind::Expect:
        if (end < 4) fail("expected \"expect <field> <value>\"");
        v.target = std::string(t[2]);
        v.value = words(3, end);
        break;
    }
    return v;
  }
};

}  // namespace

// The problem quotes the script's own words, which may hold any byte.
InputScriptError::InputScriptError(const std::string& source, int line, const std::string& problem)
    : std::runtime_error(printable(source + ":" + std::to_string(line) + ": " + problem)), line_(line) {}

InputScript InputScript::parse(std::string_view text, const std::string& source) {
  InputScript script;
  script.source_ = source;
  int lineNo = 0;
  // The last line whose frame (or time) is known before playing, for the
  // order check and for "+" lines that follow it.
  std::uint64_t lastFrame = 0;
  double lastSeconds = 0.0;
  int lastFrameLine = 0, lastSecondsLine = 0;
  // What the previous line was: nothing yet, an event with a known frame or
  // time, or a line whose end is known only while playing.
  enum class Previous { None, Frame, Seconds, Playing } previous = Previous::None;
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
    // "+" makes the time relative to the previous line.
    const bool relative = when.size() > 1 && when[0] == '+';
    if (relative) when.remove_prefix(1);
    if (startsLine(p.t[0])) {
      // No time: the frame after the previous line finished. The words of
      // the line start at t[1] either way.
      p.t.insert(p.t.begin(), std::string_view{});
      timed.afterPrevious = true;
      timed.frame = 1;
    } else if (when.size() > 1 && when[0] == 'f' && !relative) {
      if (!parseInt(when.substr(1), timed.frame) || timed.frame < 1)
        p.fail("bad frame '" + std::string(p.t[0]) + "' (frames count from f1)");
    } else if (when.size() > 1 && when.back() == 'f' && relative) {
      if (!parseInt(when.substr(0, when.size() - 1), timed.frame))
        p.fail("bad frame step '" + std::string(p.t[0]) + "'");
      if (previous == Previous::None || previous == Previous::Frame) {
        const std::uint64_t base = std::max<std::uint64_t>(lastFrame, 1);
        if (timed.frame > std::numeric_limits<std::uint64_t>::max() - base)
          p.fail("frame step '" + std::string(p.t[0]) + "' goes past the last frame number");
        timed.frame += base;
      } else {
        timed.afterPrevious = true;
      }
    } else if (when.size() > 1 && when.back() == 's') {
      if (!parseDouble(when.substr(0, when.size() - 1), timed.seconds) || timed.seconds < 0)
        p.fail("bad time '" + std::string(p.t[0]) + "'");
      timed.clock = TimedInputEvent::Clock::Seconds;
      if (relative && (previous == Previous::None || previous == Previous::Seconds))
        timed.seconds += lastSeconds;
      else if (relative)
        timed.afterPrevious = true;
      if (!std::isfinite(timed.seconds)) p.fail("time step '" + std::string(p.t[0]) + "' goes past any time");
    } else {
      p.fail("line must start with a frame (f12, +3f), a time (0.5s, +0.1s), an event or a verb, got '" +
             std::string(p.t[0]) + "'");
    }
    if (timed.afterPrevious) {
      // Known only while playing.
    } else if (timed.clock == TimedInputEvent::Clock::Frame) {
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
    if (p.t.size() < 2) p.fail("missing event after the time");
    if (auto kind = verbKind(p.t[1]))
      timed.verb = p.verb(*kind);
    else
      timed.event = p.event();
    if (timed.verb || timed.afterPrevious)
      previous = Previous::Playing;
    else
      previous = timed.clock == TimedInputEvent::Clock::Frame ? Previous::Frame : Previous::Seconds;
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

std::string InputScript::format(const ScriptVerb& v) {
  std::string out = verbWord(v.kind);
  if (v.kind == ScriptVerb::Kind::WaitUntil) out += " until";
  if (!v.target.empty()) out += " " + v.target;
  if (!v.value.empty()) out += " " + v.value;
  if (v.limit > 0) out += " within " + num(v.limit) + "s";
  return out;
}

InputScriptPlayer::InputScriptPlayer(const InputScript& script) : script_(script) {}

bool InputScriptPlayer::due(const TimedInputEvent& line, std::uint64_t frame, double time) const {
  const bool frames = line.clock == TimedInputEvent::Clock::Frame;
  if (line.afterPrevious) return frames ? frame >= doneFrame_ + line.frame : time + 1e-6 >= doneTime_ + line.seconds;
  // A small tolerance so that "0.5s" lands in the frame at 0.5 despite the
  // sum of float frame times.
  return frames ? frame >= line.frame : time + 1e-6 >= line.seconds;
}

std::vector<InputEvent> InputScriptPlayer::take(std::uint64_t frame, double time) {
  std::vector<InputEvent> out;
  const auto& lines = script_.events();
  while (next_ < lines.size()) {
    const TimedInputEvent& line = lines[next_];
    if (!verbStarted_ && !due(line, frame, time)) break;
    if (line.verb) {
      if (!runner_) {
        // Only the program plays verbs; a bare input system cannot.
        log::error(script_.source() + ":" + std::to_string(line.line) + ": " + InputScript::format(*line.verb) +
                   ": no script driver plays verbs here");
        stop();
        break;
      }
      const bool first = !verbStarted_;
      verbStarted_ = true;
      const ScriptVerbRunner::Progress progress = runner_->runVerb(line, first, out);
      if (progress == ScriptVerbRunner::Progress::Running) break;
      verbStarted_ = false;
      if (progress == ScriptVerbRunner::Progress::Failed) {
        stop();
        break;
      }
    } else {
      out.push_back(line.event);
    }
    doneFrame_ = frame;
    doneTime_ = time;
    ++next_;
  }
  return out;
}

}  // namespace hush
