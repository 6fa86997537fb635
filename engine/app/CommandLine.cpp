/*
 * Turns the program's arguments into an EngineConfig and a few facts for the program itself. parse
 * walks the words once, looks each option up in kOptions and passes its value to the small
 * parsers; only then, with all options known, does it check their combinations and choose the run
 * mode. Failures come back as text in error, and the first one ends the parsing. helpText prints
 * the same table.
 */
#include "engine/app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <utility>

namespace hush::app {
namespace {

struct Option {
  const char* name;
  const char* value;  // null for a flag
  const char* summary;
};

// The value column also tells parse whether to take the next word. A new row needs its own branch
// in parse, and --help must stay last because -h is mapped to the last row.
const Option kOptions[] = {
    {"--level", "<folder>", "level folder, or the name of a bundled level (default: house)"},
    {"--headless", nullptr, "no window and no sound device; fixed frame time; prints one JSON line"},
    {"--frames", "<N>", "run N frames, then quit (default: until quit; 1 in headless and screenshot runs)"},
    {"--seed", "<S>", "seed the random source with the whole number S"},
    {"--fixed-dt", "<T>", "frame time in seconds of headless, screenshot and benchmark runs (default 1/60)"},
    {"--screenshot", "<file.png>", "render offscreen and write the last frame to a PNG"},
    {"--benchmark-frames", "<N>",
     "run N frames as fast as possible and print frames per second (rendered; with --headless, not)"},
    {"--benchmark-after", "<N>", "with --benchmark-frames: first run N frames unmeasured (past an intro, into play)"},
    {"--input", "<file>",
     "play an input script (timed events, walkthrough steps) into the run; a failed step exits with 3"},
    {"--record", "<file>", "record the player's input to a script file"},
    {"--audio-out", "<file.wav>", "write what the player hears to a WAV file"},
    {"--digest", "<file>", "write the world's state at the end of the run, one line per object and field"},
    {"--touch", nullptr, "play the phone's touch controls with the mouse"},
    {"--width", "<pixels>", "window or offscreen width (default 1280)"},
    {"--height", "<pixels>", "window or offscreen height (default 720)"},
    {"--fullscreen", nullptr, "open the window full screen"},
    {"--render-scale", "<S>",
     "draw the 3D view at S times the screen's size, 0.25 to 1 (default: adapts to hold 60 fps)"},
    {"--ads", "<mode>", "the local advertising service: ready, none, error or closed-early (default: ready)"},
    {"--data-dir", "<folder>", "keep the stored settings (the lives) in this folder instead of the player's own"},
    {"--help", nullptr, "show this help"},
};

// The whole word must be a number: "12x" stops at the x and fails, as do an empty word and one too
// big for long long. The range has to fit an int, since the result is narrowed after the check;
// out is untouched on failure.
bool parseInt(const std::string& s, long long min, long long max, int& out) {
  long long v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max) return false;
  out = static_cast<int>(v);
  return true;
}

// Parses straight into 64 unsigned bits, as a seed may be larger than the int that parseInt gives.
bool parseSeed(const std::string& s, std::uint64_t& out) {
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

bool parseSeconds(const std::string& s, float& out) {
  // from_chars for float is not in every library this builds with; strtof with an end check is.
  if (s.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  // The end check refuses "0.5s", and isfinite refuses the "inf" and "nan" that strtof accepts.
  // Zero is out because a frame must take some time.
  if (end != s.c_str() + s.size() || !std::isfinite(v) || v <= 0.0f || v > 1.0f) return false;
  out = v;
  return true;
}

// Names must match exactly, in lower case; out keeps its earlier value when none does.
bool parseAdsMode(const std::string& s, AdsMode& out) {
  static const std::pair<const char*, AdsMode> kModes[] = {{"ready", AdsMode::Ready},
                                                           {"none", AdsMode::None},
                                                           {"error", AdsMode::Error},
                                                           {"closed-early", AdsMode::ClosedEarly}};
  for (const auto& [name, mode] : kModes)
    if (s == name) {
      out = mode;
      return true;
    }
  return false;
}

}  // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
  CommandLine cl;
  EngineConfig& c = cl.config;
  bool headless = false, fixedDtGiven = false;
  std::string screenshot;
  int benchmarkFrames = 0;
  // Keeps the first message, so a later failure cannot hide the cause.
  auto fail = [&](std::string message) {
    if (cl.error.empty()) cl.error = std::move(message);
  };

  // Stops at the first error. --help does not stop the loop, so a bad option after it is still
  // reported in error.
  for (std::size_t i = 0; i < args.size() && cl.error.empty(); ++i) {
    const std::string& a = args[i];
    const Option* opt = nullptr;
    for (const Option& o : kOptions)
      if (a == o.name) opt = &o;
    if (a == "-h") opt = &kOptions[std::size(kOptions) - 1];
    if (!opt) {
      // A word that starts with a dash is reported as a mistyped option, anything else as a stray
      // argument.
      fail(a.rfind("-", 0) == 0 ? "unknown option '" + a + "' (see hush --help)"
                                : "unexpected argument '" + a + "' (see hush --help)");
      break;
    }
    std::string value;
    if (opt->value) {
      // A next word such as "--headless" counts as another option, so "--level --headless" reports
      // a missing value instead of taking it as the folder. A single dash passes: "--frames -5"
      // gets as far as parseInt, which refuses it by range with a clearer message.
      if (i + 1 >= args.size() || (args[i + 1].rfind("--", 0) == 0 && args[i + 1].size() > 2)) {
        fail(std::string(opt->name) + " needs a value " + opt->value);
        break;
      }
      // Steps over the value, so the loop does not read it as an option.
      value = args[++i];
    }
    const std::string name = opt->name;
    auto badValue = [&](const char* what) { fail(name + " expects " + what + ", got '" + value + "'"); };
    // Checks the file while parsing, so a wrong path fails before the run starts. The error_code
    // overloads report trouble as false instead of throwing.
    auto needFile = [&](const char* what) {
      std::error_code ec;
      if (std::filesystem::is_directory(value, ec))
        fail(name + ": '" + value + "' is a folder, not an " + std::string(what));
      else if (!std::filesystem::is_regular_file(value, ec))
        fail(name + ": no such " + std::string(what) + " '" + value + "'");
    };
    if (name == "--level") {
      c.levelPath = value;
      cl.levelGiven = true;
    } else if (name == "--headless") {
      headless = true;
    } else if (name == "--frames") {
      if (!parseInt(value, 1, 1'000'000'000, c.frames)) badValue("a whole number of frames from 1");
      // Remembered apart from the number, because the default number of frames depends on the
      // mode, which is not known until the loop ends.
      cl.framesGiven = true;
    } else if (name == "--seed") {
      std::uint64_t s = 0;
      if (!parseSeed(value, s)) badValue("a non-negative whole number");
      c.seed = s;
    } else if (name == "--fixed-dt") {
      if (!parseSeconds(value, c.fixedFrameTime)) badValue("seconds above 0 and at most 1");
      fixedDtGiven = true;
    } else if (name == "--screenshot") {
      if (value.empty()) badValue("a file name");
      screenshot = value;
    } else if (name == "--benchmark-frames") {
      if (!parseInt(value, 1, 1'000'000'000, benchmarkFrames)) badValue("a whole number of frames from 1");
    } else if (name == "--benchmark-after") {
      if (!parseInt(value, 0, 1'000'000'000, cl.benchmarkAfter)) badValue("a whole number of frames from 0");
    } else if (name == "--input") {
      c.inputScriptPath = value;
      needFile("input script");
    } else if (name == "--record") {
      if (value.empty()) badValue("a file name");
      c.recordPath = value;
    } else if (name == "--audio-out") {
      if (value.empty()) badValue("a file name");
      c.audioOutPath = value;
    } else if (name == "--digest") {
      if (value.empty()) badValue("a file name");
      c.digestPath = value;
    } else if (name == "--touch") {
      c.touch = true;
    } else if (name == "--width") {
      if (!parseInt(value, 16, 16384, c.width)) badValue("a width in pixels from 16 to 16384");
    } else if (name == "--height") {
      if (!parseInt(value, 16, 16384, c.height)) badValue("a height in pixels from 16 to 16384");
    } else if (name == "--render-scale") {
      char* end = nullptr;
      const float v = std::strtof(value.c_str(), &end);
      // Written as a negated range so that NaN, for which both comparisons are false, is refused
      // too.
      if (value.empty() || end != value.c_str() + value.size() || !(v >= 0.25f && v <= 1.0f))
        badValue("a fraction from 0.25 to 1");
      else
        c.renderScale = v;
    } else if (name == "--ads") {
      if (!parseAdsMode(value, c.ads)) badValue("one of ready, none, error, closed-early");
    } else if (name == "--data-dir") {
      if (value.empty()) badValue("a folder");
      c.dataDir = value;
    } else if (name == "--fullscreen") {
      c.fullscreen = true;
    } else if (name == "--help") {
      cl.help = true;
    }
  }
  // The checks below would only add noise to an earlier error or a request for help.
  if (!cl.error.empty() || cl.help) return cl;

  // --headless with --benchmark-frames measures the frame loop without rendering.
  if (!screenshot.empty() && (headless || benchmarkFrames)) {
    fail("--screenshot cannot be combined with --headless or --benchmark-frames");
    return cl;
  }
  if (benchmarkFrames && cl.framesGiven) {
    fail("--benchmark-frames already gives the number of frames; drop --frames");
    return cl;
  }
  if (cl.benchmarkAfter && !benchmarkFrames) {
    fail("--benchmark-after needs --benchmark-frames");
    return cl;
  }
  cl.benchmark = benchmarkFrames > 0;
  // Frames are counted from the start; the unmeasured ones come first.
  benchmarkFrames += benchmarkFrames ? cl.benchmarkAfter : 0;
  // The order matters: headless comes first, so that together with --benchmark-frames it stays
  // headless and takes the benchmark's frame count. Without any count it runs a single frame.
  if (headless) {
    c.mode = RunMode::Headless;
    c.frames = benchmarkFrames ? benchmarkFrames : (cl.framesGiven ? c.frames : 1);
  } else if (!screenshot.empty()) {
    c.mode = RunMode::Screenshot;
    c.screenshotPath = screenshot;
    if (!cl.framesGiven) c.frames = 1;
  } else if (benchmarkFrames) {
    c.mode = RunMode::Benchmark;
    c.frames = benchmarkFrames;
  } else if (fixedDtGiven) {
    fail("--fixed-dt needs --headless, --screenshot or --benchmark-frames (a window runs in real time)");
  }
  return cl;
}

// Commands come from the caller, so the usage lines and the Commands section grow with what the
// program adds; with none, that section is left out.
std::string CommandLine::helpText(const std::vector<CommandInfo>& commands) {
  std::ostringstream out;
  out << "Usage: hush [options]\n";
  for (const auto& cmd : commands) out << "       hush " << cmd.usage << "\n";
  out << "\nRuns a level of Hush in a window, or headless for tests and tools.\n";
  if (!commands.empty()) {
    out << "\nCommands:\n";
    for (const auto& cmd : commands) {
      std::string left = "  " + cmd.usage;
      if (left.size() < 32) left.resize(32, ' ');
      out << left << " " << cmd.summary << "\n";
    }
  }
  out << "\nOptions:\n";
  for (const Option& o : kOptions) {
    std::string left = std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : "");
    // Pads the left column to 32 characters so the summaries line up: "  --benchmark-frames <N>"
    // has 24 and gets 8 spaces. Longer text is not cut, and the space printed after it still
    // separates it from the summary.
    if (left.size() < 32) left.resize(32, ' ');
    out << left << " " << o.summary << "\n";
  }
  out << "\nIn a window, F1 shows or hides the developer overlay (frame time, frames per second,\n"
         "draw calls and triangles; the enemy's sight ranges, view cone, sight rays and path);\n"
         "with it shown, F10 adds the navigation mesh as a wireframe.\n";
  return out.str();
}

}  // namespace hush::app
