#include "engine/app/Program.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <thread>

#include "engine/app/LevelCheck.h"
#include "engine/app/LevelFolders.h"
#include "engine/app/OutputFiles.h"
#include "engine/app/RunReport.h"
#include "engine/app/ScriptDriver.h"
#include "engine/core/FrameTimes.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessMemory.h"
#include "engine/core/ProcessTime.h"
#include "engine/core/Settings.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/level/WorldDigest.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

namespace hush::app {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameCap = 1.0 / 60.0;  // the game's frame-rate cap

// Ctrl-C or a kill ends the run after the current frame, so that systems
// close their outputs (recorded input, rendered audio) as after a normal quit.
volatile std::sig_atomic_t gStopSignal = 0;
extern "C" void onStopSignal(int) { gStopSignal = 1; }

class StopSignals {
 public:
  StopSignals() {
    gStopSignal = 0;
    oldInt_ = std::signal(SIGINT, onStopSignal);
    oldTerm_ = std::signal(SIGTERM, onStopSignal);
  }
  ~StopSignals() {
    std::signal(SIGINT, oldInt_);
    std::signal(SIGTERM, oldTerm_);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  void (*oldInt_)(int);
  void (*oldTerm_)(int);
};

// The world's state at the end of the run, for comparing two runs.
bool writeDigest(const World& world, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  WorldDigest::take(world).writeText(file);
  file.close();
  if (file) return true;
  log::error("hush: the digest '" + path + "' could not be written");
  return false;
}

int mainLoop(World& world, const EngineConfig& config, bool benchmark, long long unmeasured, std::ostream& out) {
  auto start = Clock::now();
  double cpuStart = processCpuSeconds();
  long long frames = 0;
  FrameTimes frameTimes;
  if (benchmark && config.frames > unmeasured) frameTimes.reserve(static_cast<std::size_t>(config.frames - unmeasured));
  auto frameEnd = start;
  StopSignals signals;
  auto more = [&] {
    if (gStopSignal) world.requestQuit();
    if (frames == unmeasured && unmeasured > 0) {
      // The benchmark starts here: what came before (an intro, a menu) is not what it measures,
      // the frame still in flight included.
      if (auto* rs = world.system<render::RenderSystem>()) rs->completeFrame();
      start = Clock::now();
      cpuStart = processCpuSeconds();
      if (auto* rs = world.system<render::RenderSystem>()) rs->resetMeanRenderScale();
      frameEnd = start;
    }
    return !world.quitRequested() && (config.frames < 0 || frames < config.frames);
  };

  if (config.fixedTimeStep()) {
    while (more()) {
      world.step(config.fixedFrameTime);
      ++frames;
      if (benchmark && frames > unmeasured) {
        const auto now = Clock::now();
        frameTimes.add(std::chrono::duration<double>(now - frameEnd).count());
        frameEnd = now;
      }
    }
  } else {
    auto last = Clock::now();
    float dt = static_cast<float>(kFrameCap);
    while (more()) {
      const auto frameStart = Clock::now();
      world.step(dt);
      ++frames;
      // Sleep the rest of this frame's slot (showing the frame once it is done), then measure the real frame.
      const auto slotEnd =
          frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameCap));
      if (auto* rs = world.system<render::RenderSystem>())
        rs->idleUntil(slotEnd);
      else
        std::this_thread::sleep_until(slotEnd);
      const auto now = Clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
    }
  }
  // Only finished frames count: the last one is waited for.
  if (auto* rs = world.system<render::RenderSystem>()) rs->completeFrame();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpuSeconds = processCpuSeconds() - cpuStart;
  if (!config.digestPath.empty() && !writeDigest(world, config.digestPath)) return 2;

  if (benchmark) {
    frames = std::max(0LL, frames - unmeasured);
    const double fps = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
    out << "benchmark: " << frames << " frames in " << std::fixed << std::setprecision(3) << seconds << " s, "
        << std::setprecision(1) << fps << " frames per second";
    if (const auto* rs = world.system<render::RenderSystem>())
      out << ", mean render scale " << std::setprecision(2) << rs->meanRenderScale() << ", first frame after "
          << rs->firstFrameSeconds() << " s";
    // Steadier than the frame rate on a shared machine: every thread's work, the renderer's included.
    if (frames > 0)
      out << ", " << std::setprecision(1) << cpuSeconds * 1000.0 / static_cast<double>(frames)
          << " ms of processor time a frame";
    // A mean can hide hitches: how long nearly every frame took, and the longest.
    if (frameTimes.count() > 0)
      out << ", 99% of frames within " << frameTimes.within(0.99) * 1000.0 << " ms, the longest "
          << frameTimes.longest() * 1000.0 << " ms";
    out << std::endl;
  } else if (config.mode == RunMode::Headless) {
    out << RunReport::json(world, frames) << std::endl;
  }
  return 0;
}

// A window needs a display: without one (or with one that cannot be reached)
// SDL draws it offscreen and the player would see nothing. A video driver
// named in SDL_VIDEODRIVER is the user's own choice (the offscreen driver of
// tests, a console's).
bool videoDriverChosen() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver && *driver;
}

std::string missingDisplay(const EngineConfig& config) {
#if defined(__linux__) && !defined(__ANDROID__)
  if (config.mode == RunMode::Windowed && !render::Window::displayAvailable() && !videoDriverChosen())
    return "no display to open a window on (DISPLAY is not set); run with --headless, or --screenshot <file.png>";
#else
  (void)config;
#endif
  return {};
}

std::string windowNotShown(World& world, const EngineConfig& config) {
  if (config.mode != RunMode::Windowed) return {};
  render::RenderSystem* rs = world.system<render::RenderSystem>();
  if (!rs) return "no window could be opened";
  if (!videoDriverChosen() && rs->window().videoDriver() == "offscreen") {
    const char* display = std::getenv("DISPLAY");
    return std::string("the display '") + (display ? display : "") +
           "' cannot be reached; run with --headless, or --screenshot <file.png>";
  }
  return {};
}

// The screenshot is taken in the last frame; a file that failed to appear then
// (a disk that filled up during the run) fails the run as well.
bool writtenSince(const std::string& path, std::filesystem::file_time_type since) {
  std::error_code ec;
  const auto when = std::filesystem::last_write_time(path, ec);
  return !ec && when >= since;
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::vector<CommandInfo>& gameCommands) {
  if (!args.empty() && args[0] == "check")
    return runCheckCommand(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  std::vector<CommandInfo> commands = gameCommands;
  commands.push_back({kCheckUsage, kCheckSummary});
  CommandLine cl = CommandLine::parse(args);
  if (!cl.error.empty()) {
    err << "hush: " << cl.error << std::endl;
    return 2;
  }
  if (cl.help) {
    out << CommandLine::helpText(commands);
    return 0;
  }
  // Before the renderer and the workers start their threads.
  tuneAllocatorForPeakMemory();
  EngineConfig config = cl.config;
  if (!config.dataDir.empty()) Settings::setDirectory(config.dataDir);
  // Keep stdout for the run's own output.
  if (config.mode != RunMode::Windowed) log::setConsoleLevel(LogLevel::Warning);

  if (cl.levelGiven) {
    config.levelPath = LevelFolders::resolve(config.levelPath).string();
  } else {
    const auto bundled = LevelFolders::bundled();
    if (bundled.empty()) {
      err << "hush: cannot find the bundled levels folder; give one with --level <folder>" << std::endl;
      return 2;
    }
    config.levelPath = (bundled / kDefaultLevel).string();
  }

  if (std::string problem = missingDisplay(config); !problem.empty()) {
    err << "hush: " << problem << std::endl;
    return 1;
  }
  // Outputs named on the command line are refused like an unusable input.
  if (std::string problem = unwritableOutput(config); !problem.empty()) {
    err << "hush: " << problem << std::endl;
    return StartupError::kExitStatus;
  }

  try {
    const auto started = std::filesystem::file_time_type::clock::now();
    World world;
    World::Screen screen = world.screen();
    screen.width = config.width;
    screen.height = config.height;
    world.setScreen(screen);
    if (config.seed) world.random().seed(*config.seed);
    // Long fixed frames are what was asked for; only real frames get shortened.
    if (config.fixedTimeStep() && config.fixedFrameTime > 1.0f / 3.0f) world.setMaxDeltaTime(config.fixedFrameTime);
    installSystems(world, config);
    if (std::string problem = windowNotShown(world, config); !problem.empty()) {
      err << "hush: " << problem << std::endl;
      return 1;
    }

    const LevelLoadResult level = LevelLoader::load(world, config.levelPath);
    if (!level.ok) {
      err << level.error << std::endl;
      return 2;
    }
    log::info("Level loaded: " + config.levelPath + " (" + std::to_string(world.objectCount()) + " objects)");
    int status = mainLoop(world, config, cl.benchmark, cl.benchmarkAfter, out);
    // A script's verb that failed ended the run, or the frames ran out with
    // a walkthrough's steps left: its line says why.
    ScriptDriver* driver = world.system<ScriptDriver>();
    if (driver && !world.quitRequested()) driver->runEnded(static_cast<long long>(world.time().frame));
    if (driver && !driver->failure().empty()) {
      err << driver->failure() << std::endl;
      status = ScriptDriver::kExitStatus;
    }
    if (config.mode == RunMode::Screenshot && !writtenSince(config.screenshotPath, started)) {
      err << "hush: the screenshot '" << config.screenshotPath << "' could not be written" << std::endl;
      return 1;
    }
    return status;
  } catch (const StartupError& e) {
    // A file named on the command line (an input script...) cannot be used.
    err << "hush: " << e.what() << std::endl;
    return StartupError::kExitStatus;
  } catch (const std::exception& e) {
    err << "hush: " << e.what() << std::endl;
    return 1;
  }
}

int run(int argc, char** argv, const std::vector<CommandInfo>& commands) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return run(args, std::cout, std::cerr, commands);
}

}  // namespace hush::app
