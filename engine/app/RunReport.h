#pragma once
// The one JSON line a headless run prints: frames run, game time, and the
// world placement of the objects tagged "Player" and "Enemy".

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
