/*
 * Collects installer functions during static initialisation and later runs them on a world, sorted
 * by order number.
 */
#include "engine/core/SystemInstallers.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace hush {
namespace {
// A function-local static, so it exists whichever source file registers first.
std::vector<std::pair<int, SystemInstaller>>& installers() {
  static std::vector<std::pair<int, SystemInstaller>> list;
  return list;
}
}  // namespace

bool addSystemInstaller(SystemInstaller fn, int order) {
  installers().emplace_back(order, fn);
  return true;
}

void installSystems(World& world, const EngineConfig& config) {
  auto list = installers();
  // Stable, so equal orders keep their registration order.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [order, fn] : list) fn(world, config);
}

}  // namespace hush
