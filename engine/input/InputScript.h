#pragma once
// Timed input events and walkthrough steps (verbs) read from a text file,
// played into a run as if a player gave them; the same format records a
// player's input. The format is described at the top of InputScript.cpp and in
// docs/input-scripts.md. The input module only times the lines; a verb runner
// (the program's script driver) turns each verb into input frame by frame.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"

namespace hush {

// A malformed line; what() reads "<source>:<line>: <problem>".
class InputScriptError : public std::runtime_error {
 public:
  InputScriptError(const std::string& source, int line, const std::string& problem);
  int line() const { return line_; }

 private:
  int line_;
};

// A step that takes as many frames as it needs: "goto /Hall/Door",
// "wait until task Hide within 30s", "expect lives 3".
struct ScriptVerb {
  enum class Kind : std::uint8_t { Goto, Face, Press, Use, WaitUntil, Expect };
  Kind kind = Kind::Use;
  std::string target;  // goto, face, press: an object path; wait until, expect: a report field
  std::string value;   // wait until, expect: the value the field must have
  double limit = 0.0;  // seconds the verb may take ("within <T>s"); 0: the verb's default
};

// One line of a script: an event or a verb, and when it runs. Lines run in
// file order, each once the line before it has finished.
struct TimedInputEvent {
  enum class Clock : std::uint8_t { Frame, Seconds };
  Clock clock = Clock::Frame;
  std::uint64_t frame = 0;  // Clock::Frame: the frame's number, from 1 (an offset when afterPrevious)
  double seconds = 0.0;     // Clock::Seconds: game time (an offset when afterPrevious)
  // Counts from the frame and time the previous line finished, known only
  // while playing (after a verb, a line of the other clock, or a line
  // without a time, which is "+1f").
  bool afterPrevious = false;
  int line = 0;
  InputEvent event;
  std::optional<ScriptVerb> verb;  // set for a verb; event is then unused
};

class InputScript {
 public:
  // Throws InputScriptError for the first malformed line.
  static InputScript parse(std::string_view text, const std::string& source = "<script>");
  // Throws InputScriptError (line 0) when the file cannot be read.
  static InputScript load(const std::filesystem::path& file);

  // The event part of a line ("key down E"), as the recorder writes it.
  static std::string format(const InputEvent& e);

  // The words of a verb line after its time ("goto /Hall/Door within 20s").
  static std::string format(const ScriptVerb& v);

  // The script's lines, events and verbs, in file order.
  const std::vector<TimedInputEvent>& events() const { return events_; }
  const std::string& source() const { return source_; }

 private:
  std::vector<TimedInputEvent> events_;
  std::string source_ = "<script>";
};

// Turns verbs into input, one frame at a time (the program's script driver).
class ScriptVerbRunner {
 public:
  enum class Progress : std::uint8_t { Running, Done, Failed };
  virtual ~ScriptVerbRunner() = default;
  // Called in every frame from the verb's first until it is done or failed
  // (first is true in the first). Adds this frame's input to out.
  virtual Progress runVerb(const TimedInputEvent& line, bool first, std::vector<InputEvent>& out) = 0;
};

// Plays a script into the frames of a run: lines run in file order, each in
// the first frame that reaches its time once the line before has finished.
class InputScriptPlayer {
 public:
  InputScriptPlayer() = default;
  explicit InputScriptPlayer(const InputScript& script);

  void setVerbRunner(ScriptVerbRunner* runner) { runner_ = runner; }
  // The input of the frame with this number and game time, in file order.
  std::vector<InputEvent> take(std::uint64_t frame, double time);
  bool finished() const { return next_ >= script_.events().size(); }
  // Stops playing (a verb failed; the run ends).
  void stop() { next_ = script_.events().size(); }
  const InputScript& script() const { return script_; }
  // The line playing or due next; null once finished.
  const TimedInputEvent* current() const { return finished() ? nullptr : &script_.events()[next_]; }

 private:
  bool due(const TimedInputEvent& line, std::uint64_t frame, double time) const;

  InputScript script_;
  std::size_t next_ = 0;
  bool verbStarted_ = false;
  // When the previous line finished: the base of lines timed after it.
  std::uint64_t doneFrame_ = 0;
  double doneTime_ = 0.0;
  ScriptVerbRunner* runner_ = nullptr;
};

}  // namespace hush
