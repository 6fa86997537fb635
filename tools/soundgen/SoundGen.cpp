// Generates a level's sounds. Deterministic: the same program writes the
// same files.
//
//   hush_soundgen <output folder>           the testbed's: footsteps for each floor
//                                           surface, the breath after a sprint, a room
//                                           tone, the enemy's and the gun's sounds
//   hush_soundgen --house <output folder>   the house's: the same kinds of sound in
//                                           steps/ enemy/ gun/ player/, and its own
//                                           sfx/, room tones/ and music/

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "tools/soundgen/EnemySounds.h"
#include "tools/soundgen/HouseSounds.h"
#include "tools/soundgen/Music.h"
#include "tools/soundgen/PlayerSounds.h"
#include "tools/soundgen/RoomTone.h"
#include "tools/soundgen/Synth.h"

using namespace soundgen;

namespace {

bool save(const std::filesystem::path& path, const Buffer& b, double quality = 0.4) {
  std::filesystem::create_directories(path.parent_path());
  if (!writeOgg(path.c_str(), b, quality)) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    return false;
  }
  std::printf("%s (%.2f s)\n", path.c_str(), static_cast<double>(b.size()) / kRate);
  return true;
}

bool testbed(const std::filesystem::path& dir) {
  bool ok = true;
  for (const std::string& s : surfaces())
    for (int v = 1; v <= 4; ++v) ok &= save(dir / ("step_" + s + "_" + std::to_string(v) + ".ogg"), footstep(s, v));
  ok &= save(dir / "out_of_breath.ogg", outOfBreath());
  ok &= save(dir / "room_tone.ogg", roomTone());
  for (const auto& [name, sound] : enemySounds()) ok &= save(dir / name, sound);
  return ok;
}

bool house(const std::filesystem::path& dir) {
  // The enemy's and the gun's sounds are the testbed's, filed by what they are.
  const std::map<std::string, std::string> filed = {
      {"heartbeat.ogg", "enemy/heartbeat.ogg"}, {"haunt.ogg", "enemy/haunt.ogg"},
      {"enemy_attack.ogg", "enemy/attack.ogg"}, {"enemy_die.ogg", "enemy/die.ogg"},
      {"gun_fire.ogg", "gun/fire.ogg"},         {"gun_reload.ogg", "gun/reload.ogg"}};
  bool ok = true;
  for (const std::string& s : surfaces())
    for (int v = 1; v <= 4; ++v) ok &= save(dir / "steps" / (s + "_" + std::to_string(v) + ".ogg"), footstep(s, v));
  ok &= save(dir / "player/out_of_breath.ogg", outOfBreath());
  for (const auto& [name, sound] : enemySounds()) ok &= save(dir / filed.at(name), sound);
  for (const auto& [name, sound] : houseEffects()) ok &= save(dir / "sfx" / (name + ".ogg"), sound);
  for (const auto& [name, sound] : houseTones()) ok &= save(dir / "tones" / (name + ".ogg"), sound);
  for (const auto& [name, sound] : musicTracks()) ok &= save(dir / "music" / (name + ".ogg"), sound, 0.1);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return testbed(argv[1]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "--house") return house(argv[2]) ? 0 : 1;
  std::fprintf(stderr, "usage: hush_soundgen [--house] <output folder>\n");
  return 2;
}
