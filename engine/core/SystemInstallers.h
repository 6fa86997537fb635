#pragma once
// Each engine module installs its systems into a new world through an
// installer registered at static initialisation, so the program's main loop
// needs no list of modules:
//
//   HUSH_INSTALL_SYSTEMS(installPhysics, 100) {
//     world.addSystem<PhysicsSystem>();
//   }
//
// Installers run in increasing order.

#include <stdexcept>

#include "engine/core/EngineConfig.h"

namespace hush {

// Thrown by an installer when something named on the command line cannot be
// used (a malformed input script): like a bad command line, the program
// reports what() and exits with status 2.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  static constexpr int kExitStatus = 2;
};

class World;

using SystemInstaller = void (*)(World& world, const EngineConfig& config);

bool addSystemInstaller(SystemInstaller fn, int order);
void installSystems(World& world, const EngineConfig& config);

}  // namespace hush

#define HUSH_INSTALL_SYSTEMS(fn, order)                                                       \
  static void fn(::hush::World& world, const ::hush::EngineConfig& config);                   \
  [[maybe_unused]] static const bool hushInstaller_##fn = ::hush::addSystemInstaller(&fn, order); \
  static void fn([[maybe_unused]] ::hush::World& world, [[maybe_unused]] const ::hush::EngineConfig& config)
