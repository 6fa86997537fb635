#pragma once
// Reads the window's events through SDL (keyboard, mouse, touch, game
// controllers, quit and resize) and hands them to the input system. Exists
// only while SDL's video subsystem is up; SDL types stay in the .cpp.

#include <cstdint>
#include <map>
#include <vector>

namespace hush {

class InputSystem;
class World;

class SdlInputSource {
 public:
  SdlInputSource();
  ~SdlInputSource();
  SdlInputSource(const SdlInputSource&) = delete;
  SdlInputSource& operator=(const SdlInputSource&) = delete;

  static bool videoUp();
  void pump(InputSystem& input, World& world);

 private:
  int fingerFor(std::int64_t touchId, std::int64_t fingerId, bool create);
  void releaseFinger(std::int64_t touchId, std::int64_t fingerId);
  void openControllers();

  bool ownsControllerSubsystem_ = false;
  std::map<std::pair<std::int64_t, std::int64_t>, int> fingers_;
  // Ids of fingers lifted in this pump, free again from the next one, so
  // that a touch's end is seen before its id comes back.
  std::vector<std::pair<std::int64_t, std::int64_t>> lifted_;
  std::map<int, void*> controllers_;  // instance id -> SDL_GameController*
};

}  // namespace hush
