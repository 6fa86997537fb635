#pragma once
// The one JSON line a headless run prints: frames run, game time, and the
// world placement of the objects tagged "Player" and "Enemy" (the first in
// tree order, inactive ones included), e.g.
//   {"frames":30,"time":0.5,"Player":{"name":"Player","active":true,
//    "position":[0.0,1.0,-3.0],"rotation":[0.0,45.0,0.0],
//    "quaternion":[0.0,0.38268,0.0,0.92388]}}
// rotation is Euler degrees (Z, then X, then Y; each in [0, 360)), the
// quaternion is x, y, z, w with w >= 0. Numbers are rounded to 5 decimals.
// The game adds objects of its own (its current task, the panels shown).

#include <functional>
#include <string>

namespace hush {
class World;
}

namespace hush::app {

class RunReport {
 public:
  static std::string json(const World& world, long long frames);

  // A contributor returns the text of a JSON object (or an empty text for
  // nothing); its members are merged into the report's object under key.
  using Contributor = std::function<std::string(const World&)>;
  static bool contribute(std::string key, Contributor contributor);
};

}  // namespace hush::app
