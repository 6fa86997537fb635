#pragma once
// The engine's log: three levels, a console backend, and sinks that tests
// add to capture exact texts.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hush {

enum class LogLevel { Info, Warning, Error };

const char* toString(LogLevel level);

namespace log {

void write(LogLevel level, std::string_view text);
inline void info(std::string_view text) { write(LogLevel::Info, text); }
inline void warning(std::string_view text) { write(LogLevel::Warning, text); }
inline void error(std::string_view text) { write(LogLevel::Error, text); }

using Sink = std::function<void(LogLevel, std::string_view)>;
int addSink(Sink sink);
void removeSink(int id);

// Lines below this level are not printed to the console (sinks still see
// them). Headless runs print warnings and errors only.
void setConsoleLevel(LogLevel level);
void setConsoleEnabled(bool enabled);

}  // namespace log

struct LogEntry {
  LogLevel level;
  std::string text;
  bool operator==(const LogEntry&) const = default;
};

// Records every line written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  bool contains(LogLevel level, std::string_view text) const;
  bool contains(std::string_view text) const;
  int count(std::string_view text) const;
  void clear() { entries_.clear(); }

 private:
  int sink_;
  std::vector<LogEntry> entries_;
};

}  // namespace hush
