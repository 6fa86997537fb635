/*
 * Sends each line to the console, if its level passes, and then to the registered sinks whatever
 * its level. One State, reached through state(), holds the sinks, the console settings and the
 * logger, which is created when the first line is printed. LogCapture registers itself as a sink
 * and stores what it hears until it is destroyed.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <mutex>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace hush {

const char* toString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

namespace log {
namespace {

struct State {
  std::vector<std::pair<int, Sink>> sinks;
  int nextId = 1;
  LogLevel consoleLevel = LogLevel::Info;
  bool consoleEnabled = true;
  std::shared_ptr<spdlog::logger> console;
};

// A function-local static is built on first use, so logging works even from the constructors of
// other globals.
State& state() {
  static State s;
  return s;
}

spdlog::logger& console() {
  State& s = state();
  if (!s.console) {
    s.console = spdlog::stderr_color_st("hush");
    s.console->set_pattern("[%^%l%$] %v");
    // The logger itself lets every level through, which leaves the filtering to write.
    s.console->set_level(spdlog::level::trace);
  }
  return *s.console;
}

}  // namespace

void write(LogLevel level, std::string_view text) {
  State& s = state();
  if (s.consoleEnabled && level >= s.consoleLevel) {
    switch (level) {
      // The text is passed as an argument, so braces in it are not read as a format string.
      case LogLevel::Info: console().info("{}", text); break;
      case LogLevel::Warning: console().warn("{}", text); break;
      case LogLevel::Error: console().error("{}", text); break;
    }
  }
  // Copy so that a sink may remove itself or add another while we call.
  const auto sinks = s.sinks;
  // A sink added during this loop first hears the next line.
  for (const auto& [id, sink] : sinks) sink(level, text);
}

int addSink(Sink sink) {
  State& s = state();
  const int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void removeSink(int id) {
  auto& sinks = state().sinks;
  sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](const auto& p) { return p.first == id; }),
              sinks.end());
}

void setConsoleLevel(LogLevel level) { state().consoleLevel = level; }
void setConsoleEnabled(bool enabled) { state().consoleEnabled = enabled; }

}  // namespace log

LogCapture::LogCapture() {
  // The sink holds this, so the object must stay where it is and the destructor must remove the
  // sink.
  sink_ = log::addSink([this](LogLevel level, std::string_view text) {
    entries_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { log::removeSink(sink_); }

bool LogCapture::contains(LogLevel level, std::string_view text) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const LogEntry& e) { return e.level == level && e.text == text; });
}

bool LogCapture::contains(std::string_view text) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.text == text; });
}

int LogCapture::count(std::string_view text) const {
  return static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.text == text; }));
}

}  // namespace hush
