/*
 * Turns a level folder into printed fault lines and an exit code. runCheckCommand reads the
 * arguments, builds a headless world, loads the level and hands it to LevelCheck::run, which
 * passes one collector through the registered rules and sorts what they gathered. The rules sit in
 * one process-wide list, so a rule counts only if it was added before the run. Faults go to out,
 * refusals to err.
 */
#include "engine/app/LevelCheck.h"

#include <algorithm>
#include <exception>
#include <ostream>
#include <utility>

#include "engine/app/LevelFolders.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/Log.h"
#include "engine/core/Printable.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SystemInstallers.h"
#include "engine/core/World.h"
#include "engine/level/LevelLoader.h"
#include "engine/nav/NavigationSystem.h"

namespace hush::app {
namespace {

// Built on first use, so addRule works from another file's static initialiser whatever order those
// run in.
std::vector<std::pair<std::string, LevelCheck::Rule>>& rules() {
  static std::vector<std::pair<std::string, LevelCheck::Rule>> r;
  return r;
}

// The check's own output is the list; what the level's components log while
// they are created would only repeat it.
class QuietConsole {
 public:
  QuietConsole() { log::setConsoleEnabled(false); }
  ~QuietConsole() { log::setConsoleEnabled(true); }
  QuietConsole(const QuietConsole&) = delete;
  QuietConsole& operator=(const QuietConsole&) = delete;
};

}  // namespace

// With field "Door.doorPivot" this gives "Hall/Door: Door.doorPivot: is empty"; with no field,
// "Hall/Door: is empty".
std::string LevelFault::line() const {
  // Names and texts from the level may hold line breaks; a fault is one line.
  return printable(object + ": " + (field.empty() ? "" : field + ": ") + what);
}

void LevelFaults::add(const SceneObject& object, std::string field, std::string what) {
  add(object.path(), std::move(field), std::move(what));
}

void LevelFaults::add(std::string objectPath, std::string field, std::string what) {
  LevelFault f{std::move(objectPath), std::move(field), std::move(what)};
  // Equal means all three texts match; the first one found keeps its place.
  if (std::find(faults_.begin(), faults_.end(), f) == faults_.end()) faults_.push_back(std::move(f));
}

bool LevelCheck::addRule(std::string name, Rule rule) {
  rules().emplace_back(std::move(name), std::move(rule));
  return true;
}

std::vector<LevelFault> LevelCheck::run(World& world) {
  // The mesh is baked (or read from the level's cache) as at the first frame.
  if (auto* nav = world.system<NavigationSystem>()) nav->mesh(world);
  LevelFaults faults;
  for (const auto& [name, rule] : rules()) rule(world, faults);
  // Rules come from several files, added in no set order: list by object.
  std::vector<LevelFault> out = faults.all();
  // Stable, so faults found as B1, A1, B2 come out A1, B1, B2. Paths compare as text: "Room10"
  // sorts before "Room2".
  std::stable_sort(out.begin(), out.end(),
                   [](const LevelFault& a, const LevelFault& b) { return a.object < b.object; });
  return out;
}

int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string level;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      out << "Usage: hush " << kCheckUsage << "\n\n"
          << "Lists the faults of a level (the folder given, or the bundled " << kDefaultLevel
          << ") that the game would put up\nwith silently, one a line: <object path>: <Component>.<field>: <what is "
             "wrong>.\nExit: 0 when there is none, 1 with the list, 2 when the level is refused. The rules are in\n"
             "levels/README.md, \"Checking a level\".\n";
      return 0;
    }
    if (args[i] != "--level") {
      err << "hush check: unexpected argument '" << args[i] << "' (see hush check --help)" << std::endl;
      return 2;
    }
    if (i + 1 >= args.size()) {
      err << "hush check: --level needs a value <folder>" << std::endl;
      return 2;
    }
    // Whatever follows --level is its value, even "--help"; given twice, the last folder wins.
    level = args[++i];
  }
  // An empty value given to --level also lands here and checks the bundled level.
  if (level.empty()) {
    const auto bundled = LevelFolders::bundled();
    if (bundled.empty()) {
      err << "hush check: cannot find the bundled levels folder; give one with --level <folder>" << std::endl;
      return 2;
    }
    level = (bundled / kDefaultLevel).string();
  } else {
    level = LevelFolders::resolve(level).string();
  }

  // Outlives the world below, so its teardown is quiet too.
  QuietConsole quiet;
  EngineConfig config;
  config.mode = RunMode::Headless;
  config.levelPath = level;
  // Holds texts only, so the list can be printed after the world is gone.
  std::vector<LevelFault> faults;
  try {
    World world;
    installSystems(world, config);
    const LevelLoadResult loaded = LevelLoader::load(world, level);
    if (!loaded.ok) {
      err << loaded.error << std::endl;
      return 2;
    }
    // A rule that throws leaves the list unassigned: the exit is 2 and no faults are printed.
    faults = LevelCheck::run(world);
  } catch (const std::exception& e) {
    err << "hush check: " << e.what() << std::endl;
    return 2;
  }
  for (const LevelFault& f : faults) out << f.line() << "\n";
  out.flush();
  return faults.empty() ? 0 : 1;
}

}  // namespace hush::app
