// A restart leaves the house as a fresh start does: the world's digest a few
// seconds into play on a first start, and the same moment after the death
// script's restart (key found, chest open, grid solved, study and its
// cassette played, caught twice), compared field by field.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/HushProcess.h"
#include "tests/support/TempLevel.h"

namespace {

// One digest line: object path, field, hash, value.
struct Record {
  std::string hash, value;
};
using Digest = std::map<std::pair<std::string, std::string>, Record>;

Digest readDigest(const std::filesystem::path& file) {
  Digest d;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string object, field;
    Record r;
    std::getline(fields, object, '\t');
    std::getline(fields, field, '\t');
    std::getline(fields, r.hash, '\t');
    std::getline(fields, r.value);
    d[{object, field}] = r;
  }
  return d;
}

// What a restart may leave different, and why. A record matches when its
// object path starts with `object` and its field starts with `field`.
struct Exception {
  const char* object;
  const char* field;
  const char* reason;
};

const Exception kAllowed[] = {
    {"/Game", "GameManager.health", "the lives: a restart keeps them"},
    {"/Game", "GameManager.playerSavePosition", "the checkpoint: a restart keeps it"},
    {"/HUD/Lives/Count", "UiText.text", "shows the lives"},
    {"/Services/Music A", "AudioSource.clip", "the endless playlist's place measures time"},
    {"/Services/Music B", "AudioSource.clip", "as Music A"},
    {"/Player/Head/Camera/Hand", "position", "the hand's sway trails the view's recent motion"},
    {"/Player/Head/Camera/Flashlight", "position", "the flashlight sways with the hand"},
    {"/SFX Template", "", "the sound pool's sources, made as sounds first play; the pool keeps them"},
    {"/Screens/Subtitle Panel/Subtitle", "UiText.maxVisibleCharacters", "how far the start line has typed"},
    {"/Dialogs", "AudioSource.playing", "the start line's typing sound, as far as it has typed"},
    {"/Adverts/Advert Panel/Countdown", "UiText.text", "the last advert's count, hidden with its panel"},
    {"/Story/Glide Camera", "", "off between cut-scenes, it keeps the last pose; the cut-scene sets its first key"},
    {"/Story/Cassette Camera", "", "as the glide camera"},
    {"/Story/Final Camera", "", "as the glide camera"},
    // The enemy was switched off by its attack; its enable step resets its
    // speed, view and haunting, its patrol its facing, its animator its pose.
    {"/Hunt/Enemy", "rotation", "faces where it last walked until its patrol turns it"},
    {"/Hunt/Enemy/Figure", "", "the pose it was switched off in, until its animator runs"},
    {"/Hunt/Enemy", "NavAgent.speed", "its enable step sets the patrol speed"},
    {"/Hunt/Enemy", "Agent.viewAngle", "its enable step narrows the view again"},
    {"/Hunt/Enemy", "Agent.isHaunting", "its enable step clears it"},
    {"/Hunt/Enemy", "Agent.AttackComplate", "its enable step clears it"},
};

bool allowed(const std::string& object, const std::string& field, const Record* fresh, const Record* restarted) {
  for (const Exception& e : kAllowed)
    if (object.starts_with(e.object) && field.starts_with(e.field)) return true;
  // A label (a help point's, a slot's title, a panel's caption) writes its
  // text the first time it shows and lays its canvas out then; hidden again,
  // it keeps them.
  if (field == "UiText.text" && fresh && fresh->value == "\"\"") return true;
  // A help point turns to face the view while it shows and keeps its last turn.
  if (object.ends_with(" Help") && field == "rotation") return true;
  if (field.starts_with("RectTransform.") && !fresh) return true;
  if (field == "position" && fresh && !restarted) return true;
  return false;
}

TEST(HouseRestartTest, ARestartGivesTheHouseOfAFreshStart) {
  const std::string house = std::string(HUSH_SOURCE_DIR) + "/levels/house";
  hush::testing::TempLevel work;
  // Both runs stop at the same moment: four seconds after the task "door" shows.
  work.write("fresh.input",
             "press /Screens/Intro Video/Skip\npress /Screens/Menu/Start btn\n"
             "wait until task door within 20s\n+1s expect lives 0\n+4s quit\n");
  std::ifstream death(house + "/death.input");
  std::string script((std::istreambuf_iterator<char>(death)), std::istreambuf_iterator<char>());
  const std::size_t quit = script.rfind("\nquit");
  ASSERT_NE(quit, std::string::npos) << "the death script ends with quit";
  script.replace(quit, 5, "\n+4s quit");
  work.write("restart.input", script);

  Digest digests[2];
  const char* runs[2] = {"fresh", "restart"};
  for (int i = 0; i < 2; ++i) {
    hush::testing::TempLevel data;
    const auto file = work.folder() / (std::string(runs[i]) + ".digest");
    const hush::testing::ProcessResult r = hush::testing::runHush(
        {"--headless", "--level", house, "--seed", "1", "--input", (work.folder() / (std::string(runs[i]) + ".input")).string(),
         "--frames", "200000", "--data-dir", data.folder().string(), "--digest", file.string()});
    ASSERT_EQ(r.exitCode, 0) << runs[i] << ": " << r.err;
    digests[i] = readDigest(file);
    ASSERT_GT(digests[i].size(), 1000u) << runs[i];
  }
  auto checkpoint = [](const Digest& d) {
    const auto it = d.find({"/Game", "GameManager.playerSavePosition"});
    return it == d.end() ? std::string("(none)") : it->second.value;
  };
  ASSERT_NE(checkpoint(digests[1]), "(none)");
  EXPECT_NE(checkpoint(digests[1]), checkpoint(digests[0]))
      << "the death script reached its checkpoint before the restart";

  std::string unexplained;
  auto compare = [&](const Digest& a, const Digest& b, bool aIsFresh) {
    for (const auto& [key, record] : a) {
      const auto other = b.find(key);
      if (other != b.end() && other->second.hash == record.hash) continue;
      if (!aIsFresh && other != b.end()) continue;  // told once, from the fresh side
      const Record* fresh = aIsFresh ? &record : (other != b.end() ? &other->second : nullptr);
      const Record* restarted = aIsFresh ? (other != b.end() ? &other->second : nullptr) : &record;
      if (allowed(key.first, key.second, fresh, restarted)) continue;
      unexplained += key.first + " " + key.second + ": " + (fresh ? fresh->value : "(none)") + " -> " +
                     (restarted ? restarted->value : "(none)") + "\n";
    }
  };
  compare(digests[0], digests[1], true);
  compare(digests[1], digests[0], false);
  EXPECT_EQ(unexplained, "");
}

}  // namespace
