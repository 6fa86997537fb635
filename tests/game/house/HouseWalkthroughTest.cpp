// The house played through by its two scripts, run exactly as a player's
// shell runs them: the walkthrough to the win, and the deaths with their two
// ways back on a first run (an empty data folder).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/HushProcess.h"
#include "tests/support/TempLevel.h"

namespace {

struct Script {
  const char* file;
  bool touch;  // the phone's path: stick, dragged view, tapped buttons and panels
  bool ownDataFolder;
  // What the report's play-through says when the script has ended the run.
  bool won;
  int deaths;
  int lives;  // -1: whatever the player's stored lives are
  const char* task;
};

const Script kScripts[] = {
    {"walkthrough.input", false, false, true, 0, -1, "kill"},
    {"walkthrough.input", true, false, true, 0, -1, "kill"},
    {"death.input", false, true, false, 2, 1, "door"},
};

TEST(HouseWalkthroughTest, EachScriptPlaysToItsEndWithEveryExpectHolding) {
  const std::string house = std::string(HUSH_SOURCE_DIR) + "/levels/house";
  for (const Script& s : kScripts) {
    SCOPED_TRACE(std::string(s.file) + (s.touch ? " with --touch" : ""));
    std::vector<std::string> args{"--headless",         "--level",  house,   "--seed", "1", "--input",
                                  house + "/" + s.file, "--frames", "200000"};
    if (s.touch) args.push_back("--touch");
    hush::testing::TempLevel data;
    if (s.ownDataFolder) {
      args.push_back("--data-dir");
      args.push_back(data.folder().string());
    }
    const hush::testing::ProcessResult r = hush::testing::runHush(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const nlohmann::json report = nlohmann::json::parse(r.out);
    EXPECT_LT(report["frames"].get<int>(), 200000) << "the script quit by itself";
    const nlohmann::json& game = report["game"];
    EXPECT_EQ(game["won"], s.won);
    EXPECT_EQ(game["deaths"], s.deaths);
    if (s.lives >= 0) {
      EXPECT_EQ(game["lives"], s.lives);
    }
    EXPECT_EQ(game["task"], s.task);
  }
}

}  // namespace
