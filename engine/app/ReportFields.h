#pragma once
// Named values of a run that input scripts read (`wait until`, `expect`):
// the game registers its own ("task", "lives"...), so that the engine knows
// none of its names. A field reads as a JSON value: a text, a number, true or
// false, null, or a list.
//
//   [[maybe_unused]] const bool kFields = hush::app::ReportFields::add("lives", readLives);

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace hush {
class World;
}

namespace hush::app {

class ReportFields {
 public:
  using Reader = std::function<nlohmann::json(const World&)>;

  // Registers a field; a second field of one name replaces the first.
  static bool add(std::string name, Reader reader);
  // Null when no field has that name.
  static const Reader* find(std::string_view name);
  // Every field's name, sorted.
  static std::vector<std::string> names();

  // Whether a field's value holds the script's word for it: a text equals
  // it, a number equals it read as a number, true/false and none (null) are
  // written so, and a list holds it when one of its elements does. Null
  // and an empty list read as none.
  static bool matches(const nlohmann::json& value, std::string_view word);
  // The value as a script would write it: texts bare, null as none, lists
  // as [a, b].
  static std::string describe(const nlohmann::json& value);

  // What the game would say stands over play right now (a panel shown, the
  // player caught), for the end of a failed step's line; empty when nothing.
  using Situation = std::function<std::string(const World&)>;
  static bool setSituation(Situation situation);
  static std::string situation(const World& world);
};

}  // namespace hush::app
