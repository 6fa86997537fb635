#pragma once
// The one JSON line a headless run prints: frames run, game time, and the
// world placement of the objects tagged "Player" and "Enemy" (the first in
// tree order, inactive ones included), e.g.
//   {"frames":30,"time":0.5,"Player":{"name":"Player","active":true,
//    "position":[0.0,1.0,-3.0],"rotation":[0.0,45.0,0.0],
//    "quaternion":[0.0,0.38268,0.0,0.92388]}}
// rotation is Euler degrees (Z, then X, then Y; each in [0, 360)), the
// quaternion is x, y, z, w with w >= 0. Numbers are rounded to 5 decimals.

#include <string>

namespace hush {
class World;
}

namespace hush::app {

class RunReport {
 public:
  static std::string json(const World& world, long long frames);
};

}  // namespace hush::app
