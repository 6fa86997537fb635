#pragma once
// `hush check --level <folder>`: loads a level as a run does, bakes (or reads)
// its navigation mesh, and lists what the level gets wrong that the program
// would put up with without a word: a reference left empty, a key nobody
// defines, a thing the player must reach standing where nobody can walk. The
// rules belong to the game, which adds them here as it adds its objects to
// the run report; the engine knows none of them.
//
// One line per fault, "<object path>: <Component>.<field>: <what is wrong>",
// and exit 0 when there is none, 1 with the list, 2 when the level is refused
// at load (its message as a run gives it) or the command line is wrong.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace hush {
class SceneObject;
class World;
}  // namespace hush

namespace hush::app {

struct LevelFault {
  std::string object;  // the object's path
  std::string field;   // "Door.doorPivot"; empty when the fault is the object's own
  std::string what;

  std::string line() const;
  bool operator==(const LevelFault&) const = default;
};

class LevelFaults {
 public:
  void add(const SceneObject& object, std::string field, std::string what);
  void add(std::string objectPath, std::string field, std::string what);
  const std::vector<LevelFault>& all() const { return faults_; }

 private:
  std::vector<LevelFault> faults_;
};

class LevelCheck {
 public:
  // A rule looks at a loaded world (creation steps run, no frame played yet).
  using Rule = std::function<void(World&, LevelFaults&)>;
  // Kept in the order added; returns true so that it can run at static
  // initialisation.
  static bool addRule(std::string name, Rule rule);

  // Every rule's faults, each line once, by object path (in the order found
  // within one object).
  static std::vector<LevelFault> run(World& world);
};

// The words after `hush check`. The usage line and summary are for --help.
int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
inline constexpr const char* kCheckUsage = "check [--level <folder>]";
inline constexpr const char* kCheckSummary =
    "list the faults of a level (default: the bundled one) that the game would put up with silently, one a "
    "line; exit 0 when there are none, 1 with the list, 2 when the level is refused";

}  // namespace hush::app
