#pragma once
// Timed input events read from a text file, played into a run as if a player
// gave them; the same format records a player's input. The format is
// described at the top of InputScript.cpp and in docs/input-scripts.md.

#include <cstdint>
#include <filesystem>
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

struct TimedInputEvent {
  enum class Clock : std::uint8_t { Frame, Seconds };
  Clock clock = Clock::Frame;
  std::uint64_t frame = 0;  // Clock::Frame: the frame's number, from 1
  double seconds = 0.0;     // Clock::Seconds: game time
  int line = 0;
  InputEvent event;
};

class InputScript {
 public:
  // Throws InputScriptError for the first malformed line.
  static InputScript parse(std::string_view text, const std::string& source = "<script>");
  // Throws InputScriptError (line 0) when the file cannot be read.
  static InputScript load(const std::filesystem::path& file);

  // The event part of a line ("key down E"), as the recorder writes it.
  static std::string format(const InputEvent& e);

  const std::vector<TimedInputEvent>& events() const { return events_; }

 private:
  std::vector<TimedInputEvent> events_;
};

// Plays a script into the frames of a run: each frame takes the events whose
// time has come (frame number reached, or game time reached).
class InputScriptPlayer {
 public:
  InputScriptPlayer() = default;
  explicit InputScriptPlayer(const InputScript& script);

  // Events due in the frame with this number and game time, in file order
  // within each clock, frame-timed ones first.
  std::vector<InputEvent> take(std::uint64_t frame, double time);
  bool finished() const { return nextFrame_ >= byFrame_.size() && nextTime_ >= byTime_.size(); }

 private:
  std::vector<TimedInputEvent> byFrame_, byTime_;
  std::size_t nextFrame_ = 0, nextTime_ = 0;
};

}  // namespace hush
